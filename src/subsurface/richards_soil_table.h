// The soil table of the Richards method in the mapping table file.
#pragma once

#include <span>

struct file_handle;
struct model_state;

// Reads the parameters of every soil type of the soil curve's table (1
// Brooks-Corey, 2 Havercamp) from the open mapping table file, positioned on
// the line after the table's card line, into ms.soil_param_table; soil_type
// holds the soil type of every cell (1..N). Returns the largest number of
// computational nodes of a soil column plus 2.
int read_richards_soil_table(model_state& ms, file_handle& mapping_file, int soil_curve, std::span<const int> soil_type);
