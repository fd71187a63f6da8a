// The surface and the storm-sewer network through a long step, a driver
// step in place of the overland step's row: a step longer than
// superlink_coupling_s is taken in slices, the overland routing, the
// network's update and the hand-back of its cells' water one slice after the
// other, and the water the step's rows put on each cell before its routing
// (rain, melt, point sources, less what infiltrated) comes on slice by slice.
// So the inlets take the water the cells hold at each slice, and the pipes
// see the storm's inflow rise and fall within the step instead of one mean
// over it, from a surface whose water came on as it fell.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "base/error_record.h"
#include "base/interrupt.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/overland_verbs.h"
#include "run/sewer_verbs.h"
#include "sewer/sewer_steps.h"

namespace {

// The slices the surface and the network take this step in: more than one
// when the network runs, the overland routing and the network's update both
// fall due now after the same last run, and the step is longer than
// superlink_coupling_s; 1 otherwise, when each takes its own row.
int coupling_slices(model_state& ms) {
  if (!ms.project.storm_sewer_on) return 1;
  const process_clock& ov = ms.overland_clock;
  const process_clock& sl = ms.superlink_clock;
  const double now = ms.current_time;
  if (!overland_routes_now(ms) || !clock_due(sl, now, ms.time_tolerance)) return 1;
  if (!(std::fabs(ov.last - sl.last) <= ms.time_tolerance)) return 1;
  // A step of superlink_coupling_s, give or take the clock's tolerance,
  // is one slice.
  const double dt = clock_elapsed_s(ov, now) - ms.time_tolerance * seconds_per_day;
  const double slices = std::ceil(dt / superlink_coupling_s);
  return slices > 1.0 ? static_cast<int>(slices) : 1;
}

// The water the step's rows put on each cell since its start (m), taken off
// the cells into `held` to come back slice by slice; a cell that lost water
// keeps it as it stands. `given` is cleared for the slices' hand-back.
void hold_step_water(model_state& ms, std::vector<double>& held, std::vector<double>& given) {
  held.clear();
  given.clear();
  if (!ms.sl_depths_kept) return;
  ms.sl_depths_kept = 0;
  const std::size_t cells = std::min(ms.ov_depth.size(), ms.sl_depth_at_step_start.size());
  held.assign(cells, 0.0);
  given.assign(cells, 0.0);
  for (std::size_t c = 1; c < cells; ++c) {
    const double gained = ms.ov_depth[c] - ms.sl_depth_at_step_start[c];
    if (!(gained > 0.0)) continue;
    held[c] = gained;
    ms.ov_depth[c] -= gained;
  }
}

// Puts `share` of the held water on the cells, the whole rest when
// `last`; `given` keeps what each cell has had back.
void give_back(model_state& ms, const std::vector<double>& held, std::vector<double>& given, double share,
               bool last) {
  for (std::size_t c = 1; c < held.size(); ++c) {
    if (!(held[c] > 0.0)) continue;
    const double add = last ? held[c] - given[c] : held[c] * share;
    ms.ov_depth[c] += add;
    given[c] += add;
  }
}

}  // namespace

void keep_depths_for_sewer_slices(model_state& ms) {
  ms.sl_depths_kept = 0;
  if (coupling_slices(ms) < 2) return;
  try {
    ms.sl_depth_at_step_start.assign(ms.ov_depth.data(), ms.ov_depth.data() + ms.ov_depth.size());
  } catch (const std::bad_alloc&) {
    return;  // the step's water then comes on at its start, as without slices
  }
  ms.sl_depths_kept = 1;
}

void route_surface_and_sewer(model_state& ms) {
  const int n = coupling_slices(ms);
  if (n < 2) {
    ms.sl_depths_kept = 0;
    overland_step(ms);
    return;
  }
  std::vector<double>& held = ms.sl_step_water_held;
  std::vector<double>& given = ms.sl_step_water_given;
  try {
    hold_step_water(ms, held, given);
  } catch (const std::bad_alloc&) {
    // The buffers could not be sized: the step's water stays on the cells
    // (none has been taken off yet), as without slices.
    held.clear();
    given.clear();
  }
  const double start = ms.overland_clock.last, now = ms.current_time;
  // The erosion step that follows takes the seconds of the slices whose
  // flow asked it (-1: none).
  double erosion_s = 0.0;
  const double erosion_before = ms.erosion_step_s;
  int routed = 0;
  for (int i = 1; i <= n; ++i) {
    const bool last = i == n;
    give_back(ms, held, given, 1.0 / n, last);
    // The run's clock stands at the slice's end while the surface and the
    // network take it; each marks its own clock there.
    const double t = last ? now : start + (now - start) * i / n;
    ms.current_time = t;
    ms.overland_clock.next = t;
    ms.superlink_clock.next = t;
    ms.erosion_step_s = -1.0;
    overland_step(ms);
    if (ms.erosion_step_s > 0.0) erosion_s += ms.erosion_step_s;
    routed = routed || ms.ov_routed;
    // Each step's pending code is reported after it, as the driver does
    // after every row: a warning goes on, a failure ends the slices.
    bool stopped = report_pending(error_record);
    if (!stopped) {
      storm_sewer_step(ms);
      stopped = report_pending(error_record);
    }
    if (!stopped) {
      pass_sewer_cell_water(ms);
      stopped = report_pending(error_record);
    }
    // A failure or a signal ends the slices: the water still held goes on
    // the cells, and the driver ends the pass after this row.
    if (!last && (stopped || interrupt_signal() != 0)) {
      give_back(ms, held, given, 0.0, true);
      break;
    }
  }
  ms.current_time = now;
  ms.erosion_step_s = erosion_s > 0.0 ? erosion_s : erosion_before;
  ms.ov_routed = routed;
}
