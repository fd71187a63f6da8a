// The hourly Sacramento step: the basin's infiltration since the last step
// enters the accounting, whose outflow becomes the discharge the channel
// lateral inflow spreads over the stream pieces.
#include <algorithm>

#include "run/model_state.h"
#include "subsurface/sacramento_account.h"
#include "subsurface/subsurface_steps.h"

namespace {

constexpr double seconds_per_hour = 3600.0;

// The zone contents in the order the summary keeps them: uztwc, uzfwc,
// lztwc, lzfpc, lzfsc.
void keep_current_contents(model_state& ms) { ms.sac_run.current = sac_init_store(ms.sac); }

void first_step(model_state& ms) {
  const sac_data& s = ms.sac;
  ms.sac_inf_last = 0.0;
  ms.sac_run.init_storage = ms.sac_run.vol_init_storage = sac_total_content(s);
  ms.sac_outflow = ms.sac_outflow_avg = s.lzfpc * s.lzpk + s.lzfsc * s.lzsk;
  ms.sac_first_done = 1;
}

}  // namespace

void sacramento_step(model_state& ms) {
  process_clock& clock = ms.sacramento_clock;
  const double now = ms.current_time;
  if (!ms.sacramento || ms.num_cells < 1 || !clock_due(clock, now, clock_tolerance_days)) return;
  ++ms.sac_step_count;
  if (!ms.sac_first_done) first_step(ms);
  // The demand: the basin-average actual evapotranspiration of the weather
  // hour (cm/h over the hour, 0 in runs without weather).
  ms.sac_et = ms.aet_hour * 10.0;
  clock_mark_run(clock, now);

  const double to_m3 = ms.sac_area / 1000.0;  // mm over the watershed
  sac_totals& t = ms.sac_run;
  ms.sac_input = (ms.sac_inf_acc - ms.sac_inf_last) / ms.num_cells * 1000.0;
  t.rainfall += ms.sac_input;
  t.vol_precip += ms.sac_input;
  ms.sac_infil_vol += ms.sac_input * to_m3;

  double et = ms.sac_et;
  sacramento_account(ms.sac, et, ms.sac_input);
  const double outflow = ms.sac.outflow;

  ms.sac_outflow_prev = ms.sac_outflow;
  ms.sac_outflow = outflow;
  ms.sac_inf_last = ms.sac_inf_acc;
  t.pet += et;
  t.aet += et;
  t.vol_et += et;
  ms.sac_et_vol += et * to_m3;
  t.runoff += outflow;
  t.vol_outflow += outflow;
  ms.sac_outflow_avg = (outflow + ms.sac_outflow_prev) * 0.5;
  ms.sac_outflow_rate = outflow * ms.sac_area / (seconds_per_hour * 1000.0);
  t.outflow_volume += outflow * to_m3;
  ms.sac_baseflow_vol += outflow * to_m3;
  t.balance_error = ms.sac.balance_error;
  keep_current_contents(ms);
}

double sacramento_storage(const model_state& ms) {
  if (!ms.sacramento) return 0.0;
  // The outflow booked but not yet taken by the channels is still held.
  const double unrouted = ms.sac_run.outflow_volume - ms.sac_run.routed_volume;
  return sac_total_content(ms.sac) * ms.gridsize * ms.gridsize * ms.num_cells / 1000.0 + unrouted;
}
