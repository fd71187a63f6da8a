// Fuzz target of the soil-moisture location list of Richards runs over a
// 3 x 3 watershed.
#include <cstdint>

#include "fuzz_support.h"
#include "output/location_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  output_locations out;
  read_theta_locations(torva_fuzz::input_path(), torva_fuzz::small_mask(), 3, 3, true, out);
  error_record.clear();
  return 0;
}
