// Fuzz target of the overland lake file reader: the input is the lake file
// ("TORVA_OVERLAND_LAKE_FILE", then a LAKE card per lake) of a map of three
// lakes.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "surface/olake_inputs.h"
#include "surface/olake_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  std::vector<olake_data> lakes(4);
  read_lake_file(file, 3, lakes);
  close_file_handle(file);
  error_record.clear();
  return 0;
}
