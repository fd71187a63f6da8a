// The XY boundary records of model coupling: the boundary input of an inset
// model (points whose depth, head or stream flow come from the outer model)
// and the boundary output of an outer model.
#pragma once

#include <string>

#include "run/xy_cards.h"

void init_xy_input(xy_input& x);
void free_xy_input(xy_input& x);
void init_xy_output(xy_output& x);
void close_xy_output(xy_output& x);

// Readers of the four XY boundary input files, called while the project file is read.
void read_xy_boundary_input(xy_input& x, const std::string& file_name, const char* kind_word,
                            const char* header_word);
void read_xy_stream_boundary(xy_input& x, const std::string& file_name);
void read_xy_stream_ts_boundary(xy_input& x, const std::string& file_name);

// Sets the depth of every overland XY point of an inset model to its
// series' value at `time`; `added` and `removed` receive the volumes (m3)
// that this put on and took off the cells (cell size dx).
void apply_xy_ov_boundary(xy_input& x, double* depth, double dx, double time, double& added, double& removed);
