// Set-up reader of the overland lakes (a surface-phase step): the lake
// map (lake number of every cell) and the lake file ("TORVA_OVERLAND_LAKE_FILE"
// header, then one LAKE card per lake: LAKE number level volume).
#pragma once

#include <string>
#include <vector>

struct file_handle;
struct olake_data;
struct overland_setup_view;

// Reads the overland lake map and the lake file (card overland_lake_map),
// both already opened by the run's file opening; closes them.
void read_olake_map(const overland_setup_view& v);

// Reads the LAKE cards of an open lake file into lakes[1..lake_count]: the
// level becomes both the lake's water surface and its lowest allowed level.
// Echoes every card on the console. A bad header, a file without LAKE cards,
// a card number outside 1..lake_count or given twice, or a number of cards
// other than lake_count prints its explanation on the standard error stream,
// stores `own_message_code`, reports it and returns false.
bool read_lake_file(file_handle& file, int lake_count, std::vector<olake_data>& lakes);
