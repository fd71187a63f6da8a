// Fuzz target of the SCE-UA control file reader: the input is a control
// file (its names, settings, sizes and parameter lines).
#include <cstdint>

#include "calibration/sce_control.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  sce_data sce;
  if (SCEIN(sce, file, "fuzz.in")) sce_check_params(sce);
  close_file_handle(file);
  error_record.clear();
  return 0;
}
