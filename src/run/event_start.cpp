// start_event: prepares the model for the event that starts on this pass:
// every process's clocks, then event control, then every process's start of
// event, in the order of the process table.
#include "base/event_start.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/model_state.h"
#include "base/process_verbs.h"
#include "run/run_steps.h"
#include "run/event_verbs.h"

double snow_water_volume(const model_state& ms) {
  if (!ms.snow_swe) return 0.0;
  const double w2 = ms.gridsize * ms.gridsize;
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.snow_swe.size()) - 1);
  const bool lakes = ms.chan_lakes_on && ms.lake_mask;
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (lakes && j < static_cast<int>(ms.lake_mask.size()) && ms.lake_mask[j] > 0) continue;
    sum += ms.snow_swe[j] * w2;
  }
  return sum;
}

void start_event(model_state& ms) {
  // The event starts on the first pass at or after its start time; a start
  // that falls between two passes is not skipped.
  const double start = event_start_time(ms, ms);
  if (!(start > 0.0) || !(ms.current_time > start - ms.time_tolerance)) return;
  if (std::fabs(start - ms.event_started_at) < ms.time_tolerance) return;  // started already
  ms.event_started_at = start;
  ms.ov_active = 1;

  // Every process's clocks back in step with the overland clock, so that
  // every process starts the event at the fine overland step.
  const event_clock_context clocks{ms.current_time, ms.overland_clock.interval_days};
  for (const process_verbs* p : ms.processes)
    if (p->event_clocks != nullptr) p->event_clocks(ms, clocks);
  // The event the run before ended in, going on from where it ended: its
  // clocks go on as that run left them (one run does not start it again).
  if (ms.long_term && ms.hot_state.open_event > 0 && ms.event_number == ms.hot_state.open_event)
    resume_carried_clocks(ms);

  if (ms.pass_started != 1) ms.event_step_counter = 1;
  ms.peak_q = 0.0;
  ms.event_discharge_vol = ms.event_peak_q = 0.0;
  ms.record_index = 1;
  if (!ms.super_quiet) std::printf("Initialized Arrays\n");
  if (!ms.long_term && !ms.project.rux) {
    if (!ms.super_quiet) std::printf("simulation duration %d minutes\n", ms.tot_time);
    ms.event_end_time = ms.run_start + ms.tot_time / 1440.0;
  }

  for (const process_verbs* p : ms.processes)
    if (p->start_event != nullptr) p->start_event(ms);
}
