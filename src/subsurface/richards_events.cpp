/*
 * Keeps the water accounts of the Richards columns around a run and its events. The init functions
 * set the boundary state and the run's first volume; an event's start clears the cell rates, moves
 * what gathered between events into run totals and adds up the starting storage. The event's end
 * adds up infiltration and final storage and closes a balance against that start. The start must
 * therefore come before the end, with both measuring storage through the same column sum.
 */
#include "subsurface/richards_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/balance_error.h"
#include "base/water_ledger.h"
#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_view.h"

double richards_column_water(const soil_record& soil, int cell) {
  const auto k = static_cast<std::size_t>(cell);
  double water = 0.0;
  // The last node is left out, so numcells of 0 or 1 gives no water. With numcells 3, contents of
  // 0.3 and 10 cm nodes, two nodes count and the sum is 6 cm.
  for (int j = 1; j <= soil.numcells[k] - 1; ++j) water += soil.THETA[k][j] * soil.DZ[k][j];
  return water;
}

double richards_root_saturation(const soil_record& soil, int cell) {
  const auto k = static_cast<std::size_t>(cell);
  // At least 1, because the loop below reads node 1 before it tests anything.
  const int last = std::max(soil.numcells[k] - 1, 1);
  double sum = 0.0, depth = 0.0;
  int j = 1;
  do {
    if (soil.THETAS[k][j] > 0.0) sum += soil.THETA[k][j] / soil.THETAS[k][j] * soil.DZ[k][j];
    depth += j + 1 <= soil.numcells[k] ? soil.DZ[k][j + 1] : soil.DZ[k][j];
    // Whole nodes are taken until the depth reaches soil_moist_depth: with 10 cm nodes and a depth
    // of 25, the loop stops after three nodes at 30 cm.
    ++j;
  } while (depth < soil.soil_moist_depth && j <= last);
  return depth > 0.0 ? sum / depth : 0.0;
}

void richards_init_state(const soil_view& v) {
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.bound_type[k] = 1;
    v.soil.inf_rich[k] = 0.0;
  }
  // The columns that stand in the water table exfiltrate.
  if (v.groundwater.water_table)
    for (int i = 1; i <= n; ++i)
      if (v.soil.yes_exfil[static_cast<std::size_t>(i)] == 1) v.soil.exfil_on = 1;
}

void richards_init_volume(const soil_view& v, double area) {
  if (v.soil.THETA)
    for (int i = 1; i <= v.grid.num_cells; ++i) {
      const double water = richards_column_water(v.soil, i);
      v.soil.unsat_water_total += water;
      // Centimetres over 100 times the cell area give a volume, while unsat_water_total stays a
      // plain sum of depths. Both are added to, so a second call would count the water twice.
      v.soil.init_unsat_vol += water / 100.0 * area;
    }
  v.soil.init_soil_volume = v.soil.init_unsat_vol;
}

void start_richards_event(const soil_view& v) {
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    v.soil.inf_rate[k] = 0.0;
    v.soil.inf_rich[k] = 0.0;
    v.soil.bound_type[k] = 1;
  }
  // Without the column arrays the rates above are still reset, but no volumes are gathered.
  if (!v.soil.THETA) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.groundwater.vol_gw_to_unsat = 0.0;
  const double interval_h = v.soil.infiltration_clock.interval_s / 3600.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (v.control.long_term && v.soil.surf_et_acc) {
      // Evaporation gathered before the event goes to the run's total and the cell's sum is
      // cleared, so that end_richards_event books just the event's own share.
      v.soil.run_direct_evap_vol += v.soil.surf_et_acc[k] / 100.0 * area;
      v.soil.surf_et_acc[k] = 0.0;
    }
    // The start volume, cell count and mean saturation are added to what they already hold, so
    // they must be 0 when the event begins.
    v.soil.rich_init_soil_vol += richards_column_water(v.soil, i) / 100.0 * area;
    v.soil.rich_cells_start += std::max(v.soil.numcells[k] - 1, 0);
    if (v.control.long_term) v.soil.init_soil_water += richards_root_saturation(v.soil, i);
    // Caps the column's time step, in hours, at the infiltration interval: 60 s gives 1/60 h. An
    // interval of 0 leaves the step alone.
    if (interval_h > 0.0) v.soil.dtr[k] = std::min(v.soil.dtr[k], interval_h);
    // Without a groundwater simulation the recharge gathered so far passes to the run's total, and
    // the cell starts the event from 0.
    if (!v.groundwater.gw_simulation) {
      v.soil.run_recharge_vol += v.soil.gw_recharge[k] / 100.0 * area;
      v.soil.gw_recharge[k] = 0.0;
    }
  }
  // Turns the sum of the cells' saturations into a grid mean; the test on n avoids dividing by 0.
  if (v.control.long_term && n > 0) v.soil.init_soil_water /= n;
}

void end_richards_event(const soil_view& v) {
  if (!v.soil.THETA) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (v.control.long_term && v.soil.surf_et_acc) {
      v.soil.vol_direct_evap += v.soil.surf_et_acc[k] / 100.0 * area;
      v.soil.surf_et_acc[k] = 0.0;
    }
    // inf_rich is multiplied by the area directly, without the division by 100 that the centimetre
    // depths take.
    v.soil.rich_net_infil += v.soil.inf_rich[k] * area;
    v.soil.rich_cells_end += std::max(v.soil.numcells[k] - 1, 0);
    v.soil.rich_final_soil_vol += richards_column_water(v.soil, i) / 100.0 * area;
  }
  const double net_infil = v.soil.rich_net_infil, recharge = v.soil.event_recharge_vol;
  const double from_table = v.groundwater.vol_gw_to_unsat;
  // Columns that start empty (a table at the ground) fill as the table
  // falls: the balance closes whenever the columns hold or move water.
  const bool any = v.soil.rich_init_soil_vol > 0.0 || v.soil.rich_final_soil_vol > 0.0 || net_infil != 0.0 ||
                   recharge != 0.0 || from_table != 0.0;
  if (any) {
    // The columns take the net infiltration and the water the moving table
    // leaves in them or takes from them, and give the recharge: each a net
    // row (of either sign) and, by its size, a gross row of the water moved.
    water_ledger l;
    constexpr unsigned R = event_richards;
    l.add("soil columns at the start", ledger_side::initial_store, v.soil.rich_init_soil_vol, R);
    l.add("net infiltration", ledger_side::net_inflow, net_infil, R);
    l.add("water the moving table leaves in the columns", ledger_side::net_inflow, from_table, R);
    // Recharge leaves the columns, hence the minus: a start of 100, infiltration of 10 and
    // recharge of 4 balance an end of 106 when the table gives nothing.
    l.add("recharge", ledger_side::net_inflow, -recharge, R);
    l.add("soil columns at the end", ledger_side::final_store, v.soil.rich_final_soil_vol, R);
    l.add("net infiltration", ledger_side::gross, net_infil, R);
    l.add("recharge", ledger_side::gross, recharge, R);
    l.add("water the moving table leaves in the columns", ledger_side::gross, from_table, R);
    const ledger_balance b = l.close(R);
    // The residual runs over the rows in the order added, as the line printed it.
    v.soil.rich_mb_error = balance_percent(b.residual, b.moved);
  } else {
    // With nothing stored or moved there is no amount to take a percentage of, so the error is set
    // to 0 and the summary file, if open, gets a note.
    v.soil.rich_mb_error = 0.0;
    if (v.files.summary_file.stream)
      std::fputs("\n No Unsaturated Cells in Grid, No infiltration \n", v.files.summary_file.stream);
  }
}
