// The XY boundary records of model coupling: the boundary input of an inset
// model (points whose depth, head or stream flow come from the outer model)
// and the boundary output of an outer model.
#pragma once

#include <string>

struct xy_input {
  int ov_count = 0;  // overland points
  int gw_count = 0;  // groundwater points
  int st_count = 0;  // stream points
};

// What the cards fill; the writers add their own state.
struct xy_output {
  int output_on = 0;     // cards xybdyoutput_pts, xybdyoutput_mask
  int source_kind = -1;  // -1 none, 0 point file, 1 inset mask
  std::string source_file;     // the point file or the inset mask
  std::string ov_output_name;  // card xybdyoutput_ovdep
  std::string gw_output_name;  // card xybdyoutput_gwhead
  std::string st_output_name;  // card xybdyoutput_stflow
};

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
