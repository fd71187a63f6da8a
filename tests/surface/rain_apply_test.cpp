// Rain application kernels against hand arithmetic: the seasonal divisor,
// canopy interception, lakes, snow, and the water balance of a step.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/rainfall_verbs.h"
#include "surface/rain_apply.h"
#include "surface/surface_steps.h"
#include "test_support.h"

namespace {

TEST(SeasonalDivisor, FollowsMonthAndLatitude) {
  struct row {
    int month;
    double latitude, expected;
  };
  const row rows[] = {
      {1, 10.0, 4.0}, {1, 50.0, 4.0},  {4, 36.9, 2.5}, {4, 37.0, 4.0}, {5, 20.0, 1.0}, {5, 40.0, 3.0},
      {6, 36.99, 1.0}, {6, 37.0, 2.0}, {8, 60.0, 1.0}, {10, 0.0, 2.5}, {10, 45.0, 2.5}, {12, -30.0, 4.0},
      {0, 45.0, 1.0}, {13, 45.0, 1.0},
  };
  for (const row& r : rows) EXPECT_EQ(seasonal_divisor(r.month, r.latitude), r.expected) << r.month << " " << r.latitude;
}

TEST(Interception, CasesKeepRainEqualToCanopyPlusNetRain) {
  // dt = 600 s and 6 mm/h make P = 1 mm.
  struct row {
    const char* what;
    double rate, capacity, coeff, storage, divisor;
    double intercepted, net_rate;
  };
  const row rows[] = {
      {"room larger than the rain", 6.0, 2.0, 0.2, 0.0, 1.0, 1.0, 0.0},
      {"room exactly the rain", 6.0, 1.0, 0.2, 0.0, 1.0, 1.0, 0.0},
      // room 0.5: holds 0.5 + 0.2 x 0.5 = 0.6 mm, passes 0.4 mm = 2.4 mm/h.
      {"canopy fills within the step", 6.0, 1.0, 0.2, 0.5, 1.0, 0.6, 2.4},
      // no room: holds 0.2 x 1 mm, passes 0.8 mm = 4.8 mm/h.
      {"canopy already over full", 6.0, 1.0, 0.2, 1.2, 1.0, 0.2, 4.8},
      // capacity 4 / 4 = 1 and coefficient 0.8 / 4 = 0.2: as "fills".
      {"winter divisor", 6.0, 4.0, 0.8, 0.5, 4.0, 0.6, 2.4},
      {"no coefficient", 6.0, 1.0, 0.0, 0.5, 1.0, 0.5, 3.0},
      {"no canopy", 6.0, 0.0, 0.0, 0.0, 1.0, 0.0, 6.0},
      {"no rain", 0.0, 1.0, 0.2, 0.0, 1.0, 0.0, 0.0},
      {"negative rate", -3.0, 1.0, 0.2, 0.0, 1.0, 0.0, 0.0},
  };
  for (const row& r : rows) {
    const interception_result out = intercept_rain(r.rate, 600.0, r.capacity, r.coeff, r.storage, r.divisor);
    EXPECT_NEAR(out.intercepted, r.intercepted, 1e-12) << r.what;
    EXPECT_NEAR(out.net_rate, r.net_rate, 1e-12) << r.what;
    if (r.rate >= 0.0) {
      EXPECT_NEAR(out.intercepted + out.net_rate * 600.0 / 3600.0, r.rate * 600.0 / 3600.0, 1e-12) << r.what;
    }
  }
  // An interval of no length takes and passes nothing (no 0/0).
  const interception_result none = intercept_rain(6.0, 0.0, 0.0, 0.2, 0.0, 1.0);
  EXPECT_EQ(none.intercepted, 0.0);
  EXPECT_EQ(none.net_rate, 0.0);
}

TEST(Interception, LakeCellsAndNegativeRatesStoreNothing) {
  // Cells: 1 ordinary, 2 in channel lake 1, 3 with a negative rate, 4 in
  // overland lake 1 (its lake takes the rain whole: no canopy keeps any).
  // dx = 10 m.
  std::vector<double> rain{0, 6.0, 6.0, -1.0, 6.0}, capacity{0, 2.0, 2.0, 2.0, 2.0}, coeff{0, 0.1, 0.1, 0.1, 0.1};
  std::vector<double> storage{0, 0.0, 0.0, 0.0, 0.0}, net(5, 9.0);
  std::vector<int> lake{0, 0, 1, 0, 0}, olake{0, 0, 0, 0, 1};
  canopy_cells cells{4,           10.0,       rain.data(), capacity.data(), coeff.data(),
                     storage.data(), net.data(), lake.data(), olake.data()};
  // Cell 1 holds all of P = 1 mm: 1 mm x 100 m2 = 0.1 m3.
  EXPECT_NEAR(canopy_interception(cells, 600.0, 1.0), 0.1, 1e-15);
  EXPECT_EQ(storage, (std::vector<double>{0, 1.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(net[1], 0.0);
  EXPECT_EQ(net[2], 6.0);
  EXPECT_EQ(net[3], 0.0);
  EXPECT_EQ(net[4], 6.0);
}

TEST(RainApplication, LakesSnowAndTotals) {
  // dx = 10 m, dt = 360 s: 10 mm/h gives 1 mm = 0.1 m3 on a cell.
  // Cells: 1 ordinary, 2 in channel lake 1, 3 in overland lake 1, 4 ordinary.
  std::vector<double> rain{0, 10.0, 10.0, 10.0, 20.0}, depth(5, 0.0), swe(5, 0.0), dh(5, 3.0);
  std::vector<int> chan_mask{0, 0, 1, 0, 0}, olake_mask{0, 0, 0, 1, 0};
  std::vector<double> chan_rain(2, 0.0), olake_rain(2, 0.0), kept(2, 0.0);
  rain_cells cells;
  cells.cell_count = 4;
  cells.dx = 10.0;
  cells.rain_rate = rain.data();
  cells.ov_depth = depth.data();
  cells.swe = swe.data();
  cells.ov_dh = dh.data();
  cells.chan_lake_mask = chan_mask.data();
  cells.chan_lake_rain = chan_rain.data();
  cells.chan_lake_count = 1;
  cells.chan_lake_rain_kept = kept.data();
  cells.olake_mask = olake_mask.data();
  cells.olake_rain = olake_rain.data();
  cells.olake_count = 1;

  rain_totals t = apply_rain_to_cells(cells, 360.0, false);
  EXPECT_EQ(t.bad_cell, 0);
  EXPECT_NEAR(t.chan_lake_volume, 0.1, 1e-15);
  EXPECT_NEAR(chan_rain[1], 0.1, 1e-15);
  EXPECT_EQ(kept, chan_rain);  // the lake constituents' store sees the same volume
  EXPECT_NEAR(t.olake_volume, 0.1, 1e-15);
  EXPECT_NEAR(olake_rain[1], 0.1, 1e-15);
  // The channel-lake cell adds nothing to the surface rain or the rate sum.
  EXPECT_NEAR(t.surface_volume, 0.1 + 0.1 + 0.2, 1e-15);
  EXPECT_EQ(t.rate_sum, 40.0);
  EXPECT_NEAR(depth[1], 0.001, 1e-18);
  EXPECT_EQ(depth[2], 0.0);
  EXPECT_EQ(depth[3], 0.0);  // the overland-lake cell's rain went to its lake only
  EXPECT_NEAR(depth[4], 0.002, 1e-18);
  EXPECT_EQ(dh, (std::vector<double>{3.0, 0, 0, 0, 0}));  // cleared on every cell, lake cells too

  // Frozen ground: the same rain lands as snow water, the totals still count it.
  std::vector<double> net{0, 5.0, 5.0, 5.0, 5.0};
  cells.net_rain = net.data();
  depth.assign(5, 0.0);
  t = apply_rain_to_cells(cells, 360.0, true);
  EXPECT_EQ(depth, std::vector<double>(5, 0.0));
  EXPECT_NEAR(swe[1], 0.0005, 1e-18);
  EXPECT_EQ(swe[2], 0.0);
  EXPECT_NEAR(t.surface_volume, 3 * 0.05, 1e-15);
  EXPECT_NEAR(t.chan_lake_volume, 0.1, 1e-15);  // lakes take the gross rain
  EXPECT_NEAR(kept[1], 0.2, 1e-15);             // and the store keeps adding until it is booked
}

TEST(RainApplication, NotANumberDepthStopsAtItsCell) {
  std::vector<double> rain{0, 10.0, std::numeric_limits<double>::quiet_NaN(), 10.0}, depth(4, 0.0);
  rain_cells cells;
  cells.cell_count = 3;
  cells.dx = 10.0;
  cells.rain_rate = rain.data();
  cells.ov_depth = depth.data();
  const rain_totals t = apply_rain_to_cells(cells, 360.0, false);
  EXPECT_EQ(t.bad_cell, 2);
  EXPECT_NEAR(depth[1], 0.001, 1e-18);
  EXPECT_EQ(depth[3], 0.0);  // the cells after it are left alone
}

// The rain arrays of n cells of side dx without lakes.
rain_cells grid_rain_cells(int n, double dx, const double* rate, double* depth) {
  rain_cells cells;
  cells.cell_count = n;
  cells.dx = dx;
  cells.rain_rate = rate;
  cells.ov_depth = depth;
  return cells;
}

// A grid large enough for the cells to be shared among threads: every team
// gives each cell its own rain, the totals summed in cell order (the same
// bits as one cell after another), and a depth that is not a number stops
// the application at its cell, the cells after it left alone, on ordinary
// and on frozen ground.
TEST(RainApplication, LargeGridTheSameOnEveryTeam) {
  const int n = 9000;
  const double dx = 30.0, dt = 97.0, nan = std::numeric_limits<double>::quiet_NaN();
  struct run_case {
    const char* what;
    int nan_cell;  // a depth that is not a number, 0 none
    bool frozen;
  };
  const run_case cases[] = {{"plain", 0, false}, {"not a number at cell 6001", 6001, false}, {"frozen", 6001, true}};
  const int before = omp_get_max_threads();
  for (const run_case& c : cases) {
    std::vector<double> rate(n + 1), start(n + 1);
    for (int i = 1; i <= n; ++i) {
      rate[i] = 0.1 * (i % 13);
      start[i] = 0.001 * (i % 7);
    }
    if (c.nan_cell > 0) start[static_cast<std::size_t>(c.nan_cell)] = nan;
    // The serial reference: cell by cell.
    std::vector<double> want_depth = start, want_swe(n + 1, 0.0), want_dh(n + 1, 5.0);
    double want_volume = 0.0, want_rates = 0.0;
    const int stop = c.frozen || c.nan_cell == 0 ? n : c.nan_cell;
    for (int i = 1; i <= stop; ++i) {
      (c.frozen ? want_swe : want_depth)[i] += dt * rate[i] * (1.0 / 3600000.0);
      if (i != c.nan_cell || c.frozen) want_dh[i] = 0.0;
      want_volume += dx * dx * rate[i] * dt * (1.0 / 3600000.0);
      want_rates += rate[i];
    }
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
      std::vector<double> depth = start, swe(n + 1, 0.0), dh(n + 1, 5.0);
      rain_cells cells = grid_rain_cells(n, dx, rate.data(), depth.data());
      cells.swe = swe.data();
      cells.ov_dh = dh.data();
      omp_set_num_threads(threads);
      const rain_totals t = apply_rain_to_cells(cells, dt, c.frozen);
      omp_set_num_threads(before);
      EXPECT_EQ(t.bad_cell, c.frozen ? 0 : c.nan_cell);
      EXPECT_EQ(t.surface_volume, want_volume);
      EXPECT_EQ(t.rate_sum, want_rates);
      for (int i = 1; i <= n; ++i) {
        const bool same = (std::isnan(depth[i]) && std::isnan(want_depth[i])) || depth[i] == want_depth[i];
        ASSERT_TRUE(same) << "depth of cell " << i;
        ASSERT_EQ(swe[i], want_swe[i]) << "snow water of cell " << i;
        ASSERT_EQ(dh[i], want_dh[i]) << "work array of cell " << i;
      }
    }
  }
}

TEST(RainApplication, RainInEqualsCanopyPlusSurfaceWater) {
  // 200 cells of 30 m with varied rates, capacities, coefficients and storage,
  // over several steps, in June at latitude 40 (divisor 2).
  const int n = 200;
  const double dx = 30.0, dt = 97.0;
  std::vector<double> rain(n + 1), capacity(n + 1), coeff(n + 1), storage(n + 1), net(n + 1), depth(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    rain[i] = (i % 7) * 3.3;
    capacity[i] = (i % 5) * 0.4;
    coeff[i] = (i % 4) * 0.11;
    storage[i] = (i % 3) * 0.1;
  }
  const double divisor = seasonal_divisor(6, 40.0);
  double rain_in = 0.0, canopy = 0.0, surface = 0.0;
  for (int step = 0; step < 25; ++step) {
    for (int i = 1; i <= n; ++i) rain_in += rain[i] * dt / 3.6e6 * dx * dx;
    canopy_cells c{n, dx, rain.data(), capacity.data(), coeff.data(), storage.data(), net.data(), nullptr};
    canopy += canopy_interception(c, dt, divisor);
    rain_cells r = grid_rain_cells(n, dx, rain.data(), depth.data());
    r.net_rain = net.data();
    surface += apply_rain_to_cells(r, dt, false).surface_volume;
  }
  double on_cells = 0.0;
  for (int i = 1; i <= n; ++i) on_cells += depth[i] * dx * dx;
  EXPECT_GT(canopy, 0.0);
  EXPECT_GT(on_cells, 0.0);
  EXPECT_NEAR(canopy + on_cells, rain_in, 1e-12 * rain_in);
  EXPECT_NEAR(surface, on_cells, 1e-12 * rain_in);
}

// ---- The time-loop step on a model state ----

// A run state of n cells in one row, dx wide, with an event loaded and the
// overland clock due at t with 60 s since its last run.
std::unique_ptr<model_state> rain_state(int n, double dx, bool interception) {
  auto ms = init_model_state();
  ms->num_cells = n;
  ms->gridsize = dx;
  alloc_1d_double(ms->rain_rate, n, "rain_rate");
  alloc_1d_double(ms->ov_depth, n, "ov_depth");
  alloc_1d_double(ms->ov_dh, n, "ov_dh");
  if (interception) {
    ms->interception = 1;
    alloc_1d_double(ms->net_rain, n, "net_rain");
    alloc_1d_double(ms->intercept_capacity, n, "intercept_capacity");
    alloc_1d_double(ms->intercept_coeff, n, "intercept_coeff");
    alloc_1d_double(ms->intercept_storage, n, "intercept_storage");
  }
  ms->event_state = 1;
  ms->first_rain_pending = 1;
  ms->time_tolerance = clock_tolerance_days;
  ms->current_time = julian_date(2000, 1, 15, 12, 0, 0.0);
  ms->overland_clock.next = ms->current_time;
  ms->overland_clock.last = ms->current_time - 60.0 / seconds_per_day;
  error_record.clear();
  return ms;
}

TEST(ApplyPrecip, FirstRainAndRainStepsCountOnlyApplicationsWithRain) {
  auto ms = rain_state(2, 10.0, false);
  ms->elapsed_minutes = 5.0;
  apply_precip(*ms);  // no rain anywhere
  EXPECT_EQ(ms->rain_steps, 0);
  EXPECT_EQ(ms->first_rain_pending, 1);
  ms->rain_rate[2] = 6.0;
  ms->elapsed_minutes = 6.0;
  apply_precip(*ms);
  EXPECT_EQ(ms->rain_steps, 1);
  EXPECT_EQ(ms->first_rain_pending, 0);
  EXPECT_EQ(ms->first_rain_minutes, 6.0);
  EXPECT_EQ(ms->step_rain_sum, 6.0);
  // 6 mm/h for 60 s (to the resolution of Julian times) on 100 m2 = 0.01 m3.
  EXPECT_NEAR(ms->rain_volume, 0.01, 1e-9);
  ms->rain_rate[2] = 0.0;
  ms->elapsed_minutes = 7.0;
  apply_precip(*ms);  // dry again: the sum starts over, no step counted
  EXPECT_EQ(ms->rain_steps, 1);
  EXPECT_EQ(ms->step_rain_sum, 0.0);
  EXPECT_EQ(ms->first_rain_minutes, 6.0);

  // Not due, or no event loaded: nothing happens.
  ms->rain_rate[2] = 6.0;
  ms->overland_clock.next = ms->current_time + 30.0 / seconds_per_day;
  apply_precip(*ms);
  ms->overland_clock.next = ms->current_time;
  ms->event_state = 0;
  apply_precip(*ms);
  EXPECT_NEAR(ms->rain_volume, 0.01, 1e-9);
  EXPECT_EQ(error_record.code, 0);
}

TEST(ApplyPrecip, RainInEqualsInterceptionPlusSurfaceWaterThroughTheStep) {
  // January with seasonal_rs: capacity and coefficient divided by 4.
  const int n = 50;
  const double dx = 25.0;
  auto ms = rain_state(n, dx, true);
  ms->project.seasonal_rs = 1;
  ms->latitude = 41.0;
  ms->current_date.month = 1;
  for (int i = 1; i <= n; ++i) {
    ms->rain_rate[i] = 2.0 + (i % 9) * 4.5;
    ms->intercept_capacity[i] = (i % 6) * 0.8;
    ms->intercept_coeff[i] = (i % 5) * 0.2;
  }
  // The step's interval, 60 s to the resolution of Julian times.
  const double dt = clock_elapsed_s(ms->overland_clock, ms->current_time);
  double rain_in = 0.0;
  for (int step = 0; step < 40; ++step) {
    for (int i = 1; i <= n; ++i) rain_in += ms->rain_rate[i] * dt / 3.6e6 * dx * dx;
    apply_precip(*ms);
  }
  double on_cells = 0.0;
  for (int i = 1; i <= n; ++i) on_cells += ms->ov_depth[i] * dx * dx;
  EXPECT_GT(ms->intercept_volume, 0.0);
  EXPECT_NEAR(ms->intercept_volume + on_cells, rain_in, 1e-12 * rain_in);
  EXPECT_NEAR(ms->rain_volume, on_cells, 1e-12 * rain_in);
  EXPECT_NEAR(ms->run_rain_volume, on_cells, 1e-12 * rain_in);
  // Cell 6: capacity 0 and coefficient 0.2 / 4: it passes 95 percent of its rain.
  EXPECT_NEAR(ms->ov_depth[6], 40 * 0.95 * ms->rain_rate[6] * dt / 3.6e6, 1e-15);
  // Cell 12: capacity 0, coefficient 0.4 / 4.
  EXPECT_NEAR(ms->ov_depth[12], 40 * 0.9 * ms->rain_rate[12] * dt / 3.6e6, 1e-15);
}

TEST(ApplyPrecip, MissingCellArraysStopTheRun) {
  auto ms = rain_state(3, 10.0, true);
  ms->intercept_storage.reset();
  torva_test::stdout_capture capture;
  apply_precip(*ms);
  EXPECT_NE(capture.finish().find("not allocated"), std::string::npos);
  EXPECT_EQ(error_record.code, own_message_code);
  error_record.clear();
}

TEST(ApplyPrecip, LakeCellsFeedTheirLakes) {
  // Cells: 1 ordinary, 2 in channel lake 1, 3 in overland lake 1; 10 mm/h, dx 10 m.
  auto ms = rain_state(3, 10.0, false);
  for (int i = 1; i <= 3; ++i) ms->rain_rate[i] = 10.0;
  ms->chan_lakes_on = 1;
  ms->lakes.num_lakes = 1;
  alloc_1d_int(ms->lake_mask, 3, "lake_mask");
  alloc_1d_double(ms->lake_volume, 1, "lake_volume");
  ms->lake_mask[2] = 1;
  ms->lake_volume[1] = 5.0;
  ms->project.overland_lake_map_on = 1;
  alloc_1d_int(ms->oland_lake_new, 3, "oland_lake_new");
  ms->oland_lake_new[3] = 1;
  ms->olakes.resize(2);
  ms->olakes[1].pending_change = 7.0;  // left from before: starts over

  apply_precip(*ms);
  const double dt = clock_elapsed_s(ms->overland_clock, ms->current_time);
  const double v = 10.0 * dt / 3.6e6 * 100.0;  // one cell's rain, m3
  EXPECT_NEAR(ms->lake_volume[1], 5.0 + v, 1e-15);
  EXPECT_NEAR(ms->chan_lake_rain_event, v, 1e-15);
  EXPECT_NEAR(ms->chan_lake_rain_run, v, 1e-15);
  EXPECT_EQ(ms->ov_depth[2], 0.0);
  EXPECT_NEAR(ms->olakes[1].pending_change, v, 1e-15);
  EXPECT_EQ(ms->olake_step_needed, 1);
  // The channel-lake cell is not in the rain that reaches the surface; the overland-lake cell is.
  EXPECT_NEAR(ms->rain_volume, 2 * v, 1e-15);
  EXPECT_NEAR(ms->run_rain_volume, 3 * v, 1e-15);
  EXPECT_EQ(ms->step_rain_sum, 20.0);
}

}  // namespace
