// Fuzz target of the wetland reader over a 3 x 3 watershed: the input is a
// mapping table file whose WETLAND_PROPERTIES table and its index map (as the
// file names it) give the wetlands, read as an overland set-up with wetlands
// on reads them.
#include <cstdint>
#include <memory>

#include "fuzz_model.h"
#include "fuzz_support.h"
#include "run/overland_setup_view_of.h"
#include "surface/overland_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle input;
  if (!torva_fuzz::open_input(data, size, input)) return 0;
  close_file_handle(input);
  std::unique_ptr<model_state> ms = torva_fuzz::small_model();
  ms->wetlands = 1;
  ms->project.mapping_table = torva_fuzz::input_path();
  read_wetlands(view_of_overland_setup(*ms));
  error_record.clear();
  return 0;
}
