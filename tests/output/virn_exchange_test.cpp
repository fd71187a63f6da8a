// The day numbers and the moisture bounds of the coupled-model exchange.
#include "output/virn_exchange.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/output_view_of.h"
#include "test_support.h"

namespace torva_test {
namespace {

// Both numbers count from 1 January of the year passed in, that day being 1. In leap year 2000 the
// months before June hold 31 + 29 + 31 + 30 + 31 = 152 days, so 1 June is 153.
TEST(VirnExchange, DayNumbersCountFromTheFirstInstantOfTheYear) {
  const auto jd = [](int y, int mo, int d, int h, int mi) { return julian_date(y, mo, d, h, mi, 0.0); };
  struct row { double now; bool remains; double next; int today, next_event; };
  // The times of day vary on purpose: 00:00, 00:30 and 23:59 on 1 June must all give 153, so a
  // number that rounded to the nearest day would fail. Without a remaining event, next_event is -1
  // whatever next holds.
  const row rows[] = {
      // 1 June 2000 (a leap year) is day 153, from midnight on; 3 June day 155.
      {jd(2000, 6, 1, 0, 0), true, jd(2000, 6, 3, 12, 0), 153, 155},
      {jd(2000, 6, 1, 0, 30), true, jd(2000, 6, 3, 0, 0), 153, 155},
      {jd(2000, 6, 1, 23, 59), false, 0.0, 153, -1},
      {jd(2000, 1, 1, 0, 0), true, jd(2000, 12, 31, 23, 0), 1, 366},
      // An event in the next year goes on counting.
      {jd(2000, 12, 31, 12, 0), true, jd(2001, 1, 2, 6, 0), 366, 368},
  };
  for (const row& r : rows) {
    // The year stays 2000 even for the row whose event falls in 2001, which is why 2 January
    // becomes 366 + 2 = 368 and not 2.
    const virn_days d = virn_day_numbers(r.now, 2000, r.remains, r.next);
    EXPECT_EQ(d.today, r.today) << r.now;
    EXPECT_EQ(d.next_event, r.next_event) << r.now;
  }
}

TEST(VirnExchange, MoistureFromTheCoupledModelStaysInsideTheSoilBounds) {
  struct row { double theta, porosity, residual; bool long_term; double kept; };
  // The floor of 0.1 holds only without long_term: 0.06 is kept in the last row because it lies
  // above 0.05 + 0.01 * 0.35 = 0.0535.
  const row rows[] = {
      {0.50, 0.40, 0.05, false, 0.396},   // above porosity: 0.99 n
      {0.05, 0.40, 0.05, false, 0.1},     // below 0.1
      {0.30, 0.40, 0.05, false, 0.30},
      {0.50, 0.40, 0.05, true, 0.3965},   // r + 0.99 (n - r)
      {0.04, 0.40, 0.05, true, 0.0535},   // r + 0.01 (n - r)
      {0.05, 0.40, 0.05, true, 0.0535},   // at the residual
      {0.06, 0.40, 0.05, true, 0.06},
  };
  for (const row& r : rows)
    EXPECT_NEAR(bound_virn_moisture(r.theta, r.porosity, r.residual, r.long_term), r.kept, 1e-12) << r.theta;
}

// A run of two cells (one row) coupled to the model: every array the maps
// move, with values whose map values are worked by hand.
std::unique_ptr<model_state> coupled_pair(const temp_dir& dir) {
  auto ms = init_model_state();
  ms->num_cells = 2;
  ms->rows = ms->map_header.rows = 1;
  ms->cols = ms->map_header.cols = 2;
  ms->map_header.north = 100.0;
  ms->map_header.east = 200.0;
  // The mask gives each grid square its cell number, counted from 1, which is also the index of
  // the per-cell arrays filled below.
  ms->mask = new_2d_int(3, 4);
  ms->mask[1][1] = 1;
  ms->mask[1][2] = 2;
  for (auto* a : {&ms->inf_depth_acc, &ms->roughness, &ms->ksat, &ms->soil_porosity, &ms->resid_sat,
                  &ms->theta_init, &ms->exchange_map_buffer})
    alloc_1d_double(*a, 2, "exchange test");
  ms->inf_depth_acc[1] = 0.0125;  // m, accumulated, written as it is kept
  ms->inf_depth_acc[2] = 0.25;
  ms->roughness[1] = ms->roughness[2] = 0.05;
  ms->ksat[1] = 1e-6;  // m/s: 0.36 cm/h in the map
  ms->ksat[2] = 2.5e-7;
  ms->soil_porosity[1] = 0.45;
  ms->soil_porosity[2] = 0.40;
  project_cards& p = ms->project;
  p.rux = p.virn_on = 1;
  p.virn = (dir / "exch.txt").string();
  p.moist_to_virn = (dir / "moist.map").string();
  p.ksat_to_virn = (dir / "ksat.map").string();
  p.poros_to_virn = (dir / "poros.map").string();
  p.rough_to_virn = (dir / "rough.map").string();
  p.moist_to_virn_on = p.ksat_to_virn_on = p.poros_to_virn_on = p.rough_to_virn_on = 1;
  // With no event left, an exchange only writes maps; a test that wants maps read back raises
  // num_events to 2 and sets the next start time.
  ms->num_events = 1;
  ms->event_number = 1;  // the last event has ended
  ms->current_time = julian_date(2000, 6, 1, 12, 0, 0.0);
  ms->current_date = calendar_date(ms->current_time);
  return ms;
}

// Drops the header lines above "cols:", so the tests compare only the column count and the values.
// Text without "cols:" makes substr throw, which fails the test.
std::string values_of(const temp_dir& dir, const char* name) {
  const std::string text = read_file(dir / name);
  return text.substr(text.find("cols:"));
}

TEST(VirnExchange, MapsToTheCoupledModelAreWrittenInTheirUnits) {
  temp_dir dir;
  auto ms = coupled_pair(dir);
  error_record.clear();
  EXPECT_TRUE(exchange_virn_maps(view_of_output(*ms)));
  EXPECT_EQ(values_of(dir, "moist.map"), "cols:     2\n0.012500 0.250000 \n");
  // From m/s to cm/h the factor is 100 * 3600 = 360000: 1e-6 becomes 0.36 and 2.5e-7 becomes 0.09.
  EXPECT_EQ(values_of(dir, "ksat.map"), "cols:     2\n0.360000 0.090000 \n");
  EXPECT_EQ(values_of(dir, "poros.map"), "cols:     2\n0.450000 0.400000 \n");
  EXPECT_EQ(values_of(dir, "rough.map"), "cols:     2\n0.050000 0.050000 \n");
  // With no event to follow, the file holds 999 twice in place of day numbers.
  EXPECT_EQ(read_file(dir / "exch.txt"), "999 999\n");
  // The conductivity itself stays in m/s.
  EXPECT_DOUBLE_EQ(ms->ksat[1], 1e-6);
}

TEST(VirnExchange, MapsFromTheCoupledModelAreReadBackBoundedAndInModelUnits) {
  temp_dir dir;
  auto ms = coupled_pair(dir);
  ms->num_events = 2;  // an event remains: the maps come back
  // Entry 1 is the start of the event after event_number 1; its date, 3 June, gives the 155
  // expected below.
  ms->event_start_times[1] = julian_date(2000, 6, 3, 6, 0, 0.0);
  project_cards& p = ms->project;
  const std::string header = "north: 100\nsouth: 0\neast: 200\nwest: 0\nrows: 1\ncols: 2\n";
  write_file(dir / "moist_in.map", header + "0.60 0.05\n");
  write_file(dir / "ksat_in.map", header + "0.36 1.8\n");
  write_file(dir / "rough_in.map", header + "0 0.07\n");
  p.moist_from_virn = (dir / "moist_in.map").string();
  p.ksat_from_virn = (dir / "ksat_in.map").string();
  p.rough_from_virn = (dir / "rough_in.map").string();
  p.moist_from_virn_on = p.ksat_from_virn_on = p.rough_from_virn_on = 1;
  error_record.clear();
  stdout_capture out;
  EXPECT_TRUE(exchange_virn_maps(view_of_output(*ms)));
  EXPECT_NE(out.finish().find("reading VIRN exchange maps\n"), std::string::npos);
  EXPECT_EQ(read_file(dir / "exch.txt"), "153 155\n");
  EXPECT_NEAR(ms->theta_init[1], 0.99 * 0.45, 1e-12);  // above porosity
  EXPECT_NEAR(ms->theta_init[2], 0.1, 1e-12);          // below 0.1
  // The way back divides by 360000: 0.36 / 360000 = 1e-6 and 1.8 / 360000 = 5e-6. The tolerance is
  // tiny because the values are.
  EXPECT_NEAR(ms->ksat[1], 1e-6, 1e-18);
  EXPECT_NEAR(ms->ksat[2], 5e-6, 1e-18);
  // A roughness of 0 in the map is replaced by 0.04, while 0.07 passes unchanged.
  EXPECT_DOUBLE_EQ(ms->roughness[1], 0.04);
  EXPECT_DOUBLE_EQ(ms->roughness[2], 0.07);
}

TEST(VirnExchange, AMapRefusedPartWayLeavesTheArrayAsItWas) {
  temp_dir dir;
  auto ms = coupled_pair(dir);
  ms->num_events = 2;
  ms->event_start_times[1] = julian_date(2000, 6, 3, 6, 0, 0.0);
  // The first value is readable and differs from the 0.05 in the array, so copying cells as they
  // are read would show in roughness[1] once "x" stops the read.
  write_file(dir / "rough_in.map", "north: 100\nsouth: 0\neast: 200\nwest: 0\nrows: 1\ncols: 2\n0.09 x\n");
  ms->project.rough_from_virn = (dir / "rough_in.map").string();
  ms->project.rough_from_virn_on = 1;
  error_record.clear();
  stdout_capture out;
  EXPECT_FALSE(exchange_virn_maps(view_of_output(*ms)));
  const std::string text = out.finish();
  EXPECT_NE(text.find("rough_in.map"), std::string::npos) << text;
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_DOUBLE_EQ(ms->roughness[1], 0.05);
  // What was written before the read stays written.
  EXPECT_EQ(values_of(dir, "rough.map"), "cols:     2\n0.050000 0.050000 \n");
  // The record is shared between tests, so the stop set by this refusal is cleared before the next
  // one runs.
  error_record.clear();
}

}  // namespace
}  // namespace torva_test

