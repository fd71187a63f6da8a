/*
 * Turns the cells' rain rates into water when the overland clock is due and an event is on.
 * apply_precip gathers the run's arrays into plain structures, lets the canopy take its share into
 * net_rain, then has the cell kernel put the rain into surface depth, snow water or lakes. The
 * canopy has to go first, because the kernel reads the net rates it writes. The kernel returns
 * totals, which apply_precip books into the volumes of the event and the run. Arrays of cells and
 * lakes are used from index 1.
 */
#include "surface/rain_apply.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/cell_data.h"
#include "base/error_record.h"
#include "base/thread_count.h"
#include "surface/precip_steps.h"
#include "surface/rainfall_view.h"
#include "weather/snowmelt.h"

namespace {

// Seasonal divisor by month (rows 1..12): latitude below 37, 37 or more.
constexpr double season_table[13][2] = {
    {1.0, 1.0},                                                    // unused
    {4.0, 4.0}, {4.0, 4.0}, {4.0, 4.0}, {2.5, 4.0}, {1.0, 3.0}, {1.0, 2.0},  // January to June
    {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {2.5, 2.5}, {4.0, 4.0}, {4.0, 4.0},  // July to December
};
constexpr double season_latitude = 37.0;

// mm/h over seconds to metres.
constexpr double mm_h_s_to_m = 1.0 / 3600000.0;

// Lake number of cell i, or 0 when there is no lake map or the entry names no lake.
int lake_of(const int* mask, int count, int i) {
  if (mask == nullptr) return 0;
  const int lake = mask[i];
  // An entry outside 1..count becomes 0, so the result can index the per-lake arrays.
  return lake >= 1 && lake <= count ? lake : 0;
}

}  // namespace

// Latitude 37 itself belongs to the second column: April gives 2.5 at latitude 36 and 4 at 37.
double seasonal_divisor(int month, double latitude) {
  if (month < 1 || month > 12) return 1.0;
  return season_table[month][latitude < season_latitude ? 0 : 1];
}

interception_result intercept_rain(double rate, double dt_s, double capacity, double coeff, double storage,
                                   double divisor) {
  interception_result out;
  // The negated test also catches an interval that is not a number; the zeros of the result stand.
  if (rate < 0.0 || !(dt_s > 0.0)) return out;
  double room = capacity / divisor - storage;
  // Storage can exceed the reduced capacity once the divisor rises in autumn. With capacity 2 mm,
  // divisor 4 and 1 mm held, the room would be -0.5 mm.
  if (room < 0.0) room = 0.0;
  const double c = coeff / divisor;
  const double depth = rate * dt_s / 3600.0;
  if (room > depth) {
    out.intercepted = depth;
    return out;
  }
  // The canopy fills (or is full): of what runs past the free room, the
  // fraction c is still caught.
  const double excess = depth - room;
  // Example with divisor 1, capacity 2 mm, coefficient 0.2 and 1 mm held: 12 mm/h over 600 s is 2
  // mm, the room is 1 and the excess 1. The canopy takes 1.2 mm and 0.8 mm passes, which is 4.8
  // mm/h over the interval.
  out.intercepted = room + c * excess;
  out.net_rate = (1.0 - c) * excess / dt_s * 3600.0;
  return out;
}

double canopy_interception(const canopy_cells& cells, double dt_s, double divisor) {
  double volume = 0.0;
  // One mm over 1000 m2 is 1 m3, so a 30 m cell holds 0.9 m3 per mm.
  const double area_per_mm = cells.dx * cells.dx / 1000.0;
  for (int i = 1; i <= cells.cell_count; ++i) {
    const double rate = cells.rain_rate[i];
    // A negative rate becomes a net rate of 0, so it draws no water off the cell when the net
    // rates are applied.
    if (rate < 0.0) {
      cells.net_rain[i] = 0.0;
      continue;
    }
    if ((cells.chan_lake_mask != nullptr && cells.chan_lake_mask[i] > 0) ||
        (cells.olake_mask != nullptr && cells.olake_mask[i] > 0)) {
      cells.net_rain[i] = rate;
      continue;
    }
    const interception_result r =
        intercept_rain(rate, dt_s, cells.capacity[i], cells.coeff[i], cells.storage[i], divisor);
    cells.net_rain[i] = r.net_rate;
    // The storage carries over to the next interval and narrows the room there.
    cells.storage[i] += r.intercepted;
    volume += r.intercepted * area_per_mm;
  }
  return volume;
}

namespace {

// apply_rain_to_cells on a grid without lakes, where every cell takes its
// own rain: the cells in parallel, the sums in cell order (the same numbers
// as one cell after another). A depth that is not a number stops the
// application at its cell, as there.
rain_totals apply_rain_without_lakes(const rain_cells& cells, double dt_s, bool frozen) {
  rain_totals totals;
  const int n = cells.cell_count;
  const double area = cells.dx * cells.dx;
  const double* rate = cells.net_rain != nullptr ? cells.net_rain : cells.rain_rate;
  double* depth = cells.ov_depth;
  // INT_MAX stands for no bad cell; the min reduction yields the lowest-numbered one however the
  // cells are shared among the threads.
  int bad = INT_MAX;
  if (!frozen) {
#pragma omp parallel for schedule(static) num_threads(loop_threads(n)) reduction(min : bad)
    // This pass tests the new depths without writing them, because the cells after the first bad
    // one must stay untouched. Snow water is not tested, here or in the loop with lakes.
    for (int i = 1; i <= n; ++i)
      if (std::isnan(depth[i] + dt_s * rate[i] * mm_h_s_to_m)) bad = std::min(bad, i);
  }
  const int last = bad == INT_MAX ? n : bad;
  double* to = frozen ? cells.swe : depth;
  double* dh = cells.ov_dh;
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= last; ++i) {
    to[i] += dt_s * rate[i] * mm_h_s_to_m;
    // The bad cell gets its depth but keeps its work value, since the one-by-one loop returns
    // before clearing it.
    if (dh != nullptr && i != bad) dh[i] = 0.0;
  }
  // Summed by one thread because floating-point sums depend on their order; the totals thus do not
  // change with the number of threads.
  for (int i = 1; i <= last; ++i) {
    const double r = rate[i];
    totals.surface_volume += area * r * dt_s * mm_h_s_to_m;
    totals.rate_sum += r;
  }
  if (bad != INT_MAX) totals.bad_cell = bad;
  return totals;
}

}  // namespace

// Without either lake map the parallel version does the work. Here the cells run one after
// another, since several cells may add to the same lake.
rain_totals apply_rain_to_cells(const rain_cells& cells, double dt_s, bool frozen) {
  if (cells.chan_lake_mask == nullptr && cells.olake_mask == nullptr)
    return apply_rain_without_lakes(cells, dt_s, frozen);
  rain_totals totals;
  const double area = cells.dx * cells.dx;
  for (int i = 1; i <= cells.cell_count; ++i) {
    // Lakes have no canopy, so their volume comes from the gross rate. On a 10 m cell, 36 mm/h
    // over 100 s is 0.001 m of water, or 0.1 m3.
    const double gross = dt_s * cells.rain_rate[i] * area * mm_h_s_to_m;
    const int chan_lake = lake_of(cells.chan_lake_mask, cells.chan_lake_count, i);
    if (chan_lake > 0) {
      cells.chan_lake_rain[chan_lake] += gross;
      if (cells.chan_lake_rain_kept != nullptr) cells.chan_lake_rain_kept[chan_lake] += gross;
      totals.chan_lake_volume += gross;
    } else {
      const int olake = lake_of(cells.olake_mask, cells.olake_count, i);
      if (olake > 0) {
        cells.olake_rain[olake] += gross;
        totals.olake_volume += gross;
        ++totals.olake_cells;
      }
      const double r = cells.net_rain != nullptr ? cells.net_rain[i] : cells.rain_rate[i];
      // An overland-lake cell counts here as well as in olake_volume, so the two volumes must not
      // be added together.
      totals.surface_volume += area * r * dt_s * mm_h_s_to_m;
      totals.rate_sum += r;
      if (olake > 0) {
        // Rain on an overland lake cell goes to the lake only.
      } else if (frozen) {
        cells.swe[i] += dt_s * r * mm_h_s_to_m;
      } else {
        cells.ov_depth[i] += dt_s * r * mm_h_s_to_m;
        if (std::isnan(cells.ov_depth[i])) {
          totals.bad_cell = i;
          // The totals returned include the bad cell; later cells have received no rain.
          return totals;
        }
      }
    }
    if (cells.ov_dh != nullptr) cells.ov_dh[i] = 0.0;
  }
  return totals;
}

// ---------------------------------------------------------------------------
// The time-loop step.

namespace {

// The channel-lake number of every cell, or null without channel lakes.
const int* chan_lake_cells(const rainfall_view& v) {
  if (!v.channel.chan_lakes_on || v.channel.lakes.num_lakes < 1) return nullptr;
  // Lakes count from 1, so the volume store needs one entry more than there are lakes; a shorter
  // one is treated as no channel lakes.
  if (v.channel.lake_volume.size() < static_cast<std::size_t>(v.channel.lakes.num_lakes) + 1) return nullptr;
  return cell_data(v.channel.lake_mask, v.grid.num_cells);
}

// The overland-lake number of every cell, or null without overland lakes.
const int* olake_cells(const rainfall_view& v) {
  // Slot 0 names no lake, so fewer than two entries means there is none.
  if (!v.project.overland_lake_map_on || v.olake.olakes.size() < 2) return nullptr;
  return cell_data(v.olake.oland_lake_new, v.grid.num_cells);
}

// Canopy interception of the step into net_rain; false when its arrays are missing.
bool intercept_step(const rainfall_view& v, double dt) {
  const int n = v.grid.num_cells;
  canopy_cells cells;
  cells.cell_count = n;
  cells.dx = v.clock.gridsize;
  cells.rain_rate = cell_data(v.rainfall.rain_rate, n);
  cells.capacity = cell_data(v.rainfall.intercept_capacity, n);
  cells.coeff = cell_data(v.rainfall.intercept_coeff, n);
  cells.storage = cell_data(v.rainfall.intercept_storage, n);
  cells.net_rain = cell_data(v.rainfall.net_rain, n);
  cells.chan_lake_mask = chan_lake_cells(v);
  cells.olake_mask = olake_cells(v);
  // The rain rates are not tested here because the caller has done so before the call.
  if (!cells.capacity || !cells.coeff || !cells.storage || !cells.net_rain) return false;
  // Without the seasonal option a divisor of 1 leaves capacity and coefficient as given.
  const double divisor = v.project.seasonal_rs ? seasonal_divisor(v.clock.current_date.month, v.clock.latitude) : 1.0;
  v.rainfall.intercept_volume += canopy_interception(cells, dt, divisor);
  return true;
}

}  // namespace

void apply_precip(const rainfall_view& v) {
  // A value of -1 says that no rain was applied in this pass. Every early return leaves it so, and
  // only the last line replaces it with the interval's length.
  v.rainfall.rain_applied_s = -1.0;
  if (!clock_due(v.overland.overland_clock, v.clock.current_time, v.clock.time_tolerance) || v.event.event_state != 1)
    return;
  const double dt = clock_elapsed_s(v.overland.overland_clock, v.clock.current_time);
  if (v.rainfall.uniform_rain) ++v.uniform_rain_steps;
  const int n = v.grid.num_cells;
  if (n <= 0) return;

  rain_cells cells;
  cells.cell_count = n;
  cells.dx = v.clock.gridsize;
  cells.rain_rate = cell_data(v.rainfall.rain_rate, n);
  cells.ov_depth = cell_data(v.ov_depth, n);
  cells.ov_dh = cell_data(v.ov_dh, n);
  cells.swe = cell_data(v.snow_swe, n);
  // Rain on a channel lake goes straight into its volume.
  if ((cells.chan_lake_mask = chan_lake_cells(v)) != nullptr) {
    cells.chan_lake_rain = v.lake_volume.data();
    cells.chan_lake_count = v.channel.lakes.num_lakes;
    // The lake constituents book the rain's mass from this volume.
    if (v.constituents.lake_rain_volume.size() > static_cast<std::size_t>(v.channel.lakes.num_lakes))
      cells.chan_lake_rain_kept = v.lake_rain_volume.data();
  }
  // Rain on an overland lake is gathered for the lake step.
  std::vector<double> olake_rain;
  if ((cells.olake_mask = olake_cells(v)) != nullptr) {
    // Cleared before the rain is added further down, so the lakes start this application from
    // zero.
    for (olake_data& lake : v.olakes) lake.pending_change = 0.0;
    olake_rain.assign(v.olake.olakes.size(), 0.0);
    cells.olake_rain = olake_rain.data();
    cells.olake_count = static_cast<int>(v.olake.olakes.size()) - 1;
  }
  bool ready = cells.rain_rate && cells.ov_depth;
  if (ready && v.rainfall.interception) {
    // Runs only when the basic arrays are there, and has to come before the application because it
    // fills net_rain.
    ready = intercept_step(v, dt);
    cells.net_rain = v.rainfall.net_rain.data();
  }
  if (!ready) {
    print_message(summary_log, "Error: the rain arrays of the grid cells were not allocated.\n");
    error_record.set(own_message_code);
    return;
  }

  // Snow needs a long-term run, a snow array and air below 0 degrees; otherwise the rain goes to
  // the surface depth.
  const bool frozen = v.control.long_term && cells.swe != nullptr && hmet_air_temperature(v.weather) < 0.0;
  const rain_totals t = apply_rain_to_cells(cells, dt, frozen);
  if (frozen) v.rainfall.snow_present = 1;
  v.rainfall.rain_volume += t.surface_volume;
  // The run's volume adds the channel lakes, which surface_volume leaves out. Overland lakes are
  // already in surface_volume and are not added again.
  v.rainfall.run_rain_volume += t.surface_volume + t.chan_lake_volume;
  v.rainfall.chan_lake_rain_total += t.chan_lake_volume;
  v.rainfall.chan_lake_rain_event += t.chan_lake_volume;
  v.rainfall.chan_lake_rain_run += t.chan_lake_volume;
  v.rainfall.step_rain_sum = t.rate_sum;
  for (std::size_t lake = 1; lake < olake_rain.size(); ++lake) v.olakes[lake].pending_change += olake_rain[lake];
  if (t.olake_cells > 0) v.olake_step_needed = 1;
  // The volumes are booked by now; the error code is set and the rain counters and rain_applied_s
  // below stay as they were.
  if (t.bad_cell != 0) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "A non-real number for water depth has been detected for overland cell %d after applying "
                  "rainfall\n",
                  t.bad_cell);
    print_message(summary_log, text);
    error_record.set(own_message_code);
    return;
  }

  // The sum covers cells outside channel lakes, so a step with rain on channel-lake cells alone is
  // not counted as a rain step.
  if (v.rainfall.step_rain_sum > 0.0) {
    ++v.rainfall.rain_steps;
    // The flag is cleared at the first rain step, so later ones keep the recorded time.
    if (v.rainfall.first_rain_pending) {
      v.rainfall.first_rain_pending = 0;
      v.rainfall.first_rain_minutes = v.clock.elapsed_minutes;
    }
  }
  v.rainfall.rain_applied_s = dt;
}
