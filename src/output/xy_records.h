// The XY boundary records of model coupling: the boundary input of an inset
// model (points whose depth, head or stream flow come from the outer model)
// and the boundary output of an outer model (xy_outputs.h).
#pragma once

#include <string>
#include <string_view>

#include "base/xy_cards.h"

void init_xy_input(xy_input& x);
void free_xy_input(xy_input& x);
void init_xy_output(xy_output& x);
// Ends every open output file with "END_TS" and closes it, in the order
// overland, groundwater, stream; then empties the record.
void close_xy_output(xy_output& x);

// Readers of the four XY boundary input files, called while the project file
// is read. A file that cannot be read (missing, wrong header, a short line of
// cell numbers or coordinates, a series without values) is refused: its
// message, the file's name, `own_message_code` reported, and no points of that kind.
// A file announcing no points only warns.
void read_xy_boundary_input(xy_input& x, const std::string& file_name, const char* kind_word,
                            const char* header_word);
void read_xy_stream_boundary(xy_input& x, const std::string& file_name);
void read_xy_stream_ts_boundary(xy_input& x, const std::string& file_name);

// Kind of a line of the stream time-series file by its first word: 1
// "TORVA_XY_ST_BDY_TS", 2 "TORVA_TS", 4 "LINKNODE", 6 "TIMESERIES", 3 "XY",
// 5 "END_TS", 0 anything else (any case).
int xy_ts_line_kind(std::string_view line);

// Set-up check against the inset grid of N cells: a boundary point whose cell
// lies outside 1..N is refused naming the file and the cell (`own_message_code`,
// reported); false then.
bool check_xy_input_cells(const xy_input& x, int num_cells);

// Sets the depth of every overland XY point of an inset model to its
// series' value at `time` (a negative value gives a dry cell); `added` and
// `removed` receive the volumes (m3) that this put on and took off the cells
// (cell size dx).
void apply_xy_ov_boundary(xy_input& x, double* depth, double dx, double time, double& added, double& removed);
// The same for the groundwater points: the head becomes the series' value
// and the volumes are also multiplied by the cell's storage value.
void apply_xy_gw_boundary(xy_input& x, double* head, const double* storage, double dx, double time, double& gained,
                          double& lost);
