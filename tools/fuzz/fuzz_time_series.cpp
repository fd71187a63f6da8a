// Fuzz target of the time-series file reader (TIME_SERIES_FILE): every
// block of the input is read into the series store, which is emptied again.
#include <cstdint>

#include "fuzz_support.h"
#include "input/time_series.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  read_time_series_file(torva_fuzz::input_path());
  if (const time_series* s = find_time_series("flow")) time_series_value(0.5, s);
  free_time_series_list();
  error_record.clear();
  return 0;
}
