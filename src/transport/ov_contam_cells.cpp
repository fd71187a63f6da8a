/*
 * Turns the channel lake mask into per-cell byte flags and maps each overland constituent
 * sub-process to its clock. Both flag functions check that the mask covers the grid, size the
 * shared work arrays, refill their own array and return a pointer into it. The flags are a
 * snapshot, so they must be fetched again once the mask or flood marks change.
 */
#include "transport/ov_contam_cells.h"

#include "transport/constituents_view.h"

namespace {

// Cells count from 1, so the mask needs n + 1 entries; the test for a positive count also rejects
// a negative one, which the cast would wrap.
bool lakes_mapped(const constituents_view& v) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  return v.channel.chan_lakes_on && v.grid.num_cells > 0 && v.channel.lake_mask.size() > n;
}

}  // namespace

// A change of size reallocates or clears the arrays, so flag pointers handed out earlier must not
// be used after it.
void constituent_cell_work::size_for(int n) {
  const std::size_t size = static_cast<std::size_t>(n > 0 ? n : 0) + 1;
  if (lake_settled.size() != size) lake_settled.assign(size, 0);
  if (lake_covered.size() != size) lake_covered.assign(size, 0);
  if (soil_moved.size() != size) soil_moved.assign(size, 0);
}

const unsigned char* lake_cells_settled(const constituents_view& v) {
  if (!lakes_mapped(v)) return nullptr;
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  v.constituents.con_cell_work.size_for(v.grid.num_cells);  // sized at set-up: a no-op
  std::vector<unsigned char>& f = v.constituents.con_cell_work.lake_settled;
  const bool flags = v.channel.new_flooded_grid.size() > n;
  for (std::size_t i = 1; i <= n; ++i) {
    const int flood = flags ? v.channel.new_flooded_grid[i] : 0;
    // With mask 2, flood 0 gives 1 and flood 1 gives 0; flood -1 gives 1 even where the mask is
    // already 0.
    f[i] = (v.channel.lake_mask[i] >= 1 && flood == 0) || flood == -1;
  }
  return f.data();
}

const unsigned char* lake_cells_covered(const constituents_view& v) {
  if (!lakes_mapped(v)) return nullptr;
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  v.constituents.con_cell_work.size_for(v.grid.num_cells);
  std::vector<unsigned char>& f = v.constituents.con_cell_work.lake_covered;
  for (std::size_t i = 1; i <= n; ++i) f[i] = v.channel.lake_mask[i] >= 1;
  return f.data();
}

// These accessors return references, so timing through them updates the run's own clocks.
process_clock& ov_contam_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_overland];
}
process_clock& precip_load_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_overland_2];
}
process_clock& infil_carry_clock(const constituents_view& v) { return v.constituents.ov_contam_clocks[ov_contam_soil]; }
process_clock& partition_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_contaminant_1];
}
process_clock& decay_limit_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_contaminant_2];
}
process_clock& vok_clock(const constituents_view& v) { return v.constituents.ov_contam_clocks[ov_contam_nutrient_1]; }
process_clock& vok_ov_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_nutrient_2];
}
process_clock& outlet_exit_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_overland_3];
}
process_clock& chan_exchange_clock(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_channel];
}
