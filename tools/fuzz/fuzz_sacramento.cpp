// Fuzz target of the Sacramento parameter file reader.
#include <cstdint>

#include "fuzz_support.h"
#include "subsurface/sac_record.h"
#include "subsurface/sacramento_file.h"

// The reader works on the open handle, so closing waits until it returns; count and records are
// locals, so no basins carry over between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  int basins = 0;
  sac_data sac;
  read_sacramento_input(file, basins, sac);
  close_file_handle(file);
  error_record.clear();
  return 0;
}
