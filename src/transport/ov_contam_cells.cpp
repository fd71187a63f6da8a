#include "transport/ov_contam_cells.h"

#include "run/model_state.h"

namespace {

bool lakes_mapped(const model_state& ms) {
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  return ms.chan_lakes_on && ms.num_cells > 0 && ms.lake_mask.size() > n;
}

}  // namespace

void constituent_cell_work::size_for(int n) {
  const std::size_t size = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
  if (lake_settled.size() != size) lake_settled.assign(size, 0);
  if (lake_covered.size() != size) lake_covered.assign(size, 0);
  if (soil_moved.size() != size) soil_moved.assign(size, 0);
}

const unsigned char* lake_cells_settled(model_state& ms) {
  if (!lakes_mapped(ms)) return nullptr;
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  ms.con_cell_work.size_for(ms.num_cells);  // sized at set-up: a no-op
  std::vector<unsigned char>& f = ms.con_cell_work.lake_settled;
  const bool flags = ms.new_flooded_grid.size() > n;
  for (std::size_t i = 1; i <= n; ++i) {
    const int flood = flags ? ms.new_flooded_grid[i] : 0;
    f[i] = (ms.lake_mask[i] >= 1 && flood == 0) || flood == -1;
  }
  return f.data();
}

const unsigned char* lake_cells_covered(model_state& ms) {
  if (!lakes_mapped(ms)) return nullptr;
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  ms.con_cell_work.size_for(ms.num_cells);
  std::vector<unsigned char>& f = ms.con_cell_work.lake_covered;
  for (std::size_t i = 1; i <= n; ++i) f[i] = ms.lake_mask[i] >= 1;
  return f.data();
}

process_clock& ov_contam_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_overland]; }
process_clock& precip_load_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_overland_2]; }
process_clock& infil_carry_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_soil]; }
process_clock& partition_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_contaminant_1]; }
process_clock& decay_limit_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_contaminant_2]; }
process_clock& vok_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_nutrient_1]; }
process_clock& vok_ov_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_nutrient_2]; }
process_clock& outlet_exit_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_overland_3]; }
process_clock& chan_exchange_clock(model_state& ms) { return ms.ov_contam_clocks[ov_contam_channel]; }
