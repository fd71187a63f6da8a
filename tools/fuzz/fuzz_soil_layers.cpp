// Fuzz target of the multi-layer soil table reader.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "subsurface/soil_layer_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Both vectors outlive the call, so the reader starts each input with whatever the last one left
  // in them, while the error record is cleared every time.
  static std::vector<soil_params> table;
  static std::vector<char> defined;
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  read_soil_layer_table(file, "layers.txt", table, defined);
  close_file_handle(file);
  error_record.clear();
  return 0;
}
