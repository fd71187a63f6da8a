// The surface and the storm-sewer network through a long step, a driver
// step in place of the overland step's row: a step longer than
// superlink_coupling_s is taken in slices, the overland routing, the
// network's update and the hand-back of its cells' water one slice after the
// other, and the water the step's rows put on each cell before its routing
// (rain, melt, point sources, less what infiltrated) comes on slice by slice,
// as the gauge records or the uniform storm let the rain fall within the
// step (in even shares where the rain's timing is not known: radar grids,
// or no rain in the step). A stream cell's water goes to the channel slice
// by slice too, when the channel step ends with this one. So the inlets and
// the channels take the water the cells hold at each slice, and the pipes
// see the storm's inflow rise and fall within the step instead of one mean
// over it, from a surface whose water came on as it fell.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "base/error_record.h"
#include "base/interrupt.h"
#include "run/channel_verbs.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/overland_verbs.h"
#include "run/rainfall_view_of.h"
#include "run/sewer_verbs.h"
#include "sewer/sewer_steps.h"
#include "surface/precip_steps.h"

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

// The end of slice i of n over [start, now] (Julian days).
double slice_end(double start, double now, int i, int n) { return i >= n ? now : start + (now - start) * i / n; }

// The rain of a slice on every cell (mm/h) into `slice`, and the step's
// rain times each slice's seconds summed into `step`: true when the rain's
// timing within the step is known to every cell.
struct step_rain {
  std::vector<double>& slice;
  std::vector<double>& step;
  bool timed = false;
};

bool slice_rain(model_state& ms, step_rain& rain, double a, double b) {
  return span_rain_rates(view_of_rainfall(ms), a, b, rain.slice.data());
}

// Times the step's rain over its n slices (step_rain::timed); the rain of
// a slice is asked again when it comes.
void time_step_rain(model_state& ms, step_rain& rain, double start, double now, int n) {
  rain.timed = false;
  const auto cells = static_cast<std::size_t>(std::max(ms.num_cells, 0)) + 1;
  try {
    rain.slice.assign(cells, 0.0);
    rain.step.assign(cells, 0.0);
  } catch (const std::bad_alloc&) {
    return;  // even shares
  }
  for (int i = 1; i <= n; ++i) {
    const double a = slice_end(start, now, i - 1, n), b = slice_end(start, now, i, n);
    if (!slice_rain(ms, rain, a, b)) return;
    const double s = (b - a) * seconds_per_day;
    for (std::size_t c = 1; c < cells; ++c) rain.step[c] += rain.slice[c] * s;
  }
  rain.timed = true;
}

// Puts a slice's part of the held water on the cells, the whole rest when
// `last`: a cell that had rain in the step gets the part of its water that
// the slice's rain is of the step's (`slice_s` seconds of rain.slice), any
// other cell `share`; `given` keeps what each cell has had back.
void give_back(model_state& ms, const std::vector<double>& held, std::vector<double>& given, double share,
               bool last, const step_rain* rain = nullptr, double slice_s = 0.0) {
  const std::size_t timed = rain != nullptr && rain->timed ? std::min(rain->slice.size(), rain->step.size()) : 0;
  for (std::size_t c = 1; c < held.size(); ++c) {
    if (!(held[c] > 0.0)) continue;
    double part = share;
    if (c < timed && rain->step[c] > 0.0) part = std::min(rain->slice[c] * slice_s / rain->step[c], 1.0);
    const double add = last ? held[c] - given[c] : std::min(held[c] * part, held[c] - given[c]);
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
  step_rain rain{ms.sl_slice_rain, ms.sl_step_rain};
  if (!held.empty()) time_step_rain(ms, rain, start, now, n);
  // The channel step that ends with this one takes the stream cells' water
  // slice by slice (0: it takes its own at its end).
  const double channel_s = sliced_channel_step_s(ms, start, now);
  // The erosion step that follows takes the seconds of the slices whose
  // flow asked it (-1: none).
  double erosion_s = 0.0;
  const double erosion_before = ms.erosion_step_s;
  int routed = 0;
  for (int i = 1; i <= n; ++i) {
    const bool last = i == n;
    const double t = slice_end(start, now, i, n);
    const double slice_s = (t - slice_end(start, now, i - 1, n)) * seconds_per_day;
    if (rain.timed && !slice_rain(ms, rain, slice_end(start, now, i - 1, n), t)) rain.timed = false;
    give_back(ms, held, given, 1.0 / n, last, &rain, slice_s);
    // The run's clock stands at the slice's end while the surface and the
    // network take it; each marks its own clock there.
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
      pass_sewer_cell_water(ms, now);
      stopped = report_pending(error_record);
    }
    if (!stopped && channel_s > 0.0) {
      gather_lateral_inflow(ms, slice_s, channel_s);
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
