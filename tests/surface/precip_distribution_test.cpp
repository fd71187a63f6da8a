// Rain distribution kernels against hand arithmetic: inverse distance
// squared, nearest gauge, the radar cell map and unit conversion.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/rainfall_view_of.h"
#include "run/rainfall_verbs.h"
#include "surface/precip_distribution.h"
#include "surface/precip_input.h"
#include "surface/precip_steps.h"
#include "surface/radar.h"
#include "surface/surface_steps.h"
#include "test_support.h"

namespace {

// A rows x cols grid whose active positions are numbered in row order.
struct test_grid {
  std::vector<std::vector<int>> cells;
  std::vector<const int*> row_table;
  rain_grid_view view;

  test_grid(int rows, int cols, double north, double west, double dx, const std::vector<int>& active = {}) {
    cells.assign(rows + 2, std::vector<int>(cols + 2, 0));
    int k = 0;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        const bool on = active.empty() || active[(r - 1) * cols + (c - 1)] != 0;
        if (on) cells[r][c] = ++k;
      }
    for (auto& row : cells) row_table.push_back(row.data());
    view = {rows, cols, north, west, dx, k, row_table.data()};
  }
};

// Gauges 1..n from coordinate and rate lists (entry 0 added here).
struct test_gauges {
  std::vector<double> x{0.0}, y{0.0}, rate{0.0};
  test_gauges(std::initializer_list<std::array<double, 3>> list) {
    for (const auto& g : list) {
      x.push_back(g[0]);
      y.push_back(g[1]);
      rate.push_back(g[2]);
    }
  }
  gauge_set set() const { return {static_cast<int>(x.size()) - 1, x.data(), y.data(), rate.data()}; }
};

// One 10 m cell with its centre at (5, 5).
test_grid one_cell() { return test_grid(1, 1, 10.0, 0.0, 10.0); }

TEST(InverseDistance, TwoGaugesGiveTheHandWeightedMean) {
  test_grid grid = one_cell();
  // 30 m east with 6 mm/h and 40 m north with 12 mm/h:
  // (6/900 + 12/1600) / (1/900 + 1/1600) = (96 + 108) / (16 + 9) = 8.16 mm/h.
  test_gauges gauges{{35.0, 5.0, 6.0}, {5.0, 45.0, 12.0}};
  std::vector<double> rate(2, -1.0);
  gauge_precip_to_cells(grid.view, gauges.set(), rate.data());
  EXPECT_NEAR(rate[1], 8.16, 1e-12);
  // Sixty seconds of it on the 100 m2 cell: 8.16 mm/h x 60 s / 3.6e6 x 100 m2 = 0.0136 m3.
  EXPECT_NEAR(rate[1] * 60.0 / 3.6e6 * 100.0, 0.0136, 1e-15);
}

TEST(InverseDistance, GaugeExactlyOneGridSizeAwayIsWeightedNotCopied) {
  test_grid grid = one_cell();
  // d1 = 10 (= grid size), d2 = 20: (10/100 + 20/400) / (1/100 + 1/400) = 12.
  test_gauges gauges{{15.0, 5.0, 10.0}, {5.0, 25.0, 20.0}};
  std::vector<double> rate(2);
  gauge_precip_to_cells(grid.view, gauges.set(), rate.data());
  EXPECT_NEAR(rate[1], 12.0, 1e-12);
  // Just inside the grid size the gauge's own value holds.
  test_gauges closer{{14.99, 5.0, 10.0}, {5.0, 25.0, 20.0}};
  gauge_precip_to_cells(grid.view, closer.set(), rate.data());
  EXPECT_EQ(rate[1], 10.0);
}

TEST(InverseDistance, FirstCloseGaugeInGaugeOrderWinsAndOneGaugeIsCopied) {
  // Both gauges are within the grid size; the first in gauge order counts.
  test_gauges two{{5.0, 9.0, 3.0}, {5.0, 5.0, 7.0}};
  EXPECT_EQ(idw_rate(5.0, 5.0, 10.0, two.set()), 3.0);
  // One gauge gives its rate wherever it stands.
  test_gauges one{{1e6, 1e6, 4.5}};
  EXPECT_EQ(idw_rate(5.0, 5.0, 10.0, one.set()), 4.5);
  // A gauge on the point itself with no grid size to compare gives its rate, not 0/0.
  test_gauges on_point{{5.0, 5.0, 2.0}, {50.0, 5.0, 9.0}};
  EXPECT_EQ(idw_rate(5.0, 5.0, 0.0, on_point.set()), 2.0);
}

TEST(NearestGauge, TiesGoToTheLowerNumberAndFarGaugesFail) {
  struct row {
    const char* what;
    test_gauges gauges;
    int expected;
  };
  const row rows[] = {
      {"west and east tie", {{-5.0, 5.0, 1.0}, {15.0, 5.0, 2.0}}, 1},
      {"tie after a farther gauge", {{100.0, 5.0, 1.0}, {5.0, 15.0, 2.0}, {5.0, -5.0, 3.0}}, 2},
      {"strictly nearer later gauge", {{5.0, 30.0, 1.0}, {5.0, 20.0, 2.0}}, 2},
      {"only gauge beyond the limit", {{900010.0, 5.0, 1.0}}, 0},
      {"gauge at the limit", {{900005.0, 5.0, 1.0}}, 1},
      {"far gauge skipped for a near one", {{2000000.0, 5.0, 1.0}, {5.0, 800000.0, 2.0}}, 2},
  };
  for (const row& r : rows) EXPECT_EQ(nearest_gauge(5.0, 5.0, r.gauges.set()), r.expected) << r.what;
}

TEST(NearestGauge, TableAndRatesFollowTheCellsAndReportTheFirstFailure) {
  // Three cells in a row, 10 m wide; centres at x = 5, 15, 25 (y = 5).
  test_grid grid(1, 3, 10.0, 0.0, 10.0);
  test_gauges gauges{{0.0, 5.0, 1.0}, {20.0, 5.0, 2.0}};
  std::vector<int> nearest(4, -1);
  EXPECT_EQ(find_neighbor(grid.view, gauges.set(), nearest.data()), 0);
  // Cell 2 at x = 15 is 15 from gauge 1 and 5 from gauge 2.
  EXPECT_EQ(nearest, (std::vector<int>{-1, 1, 2, 2}));
  std::vector<double> rate(4, 0.0);
  EXPECT_EQ(thiessen_precip_to_cells(gauges.set(), nearest.data(), 3, rate.data()), 0);
  EXPECT_EQ(rate, (std::vector<double>{0.0, 1.0, 2.0, 2.0}));

  // A table entry that names no gauge of the set is refused, not read through.
  nearest = {0, 1, 0, 2};
  rate.assign(4, -7.0);
  EXPECT_EQ(thiessen_precip_to_cells(gauges.set(), nearest.data(), 3, rate.data()), 2);
  EXPECT_EQ(rate[2], -7.0);

  // Gauges a million map units away leave every cell without a nearest gauge.
  test_gauges far{{1e6, 5.0, 1.0}, {5.0, 2e6, 2.0}};
  EXPECT_EQ(find_neighbor(grid.view, far.set(), nearest.data()), 1);
  EXPECT_EQ(nearest, (std::vector<int>{0, 0, 0, 0}));
}

TEST(Distribution, ResultsDoNotDependOnTheThreadCount) {
  // A 41 x 29 grid with holes and a failing corner gauge set.
  std::vector<int> active(41 * 29);
  for (std::size_t i = 0; i < active.size(); ++i) active[i] = (i * 7919) % 5 != 0;
  test_grid grid(41, 29, 5000.0, 1000.0, 30.0, active);
  test_gauges gauges{{1000.0, 5000.0, 3.0}, {1900.0, 4000.0, 11.0}, {1450.0, 3770.0, 0.5}, {1010.0, 4100.0, 7.25}};
  const int n = grid.view.cell_count;
  auto run = [&](int threads, std::vector<double>& idw, std::vector<int>& nearest, int& failure) {
    omp_set_num_threads(threads);
    idw.assign(n + 1, 0.0);
    nearest.assign(n + 1, 0);
    gauge_precip_to_cells(grid.view, gauges.set(), idw.data());
    failure = find_neighbor(grid.view, gauges.set(), nearest.data());
  };
  std::vector<double> idw1, idw4;
  std::vector<int> near1, near4;
  int fail1 = -1, fail4 = -1;
  run(1, idw1, near1, fail1);
  run(4, idw4, near4, fail4);
  omp_set_num_threads(2);
  EXPECT_EQ(idw1, idw4);
  EXPECT_EQ(near1, near4);
  EXPECT_EQ(fail1, 0);
  EXPECT_EQ(fail4, 0);
  for (int k = 1; k <= n; ++k) ASSERT_GE(near1[k], 1);
}

TEST(Radar, UnitConversionAndNoData) {
  struct row {
    double value, nodata, expected;
  };
  const row rows[] = {
      {-9999.0, -9999.0, 0.0},   // no data
      {-9998.995, -9999.0, 0.0}, // within 0.01 of it
      {0.5, 0.495, 0.0},         // a positive value that matches no data
      {-0.5, -9999.0, 0.0},      // negative
      {0.0, -9999.0, 0.0},
      {1.0, -9999.0, 25.4},
      {3.9, -9999.0, 99.06},
      {4.0, -9999.0, 101.6},     // the reader caps this at 100
  };
  for (const row& r : rows) EXPECT_NEAR(radar_rate(r.value, r.nodata), r.expected, 1e-12) << r.value;
}

TEST(Radar, CellMapTakesRowZeroNorthOfTheGridAndRefusesCellsSouthOfIt) {
  radar_grid_record radar;
  radar.ncols = 4;
  radar.nrows = 3;
  radar.cellsize = 100.0;
  radar.x_left = 0.0;
  radar.y_top = 300.0;
  int row = -1, col = -1;
  EXPECT_TRUE(radar_cell(150.0, 250.0, radar, row, col));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 1);
  EXPECT_TRUE(radar_cell(399.0, 1.0, radar, row, col));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 3);
  EXPECT_TRUE(radar_cell(-50.0, 350.0, radar, row, col));  // north-west of the grid
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
  EXPECT_FALSE(radar_cell(50.0, -1.0, radar, row, col));   // south
  EXPECT_EQ(row, 3);
  EXPECT_FALSE(radar_cell(450.0, 50.0, radar, row, col));  // east
  EXPECT_EQ(col, 4);
  EXPECT_FALSE(radar_cell(1e300, 50.0, radar, row, col));  // far east, no overflow
  EXPECT_EQ(col, INT_MAX);

  // Model grid: 2 x 2 cells of 100 m, north 300, west 0, the south-west cell off.
  test_grid grid(2, 2, 300.0, 0.0, 100.0, {1, 1, 0, 1});
  int bad_row = 0, bad_col = 0;
  ASSERT_EQ(map_radar_cells(grid.view, radar, bad_row, bad_col), 0);
  EXPECT_EQ(radar.torva_to_precip, (std::vector<int>{0, 0, 1, 5}));
  radar.precip_data = {1, 2, 3, 4, 5, 6, -7, 8, 9, 10, 11, 12};
  std::vector<double> rate(4, 0.0);
  int bad_cell = -1;
  EXPECT_EQ(copy_radar_rates(radar, 3, rate.data(), bad_cell), 6.0);
  EXPECT_EQ(bad_cell, 0);
  EXPECT_EQ(rate, (std::vector<double>{0, 1, 2, 6}));
  radar.precip_data[5] = -7.0;  // negative radar rates rain nothing
  copy_radar_rates(radar, 3, rate.data(), bad_cell);
  EXPECT_EQ(rate[3], 0.0);

  // A model grid reaching south of the radar grid names the first cell off it.
  test_grid south(4, 1, 300.0, 0.0, 100.0);
  EXPECT_EQ(map_radar_cells(south.view, radar, bad_row, bad_col), 4);
  EXPECT_EQ(bad_row, 3);
  EXPECT_EQ(bad_col, 0);

  // A map that does not fit the values is never read through.
  radar.torva_to_precip = {0, 0, 99};
  EXPECT_EQ(copy_radar_rates(radar, 2, rate.data(), bad_cell), 1.0);
  EXPECT_EQ(bad_cell, 2);
  radar.torva_to_precip.clear();
  copy_radar_rates(radar, 2, rate.data(), bad_cell);
  EXPECT_EQ(bad_cell, 1);
}

// ---- The time-loop step on a model state ----

const std::string rain_data = std::string(TORVA_TEST_DATA) + "/rain/";

// A run state with a rows x cols grid of dx-wide cells, all active, whose
// north-west corner is (west, north); the rain arrays are allocated.
std::unique_ptr<model_state> grid_state(int rows, int cols, double dx, double north, double west) {
  auto ms = init_model_state();
  ms->rows = rows;
  ms->cols = cols;
  ms->gridsize = dx;
  ms->map_header.north = north;
  ms->map_header.west = west;
  ms->mask = new_2d_int(rows + 1, cols + 1);
  int k = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) ms->mask[r][c] = ++k;
  ms->num_cells = k;
  alloc_1d_double(ms->rain_rate, k, "rain_rate");
  alloc_1d_double(ms->ov_depth, k, "ov_depth");
  alloc_1d_double(ms->ov_dh, k, "ov_dh");
  ms->time_tolerance = clock_tolerance_days;
  ms->overland_clock.interval_s = 60.0;
  ms->overland_clock.interval_days = 60.0 / seconds_per_day;
  error_record.clear();
  return ms;
}

// Records 1..m of an event, one minute apart from 1 June 2000 00:00.
double set_minute_records(model_state& ms, int m) {
  ms.precip_dates.assign(static_cast<std::size_t>(m) + 1, precip_stamp{});
  for (int r = 1; r <= m; ++r) ms.precip_dates[r] = {2000, 6, 1, 0, r - 1, 0};
  ms.record_count = m;
  ms.record_index = 1;
  ms.event_state = 1;
  ms.rain_falling = 1;
  ms.precip_from_file = 1;
  const double t1 = julian_date(2000, 6, 1, 0, 0, 0.0);
  ms.next_record_time = ms.current_time = t1;
  return t1;
}

// Gauges 1..n at the given points with their rates per interval.
void set_gauges(model_state& ms, const std::vector<std::array<double, 2>>& points,
                const std::vector<std::vector<double>>& rates) {
  precip_input& pin = ms.precip_in;
  pin.gauge_count = static_cast<int>(points.size());
  pin.gauge_x = {0.0};
  pin.gauge_y = {0.0};
  for (const auto& p : points) {
    pin.gauge_x.push_back(p[0]);
    pin.gauge_y.push_back(p[1]);
  }
  pin.gauge_values.grow(pin.gauge_count, ms.record_count);
  for (int g = 1; g <= pin.gauge_count; ++g)
    for (std::size_t i = 0; i < rates[g - 1].size(); ++i) pin.gauge_values.at(g, static_cast<int>(i) + 1) = rates[g - 1][i];
}

// The overland clock as an event start leaves it at t: last run t, due a
// minute later.
// The radar file of a record, read for the state's grid.
bool read_radar_grid(model_state& ms, int record) {
  return read_radar_grid(ms.precip_in, rain_grid(ms, ms.gridsize), record);
}

void start_overland_clock(model_state& ms, double t) {
  ms.overland_clock.last = t;
  ms.overland_clock.next = t + ms.overland_clock.interval_days;
}

// One pass at time t: the distribution, the rain application and, when the
// overland clock was due, its advance (the overland step's part).
void rain_pass(model_state& ms, double t) {
  ms.current_time = t;
  update_precip(ms);
  if (error_record.code != 0) return;
  apply_precip(ms);
  if (clock_due(ms.overland_clock, t, ms.time_tolerance)) clock_mark_run(ms.overland_clock, t);
}

TEST(UpdatePrecip, InverseDistanceEventRainsEachIntervalOverItsOwnTime) {
  auto ms = grid_state(1, 1, 10.0, 10.0, 0.0);  // one cell, centre (5, 5)
  const double t1 = set_minute_records(*ms, 3);
  start_overland_clock(*ms, t1);
  ms->rain_inv_distance = 1;
  set_gauges(*ms, {{35.0, 5.0}, {5.0, 45.0}}, {{6.0, 12.0, 99.0}, {12.0, 24.0, 99.0}});
  const double minute = 60.0 / seconds_per_day;

  // Record 1's time: interval 1 goes on the cells; the first application,
  // a minute later, rains it over that minute.
  rain_pass(*ms, t1);
  EXPECT_NEAR(ms->rain_rate[1], 8.16, 1e-12);
  EXPECT_EQ(ms->record_index, 2);
  EXPECT_NEAR(ms->next_record_time, t1 + minute, 1e-9);
  rain_pass(*ms, t1 + minute / 2);  // nothing due in between
  EXPECT_EQ(ms->record_index, 2);
  EXPECT_EQ(ms->ov_depth[1], 0.0);
  rain_pass(*ms, t1 + minute);
  // 8.16 mm/h for 60 s on 100 m2 (60 s to the resolution of Julian times).
  EXPECT_NEAR(ms->rain_volume, 0.0136, 1e-9);
  EXPECT_NEAR(ms->ov_depth[1], 1.36e-4, 1e-11);
  EXPECT_EQ(ms->record_index, 2);  // the minute that ended here was interval 1's

  // The next application covers interval 2.
  rain_pass(*ms, t1 + 2 * minute);
  EXPECT_NEAR(ms->rain_rate[1], 16.32, 1e-12);
  EXPECT_NEAR(ms->rain_volume, 0.0136 + 0.0272, 3e-9);
  EXPECT_EQ(ms->event_state, 1);

  // Its rain applied, the event's rain ends; the last record's values are never used.
  rain_pass(*ms, t1 + 3 * minute);
  EXPECT_EQ(ms->rain_rate[1], 0.0);
  EXPECT_EQ(ms->event_state, 0);
  EXPECT_EQ(ms->rain_falling, 0);
  EXPECT_NEAR(ms->rain_volume, 0.0408, 3e-9);
  EXPECT_EQ(error_record.code, 0);
}

TEST(UpdatePrecip, NearestGaugeBuildsItsTableOnceThePerEventTableIsEmpty) {
  auto ms = grid_state(1, 3, 10.0, 10.0, 0.0);  // centres x = 5, 15, 25
  const double t1 = set_minute_records(*ms, 2);
  start_overland_clock(*ms, t1);
  ms->rain_nearest = 1;
  set_gauges(*ms, {{0.0, 5.0}, {20.0, 5.0}}, {{1.0}, {2.0}});
  rain_pass(*ms, t1);
  EXPECT_EQ(ms->precip_in.nearest, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(ms->rain_rate[1], 1.0);
  EXPECT_EQ(ms->rain_rate[3], 2.0);
  EXPECT_EQ(error_record.code, 0);
}

TEST(UpdatePrecip, GaugeInterpolationWithoutGaugesOrWithoutANearGaugeStopsTheRun) {
  for (const bool nearest : {false, true}) {
    auto ms = grid_state(1, 1, 10.0, 10.0, 0.0);
    const double t1 = set_minute_records(*ms, 2);
    start_overland_clock(*ms, t1);
    (nearest ? ms->rain_nearest : ms->rain_inv_distance) = 1;
    ms->precip_in.event_title = "Storm of June\n";
    ms->precip_in.gauge_count = 0;
    torva_test::stdout_capture capture;
    rain_pass(*ms, t1);
    const std::string out = capture.finish();
    EXPECT_NE(out.find("the precipitation event entitled:\n   Storm of June\nhas 0 rain gauges"), std::string::npos)
        << out;
    EXPECT_EQ(error_record.code, own_message_code);
    EXPECT_EQ(ms->record_index, 1);
    EXPECT_EQ(ms->ov_depth[1], 0.0);
  }
  auto ms = grid_state(1, 2, 10.0, 10.0, 0.0);
  const double t1 = set_minute_records(*ms, 2);
  start_overland_clock(*ms, t1);
  ms->rain_nearest = 1;
  set_gauges(*ms, {{5.0, 950000.0}, {5.0, 2e6}}, {{1.0}, {2.0}});
  torva_test::stdout_capture capture;
  rain_pass(*ms, t1);
  const std::string out = capture.finish();
  EXPECT_NE(out.find("Failure to identify closest raingauge in find_neighbor\n"
                     "check rain gage data file, particularly gage coordinates\n"),
            std::string::npos);
  EXPECT_NE(out.find("cell 1."), std::string::npos) << out;
  EXPECT_EQ(error_record.code, own_message_code);
  EXPECT_TRUE(ms->precip_in.nearest.empty());  // no half-built table is kept
}

TEST(UpdatePrecip, UniformRainFallsForItsWholeDuration) {
  struct row {
    double minutes;    // duration of the storm
    double interval;   // overland interval, s
    int applications;  // applications with rain
  };
  // 30 minutes in steps of 60 s and of 70 s (the last one partly wet), one
  // minute in steps of 45 s.
  for (const row r : {row{30.0, 60.0, 30}, row{30.0, 70.0, 26}, row{1.0, 45.0, 2}}) {
    auto ms = grid_state(1, 1, 10.0, 10.0, 0.0);
    ms->uniform_rain = 1;
    ms->rain_intensity = 12.0;
    ms->rain_duration = r.minutes;
    ms->record_count = static_cast<int>(r.minutes * 60.0 / r.interval);
    clock_set_interval(ms->overland_clock, r.interval);
    ms->uniform_rain_steps = 1;
    ms->event_state = 1;
    ms->first_rain_pending = 1;
    const double t0 = julian_date(2000, 6, 1, 0, 0, 0.0);
    start_overland_clock(*ms, t0);
    for (int step = 0; step < 45; ++step) {
      ms->step_counter = step;
      rain_pass(*ms, t0 + step * r.interval / seconds_per_day);
    }
    EXPECT_EQ(ms->rain_steps, r.applications) << r.interval;
    // Intensity x duration, to the resolution of Julian times.
    EXPECT_NEAR(ms->ov_depth[1], 12.0 * r.minutes * 60.0 / 3.6e6, 1e-8) << r.interval;
    EXPECT_EQ(ms->event_state, 3);
    EXPECT_EQ(ms->rain_rate[1], 0.0);
    EXPECT_EQ(ms->rain_falling, 0);
  }
}

// The rain of a slice of a step (the sewer's minute slices) under uniform
// rain: the intensity times the share of the slice the storm covers, for a
// slice that begins before the storm, one wholly before it, one inside it
// and one across its end.
TEST(SpanRain, UniformStormCoversItsShareOfTheSlice) {
  auto ms = grid_state(1, 2, 10.0, 10.0, 0.0);
  ms->uniform_rain = 1;
  ms->rain_intensity = 12.0;
  ms->rain_duration = 30.0;
  const double t0 = julian_date(2000, 6, 1, 1, 0, 0.0);
  ms->uniform_rain_start = t0;
  const double minute = 60.0 / seconds_per_day;
  struct row {
    double from, to;  // minutes after the storm's start
    double rate;      // mm/h over the slice
  };
  for (const row r : {row{-10.0, 20.0, 8.0}, row{-20.0, -10.0, 0.0}, row{5.0, 10.0, 12.0}, row{20.0, 40.0, 6.0}}) {
    double rates[3] = {-1.0, -1.0, -1.0};
    ASSERT_TRUE(span_rain_rates(view_of_rainfall(*ms), t0 + r.from * minute, t0 + r.to * minute, rates));
    EXPECT_NEAR(rates[1], r.rate, 1e-6) << r.from;
    EXPECT_EQ(rates[2], rates[1]) << r.from;
  }
}

TEST(UpdatePrecip, RadarFilesAreMappedConvertedCappedAndApplied) {
  // 2 x 2 cells of 100 m under a 2 x 2 radar grid of the same cells.
  auto ms = grid_state(2, 2, 100.0, 200.0, 0.0);
  const double t1 = set_minute_records(*ms, 3);
  start_overland_clock(*ms, t1);
  precip_input& pin = ms->precip_in;
  pin.radar_kind = radar_files;
  pin.gauge_count = 1;
  pin.radar_filenames = {rain_data + "radar_first.asc", rain_data + "radar_second.asc", rain_data + "radar_wide.asc"};
  ASSERT_TRUE(read_radar_grid(*ms, 1));
  EXPECT_EQ(pin.radar_grid.torva_to_precip, (std::vector<int>{0, 0, 1, 2, 3}));
  EXPECT_EQ(pin.radar_grid.y_top, 200.0);

  torva_test::stdout_capture capture;
  rain_pass(*ms, t1);
  std::string out = capture.finish();
  EXPECT_NE(out.find("Reading radar precip file " + rain_data + "radar_second.asc.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Warning: the radar rain rate 101.6 mm/h of the radar grid's row 2, column 1 is above 100 "
                     "mm/h; it is cut to 100 mm/h.\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Peak rainfall rate read: 100.000000 mm/hr\n"), std::string::npos);
  EXPECT_NE(out.find("Peak rainfall applied to watershed: 100.000000 mm/hr\n"), std::string::npos);
  EXPECT_NEAR(ms->rain_rate[1], 25.4, 1e-12);
  EXPECT_EQ(ms->rain_rate[2], 0.0);  // no data
  EXPECT_EQ(ms->rain_rate[3], 100.0);
  EXPECT_NEAR(ms->rain_rate[4], 99.06, 1e-12);
  EXPECT_EQ(error_record.code, 0);

  // The next file has another size: the run stops instead of raining the old grid again.
  rain_pass(*ms, t1 + 60.0 / seconds_per_day);
  EXPECT_EQ(error_record.code, 0);
  torva_test::stdout_capture again;
  rain_pass(*ms, t1 + 120.0 / seconds_per_day);
  out = again.finish();
  EXPECT_NE(out.find("Error in reading radar precip file " + rain_data + "radar_wide.asc\n"), std::string::npos);
  EXPECT_EQ(error_record.code, own_message_code);
  EXPECT_EQ(ms->record_index, 2);
}

TEST(ReadRadarGrid, UnusableFilesStopTheRunWithTheirName) {
  struct row {
    const char* file;
    int record;  // 1: the event's first file (header and map), 2: a later file (values)
    int code;
    const char* message;
  };
  const row rows[] = {
      {"radar_short.asc", 2, own_message_code, "Error in reading radar precip file "},
      {"radar_text.asc", 2, own_message_code, "Error in reading radar precip file "},
      {"radar_wide.asc", 2, own_message_code, "Error in reading radar precip file "},
      {"missing.asc", 2, own_message_code, "Error in reading radar precip file "},
      {"missing.asc", 1, own_message_code, "Error: unable to read radar header in file "},
      {"radar_no_header.asc", 1, own_message_code, "Error: unable to read radar header in file "},
      {"radar_south.asc", 1, 102, "Error!! p_I=1, p_J=0\n"},
      // A header of more values than its file holds reserves nothing.
      {"../bad_input/radar_huge.asc", 1, own_message_code,
       "radar_huge.asc: its header gives 3 columns and 214748364 rows (644245092 values), more than the 18 "
       "characters after the header can hold.\n"},
  };
  for (const row& r : rows) {
    auto ms = grid_state(2, 2, 100.0, 200.0, 0.0);
    precip_input& pin = ms->precip_in;
    pin.radar_filenames = {rain_data + "radar_first.asc", rain_data + "radar_first.asc"};
    if (r.record == 2) {
      ASSERT_TRUE(read_radar_grid(*ms, 1));
    }
    pin.radar_filenames[r.record - 1] = rain_data + r.file;
    torva_test::stdout_capture capture;
    EXPECT_FALSE(read_radar_grid(*ms, r.record)) << r.file;
    const std::string out = capture.finish();
    EXPECT_NE(out.find(r.message), std::string::npos) << r.file << ": " << out;
    EXPECT_EQ(error_record.code, r.code) << r.file;
    if (r.record == 1) {
      EXPECT_TRUE(pin.radar_grid.torva_to_precip.empty()) << r.file;
      EXPECT_TRUE(pin.radar_grid.precip_data.empty()) << r.file;
    }
  }
  error_record.clear();
}

}  // namespace

namespace {

// The radar header's values are read whole: the counts as whole numbers, every
// value alone on its line; the fault names the line's value and the text.
TEST(RadarHeader, ValuesAreReadWhole) {
  struct row {
    std::string header;
    std::string fault;  // empty: accepted
  };
  const std::string rest = "xllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n";
  const row rows[] = {
      {"ncols 2\nnrows 2\n" + rest, ""},
      {"ncols 2x\nnrows 2\n" + rest, "its column count \"2x\" is not a number"},
      {"ncols 2.5\nnrows 2\n" + rest, "its column count is not a whole number of 1 or more"},
      {"ncols 2\nnrows 2 3\n" + rest, "its row count line holds more than its value: \"3\""},
      {"ncols 2\nnrows\n" + rest, "its row count line has no value"},
      {"ncols 2\nnrows 2\nxllcorner 1e999\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n",
       "its x of the lower-left corner \"1e999\" is outside the range of a number"},
      // The two rows of values below stand in for the corner lines.
      {"ncols 2\nnrows 2\n", "its header has no cell size line"},
  };
  torva_test::temp_dir dir;
  for (const row& r : rows) {
    const std::string name = (dir / "radar.asc").string();
    torva_test::write_file(name, r.header + "0.1 0.2\n0.3 0.4\n");
    radar_grid_record radar;
    std::string fault;
    EXPECT_EQ(read_radar_header(radar, name, &fault), r.fault.empty()) << r.header;
    EXPECT_EQ(fault, r.fault) << r.header;
  }
}

}  // namespace
