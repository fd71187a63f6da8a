#include "transport/ov_contam_cells.h"

#include "run/model_state.h"

namespace {

bool lakes_mapped(const model_state& ms) {
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  return ms.chan_lakes_on && ms.num_cells > 0 && ms.lake_mask.size() > n;
}

}  // namespace

std::vector<unsigned char> lake_cells_settled(const model_state& ms) {
  std::vector<unsigned char> f;
  if (!lakes_mapped(ms)) return f;
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  const bool flags = ms.new_flooded_grid.size() > n;
  f.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    const int flood = flags ? ms.new_flooded_grid[i] : 0;
    f[i] = (ms.lake_mask[i] >= 1 && flood == 0) || flood == -1;
  }
  return f;
}

std::vector<unsigned char> lake_cells_covered(const model_state& ms) {
  std::vector<unsigned char> f;
  if (!lakes_mapped(ms)) return f;
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  f.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) f[i] = ms.lake_mask[i] >= 1;
  return f;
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
