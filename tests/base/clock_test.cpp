// Julian dates, the clock due test, the timing check, the clock set-up and
// the clock advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "run/run_steps.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

constexpr double one_second = 1.0 / 86400.0;

// ---- Julian dates ----

struct julian_case {
  int year, month, day, hour, minute;
  double seconds;
  // Expected date in days, with the fraction counted from noon. At 23:59:59 the fraction is one
  // second short of .5, hence .499988426; 06:30 on 2100-03-01 gives .5 + 6.5/24 = .7708333.
  double julian;
};

// An empty fixture is enough to carry the parameter. These cases run as the suite
// KnownDates/JulianDate, so the plain TEST(JulianDate, ...) cases below form a separate suite and
// the two kinds do not clash.
class JulianDate : public ::testing::TestWithParam<julian_case> {};

TEST_P(JulianDate, MatchesKnownDateAndRoundTrips) {
  const julian_case& c = GetParam();
  const double jd = julian_date(c.year, c.month, c.day, c.hour, c.minute, c.seconds);
  // Near 2.45 million a double resolves about 4.7e-10 days, or 40 microseconds, so 1e-9 allows
  // roughly two units in the last place. A tighter bound would fail on rounding alone.
  EXPECT_NEAR(jd, c.julian, 1e-9);

  // The whole fields must come back exactly. A date that rounding leaves a few microseconds short
  // of 12:00:00 would truncate to 11:59:59 without the small amount the inverse adds first.
  const calendar_fields back = calendar_date(jd);
  EXPECT_EQ(back.year, c.year);
  EXPECT_EQ(back.month, c.month);
  EXPECT_EQ(back.day, c.day);
  EXPECT_EQ(back.hour, c.hour);
  EXPECT_EQ(back.minute, c.minute);
  // The inverse adds 0.01 s before truncating and keeps it.
  EXPECT_NEAR(back.second, c.seconds + 0.01, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    KnownDates, JulianDate,
    ::testing::Values(julian_case{2000, 1, 1, 12, 0, 0.0, 2451545.0},      // the epoch J2000
                      julian_case{2000, 1, 1, 0, 0, 0.0, 2451544.5},       // day begins at noon
                      julian_case{1999, 12, 31, 23, 59, 59.0, 2451544.499988426},
                      julian_case{2000, 1, 1, 11, 59, 59.0, 2451544.999988426},  // just before noon
                      julian_case{1970, 1, 1, 0, 0, 0.0, 2440587.5},
                      julian_case{1858, 11, 17, 0, 0, 0.0, 2400000.5},
                      julian_case{2024, 2, 29, 18, 0, 0.0, 2460370.25},    // leap day
                      julian_case{1900, 3, 1, 0, 0, 0.0, 2415079.5},       // 1900 has no 29 February
                      julian_case{2100, 3, 1, 6, 30, 0.0, 2488128.7708333335}));

// Midnights fall on .5, which a double holds exactly, so the differences carry no rounding and
// must be 1.0. The four pairs cover a leap century, a century without a leap day and an ordinary
// year.
TEST(JulianDate, ConsecutiveDaysAcrossFebruaryEndsAreOneDayApart) {
  EXPECT_DOUBLE_EQ(julian_date(2000, 2, 29, 0, 0, 0.0) - julian_date(2000, 2, 28, 0, 0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(julian_date(2000, 3, 1, 0, 0, 0.0) - julian_date(2000, 2, 29, 0, 0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(julian_date(1900, 3, 1, 0, 0, 0.0) - julian_date(1900, 2, 28, 0, 0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(julian_date(2001, 3, 1, 0, 0, 0.0) - julian_date(2001, 2, 28, 0, 0, 0.0), 1.0);
}

// Steps of 3607 s make the minutes and seconds wander instead of always hitting full hours, which
// gives about 1.76 million samples. Rounding in the running sum of t does no harm, because each t
// is compared only with its own round trip.
TEST(JulianDate, EveryHourOfTwoCenturiesRoundTrips) {
  const double start = julian_date(1899, 12, 31, 0, 0, 0.0);
  const double end = julian_date(2101, 1, 2, 0, 0, 0.0);
  int failures = 0;
  // Failures are counted instead of asserted inside the loop, and the loop ends once five are
  // reached, so a broken conversion does not flood the output.
  for (double t = start; t < end && failures < 5; t += 1.0 / 24.0 + 7.0 * one_second) {
    const calendar_fields c = calendar_date(t);
    const double back = julian_date(c.year, c.month, c.day, c.hour, c.minute, c.second);
    // Back to the same time, apart from the 0.01 s that the inverse adds.
    if (std::fabs(back - t - 0.01 * one_second) > 1e-8) ++failures;
    // The month is tested first, so days_in_month is asked only about months 1 to 12. It gives 0
    // for month 13, which would make the day test fail for a second reason.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > days_in_month(c.year, c.month)) ++failures;
  }
  EXPECT_EQ(failures, 0);
}

// Converting NaN, infinity or 1e300 to an integer is undefined in C++, so these inputs need an
// answer of their own. Zeros work as a marker because no real date has month 0 or day 0.
TEST(JulianDate, UnusableValuesGiveZeros) {
  for (double bad : {double(NAN), double(INFINITY), 1e300}) {
    const calendar_fields c = calendar_date(bad);
    EXPECT_EQ(c.year, 0);
    EXPECT_EQ(c.month, 0);
    EXPECT_EQ(c.day, 0);
  }
}

// 1 March shows whether the leap day was counted: 31 + 29 + 1 = 61 in 2000, but 31 + 28 + 1 = 60
// in 1900 and 2100. A month outside the calendar has no days, so days_in_month returns 0 for 13.
TEST(DayOfYear, CountsGregorianLeapYears) {
  EXPECT_EQ(day_of_year(2000, 3, 1), 61);
  EXPECT_EQ(day_of_year(2001, 3, 1), 60);
  EXPECT_EQ(day_of_year(2024, 3, 1), 61);
  EXPECT_EQ(day_of_year(1900, 3, 1), 60);  // 1900 and 2100 are no leap years
  EXPECT_EQ(day_of_year(2100, 3, 1), 60);
  EXPECT_EQ(day_of_year(2000, 12, 31), 366);
  EXPECT_EQ(day_of_year(2001, 1, 17), 17);
  EXPECT_EQ(days_in_month(2000, 2), 29);
  EXPECT_EQ(days_in_month(1900, 2), 28);
  EXPECT_EQ(days_in_month(2023, 13), 0);
}

// ---- Due test and output intervals ----

TEST(ClockDue, DueFromNextLessToleranceOnward) {
  const double tol = clock_tolerance_days;
  const double base = 2451545.0;
  // The order of the values is interval in seconds, interval in days, last run, next due time. The
  // two intervals describe the same span and have to agree.
  process_clock c{30.0, 30.0 * one_second, base - 30.0 * one_second, base};
  // Together with the next check this brackets the tolerance: 0.02 s early is too soon and 0.005 s
  // early already counts as due. Without such slack, a pass whose time rounds just below next
  // would be missed and the process would run one pass late.
  EXPECT_FALSE(clock_due(c, base - 0.02 * one_second, tol));
  EXPECT_TRUE(clock_due(c, base - 0.005 * one_second, tol));
  EXPECT_TRUE(clock_due(c, base, tol));
  EXPECT_TRUE(clock_due(c, base + 10.0 * one_second, tol));  // next fell between two passes
  // Both markers stand in the same field as real due times, so clock_due has to tell them from
  // dates. A plain test of now >= next would take a negative marker as long overdue.
  c.next = clock_never;
  EXPECT_FALSE(clock_due(c, base, tol));
  c.next = clock_stopped;
  EXPECT_FALSE(clock_due(c, base, tol));
}

// A clock that waits for an event the run's file does not hold is never
// due; at that event's start it stands as it would have stood against it,
// and a wake pulls it back as it pulls back a clock due later.
TEST(ClockDue, AClockAwaitingAnEventGoesOnAtItsStart) {
  const double tol = clock_tolerance_days;
  const double start = 2451727.625, base = 2451710.5;
  process_clock c;
  clock_set_interval(c, 60.0);
  // Both times are stored as offsets from the marker clock_awaits_event, which keeps the clock's
  // spacing while the event's date is unknown. With 60 s, last lies 60 s before the marker and
  // next 60 s after it.
  clock_set_times(c, clock_awaits_event - c.interval_days, clock_awaits_event + c.interval_days);
  EXPECT_FALSE(clock_due(c, base, tol));
  // time_at_event swaps the marker for the real start and keeps the offset, so last becomes start
  // - 60 s and next becomes start + 60 s.
  EXPECT_NEAR(time_at_event(c.last, start), start - c.interval_days, 1e-9);
  EXPECT_NEAR(time_at_event(c.next, start), start + c.interval_days, 1e-9);
  EXPECT_EQ(time_at_event(base, start), base);                    // a time of the run stays
  EXPECT_EQ(time_at_event(clock_never, start), clock_never);      // so does a clock never started
  EXPECT_EQ(time_at_event(clock_stopped, start), clock_stopped);
  // The call takes the new due time and the new last run, and returns true when it moved the
  // clock. Both fields have to change together, or the next step would span the distance from the
  // old marker.
  EXPECT_TRUE(pull_clock_back(c, base + c.interval_days, base));
  EXPECT_EQ(c.next, base + c.interval_days);
  EXPECT_EQ(c.last, base);
  c.next = clock_never;
  // A clock that was never started must not be woken by a pull-back, or a process that is switched
  // off would begin to run.
  EXPECT_FALSE(pull_clock_back(c, base + c.interval_days, base));
}

TEST(ClockDue, IntervalLongerThanStepRunsAtFirstPassAfterEachDueTime) {
  // Overland interval 30 s, model step 20 s: the process runs at 0, 40, 80 s,
  // each time over the real elapsed time.
  const double base = 2451545.0;
  process_clock c;
  clock_set_interval(c, 30.0);
  c.next = base;
  // Setting last one interval back gives the first run an elapsed time of 30 s. With last equal to
  // base it would be zero.
  c.last = base - c.interval_days;
  std::vector<double> runs, elapsed;
  for (int pass = 0; pass <= 6; ++pass) {
    const double now = base + pass * 20.0 * one_second;
    if (!clock_due(c, now, clock_tolerance_days)) continue;
    runs.push_back(pass * 20.0);
    elapsed.push_back(clock_elapsed_s(c, now));
    // The next due time has to count from the run itself. After the run at 40 s it becomes 70 s,
    // so the pass at 60 s is skipped and 80 s runs. Counted from the old due time of 30 s it would
    // be 60 s, and the runs would no longer be 40 s apart.
    clock_mark_run(c, now);
  }
  // The sizes must match before elapsed[0] is read, so this is an ASSERT, which ends the test at
  // once.
  ASSERT_EQ(runs, (std::vector<double>{0.0, 40.0, 80.0, 120.0}));
  EXPECT_NEAR(elapsed[0], 30.0, 1e-4);
  for (std::size_t k = 1; k < elapsed.size(); ++k) EXPECT_NEAR(elapsed[k], 40.0, 1e-4);
}

// The interval is in minutes and the step in seconds. 60 min over 7 s is 3600 / 7 = 514.3, cut to
// 514; 1 min over 600 s is 0.1, raised to 1. A zero step also gives 1, so a caller gets a usable
// count without a division by zero.
TEST(PassesPerInterval, WholePassesAtLeastOne) {
  EXPECT_EQ(passes_per_interval(5.0, 30.0), 10);
  EXPECT_EQ(passes_per_interval(360.0, 30.0), 720);
  EXPECT_EQ(passes_per_interval(7.0, 7.0), 60);
  EXPECT_EQ(passes_per_interval(60.0, 7.0), 514);
  EXPECT_EQ(passes_per_interval(1.0, 600.0), 1);  // step longer than the interval
  EXPECT_EQ(passes_per_interval(1.0, 0.0), 1);
}

// ---- Timing check ----

std::unique_ptr<model_state> timing_state() {
  auto ms = init_model_state();
  general_cards& g = ms->general;
  // The step is in seconds, while the two output intervals below are in minutes. 5 min makes 10
  // steps of 30 s and 60 min makes 120, the counts that cases leaving these cards alone expect.
  g.timestep = 30.0;
  g.hyd_freq = 5.0;
  g.map_freq = 60;
  g.outslope = 0.001;
  g.latitude = 40.0;
  // Longitude is positive to the west, so 105 agrees with the offset of -7 hours below (105 / 15 =
  // 7).
  g.longitude = 105.0;
  g.latitude_given = g.longitude_given = 1;
  g.gmt = -7.0;
  g.gmt_given = 1;
  return ms;
}

struct timing_case {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing. Each edit starts from
  // a fresh timing_state, so a case lists only what differs from it.
  void (*edit)(model_state&);
  int code;             // pending code after the check (0: none)
  double time_step;
  double st_time_step;  // the card after the check
  // Zero means the count is not checked, used where the check stops on an error before a
  // meaningful count exists. The same holds for map_steps.
  int hyd_steps;
  int map_steps;
  const char* printed;  // text the check prints, or ""
};

class RunTiming : public ::testing::TestWithParam<timing_case> {};

TEST_P(RunTiming, DerivesStepsAndStoresCodes) {
  const timing_case& c = GetParam();
  auto ms = timing_state();
  c.edit(*ms);
  // The error record is shared by the whole test program, so it is cleared before the check and
  // again at the end. Otherwise a code left by one case would show up in the next.
  error_record.clear();
  stdout_capture cap;
  check_run_timing(*ms);
  const std::string out = cap.finish();
  EXPECT_EQ(error_record.code, c.code);
  EXPECT_EQ(error_record.stop, c.code == 0 ? 0 : 1);
  // The model step is the smaller of the two step cards: 30 s with a stream step of 10 s gives 10
  // s, with 45 s it stays 30 s. A zero TIMESTEP leaves it at 0 even when a stream step is given.
  EXPECT_DOUBLE_EQ(ms->time_step, c.time_step);
  // An unset stream step is filled in on the card itself, so 0 becomes 30 after the check, while a
  // given 45 stays 45. A test that changes TIMESTEP later and checks again has to allow for the
  // filled value.
  EXPECT_DOUBLE_EQ(ms->general.st_time_step, c.st_time_step);
  if (c.hyd_steps) {
    EXPECT_EQ(ms->hyd_steps, c.hyd_steps);
  }
  if (c.map_steps) {
    EXPECT_EQ(ms->map_steps, c.map_steps);
  }
  // An expected text may appear anywhere in the output, but an empty one demands complete silence.
  // A new message in a normal run therefore fails the plain case.
  if (*c.printed) {
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
  } else {
    EXPECT_EQ(out, "");
  }
  error_record.clear();
}

// The default of 1 hour gives 3600 / 30 = 120 steps, and the 6 hours below give 21600 / 30 = 720.
// The cases check the fallback count as well as the text.
const char* hyd_warning = "\nWarning: Write hydrograph time step not specified, defaulting to 1 hour.\n";
const char* map_warning = "Warning: Write solution time step not specified, defaulting to 6 hours.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RunTiming,
    ::testing::Values(
        timing_case{"plain", [](model_state&) {}, 0, 30.0, 30.0, 10, 120, ""},
        timing_case{"stream_step_smaller", [](model_state& m) { m.general.st_time_step = 10.0; }, 0, 10.0, 10.0,
                    30, 360, ""},
        timing_case{"stream_step_larger", [](model_state& m) { m.general.st_time_step = 45.0; }, 0, 30.0, 45.0,
                    10, 120, ""},
        timing_case{"zero_step", [](model_state& m) { m.general.timestep = 0.0; }, 52, 0.0, 0.0, 0, 0, ""},
        timing_case{"zero_step_with_stream_step",
                    [](model_state& m) { m.general.timestep = 0.0; m.general.st_time_step = 20.0; }, 52, 0.0, 20.0,
                    0, 0, ""},
        timing_case{"no_hyd_freq_warns_and_goes_on", [](model_state& m) { m.general.hyd_freq = 0.0; }, 0, 30.0,
                    30.0, 120, 120, hyd_warning},
        // Said only to a run that writes maps.
        timing_case{"no_map_freq_warns",
                    [](model_state& m) { m.general.map_freq = 0; m.project.cards_given = {"depth"}; }, 0, 30.0, 30.0,
                    10, 720, map_warning},
        timing_case{"no_map_freq_without_maps_is_not_said", [](model_state& m) { m.general.map_freq = 0; }, 0, 30.0,
                    30.0, 10, 720, ""},
        timing_case{"super_quiet_silences_map_warning",
                    [](model_state& m) {
                      m.general.map_freq = 0;
                      // The depth card makes this a run that writes maps, so the silence comes
                      // from super_quiet and not from having no maps. The 6 hour default still
                      // applies, as the expected 720 steps show.
                      m.super_quiet = 1;
                      m.project.cards_given = {"depth"};
                    },
                    0, 30.0, 30.0, 10, 720, ""},
        timing_case{"step_longer_than_outputs",
                    [](model_state& m) { m.general.timestep = 600.0; m.general.hyd_freq = 1.0; m.general.map_freq = 5; },
                    0, 600.0, 600.0, 1, 1,
                    "Warning: HYD_FREQ 1 min is not a whole number of 600 s time steps: hydrographs are written every "
                    "10 min (1 step).\n"},
        timing_case{"no_outlet_slope", [](model_state& m) { m.general.outslope = 0.0; }, 56, 30.0, 30.0, 10, 120,
                    ""},
        timing_case{"event_run_needs_no_location",
                    [](model_state& m) { m.general.latitude = 0.0; m.general.gmt_given = 0; }, 0, 30.0, 30.0, 10, 120,
                    ""},
        timing_case{"long_term_without_latitude",
                    [](model_state& m) { m.long_term = 1; m.general.latitude_given = 0; }, 57, 30.0, 30.0, 10, 120,
                    ""},
        timing_case{"long_term_without_longitude",
                    [](model_state& m) { m.long_term = 1; m.general.longitude_given = 0; }, 57, 30.0, 30.0, 10, 120,
                    ""},
        // South of the equator, on it, and east of Greenwich (west positive).
        timing_case{"long_term_south_and_east",
                    [](model_state& m) { m.long_term = 1; m.general.latitude = -33.9; m.general.longitude = -151.2; },
                    0, 30.0, 30.0, 10, 120, ""},
        timing_case{"long_term_on_the_equator_at_greenwich",
                    [](model_state& m) { m.long_term = 1; m.general.latitude = 0.0; m.general.longitude = 0.0; }, 0,
                    30.0, 30.0, 10, 120, ""},
        timing_case{"latitude_beyond_the_pole", [](model_state& m) { m.general.latitude = -90.5; }, own_message_code,
                    30.0, 30.0, 10, 120, "Error: card LATITUDE gives -90.5 degrees"},
        timing_case{"longitude_beyond_the_globe", [](model_state& m) { m.general.longitude = 360.5; },
                    own_message_code, 30.0, 30.0, 10, 120, "Error: card LONGITUDE gives 360.5 degrees"},
        timing_case{"negative_hydrograph_interval", [](model_state& m) { m.general.hyd_freq = -10.0; },
                    own_message_code, 30.0, 30.0, 0, 0, "Error: card HYD_FREQ gives -10 minutes"},
        timing_case{"step_longer_than_the_run",
                    [](model_state& m) { m.tot_time = m.general.tot_time = 60; m.general.timestep = 7200.0; },
                    own_message_code, 7200.0, 7200.0, 0, 0, "Error: card TIMESTEP gives 7200 s, longer than the whole run"},
        timing_case{"long_term_without_gmt", [](model_state& m) { m.long_term = 1; m.general.gmt_given = 0; }, 58,
                    30.0, 30.0, 10, 120, ""},
        timing_case{"long_term_complete", [](model_state& m) { m.long_term = 1; }, 0, 30.0, 30.0, 10, 120, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// check_run_timing also copies cards from general into the fields of the state itself. The odd
// values 7 and 9 would reveal a swap of row and column.
TEST(RunTiming, CopiesOutletAndLocationCards) {
  auto ms = timing_state();
  ms->general.outrow = 7;
  ms->general.outcol = 9;
  ms->general.gridsize = 30.0;
  ms->general.tot_time = 240;
  ms->general.qout_cfs = 1;
  error_record.clear();
  check_run_timing(*ms);
  EXPECT_EQ(ms->outlet_row, 7);
  EXPECT_EQ(ms->outlet_col, 9);
  EXPECT_DOUBLE_EQ(ms->outlet_slope, 0.001);
  EXPECT_DOUBLE_EQ(ms->gridsize, 30.0);
  EXPECT_EQ(ms->tot_time, 240);
  EXPECT_DOUBLE_EQ(ms->latitude, 40.0);
  EXPECT_DOUBLE_EQ(ms->gmt_offset, -7.0);
  EXPECT_EQ(ms->qout_cfs, 1);
}

// ---- Clock set-up ----

const double event1 = julian_date(2001, 6, 1, 2, 0, 0.0);  // 02:00
// 58 hours after the first event, which leaves room for a start date between the two.
const double event2 = julian_date(2001, 6, 3, 12, 0, 0.0);

// An event run driven by a precipitation file, timed and ready for the clocks.
std::unique_ptr<model_state> clock_state() {
  auto ms = timing_state();
  ms->precip_from_file = 1;
  ms->event_start_times[0] = event1;
  ms->event_start_times[1] = event2;
  // Two start times are stored but only the first counts here. Tests that need the second event
  // raise num_events to 2.
  ms->num_events = 1;
  error_record.clear();
  // The clocks are built from the step this call derives, so it has to run before init_run_clocks.
  // A test that changes a step card afterwards must call it again.
  check_run_timing(*ms);
  return ms;
}

void expect_clock(const process_clock& c, double interval_s, double last, double next) {
  EXPECT_DOUBLE_EQ(c.interval_s, interval_s);
  // Intervals are small numbers and can be held to 1e-15, but last and next are full Julian dates,
  // where 1e-9 days is already close to the resolution of a double.
  EXPECT_NEAR(c.interval_days, interval_s / 86400.0, 1e-15);
  EXPECT_NEAR(c.last, last, 1e-9);
  EXPECT_NEAR(c.next, next, 1e-9);
}

TEST(InitRunClocks, EventRunStartsAtFirstEvent) {
  auto ms = clock_state();
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->chan_explicit = 1;
  // This and the event flag below are leftovers set on purpose, to show that the set-up resets
  // them to zero.
  ms->outlet_discharge = 3.0;
  ms->event_in_progress = 1;
  init_run_clocks(*ms);
  const double dt = 30.0 * one_second;
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(ms->running, 1);
  EXPECT_DOUBLE_EQ(ms->run_start, event1);
  EXPECT_DOUBLE_EQ(ms->current_time, event1);
  EXPECT_DOUBLE_EQ(ms->base_time, event1);
  EXPECT_DOUBLE_EQ(ms->time_tolerance, clock_tolerance_days);
  EXPECT_DOUBLE_EQ(ms->time_step_days, dt);
  EXPECT_EQ(ms->outlet_discharge, 0.0);
  EXPECT_EQ(ms->event_in_progress, 0);
  EXPECT_EQ(ms->event_state, 0);
  EXPECT_DOUBLE_EQ(ms->next_record_time, event1);
  // Overland comes due on the very first pass, for the step ending at the event start.
  // Infiltration and channel instead start their first step there, so they come due one step
  // later.
  expect_clock(ms->overland_clock, 30.0, event1 - dt, event1);
  expect_clock(ms->infiltration_clock, 30.0, event1, event1 + dt);
  expect_clock(ms->channel_clock, 30.0, event1, event1 + dt);
  EXPECT_DOUBLE_EQ(ms->chan_time_step, 0.5);  // minutes
  // Processes that are off never come due.
  for (const process_clock* c : {&ms->hmet_clock, &ms->et_clock, &ms->groundwater_clock, &ms->sacramento_clock,
                                 &ms->superlink_clock})
    EXPECT_FALSE(clock_due(*c, ms->current_time + 10.0, ms->time_tolerance));
}

TEST(InitRunClocks, OverlandKeepsTimestepCardWhenStreamStepIsSmaller) {
  auto ms = clock_state();
  ms->general.st_time_step = 20.0;
  // The new stream step takes effect only through this second call, which lowers the model step
  // from 30 s to 20 s. The overland clock still takes its interval from the TIMESTEP card.
  check_run_timing(*ms);
  ms->chan_explicit = 1;
  init_run_clocks(*ms);
  EXPECT_DOUBLE_EQ(ms->time_step, 20.0);
  expect_clock(ms->overland_clock, 30.0, event1 - 30.0 * one_second, event1);
  expect_clock(ms->channel_clock, 20.0, event1, event1 + 20.0 * one_second);

  // The overland clock keeps coming due although 30 s never falls on a pass
  // after the first one.
  int runs = 0;
  for (int pass = 0; pass < 30; ++pass) {
    advance_clock(*ms);
    if (!clock_due(ms->overland_clock, ms->current_time, ms->time_tolerance)) continue;
    ++runs;
    clock_mark_run(ms->overland_clock, ms->current_time);
  }
  // The passes stand at 0, 20, ... 580 s. A run at 0 sets next to 30 s, which the pass at 40 s
  // meets, then 70 s is met at 80 s, and so on: one run in 40 s, the last at 560 s, which makes
  // 15.
  EXPECT_EQ(runs, 15);
}

TEST(InitRunClocks, LongTermDryStartWaitsForFirstEvent) {
  auto ms = clock_state();
  ms->long_term = 1;
  ms->num_events = 2;
  ms->hmet_first_date = {2001, 6, 1, 0};
  ms->hmet_last_date = {2001, 6, 30, 23};
  ms->infil = &infil_method_of(infil_type::redist);
  ms->evapotranspiration = 1;
  ms->chan_explicit = 1;
  ms->general.timestep = 60.0;
  // clock_state has already filled this card with 30 s. Left in place it would be the smaller of
  // the two and hold the model step at 30 s, so it is cleared before the check runs again.
  ms->general.st_time_step = 0.0;
  check_run_timing(*ms);
  init_run_clocks(*ms);
  const double start = julian_date(2001, 6, 1, 0, 0, 0.0);
  const double dt = 60.0 * one_second;
  EXPECT_DOUBLE_EQ(ms->run_start, start);
  EXPECT_DOUBLE_EQ(ms->run_end, julian_date(2001, 6, 30, 23, 0, 0.0));
  EXPECT_DOUBLE_EQ(ms->current_time, start);
  // The run starts at midnight, yet these three clocks are set around event1, two hours later. The
  // weather and evapotranspiration clocks below begin with the run, because they are needed in dry
  // time too.
  expect_clock(ms->overland_clock, 60.0, event1 - dt, event1);
  expect_clock(ms->infiltration_clock, 60.0, event1, event1 + dt);
  expect_clock(ms->channel_clock, 60.0, event1, event1 + dt);
  expect_clock(ms->hmet_clock, 3600.0, start - 1.0 / 24.0, start);
  expect_clock(ms->et_clock, 3600.0, start, start + 1.0 / 24.0);
  EXPECT_EQ(ms->redist_restart, 0);  // only a wet start restarts redistribution

  // Two hours of one-minute passes: overland, infiltration and channel are
  // first due at the start of the first event (pass 120).
  int first_overland = -1, first_infiltration = -1, first_channel = -1;
  // The clocks are never marked as run here, so the loop only finds the first pass on which each
  // is due. The first advance stays at the start, hence pass 120 stands at 02:00, and clocks due
  // one step after the event follow at 121.
  for (int pass = 0; pass <= 125; ++pass) {
    advance_clock(*ms);
    const double now = ms->current_time, tol = ms->time_tolerance;
    if (first_overland < 0 && clock_due(ms->overland_clock, now, tol)) first_overland = pass;
    if (first_infiltration < 0 && clock_due(ms->infiltration_clock, now, tol)) first_infiltration = pass;
    if (first_channel < 0 && clock_due(ms->channel_clock, now, tol)) first_channel = pass;
  }
  EXPECT_EQ(first_overland, 120);
  EXPECT_EQ(first_infiltration, 121);
  EXPECT_EQ(first_channel, 121);
}

TEST(InitRunClocks, LongTermWithStartDateSkipsEarlierEvents) {
  auto ms = clock_state();
  ms->long_term = 1;
  ms->num_events = 2;
  ms->hmet_first_date = {2001, 5, 1, 0};
  ms->hmet_last_date = {2001, 7, 1, 0};
  // The start on 2 June at 06:30 lies between the two events. The first is skipped, so first_event
  // is the zero-based index 1 and the next rain record is the one at event2.
  ms->general.start_date = {2001, 6, 2};
  ms->general.start_time = {6, 30};
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->evapotranspiration = 1;
  ms->chan_explicit = 1;
  init_run_clocks(*ms);
  const double t = julian_date(2001, 6, 2, 6, 30, 0.0);
  const double dt = 30.0 * one_second;
  EXPECT_EQ(ms->start_date_given, 1);
  EXPECT_EQ(ms->first_event, 1);
  EXPECT_EQ(ms->event_number, 1);
  EXPECT_EQ(ms->current_date.hour, 6);
  EXPECT_DOUBLE_EQ(ms->current_time, t);
  EXPECT_DOUBLE_EQ(ms->base_time, t);
  EXPECT_DOUBLE_EQ(ms->next_record_time, event2);
  expect_clock(ms->overland_clock, 30.0, event2, event2 + dt);
  expect_clock(ms->infiltration_clock, 30.0, event2, event2 + dt);
  expect_clock(ms->channel_clock, 30.0, event2, event2 + dt);
  // The interval is an hour, but last is only one model step back, so the first evapotranspiration
  // step covers 30 s and not an hour before the chosen start.
  expect_clock(ms->et_clock, 3600.0, t - dt, t);
}

TEST(InitRunClocks, StartDateAfterLastEventLeavesRainNeverDue) {
  auto ms = clock_state();
  ms->long_term = 1;
  ms->num_events = 2;
  ms->hmet_first_date = {2001, 5, 1, 0};
  ms->hmet_last_date = {2001, 7, 1, 0};
  ms->general.start_date = {2001, 6, 20};
  ms->infil = &infil_method_of(infil_type::green_ampt);
  init_run_clocks(*ms);
  const double t = julian_date(2001, 6, 20, 0, 0, 0.0);
  // An index equal to num_events means that no event is left. The due check below looks 30 days
  // ahead, since times are in days, and still finds no rain.
  EXPECT_EQ(ms->first_event, 2);
  EXPECT_FALSE(time_due(t + 30.0, ms->next_record_time, ms->time_tolerance));
  // No event to wait for: the processes start now and never see a huge gap.
  EXPECT_NEAR(ms->infiltration_clock.last, t, 1e-9);
}

TEST(InitRunClocks, UniformRainCountsRainSteps) {
  auto ms = clock_state();
  ms->precip_from_file = 0;
  ms->uniform_rain = 1;
  ms->precip.rain_duration = 20;  // minutes
  const double start = julian_date(2002, 7, 4, 10, 0, 0.0);
  ms->current_date = {2002, 7, 4, 10, 0, 0.0};
  // With no precipitation file to give a start, the test supplies the date and all three times
  // itself, and they must describe the same moment.
  ms->current_time = ms->run_start = ms->event_start_times[0] = start;
  init_run_clocks(*ms);
  EXPECT_EQ(error_record.code, 0);
  EXPECT_DOUBLE_EQ(ms->current_time, start);
  // 20 minutes of rain in steps of 30 s make 20 * 60 / 30 = 40 records.
  EXPECT_EQ(ms->record_count, 40);
  EXPECT_EQ(ms->uniform_rain_steps, 1);
  EXPECT_EQ(ms->event_number, 1);
  EXPECT_EQ(ms->event_state, 1);
  EXPECT_EQ(ms->event_in_progress, 1);
  EXPECT_DOUBLE_EQ(ms->next_record_time, start);
}

TEST(InitRunClocks, UniformRainWithoutStartDateStops) {
  auto ms = clock_state();
  ms->precip_from_file = 0;
  ms->uniform_rain = 1;
  ms->precip.rain_duration = 20;
  stdout_capture cap;
  init_run_clocks(*ms);
  const std::string out = cap.finish();
  EXPECT_NE(out.find("You did not specify the starting date and time in the\n"
                     "project file.  You must do this for simulations with\n"
                     "uniform precipitation using the START_DATE and START_TIME\n"
                     "cards.  Edit the project file.   Program terminated.\n"),
            std::string::npos);
  EXPECT_EQ(error_record.code, 0);  // reported at once
  // Stop is set although the code stays 0, because the message has already been printed. A caller
  // that looked only at the code would miss this failure.
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(ms->running, 0);
  error_record.clear();
}

TEST(InitRunClocks, GroundwaterSacramentoAndSewerClocks) {
  auto ms = clock_state();
  ms->gw_simulation = 1;
  ms->gw_timestep = 900.0;
  ms->sacramento = 1;
  ms->infil = &infil_method_of(infil_type::richards);
  ms->project.storm_sewer_on = 1;
  init_run_clocks(*ms);
  const double t = event1;
  const double dt = 30.0 * one_second;
  // Without evapotranspiration the groundwater clock follows the shorter
  // infiltration interval.
  expect_clock(ms->infiltration_clock, 30.0, t, t + dt);
  // The groundwater step asked for is 900 s, but the clock takes the smaller of that and the
  // infiltration interval, min(900, 30) = 30.
  expect_clock(ms->groundwater_clock, 30.0, t, t + dt);
  expect_clock(ms->sacramento_clock, 3600.0, t - 1.0 / 24.0, t);
  expect_clock(ms->superlink_clock, 30.0, t, t + dt);

  auto et = clock_state();
  et->gw_simulation = 1;
  et->gw_timestep = 900.0;
  et->infil = &infil_method_of(infil_type::richards);
  et->evapotranspiration = 1;
  init_run_clocks(*et);
  // With evapotranspiration on, groundwater keeps its own 900 s. The evapotranspiration clock then
  // runs at the 30 s model step under this infiltration method, where the redist and green_ampt
  // tests above expect an hour.
  expect_clock(et->groundwater_clock, 900.0, t, t + 900.0 * one_second);
  expect_clock(et->et_clock, 30.0, t, t + dt);
}

TEST(InitRunClocks, ConstituentClocksFollowTheirProcesses) {
  auto ms = clock_state();
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->chan_explicit = 1;
  ms->ov_con_trans = 1;
  ms->chan_con_trans = 1;
  ms->contam_table_read = 1;
  ms->stream_loss = 1;
  ms->project.nutrients = 1;
  ms->project.ov_point_source_on = 1;
  init_run_clocks(*ms);
  const double t = event1;
  const double dt = 30.0 * one_second;
  expect_clock(ms->ov_contam_clocks[1], 30.0, t - dt, t + dt);  // point sources start it one step on
  for (int pair : {2, 3, 5, 8, 10}) expect_clock(ms->ov_contam_clocks[pair], 30.0, t - dt, t);
  expect_clock(ms->ov_contam_clocks[4], 30.0, t, t + dt);
  expect_clock(ms->soil_contam_clock, 30.0, t, t + dt);
  EXPECT_NEAR(ms->chan_contam_clocks[1].next, t + dt, 1e-9);
  EXPECT_NEAR(ms->chan_contam_clocks[3].last, t, 1e-9);
  EXPECT_NEAR(ms->chan_contam_clocks[chan_contam_transport].next, t + dt, 1e-9);
  // Without point sources this clock's last run lies one step before the event; with them it is
  // the event start itself.
  EXPECT_NEAR(ms->overland_clock.last, t, 1e-9);  // point sources
  // Without channel constituent transport no channel constituent clock runs.
  auto off = clock_state();
  off->chan_explicit = 1;
  init_run_clocks(*off);
  // A negative next marks a clock that is off. The loop covers the whole array, including index 0,
  // which all_clocks below leaves out.
  for (const process_clock& k : off->chan_contam_clocks) EXPECT_LT(k.next, 0.0);
}

TEST(InitRunClocks, RuxEventStartsAtItsEvent) {
  auto ms = clock_state();
  ms->num_events = 2;
  ms->project.rux = 1;
  // The event number on this card counts from 1, so 2 selects event_start_times[1], which is
  // event2. The run then starts there and not at the first event.
  ms->project.rux_event_num = 2;
  ms->project.rux_event_num_on = 1;
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->chan_explicit = 1;
  init_run_clocks(*ms);
  const double dt = 30.0 * one_second;
  EXPECT_DOUBLE_EQ(ms->current_time, event2);
  EXPECT_DOUBLE_EQ(ms->next_record_time, event2);
  expect_clock(ms->overland_clock, 30.0, event2 - dt, event2);
  expect_clock(ms->infiltration_clock, 30.0, event2, event2 + dt);
  expect_clock(ms->channel_clock, 30.0, event2, event2 + dt);
  EXPECT_EQ(ms->chan_has_water, 1);
}

// ---- First interval of every process clock ----

// Every clock a process steps on: its first step, at the first time it comes
// due after set-up and the event start, spans no more than its interval and
// never reaches back before the run began.
struct first_interval_case {
  const char* name;
  void (*edit)(model_state&);
};

// Both checks below share this signature, so one list serves the state after set-up and the state
// after the event start. A clock added to the model is covered only once it is listed here.
void all_clocks(model_state& ms, void (*check)(const char*, const process_clock&, const model_state&)) {
  check("overland", ms.overland_clock, ms);
  check("infiltration", ms.infiltration_clock, ms);
  check("evapotranspiration/drainage", ms.et_clock, ms);
  check("weather", ms.hmet_clock, ms);
  check("sacramento", ms.sacramento_clock, ms);
  check("groundwater", ms.groundwater_clock, ms);
  check("channel", ms.channel_clock, ms);
  check("sewer", ms.superlink_clock, ms);
  check("soil constituents", ms.soil_contam_clock, ms);
  for (std::size_t k = 1; k < ms.ov_contam_clocks.size(); ++k) check("overland constituents", ms.ov_contam_clocks[k], ms);
  for (std::size_t k = 1; k < ms.chan_contam_clocks.size(); ++k) check("channel constituents", ms.chan_contam_clocks[k], ms);
}

// The first step reaches back at most one interval before the run's start
// (a step taken for the interval that ends at the start) and never past the
// time it comes due.
void expect_first_interval(const char* name, const process_clock& c, const model_state& ms) {
  if (c.next < 0.0) return;  // never due: the process is off
  SCOPED_TRACE(name);
  // An overland clock with a 30 s interval may have last 30 s before the run start but no earlier.
  // The 1e-9 absorbs date rounding.
  EXPECT_GE(c.last, ms.run_start - c.interval_days - 1e-9);
  // A last run later than both the due time and the current time would make the first elapsed time
  // negative.
  EXPECT_LE(c.last, std::max(c.next, ms.current_time) + 1e-9);
}

// After the event start a clock may step over the time since it last ran,
// which lies within the run (the weather hour before its start at most).
void expect_last_run_within_run(const char* name, const process_clock& c, const model_state& ms) {
  if (c.next < 0.0) return;
  SCOPED_TRACE(name);
  // The allowance is a fixed hour and no longer the clock's own interval, because the event start
  // may have shortened that interval.
  EXPECT_GE(c.last, ms.run_start - 1.0 / 24.0 - 1e-9);
  EXPECT_LE(c.last, std::max(c.next, event1) + 1e-9);
}

class FirstInterval : public ::testing::TestWithParam<first_interval_case> {};

TEST_P(FirstInterval, NoClockStepsOverTimeThatHasNotPassed) {
  auto ms = clock_state();
  ms->chan_explicit = 1;
  GetParam().edit(*ms);
  // Run again after the edit so that the derived values match the changed state; the clock set-up
  // reads them.
  check_run_timing(*ms);
  init_run_clocks(*ms);
  ASSERT_EQ(error_record.code, 0);
  all_clocks(*ms, expect_first_interval);
  // The first event's start brings every clock back to the overland step.
  const event_clock_context ev{event1, ms->overland_clock.interval_days};
  for (const process_verbs* p : ms->processes)
    if (p->event_clocks != nullptr) p->event_clocks(*ms, ev);
  all_clocks(*ms, expect_last_run_within_run);
}

INSTANTIATE_TEST_SUITE_P(
    Processes, FirstInterval,
    ::testing::Values(
        first_interval_case{"redistribution_without_et",
                            [](model_state& m) { m.infil = &infil_method_of(infil_type::redist); }},
        first_interval_case{"layered_without_et",
                            [](model_state& m) { m.infil = &infil_method_of(infil_type::layered); }},
        first_interval_case{"redistribution_with_et",
                            [](model_state& m) {
                              m.infil = &infil_method_of(infil_type::redist);
                              m.evapotranspiration = 1;
                            }},
        first_interval_case{"richards_groundwater_sacramento_sewer",
                            [](model_state& m) {
                              m.infil = &infil_method_of(infil_type::richards);
                              m.gw_simulation = 1;
                              m.gw_timestep = 900.0;
                              m.sacramento = 1;
                              m.project.storm_sewer_on = 1;
                            }},
        first_interval_case{"soil_and_channel_constituents",
                            [](model_state& m) {
                              m.infil = &infil_method_of(infil_type::redist);
                              m.ov_con_trans = 1;
                              m.chan_con_trans = 1;
                              m.contam_table_read = 1;
                              m.stream_loss = 1;
                              m.project.soil_con_trans = 1;
                              m.project.nutrients = 1;
                            }},
        first_interval_case{"long_term_redistribution_without_et",
                            [](model_state& m) {
                              m.long_term = 1;
                              m.num_events = 2;
                              m.hmet_first_date = {2001, 6, 1, 0};
                              m.hmet_last_date = {2001, 6, 30, 23};
                              m.infil = &infil_method_of(infil_type::redist);
                            }}),
    [](const ::testing::TestParamInfo<first_interval_case>& i) { return std::string(i.param.name); });

// ---- Clock advance ----

TEST(AdvanceClock, FirstPassStaysAtBaseThenCountsFromIt) {
  auto ms = clock_state();
  init_run_clocks(*ms);
  advance_clock(*ms);
  // The first advance only marks the run as started and leaves the counter at 0, so the start time
  // itself gets a pass. Day 152 is 31 + 28 + 31 + 30 + 31 + 1.
  EXPECT_EQ(ms->step_counter, 0);
  EXPECT_EQ(ms->pass_started, 1);
  EXPECT_DOUBLE_EQ(ms->current_time, event1);
  EXPECT_EQ(ms->current_date.year, 2001);
  EXPECT_EQ(ms->current_date.month, 6);
  EXPECT_EQ(ms->current_date.day, 1);
  EXPECT_EQ(ms->current_date.hour, 2);
  EXPECT_EQ(ms->current_whole_second, 0);
  EXPECT_EQ(ms->day_of_year, 152);
  advance_clock(*ms);
  EXPECT_EQ(ms->step_counter, 1);
  EXPECT_EQ(ms->event_step_counter, 1);
  EXPECT_EQ(ms->current_date.minute, 0);
  EXPECT_EQ(ms->current_whole_second, 30);
  EXPECT_DOUBLE_EQ(ms->elapsed_minutes, 0.5);
}

TEST(AdvanceClock, TimeIsRecomputedFromCounterNeverAccumulated) {
  auto ms = clock_state();
  ms->general.timestep = 0.1;
  check_run_timing(*ms);
  init_run_clocks(*ms);
  double accumulated = ms->current_time;
  // One more than the 864000 steps in a day, because the first pass does not move the clock. The
  // run therefore ends exactly a day later, on 2 June at 02:00.
  const int passes = 864001;  // one day of 0.1 s steps
  for (int k = 0; k < passes; ++k) {
    advance_clock(*ms);
    // The first pass is skipped here as well, so both ways of counting add the same number of
    // steps and differ only in rounding.
    if (k > 0) accumulated += ms->time_step_days;
  }
  // Exact equality is intended: time has to be counter times step plus base. Adding 0.1 s to a
  // Julian date can round by up to about 20 microseconds each time, and 864000 additions let that
  // build up.
  EXPECT_EQ(ms->current_time, 864000 * ms->time_step_days + ms->base_time);
  EXPECT_NE(ms->current_time, accumulated);  // summing the steps would have drifted
  EXPECT_EQ(ms->current_date.day, 2);
  EXPECT_EQ(ms->current_date.hour, 2);
  EXPECT_EQ(ms->current_date.minute, 0);
  EXPECT_EQ(ms->current_whole_second, 0);
}

// A run hot-started where the run that wrote the hot start ended counts its
// passes on from that run's origin, so each pass's time, and each step taken
// as a difference of times, is the whole run's bit for bit; a run that
// starts elsewhere or steps otherwise counts from its own start.
struct carried_origin_case {
  const char* name;
  double start_offset_s;  // where the carried passes end against this run's start
  double time_step_s;     // the time step the carried passes were counted in
  bool counts_on;
};

// gtest finds this overload through the argument's type and prints the case's name in messages in
// place of the raw bytes of the struct.
void PrintTo(const carried_origin_case& c, std::ostream* os) { *os << c.name; }

class CarriedOrigin : public ::testing::TestWithParam<carried_origin_case> {};

TEST_P(CarriedOrigin, RunCountsOnFromTheWritingRunWhenItStartsWhereThatEnded) {
  const carried_origin_case& c = GetParam();
  const long long passes = 2880;  // 24 hours of 30 s before this run's start
  // 2880 passes of 30 s make one day, so an origin one day before event1 puts the end of the
  // carried passes at event1, moved by the offset of the case.
  const double origin = event1 - 1.0 + c.start_offset_s * one_second;
  auto ms = clock_state();
  ms->hot_state.origin_read = true;
  ms->hot_state.origin = {origin, passes, c.time_step_s};
  init_run_clocks(*ms);
  const double step = ms->time_step_days;
  // The whole run's times: passes counted from its own origin.
  const auto whole_run_time = [&](long long pass) { return static_cast<double>(pass) * step + origin; };
  EXPECT_EQ(ms->origin.passes, c.counts_on ? passes : 0);
  // 1e-7 days is about 8.6 ms. This leaves room for the case whose carried passes end 5 ms off the
  // start, where the base follows the carried count and not event1 itself.
  EXPECT_NEAR(ms->base_time, event1, 1e-7);
  for (int k = 0; k < 200; ++k) {
    advance_clock(*ms);
    // This counter begins at 0 in either case. When the run counts on, the carried passes are
    // added to it, so pass n stands at the time of pass 2880 + n of the whole run.
    const int n = ms->step_counter;
    if (c.counts_on)
      ASSERT_EQ(ms->current_time, whole_run_time(passes + n)) << "pass " << n;
    else
      ASSERT_EQ(ms->current_time, n * step + event1) << "pass " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    HotStart, CarriedOrigin,
    ::testing::Values(carried_origin_case{"ended_where_this_run_starts", 0.0, 30.0, true},
                      carried_origin_case{"ended_within_the_clock_tolerance", 0.005, 30.0, true},
                      carried_origin_case{"ended_a_second_before", -1.0, 30.0, false},
                      carried_origin_case{"counted_in_another_time_step", 0.0, 10.0, false}),
    [](const ::testing::TestParamInfo<carried_origin_case>& i) { return std::string(i.param.name); });

}  // namespace
