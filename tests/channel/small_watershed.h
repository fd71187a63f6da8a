// A small watershed of the run record for the channel tests: a full grid of
// rows x cols cells numbered row by row, their elevations, and a channel
// network read from a file (with its grid-stream file when given).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/chan_input.h"
#include "base/alloc.h"
#include "run/model_state.h"
#include "test_support.h"

namespace torva_test {

inline const std::string channel_data_dir = std::string(TORVA_TEST_DATA) + "/channel/";

// Builds the grid and reads the network into `ms`; false (with the reader's
// message on `console`) when the files are refused.
inline bool load_small_watershed(model_state& ms, int rows, int cols, double grid_size,
                                 const std::vector<double>& elevations, const std::string& chan_file,
                                 const std::string& gst_file, std::string& console) {
  const int n = rows * cols;
  ms.rows = rows;
  ms.cols = cols;
  ms.num_cells = n;
  ms.gridsize = grid_size;
  ms.mask = new_2d_int(rows + 1, cols + 1);
  for (int r = 0; r <= rows + 1; ++r)
    for (int c = 0; c <= cols + 1; ++c) ms.mask[static_cast<std::size_t>(r)][c] = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) ms.mask[static_cast<std::size_t>(r)][c] = (r - 1) * cols + c;
  alloc_1d_double(ms.elevation, n, "elevation");
  alloc_1d_double(ms.ov_depth, n, "ov_depth");
  alloc_1d_double(ms.roughness, n, "roughness");
  for (int c = 1; c <= n; ++c) {
    ms.elevation[c] = elevations[static_cast<std::size_t>(c - 1)];
    ms.roughness[c] = 0.04;
  }
  const chan_grid_view grid{rows, cols, &ms.mask, &ms.elevation, grid_size, n, nullptr};
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = !gst_file.empty();
  options.grid_stream_file = gst_file.empty() ? std::string() : channel_data_dir + gst_file;
  stdout_capture out;
  const bool ok = read_chan_input(channel_data_dir + chan_file, options, grid, ms, ms);
  console = out.finish();
  // The node arrays the channel set-up adds after reading.
  if (ok)
    for (array2d<double>* a : {&ms.area, &ms.chan_depth, &ms.conv, &ms.qlat, &ms.area_old})
      alloc_2d_double(ms.node_extent, ms.link_extent, *a, "channel node array");
  return ok;
}

}  // namespace torva_test
