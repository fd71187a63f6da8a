// The Richards soil table: per soil type id (0..150) three layers with their
// saturated conductivity (cm/h), porosity, residual, initial, wilting-point
// and field-capacity water contents, thickness (cm), the curve parameters
// (Brooks-Corey: pore-size index lambda and bubbling pressure, kept as
// -|value| cm; Havercamp: alpha, beta, A, B) and the node spacing (cm).
//
// File form (card SOIL_LAYER_INPUT_FILE): the number of soil types, a number
// not used, then per type its id (followed in long-term runs by its albedo,
// vegetation height, transmission coefficient and canopy resistance) and the
// three layer lines, values in the order above, blank-separated.
//
// Mapping-table form, after the table's card line: "NUM_IDS n", a line with
// a word and a number not used, the column header, then per id a row whose
// layer-1 values stand from the values column on and two lines with the
// values of layers 2 and 3.
#pragma once

#include <span>
#include <string>

struct file_handle;
struct subsurface_setup_view;

inline constexpr int richards_max_soil_id = 150;

// Reads the table form from the open mapping table file, positioned on the
// line after the table's card line, into v.soil.soil_param_table, then the node
// counts (richards_node_counts); soil_type holds the soil type of every cell
// (1..N); name and lines_read (the lines before the position) name the file
// and line in messages. Returns the largest node count of a column plus 2,
// or -1 after a refusal (`own_message_code`, naming the file, line and value).
int read_richards_soil_table(const subsurface_setup_view& v, file_handle& mapping_file, int soil_curve, std::span<const int> soil_type,
                             const std::string& name = {}, int lines_read = 0);
// The file form from the open file named `name`, with its long-term values
// copied into the evapotranspiration arrays of the cells. Result as above.
int read_richards_soil_file(const subsurface_setup_view& v, file_handle& file, const std::string& name, int soil_curve,
                            std::span<const int> soil_type);

// The last node of layers 1, 2 and 3 of a column of the given layer depths
// and node spacings (cm): D1/s1, + D2/s2, + D3/s3 + 1 (1 less with a water
// table), each quotient truncated.
struct layer_nodes {
  int num1 = 0, num2 = 0, num3 = 0;
};
layer_nodes richards_layer_nodes(const double depth[3], const double spacing[3], bool water_table);
// The nodes down to the aquifer bottom (numtot) of a column whose soil ends
// `aquifer_m` metres above the aquifer bottom, for aquifer nodes of
// `delta_z` metres.
int richards_nodes_to_bottom(int num3, double aquifer_m, double delta_z);
// num1..num3 of every soil type read and numcells (and with a water table
// numtot = nodes to the bottom, numcells = numtot + 9) of every cell.
// Returns the largest numcells + 2, or -1 after refusing a cell whose soil
// type the table lacks or whose column would hold fewer than 2 nodes.
int richards_node_counts(const subsurface_setup_view& v, std::span<const int> soil_type, const std::string& table_name);
