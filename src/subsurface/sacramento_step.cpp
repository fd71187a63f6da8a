// The hourly Sacramento step: the basin's infiltration since the last step
// enters the accounting, whose outflow becomes the discharge the channel
// lateral inflow spreads over the stream pieces.
#include <algorithm>

#include "subsurface/sacramento_account.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

namespace {

constexpr double seconds_per_hour = 3600.0;

// The zone contents in the order the summary keeps them: uztwc, uzfwc,
// lztwc, lzfpc, lzfsc.
void keep_current_contents(const soil_view& v) { v.soil.sac_run.current = sac_init_store(v.soil.sac); }

void first_step(const soil_view& v) {
  const sac_data& s = v.soil.sac;
  v.soil.sac_inf_last = 0.0;
  v.soil.sac_run.init_storage = v.soil.sac_run.vol_init_storage = sac_total_content(s);
  v.soil.sac_outflow = v.soil.sac_outflow_avg = s.lzfpc * s.lzpk + s.lzfsc * s.lzsk;
  v.soil.sac_first_done = 1;
}

}  // namespace

void sacramento_step(const soil_view& v) {
  process_clock& clock = v.soil.sacramento_clock;
  const double now = v.clock.current_time;
  if (!v.soil.sacramento || v.grid.num_cells < 1 || !clock_due(clock, now, clock_tolerance_days)) return;
  ++v.soil.sac_step_count;
  if (!v.soil.sac_first_done) first_step(v);
  // The demand: the basin-average actual evapotranspiration of the weather
  // hour (cm/h over the hour, 0 in runs without weather).
  v.soil.sac_et = v.soil.aet_hour * 10.0;
  clock_mark_run(clock, now);

  const double to_m3 = v.soil.sac_area / 1000.0;  // mm over the watershed
  sac_totals& t = v.soil.sac_run;
  v.soil.sac_input = (v.soil.sac_inf_acc - v.soil.sac_inf_last) / v.grid.num_cells * 1000.0;
  t.rainfall += v.soil.sac_input;
  t.vol_precip += v.soil.sac_input;
  v.soil.sac_infil_vol += v.soil.sac_input * to_m3;

  double et = v.soil.sac_et;
  sacramento_account(v.soil.sac, et, v.soil.sac_input);
  const double outflow = v.soil.sac.outflow;

  v.soil.sac_outflow_prev = v.soil.sac_outflow;
  v.soil.sac_outflow = outflow;
  v.soil.sac_inf_last = v.soil.sac_inf_acc;
  t.pet += et;
  t.aet += et;
  t.vol_et += et;
  v.soil.sac_et_vol += et * to_m3;
  t.runoff += outflow;
  t.vol_outflow += outflow;
  v.soil.sac_outflow_avg = (outflow + v.soil.sac_outflow_prev) * 0.5;
  v.soil.sac_outflow_rate = outflow * v.soil.sac_area / (seconds_per_hour * 1000.0);
  t.outflow_volume += outflow * to_m3;
  v.soil.sac_baseflow_vol += outflow * to_m3;
  t.balance_error = v.soil.sac.balance_error;
  keep_current_contents(v);
}

double sacramento_storage(const soil_view& v) {
  if (!v.soil.sacramento) return 0.0;
  // The outflow booked but not yet taken by the channels is still held.
  const double unrouted = v.soil.sac_run.outflow_volume - v.soil.sac_run.routed_volume;
  return sac_total_content(v.soil.sac) * v.clock.gridsize * v.clock.gridsize * v.grid.num_cells / 1000.0 + unrouted;
}
