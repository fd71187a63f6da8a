// Fuzz target of the XY boundary readers. First byte: 0 an overland depth
// file (XY_OV_DEPTH), 1 a groundwater head file (XY_GW_HEAD), 2 a stream
// boundary file, 3 a stream time-series boundary file; the rest: the file.
// The points read are then checked against a watershed of 9 cells.
#include <cstdint>

#include "fuzz_support.h"
#include "input/time_series.h"
#include "output/xy_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 4;
  file_handle file;
  if (!torva_fuzz::open_input(data + 1, size - 1, file)) return 0;
  close_file_handle(file);
  xy_input x;
  init_xy_input(x);
  const std::string& path = torva_fuzz::input_path();
  switch (kind) {
    case 0: read_xy_boundary_input(x, path, "overland", "XY_OV_DEPTH"); break;
    case 1: read_xy_boundary_input(x, path, "groundwater", "XY_GW_HEAD"); break;
    case 2: read_xy_stream_boundary(x, path); break;
    default: read_xy_stream_ts_boundary(x, path); break;
  }
  check_xy_input_cells(x, 9);
  free_xy_input(x);
  free_time_series_list();
  error_record.clear();
  return 0;
}
