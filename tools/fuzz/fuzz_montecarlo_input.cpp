// Fuzz target of the Monte Carlo input file and the observed data file:
// with an odd first byte the input is the Monte Carlo input file (its
// observed data file is whichever it names), with an even first byte the
// input is the observed data file.
#include <cstdint>

#include "calibration/calibration_drivers.h"
#include "calibration/obs_data.h"
#include "fuzz_support.h"
#include "base/run_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  file_handle file;
  if (!torva_fuzz::open_input(data + 1, size - 1, file)) return 0;
  close_file_handle(file);
  if (data[0] & 1) {
    run_record_t record;
    montecarlo mc(1, torva_fuzz::input_path(), record);
  } else {
    obs_data obs;
    read_obs_data(obs, torva_fuzz::input_path());
  }
  error_record.clear();
  return 0;
}
