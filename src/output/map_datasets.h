// The gridded map quantities of a run and their data sets: which quantities a
// project asks for, the data set each one writes (opened at set-up, a block
// per map time, an end record at the end of the run), and the end-of-run
// steps: the flood grid's one map and the closing record of every data set.
#pragma once

#include <string>
#include <string_view>

#include "output/map_quantity.h"

struct output_view;
struct file_handle;

// Map times are the passes whose step counter minus 1 is a multiple of the
// map interval (taken as 1 below 1): the first pass, counter 0, only with an
// interval of 1.
bool is_map_time(const output_view& v);
// The time of a map step: the step counter x the time step, in minutes.
double map_time_minutes(const output_view& v);

// The data-set object id (1010 + the quantity) and name of a quantity.
int map_object_id(map_quantity q);
const char* map_dataset_name(map_quantity q);
// True when the project asks for the quantity's maps.
template <class View>
bool map_requested(const View& v, map_quantity q);
// The value of the quantity's card: the folder of its grid files in
// separate-grid mode, its data-set file otherwise.
template <class View>
const std::string& map_card_value(const View& v, map_quantity q);
// The name of a quantity's separate grid files in `folder`, "NNNN" standing
// for the number of the map time; empty for a quantity that has none.
std::string grid_map_files(std::string_view folder, map_quantity q);
// The keyword of the quantity's card, in upper case.
std::string map_card_name(map_quantity q);
// In separate-grid mode, makes and checks the folder of every requested
// quantity's grid files (set-up, before the first map time).
void check_grid_map_folders(const output_view& v);
// The quantity's data-set file.
file_handle& map_dataset_file(const output_view& v, map_quantity q);

// Opens `file_name` for writing into `file` and writes the data-set header
// (binary with map type 2); nothing in separate-grid mode. A file that cannot
// be opened stores code 59 with its name and the stop flag; true when open.
bool start_map_dataset(int object_id, std::string_view file_name, std::string_view dataset_name, file_handle& file,
                       const output_view& v);
// start_map_dataset for one quantity, with its card's value as the file.
void setup_map_output(map_quantity q, const output_view& v);

// The flood grid's one step (maximum flood depths, at the elapsed minutes)
// and its end record. In separate-grid mode, where no data set is open, the
// flood grid is written as one ASCII grid into the card's file.
void write_flood_grid_final(const output_view& v);
// The end record of every open gridded data set, in the order of the map
// output cards: the integer 210 in binary form, "ENDDS\n" otherwise; each
// data set is closed after it.
void end_map_datasets(const output_view& v);
