// Fuzz target of the elevation-series file reader (ELEV_SERIES_FILE: the
// rating curves and rule curves of the channel structures): every block is
// read, looked up at a few levels and the store emptied again.
#include <cstdint>

#include "fuzz_support.h"
#include "input/time_series.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  read_elev_series_file(torva_fuzz::input_path());
  if (const elev_series* s = find_elev_series("rating")) {
    for (const double x : {-1.0, 0.0, 0.5, 1e6}) {
      elev_series_value(x, s);
      elev_series_step_value(x, s);
    }
  }
  free_elev_series_list();
  error_record.clear();
  return 0;
}
