// The run's water balances, closed on the rows every process adds to the
// run's ledger at the run's end (their run_budget_lines verb).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "output/run_summary.h"
#include "output/summary_view.h"

void close_run_totals(const summary_view& v) {
  // Long-term runs of the soil-zone methods keep the direct evaporation per cell.
  if (!v.control.long_term || !v.soil.infil->soil_zone) return;
  const double a = v.clock.gridsize * v.clock.gridsize;
  for (int j = 1; j <= v.grid.num_cells && static_cast<std::size_t>(j) < v.soil.direct_evap_depth.size(); ++j)
    v.run_direct_evap_vol += v.soil.direct_evap_depth[j] / 100.0 * a;
}

namespace {

constexpr double least_named_residual = 0.01;  // m3
constexpr double store_round_off = 1e-6;      // of the water the stores held

}  // namespace

ledger_balance judge_run_balance(const water_ledger& l, unsigned block) {
  ledger_balance b = l.close(block);
  double initial = 0.0, final = 0.0;
  for (const ledger_row& r : l.rows()) {
    if ((r.blocks & block) == 0) continue;
    if (r.side == ledger_side::initial_store) initial += std::fabs(r.value);
    if (r.side == ledger_side::final_store) final += std::fabs(r.value);
  }
  const double floor = std::max(least_named_residual, store_round_off * std::max(initial, final));
  if (std::fabs(b.residual) < floor) b.error = 0.0;
  return b;
}

run_balance compute_run_balance(water_ledger rows) {
  run_balance b;
  b.ledger = std::move(rows);
  b.overall = judge_run_balance(b.ledger, run_overall);
  b.surface = judge_run_balance(b.ledger, run_surface);
  b.simple_soil = judge_run_balance(b.ledger, run_simple_soil);
  b.aquifer = judge_run_balance(b.ledger, run_aquifer);
  return b;
}
