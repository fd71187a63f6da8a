// Fuzz target of the project file reader: the input is a project file,
// read card by card into a fresh run state (the files its cards name are
// looked for beside it and, being absent, refused).
#include <cstdint>

#include "fuzz_support.h"
#include "input/run_carryover.h"
#include "input/time_series.h"
#include "run/model_state.h"
#include "run/run_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  run_carryover carry;
  const carryover_scope installed(carry);
  std::unique_ptr<model_state> ms = init_model_state();
  read_project_cards(torva_fuzz::input_path(), *ms);
  free_model_state(*ms);
  ms.reset();
  free_time_series_list();
  free_elev_series_list();
  error_record.clear();
  return 0;
}
