// Fuzz target of the raster map reader: the first byte picks the kind and the
// grid the map is checked against; the rest is the map file.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "input/raster_map.h"
#include "base/alloc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int kind = data[0] % 4 + 1;
  const int rows = (data[0] >> 2) % 4 + 1;
  const int cols = (data[0] >> 4) % 4 + 1;
  file_handle map;
  if (!torva_fuzz::open_input(data + 1, size - 1, map)) return 0;

  // A mask with every other cell active, as the grid set-up numbers it.
  array2d<int> mask = array2d<int>::make_contiguous(static_cast<std::size_t>(rows + 2), static_cast<std::size_t>(cols + 2));
  int cells = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if ((r + c) % 2 == 0) mask[static_cast<std::size_t>(r)][c] = ++cells;
  std::vector<double> first(static_cast<std::size_t>(cells) + 1), second(first.size());
  std::vector<int> ids(first.size());

  if (check_grid_map_size(map, "fuzz.map", rows, cols)) {
    double north = 0, south = 0, east = 0, west = 0;
    int header_rows = 0, header_cols = 0;
    read_grid_map(map, "fuzz.map", kind, north, south, east, west, header_rows, header_cols, mask, first, second,
                  ids, rows, cols);
  }
  close_file_handle(map);
  error_record.clear();
  return 0;
}
