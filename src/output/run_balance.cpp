// The run's water balances, closed on the rows every process adds to the
// run's ledger at the run's end (their run_budget_lines verb).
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

run_balance compute_run_balance(water_ledger rows) {
  run_balance b;
  b.ledger = std::move(rows);
  b.overall = b.ledger.close(run_overall);
  b.surface = b.ledger.close(run_surface);
  b.simple_soil = b.ledger.close(run_simple_soil);
  b.aquifer = b.ledger.close(run_aquifer);
  return b;
}
