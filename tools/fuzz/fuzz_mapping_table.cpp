// Fuzz target of the mapping table reader: the input is a mapping table file
// over a 3 x 3 watershed; its index maps are whatever it names (the seeds
// name theirs beside them). Every table of the common layout is asked for.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "input/mapping_tables.h"
#include "run/input_view_of.h"
#include "run/model_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  std::unique_ptr<model_state> ms = init_model_state();
  ms->rows = ms->cols = 3;
  ms->mask = new_2d_int(4, 4);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) ms->mask[static_cast<std::size_t>(r)][c] = (r - 1) * 3 + c;
  ms->num_cells = 9;
  ms->time_series_index_loaded = 1;
  std::array<std::vector<double>, max_table_outputs> cells;
  table_outputs outputs;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    cells[k].assign(10, 0.0);
    outputs[k] = cells[k];
  }
  for (int card : {mapping_card_roughness, mapping_card_interception, mapping_card_retention})
    read_mapping_table(view_of_input(*ms), torva_fuzz::input_path(), card, outputs);
  error_record.clear();
  return 0;
}
