// Fuzz target of the radar grid file: its header, then its values.
#include <cstdint>

#include "fuzz_support.h"
#include "surface/precip_input.h"
#include "surface/radar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  radar_grid_record radar;
  if (read_radar_header(radar, torva_fuzz::input_path()) == 0) {
    // As the event's first file sizes it once the header has passed.
    radar.precip_data.assign(static_cast<std::size_t>(radar.ncols) * static_cast<std::size_t>(radar.nrows), 0.0);
    read_radar_file(torva_fuzz::input_path(), radar);
  }
  error_record.clear();
  return 0;
}
