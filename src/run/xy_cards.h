// The XY boundary records that the project cards fill: the boundary input of
// an inset model and the boundary output of an outer model. Their readers and
// writers are in output/xy_records.h.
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
