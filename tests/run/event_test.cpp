// Event control: event start, peak and progress line, end tests, event end,
// the event mass balance and the calibration record.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

#include "calibration/calib_output.h"
#include "calibration/calibration_steps.h"
#include "output/output_steps.h"
#include "base/alloc.h"
#include "run/calibration_view_of.h"
#include "base/error_record.h"
#include "base/event_end.h"
#include "base/event_start.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/progress.h"
#include "run/run_steps.h"
#include "test_support.h"
#include "run/event_verbs.h"

namespace {

using torva_test::stdout_capture;

constexpr double t0 = 2451696.5;         // 1 June 2000, 00:00
constexpr double minute = 1.0 / 1440.0;  // days

// A run of one 1 m x 1 m cell (so a depth in m is a volume in m3), a 60 s
// overland step, at t0.
std::unique_ptr<model_state> one_cell_run() {
  std::unique_ptr<model_state> ms = init_model_state();
  ms->num_cells = 1;
  ms->gridsize = 1.0;
  alloc_1d_double(ms->ov_depth, 1, "ov_depth");
  alloc_1d_double(ms->ov_dh, 1, "ov_dh");
  alloc_1d_double(ms->elevation, 1, "elevation");
  ms->time_tolerance = clock_tolerance_days;
  ms->time_step = 60.0;
  ms->time_step_days = minute;
  clock_set_interval(ms->overland_clock, 60.0);
  ms->current_time = t0;
  ms->base_time = t0;
  ms->run_start = t0;
  ms->running = 1;
  ms->event_min_q = 0.05;
  ms->super_quiet = 1;
  return ms;
}

// ---------------------------------------------------------------- check_end

struct end_case {
  const char* name;
  void (*setup)(model_state&);
  int running;       // running flag after check_end
  int ended;         // event_ended after check_end
  const char* says;  // text printed, or "" for nothing in particular
};

// A long-term run whose rain is over, with the outlet below the cutoff.
void long_term_after_rain(model_state& ms) {
  ms.long_term = 1;
  ms.event_in_progress = 1;
  ms.event_state = 0;
  ms.num_events = 2;
  ms.event_number = 2;  // the last one
  ms.outlet_discharge = 0.01;
  ms.peak_q = 0.2;
  ms.run_end = t0 + 30.0;
  ms.super_quiet = 0;
}

const end_case end_cases[] = {
    {"end_time_in_the_past_ends_the_run",
     [](model_state& ms) {
       ms.end_time_set = 1;
       ms.end_time = t0 - 1.0;
       ms.event_end_time = t0 + 1.0;
     },
     0, 1, ""},
    {"end_time_ahead_keeps_running",
     [](model_state& ms) {
       ms.end_time_set = 1;
       ms.end_time = t0 + 1.0;
       ms.event_end_time = t0 + 1.0;
     },
     1, 0, ""},
    {"duration_reached_ends_the_event_run", [](model_state& ms) { ms.event_end_time = t0; ms.tot_time = 60; }, 0, 1,
     ""},
    {"duration_ahead_keeps_running", [](model_state& ms) { ms.event_end_time = t0 + 10 * minute; ms.tot_time = 60; },
     1, 0, ""},
    {"no_run_length_ends_after_the_first_pass_with_a_note",
     [](model_state& ms) {
       ms.super_quiet = 0;
       ms.tot_time = 0;
       ms.event_end_time = t0;
     },
     0, 1, "No run length given"},
    {"long_term_rain_still_falling_goes_on",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.event_state = 1;
     },
     1, 0, ""},
    {"last_event_above_cutoff_ends_at_end_of_data", long_term_after_rain, 0, 1,
     "simulation ended normally; end of data for last event reached\n"},
    {"last_event_that_never_reached_the_cutoff",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.peak_q = 0.04;
     },
     0, 1, "simulation ended normally; peak flow after last event fell below cutoff value.\n"},
    {"earlier_event_ends_and_the_run_goes_on",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.event_number = 1;
     },
     1, 1, ""},
    {"outlet_above_cutoff_goes_on",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.outlet_discharge = 0.5;
     },
     1, 0, ""},
    {"outlet_above_cutoff_ends_with_the_weather_data",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.outlet_discharge = 0.5;
       ms.water_table = 1;
       ms.hmet_clock.next = clock_stopped;
     },
     0, 1, ""},
    {"last_event_held_while_rain_stays_on_the_surface",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.rain_volume = 10.0;
       ms.vol_init_ov = 1.0;
       ms.ov_depth[1] = 1.6;  // 0.6 m3 above the initial volume: 6 percent
     },
     1, 0, ""},
    {"last_event_ends_below_five_percent",
     [](model_state& ms) {
       long_term_after_rain(ms);
       ms.rain_volume = 10.0;
       ms.vol_init_ov = 1.0;
       ms.ov_depth[1] = 1.4;
     },
     0, 1, "end of data for last event reached"},
    {"rux_run_with_nothing_left_to_end_it",
     [](model_state& ms) {
       ms.project.rux = 1;
       ms.uniform_rain = 1;
       ms.event_state = 3;
       ms.event_in_progress = 0;
       ms.super_quiet = 0;
     },
     0, 0, "Error: this run can no longer end: a run with the card RUX ends only at the end of an event"},
};

class CheckEnd : public ::testing::TestWithParam<end_case> {};

TEST_P(CheckEnd, Case) {
  const end_case& c = GetParam();
  std::unique_ptr<model_state> ms = one_cell_run();
  c.setup(*ms);
  stdout_capture out;
  check_end(*ms);
  const std::string text = out.finish();
  EXPECT_EQ(ms->running, c.running);
  EXPECT_EQ(ms->event_ended, c.ended);
  EXPECT_EQ(ms->exchange_due, c.ended);
  if (c.ended) {
    EXPECT_EQ(ms->event_in_progress, 0);
  }
  if (*c.says) {
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
  error_record.clear();
}

INSTANTIATE_TEST_SUITE_P(Events, CheckEnd, ::testing::ValuesIn(end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first of two events of a long-term run ends; the next starts 3 days on.
void first_of_two_events_ends(model_state& ms) {
  long_term_after_rain(ms);
  ms.event_number = 1;
  ms.event_start_times[1] = t0 + 3.0;
  ms.chan_explicit = 1;
  clock_set_interval(ms.channel_clock, 60.0);
}

TEST(CheckEnd, EndedEventMovesTheClocksToTheNextEvent) {
  std::unique_ptr<model_state> ms = one_cell_run();
  first_of_two_events_ends(*ms);
  check_end(*ms);
  EXPECT_DOUBLE_EQ(ms->overland_clock.next, t0 + 3.0);
  EXPECT_DOUBLE_EQ(ms->overland_clock.last, t0 + 3.0 - minute);
  EXPECT_DOUBLE_EQ(ms->channel_clock.next, t0 + 3.0);
}

TEST(CheckEnd, WithTheSacramentoAccountingTheStreamsKeepRunningBetweenEvents) {
  std::unique_ptr<model_state> ms = one_cell_run();
  first_of_two_events_ends(*ms);
  ms->chan_has_water = 1;
  ms->sacramento = 1;
  ms->channel_clock.next = t0 + minute;
  check_end(*ms);
  EXPECT_EQ(ms->event_ended, 1);
  EXPECT_DOUBLE_EQ(ms->channel_clock.next, t0 + minute);
  EXPECT_EQ(ms->chan_has_water, 1);
}

// Past the last event start the table holds, the clock reads nothing
// beyond it and waits for an event to come.
TEST(CheckEnd, AfterTheLastEventTheClocksWaitForTheNextEvent) {
  std::unique_ptr<model_state> ms = one_cell_run();
  long_term_after_rain(*ms);
  ms->num_events = max_events + 5;  // more than the table of event starts holds
  ms->event_number = max_events;
  ms->overland_clock.next = t0 + 7.0;
  check_end(*ms);
  EXPECT_TRUE(time_awaits_event(ms->overland_clock.next));
}

// A RUX event run of event 1 of a file of 2: its rain is over and the
// outlet has fallen below the cutoff.
void rux_event_one_of_two(model_state& ms) {
  ms.project.rux = 1;
  ms.project.virn_on = 1;
  ms.project.rux_event_num_on = 1;
  ms.project.rux_event_num = 1;
  ms.num_events = 2;
  ms.event_number = 1;
  ms.precip_in.events_read = 1;
  ms.event_in_progress = 1;
  ms.event_state = 0;  // rain over, a further event in the file
  ms.outlet_discharge = 0.0;
  ms.peak_q = 0.5;
}

TEST(CheckEnd, RuxEventRunEndsAfterItsEventAndNotOnAnError) {
  std::unique_ptr<model_state> ms = one_cell_run();
  rux_event_one_of_two(*ms);
  torva_test::temp_dir dir;
  ms->project.virn = (dir / "exch.txt").string();  // the day file of the coupled model
  ms->super_quiet = 0;
  error_record.clear();
  stdout_capture out;
  check_end(*ms);
  EXPECT_EQ(ms->exchange_due, 1);
  EXPECT_EQ(ms->running, 1) << "the exchange step of the same pass ends the run";
  EXPECT_EQ(error_record.code, 0);
  event_exchange(*ms);
  const std::string text = out.finish();
  EXPECT_EQ(ms->running, 0);
  EXPECT_EQ(ms->exchange_due, 0);
  EXPECT_EQ(ms->event_ended, 1);
  EXPECT_NE(text.find("End of RUX event 1\n"), std::string::npos) << text;
  EXPECT_EQ(error_record.stop, 0);
}

// A run that no end test can end any more stops on an error that says why,
// instead of stepping on for ever.
TEST(CheckEnd, RunThatCanNoLongerEndStopsOnAnError) {
  struct unending {
    const char* name;
    void (*setup)(model_state&);
    const char* says;
  };
  const unending cases[] = {
      {"rux_event_run_whose_event_was_handed_over",
       [](model_state& ms) {
         rux_event_one_of_two(ms);
         ms.event_in_progress = 0;  // ended on an earlier pass; nothing ended the run
       },
       "a run with the card RUX ends only at the end of an event"},
      {"rux_run_of_uniform_rain_after_its_rain",
       [](model_state& ms) {
         ms.project.rux = 1;
         ms.uniform_rain = 1;
         ms.event_state = 3;
       },
       "a run with the card RUX ends only at the end of an event"},
      {"long_term_run_past_its_weather_data_and_events",
       [](model_state& ms) {
         ms.long_term = 1;
         ms.num_events = 1;
         ms.event_number = 1;
         ms.event_state = 2;
         ms.run_end = t0 - 1.0;
       },
       "a run with the card LONG_TERM ends only at the end of an event or of its weather data"},
  };
  for (const unending& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = one_cell_run();
    c.setup(*ms);
    error_record.clear();
    stdout_capture out;
    check_end(*ms);
    const std::string text = out.finish();
    EXPECT_EQ(ms->running, 0);
    EXPECT_EQ(error_record.code, own_message_code);
    EXPECT_EQ(error_record.stop, 1);
    EXPECT_NE(text.find("Error: this run can no longer end: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    error_record.clear();
  }
}

TEST(CheckEnd, RunsThatCanStillEndAreLeftAlone) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->long_term = 1;
  ms->num_events = 2;
  ms->event_number = 1;
  ms->event_state = 0;  // the second event is still to be loaded
  error_record.clear();
  check_end(*ms);
  EXPECT_EQ(ms->running, 1);
  EXPECT_EQ(error_record.code, 0);
  ms->end_time_set = 1;  // an end date ends any run
  ms->end_time = t0 + 1.0;
  ms->event_state = 2;
  check_end(*ms);
  EXPECT_EQ(ms->running, 1);
  EXPECT_EQ(error_record.code, 0);
}

TEST(CheckEnd, RichardsRunsKeepTheirClocksOverDryTime) {
  std::unique_ptr<model_state> ms = one_cell_run();
  long_term_after_rain(*ms);
  ms->event_number = 1;
  ms->event_start_times[1] = t0 + 3.0;
  ms->infil = &infil_method_of(infil_type::richards);
  ms->overland_clock.next = t0 + minute;
  check_end(*ms);
  EXPECT_EQ(ms->event_ended, 1);
  EXPECT_DOUBLE_EQ(ms->overland_clock.next, t0 + minute);
}

TEST(CheckEnd, WaterThatNoLongerDrainsReleasesTheLastEvent) {
  std::unique_ptr<model_state> ms = one_cell_run();
  long_term_after_rain(*ms);
  ms->rain_volume = 10.0;
  ms->ov_depth[1] = 5.0;  // half the rain held in depressions for good
  for (int pass = 0; pass < 3 && ms->running; ++pass) {
    stdout_capture out;
    check_end(*ms);
    out.finish();
    ms->current_time += minute;
  }
  EXPECT_EQ(ms->running, 0);
  EXPECT_EQ(ms->event_ended, 1);
}

TEST(CheckEnd, DrainingWaterKeepsTheLastEventGoing) {
  std::unique_ptr<model_state> ms = one_cell_run();
  long_term_after_rain(*ms);
  ms->rain_volume = 10.0;
  ms->ov_depth[1] = 5.0;
  for (int pass = 0; pass < 50; ++pass) {
    check_end(*ms);
    ms->ov_depth[1] *= 0.99;  // still draining
    ms->current_time += minute;
  }
  EXPECT_EQ(ms->running, 1);
}

// ------------------------------------------------------- peak and progress

TEST(TrackPeakFlow, AnEqualDischargeKeepsThePeakTime) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->outlet_discharge = 2.0;
  track_peak_flow(*ms);
  EXPECT_DOUBLE_EQ(ms->peak_time, t0);
  ms->current_time = t0 + minute;
  track_peak_flow(*ms);
  EXPECT_DOUBLE_EQ(ms->peak_time, t0);
  ms->outlet_discharge = 2.5;
  ms->current_date = calendar_date(ms->current_time);
  track_peak_flow(*ms);
  EXPECT_DOUBLE_EQ(ms->peak_q, 2.5);
  EXPECT_DOUBLE_EQ(ms->peak_time, t0 + minute);
  EXPECT_EQ(ms->peak_date[4], 1);  // minute
}

std::string progress_of(model_state& ms) {
  stdout_capture out;
  print_progress(ms);
  return out.finish();
}

// A run at 90 minutes, with an overland step on this pass and 1.5 m3/s at the outlet.
std::unique_ptr<model_state> run_at_90_minutes() {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->super_quiet = 0;
  ms->event_number = 1;
  ms->elapsed_minutes = 90.0;
  ms->current_time = t0 + 90 * minute;
  ms->current_date = calendar_date(ms->current_time);
  ms->current_whole_second = 0;
  ms->outlet_discharge = 1.5;
  ms->overland_clock.last = ms->current_time;
  return ms;
}

TEST(PrintProgress, LineAtEveryOverlandStep) {
  std::unique_ptr<model_state> ms = run_at_90_minutes();
  EXPECT_EQ(progress_of(*ms), "event  1 elapsed time    90.00   6/01/2000 01:30:00 Qout=    1.50 cms\n");
  ms->qout_cfs = 1;
  EXPECT_EQ(progress_of(*ms), "event  1 elapsed time    90.00   6/01/2000 01:30:00 Qout=      53.0 cfs\n");
  ms->overland_clock.last = ms->current_time - minute;  // no overland step on this pass
  EXPECT_EQ(progress_of(*ms), "");
}

TEST(PrintProgress, QuietPrintsNothingAndSuperQuietOnlyTheExtremes) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->overland_clock.last = ms->current_time;
  ms->project.stream_info = 1;
  ms->quiet = 1;
  EXPECT_EQ(progress_of(*ms), "");
  ms->quiet = 0;
  ms->super_quiet = 1;
  EXPECT_EQ(progress_of(*ms),
            "    ==> Max Yp (N -1, L -1) = -5000.000000\n    ==> Min Yp (N -1, L -1) = 5000.000000\n"
            "    ==> Max Qp (N -1, L -1) = -5000.000000\n    ==> Min Qp (N -1, L -1) = 5000.000000\n");
}

// The share done and the time left, as the progress line adds them.
TEST(ProgressNote, ShareDoneAndTimeLeft) {
  struct note_case {
    double share, wall_s;
    const char* note;
  };
  const note_case cases[] = {
      {-1.0, 5.0, ""},                                   // no end known
      {0.0, 0.0, "  (0% done)"},                         // nothing to estimate from yet
      {0.5, 0.0, "  (50% done)"},
      {0.25, 10.0, "  (25% done, about 30 s left)"},
      {0.5, 120.0, "  (50% done, about 2.0 min left)"},
      {0.1, 3600.0, "  (10% done, about 9.0 h left)"},
      {0.999, 10.0, "  (99% done, about 0 s left)"},     // 100 only at the end
      {1.0, 10.0, "  (100% done, about 0 s left)"},
  };
  for (const note_case& c : cases) EXPECT_EQ(progress_note(c.share, c.wall_s), c.note) << c.share << " " << c.wall_s;
}

// The share runs from the end of set-up to the end the cards give.
TEST(ProgressNote, ShareOfTheRunByItsEnd) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->current_time = t0 + 90 * minute;
  EXPECT_EQ(run_share_done(*ms), -1.0);  // no end set yet
  ms->event_end_time = t0 + 120 * minute;
  EXPECT_NEAR(run_share_done(*ms), 0.75, 1e-6);
  ms->end_time_set = 1;
  ms->end_time = t0 + 360 * minute;  // END_TIME comes first
  EXPECT_NEAR(run_share_done(*ms), 0.25, 1e-6);
  ms->end_time_set = 0;
  ms->long_term = 1;
  EXPECT_EQ(run_share_done(*ms), -1.0);  // the weather data's end not known
  ms->run_end = t0 + 180 * minute;
  EXPECT_NEAR(run_share_done(*ms), 0.5, 1e-6);
  ms->project.rux = 1;
  ms->long_term = 0;
  EXPECT_EQ(run_share_done(*ms), -1.0);  // a RUX run ends with its event
}

TEST(PrintProgress, LineSaysTheShareDone) {
  std::unique_ptr<model_state> ms = run_at_90_minutes();
  ms->event_end_time = t0 + 120 * minute;
  EXPECT_EQ(progress_of(*ms),
            "event  1 elapsed time    90.00   6/01/2000 01:30:00 Qout=    1.50 cms  (75% done)\n");
  ms->steps_started_s = steady_seconds() - 30.0;  // 30 s for three quarters: about 10 s left
  EXPECT_NE(progress_of(*ms).find("Qout=    1.50 cms  (75% done, about 10 s left)\n"), std::string::npos);
}

// Under QUIET a run says how far it is every 5 per cent, and nothing else.
TEST(PrintProgress, QuietRunReportsEveryFivePerCent) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->super_quiet = 0;
  ms->quiet = 1;
  ms->event_number = 1;
  ms->event_end_time = t0 + 100 * minute;
  std::string printed;
  for (int m = 0; m <= 100; ++m) {
    ms->current_time = t0 + m * minute;
    ms->overland_clock.last = ms->current_time;
    printed += progress_of(*ms);
  }
  std::string expected;
  for (int p = 0; p <= 100; p += 5) {
    expected += "event  1  (" + std::to_string(p) + "% done)\n";
  }
  EXPECT_EQ(printed, expected);
}

TEST(PrintProgress, FlushBufferCountsLines) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->overland_clock.last = ms->current_time;
  ms->project.flush_buffer = 1;
  ms->project.flush_buffer_value = 3;
  for (int k : {1, 2, 0, 1}) {
    progress_of(*ms);
    EXPECT_EQ(ms->progress_lines, k);
  }
}

// -------------------------------------------------------------- start_event

TEST(StartEvent, OnlyThePassOfTheEventStartActs) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->first_record_time = t0 + clock_tolerance_days;
  ms->peak_q = 3.0;
  start_event(*ms);
  EXPECT_DOUBLE_EQ(ms->peak_q, 3.0);
  EXPECT_EQ(ms->ov_active, 0);
  ms->first_record_time = t0 + 0.5 * clock_tolerance_days;
  start_event(*ms);
  EXPECT_DOUBLE_EQ(ms->peak_q, 0.0);
  EXPECT_EQ(ms->ov_active, 1);
}

TEST(StartEvent, AStartBetweenTwoPassesStartsOnTheNextPassOnce) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->first_record_time = t0 - 0.25 * minute;  // between the previous pass and this one
  start_event(*ms);
  EXPECT_EQ(ms->ov_active, 1);
  EXPECT_DOUBLE_EQ(ms->overland_clock.last, t0);
  ms->peak_q = 3.0;
  ms->current_time = t0 + minute;
  start_event(*ms);
  EXPECT_DOUBLE_EQ(ms->peak_q, 3.0);  // not started again
}

TEST(StartEvent, UniformRainStartsOnTheFirstPass) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->uniform_rain = 1;
  ms->tot_time = 90;
  ms->super_quiet = 0;
  stdout_capture out;
  start_event(*ms);
  const std::string text = out.finish();
  EXPECT_NE(text.find("Initialized Arrays\n"), std::string::npos);
  EXPECT_NE(text.find("simulation duration 90 minutes\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(ms->event_end_time, t0 + 90.0 / 1440.0);
  EXPECT_EQ(ms->record_index, 1);
  EXPECT_EQ(ms->first_rain_pending, 1);
}

TEST(StartEvent, InfiltrationClockIsPulledBackToTwoSteps) {
  for (const double ahead : {5.0, 1.0}) {
    std::unique_ptr<model_state> ms = one_cell_run();
    ms->first_record_time = t0;
    ms->infiltration_clock.next = t0 + ahead * minute;
    start_event(*ms);
    EXPECT_NEAR(ms->infiltration_clock.next, t0 + std::min(ahead, 2.0) * minute, 1e-9) << ahead;
    EXPECT_DOUBLE_EQ(ms->infiltration_clock.interval_s, 60.0);
    EXPECT_DOUBLE_EQ(ms->overland_clock.next, t0 + minute);
    EXPECT_DOUBLE_EQ(ms->overland_clock.last, t0);
  }
}

TEST(StartEvent, InitialSurfaceVolume) {
  struct row {
    bool hotstart;
    double depth;
    double vol_init_ov;
    int first_rain_pending;
  };
  for (const row& r : {row{true, 1e-6, 0.0, 1}, row{true, 1.1e-6, 1.1e-6, 0}, row{false, 0.5, 0.5, 1}}) {
    std::unique_ptr<model_state> ms = one_cell_run();
    ms->first_record_time = t0;
    ms->project.read_ov_hotstart_on = r.hotstart ? 1 : 0;
    ms->ov_depth[1] = r.depth;
    start_event(*ms);
    EXPECT_DOUBLE_EQ(ms->vol_init_ov, r.vol_init_ov) << r.depth;
    EXPECT_EQ(ms->first_rain_pending, r.first_rain_pending) << r.depth;
  }
}

TEST(StartEvent, CalibrationRunningValuesStartUnset) {
  std::unique_ptr<model_state> ms = one_cell_run();
  calib_output record;
  size_calib_output(record, 2, 2);
  record.running_peaks[1] = 7.0;
  ms->first_record_time = t0;
  ms->optimize = 1;
  ms->calib = &record;
  ms->project.in_hyd_location_on = 1;
  ms->nhyd = 2;
  ms->optim_location_peak.assign(101, 4.0);
  ms->optim_location_volume.assign(101, 4.0);
  start_event(*ms);
  for (int i : {1, 2}) {
    EXPECT_DOUBLE_EQ(record.running_peaks[i], -999.99);
    EXPECT_DOUBLE_EQ(record.running_volumes[i], -999.99);
    EXPECT_DOUBLE_EQ(ms->optim_location_peak[i], 0.0);
  }
  EXPECT_DOUBLE_EQ(ms->optim_location_peak[3], 4.0);
}

TEST(StartEvent, WetlandSurfaceIsLoweredOnceInARun) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->wetlands = 1;
  alloc_1d_int(ms->wetland_mask, 1, "wetland_mask");
  ms->wetland_mask[1] = 1;
  ms->wetland_props = array1d<wetland_props>(std::make_unique<wetland_props[]>(2), 2);
  ms->wetland_props[1].depth_1 = 0.2;
  ms->wetland_props[1].depth_7 = 0.5;
  ms->elevation[1] = 100.0;
  for (int event = 0; event < 2; ++event) {
    ms->first_record_time = ms->current_time;
    ms->ov_depth[1] = 0.05;
    start_event(*ms);
    EXPECT_DOUBLE_EQ(ms->ov_depth[1], 0.2);
    EXPECT_DOUBLE_EQ(ms->elevation[1], 99.5);
    ms->current_time += 1.0;
  }
}

// ------------------------------------------------- event end and the balance

// A row of a hand-made event ledger; the blocks as the processes give them.
struct line {
  const char* name;
  ledger_side side;
  double value;
  unsigned blocks = every_event_form;
};

water_ledger ledger_of(std::initializer_list<line> lines) {
  water_ledger l;
  for (const line& x : lines) l.add(x.name, x.side, x.value, x.blocks);
  return l;
}

TEST(EventBalance, Table) {
  using S = ledger_side;
  constexpr unsigned chan = channel_event_forms;
  const line rain{"rain", S::inflow, 600.0}, init_ov{"surface start", S::initial_store, 400.0};
  const line surface_end{"surface end", S::final_store, 500.0}, discharge{"discharge", S::outflow, 490.0};
  struct row {
    const char* name;
    balance_kind kind;
    water_ledger ledger;
    double error;
    bool balanced = true;  // false: nothing to balance (error and totals 0)
  };
  const water_ledger thousand_in = ledger_of({rain, init_ov, surface_end, discharge});
  const water_ledger no_rain =
      ledger_of({{"surface start", S::initial_store, 50.0}, {"surface end", S::final_store, 50.0}});
  const water_ledger lake_rain_only =
      ledger_of({{lake_rain_row, S::inflow, 20.0, chan}, {"lakes end", S::final_store, 20.0, chan}});
  // A dry event after a channel hot start: the channels drain what they held.
  const auto hot_channels = [&](double left) {
    return ledger_of({{"channels start", S::initial_store, 824.0, chan},
                      {"discharge", S::outflow, 790.0},
                      {"channels end", S::final_store, left, chan}});
  };
  // 100 of the 1000 in went into a storm-sewer network that already held 40
  // and ends holding 140: the balance closes on the network's storage.
  const auto into_drains = [&](double sac) {
    return ledger_of({rain, init_ov, {"surface end", S::final_store, 400.0}, {"discharge", S::outflow, 500.0},
                      {"drains start", S::initial_store, 40.0}, {"drains end", S::final_store, 140.0},
                      {"sac start", S::initial_store, sac, event_sacramento},
                      {"sac end", S::final_store, sac, event_sacramento}});
  };
  // 10 of the 1000 in evaporated straight from the soil surface.
  const auto evaporated = [&](double sac) {
    return ledger_of({rain, init_ov, surface_end, discharge, {"direct evaporation", S::outflow, 10.0},
                      {"sac start", S::initial_store, sac, event_sacramento},
                      {"sac end", S::final_store, sac, event_sacramento}});
  };
  // Sacramento gives 30 of its 100 to the channels and 11 of the 1100 are
  // lost: lost water is positive, taken against the 600 in and 519 out.
  const water_ledger sac_lost = ledger_of({rain, init_ov, surface_end, {"discharge", S::outflow, 519.0},
                                           {"sac start", S::initial_store, 100.0, event_sacramento},
                                           {"sac end", S::final_store, 70.0, event_sacramento}});
  // Groundwater entering tile drains comes in, with channels or without.
  const water_ledger tile = ledger_of({{"rain", S::inflow, 100.0},
                                       {"tile", S::inflow, 50.0},
                                       {"surface end", S::final_store, 120.0},
                                       {"drains end", S::final_store, 30.0}});
  // The 10 missing of the thousand evaporated from the lakes: the lakes'
  // rows close the balance wherever the channels are routed, Sacramento too.
  const water_ledger lake_evaporation =
      ledger_of({rain, init_ov, surface_end, discharge, {"lake evaporation", S::outflow, 10.0, chan}});
  const row rows[] = {
      {"sewer_storage_without_channels", balance_kind::overland_only, into_drains(0.0), 0.0},
      {"sewer_storage_with_channels", balance_kind::channel, into_drains(0.0), 0.0},
      {"sewer_storage_with_sacramento", balance_kind::channel_sacramento, into_drains(100.0), 0.0},
      {"direct_evaporation_without_channels", balance_kind::overland_only, evaporated(0.0), 0.0},
      {"direct_evaporation_with_channels", balance_kind::channel, evaporated(0.0), 0.0},
      {"direct_evaporation_with_sacramento", balance_kind::channel_sacramento, evaporated(100.0), 0.0},
      // 10 unaccounted for of the 1090 moved (600 of rain in, 490 discharged; the stores left out).
      {"thousand_in_990_out", balance_kind::overland_only, thousand_in, 10.0 / 1090.0},
      {"thousand_in_990_out_with_channels", balance_kind::channel, thousand_in, 10.0 / 1090.0},
      {"initial_water_without_rain_with_channels", balance_kind::channel, no_rain, 0.0},
      {"hot_started_channels_without_rain", balance_kind::channel, hot_channels(34.0), 0.0},
      // 8.24 of the 790 the channels moved (discharged) lost.
      {"hot_started_channels_lose_some", balance_kind::channel, hot_channels(25.76), 8.24 / 790.0},
      // Without channels their rows are left out: the discharge alone has nothing to balance.
      {"channel_rows_left_out_without_channels", balance_kind::overland_only, hot_channels(34.0), 0.0, false},
      {"no_input_without_channels", balance_kind::overland_only, water_ledger{}, 0.0, false},
      {"no_input_with_channels", balance_kind::channel, water_ledger{}, 0.0, false},
      {"initial_water_without_rain_without_channels", balance_kind::overland_only, no_rain, 0.0},
      {"sacramento_rain_only_on_lakes", balance_kind::channel_sacramento, lake_rain_only, 0.0, false},
      {"channels_rain_only_on_lakes", balance_kind::channel, lake_rain_only, 0.0, true},
      {"sacramento_eleven_lost", balance_kind::channel_sacramento, sac_lost, 11.0 / (600.0 + 519.0)},
      {"tile_drains_without_channels", balance_kind::overland_only, tile, 0.0},
      {"tile_drains_with_channels", balance_kind::channel, tile, 0.0},
      {"tile_drains_with_sacramento", balance_kind::channel_sacramento, tile, 0.0},
      {"lake_evaporation_with_channels", balance_kind::channel, lake_evaporation, 0.0},
      {"lake_evaporation_with_sacramento", balance_kind::channel_sacramento, lake_evaporation, 0.0},
  };
  for (const row& r : rows) {
    const event_balance e = event_mass_balance(r.ledger, r.kind);
    EXPECT_NEAR(e.error, r.error, 1e-12) << r.name;
    EXPECT_EQ(e.totals_set, r.balanced) << r.name;
    if (!r.balanced) {
      EXPECT_EQ(e.in + e.out, 0.0) << r.name;
    }
  }
  const event_balance e = event_mass_balance(thousand_in, balance_kind::overland_only);
  EXPECT_DOUBLE_EQ(e.in, 1000.0);
  EXPECT_DOUBLE_EQ(e.out, 990.0);
  EXPECT_DOUBLE_EQ(e.moved, 1090.0);
}

// Rain of an event falls on two cells, part of it on the canopy: the
// event's balance closes on the water left on the surface.
TEST(EndEvent, RainOnTheCellsAndTheCanopyBalances) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->gridsize = 10.0;
  ms->num_cells = 2;
  alloc_1d_double(ms->ov_depth, 2, "ov_depth");
  ms->interception = 1;
  ms->intercept_volume = 5.0;  // from an earlier event
  ms->first_record_time = t0;
  start_event(*ms);
  // 12 mm of rain, of which the canopy holds 2 mm on cell 1.
  ms->ov_depth[1] = 0.010;
  ms->ov_depth[2] = 0.012;
  ms->rain_volume = (0.010 + 0.012) * 100.0;
  ms->intercept_volume += 0.002 * 100.0;
  ms->event_ended = 1;
  stdout_capture out;
  end_event(*ms);
  out.finish();
  EXPECT_EQ(ms->event_ended, 0);
  EXPECT_EQ(ms->events_ended, 1);
  EXPECT_NEAR(ms->event_intercept_vol, 0.2, 1e-12);
  EXPECT_NEAR(ms->vol_remaining_surface + ms->event_intercept_vol, 2.4, 1e-12);
  EXPECT_NEAR(ms->mass_con_error, 0.0, 1e-12);
  EXPECT_NEAR(ms->mass_in_total, ms->mass_out_total, 1e-12);
}

// A routing that drained a cell below zero made water: the depth counts as
// empty, the made water shows as the clean-up volume, and the balance line
// reports it as gained instead of closing on the negative storage.
TEST(EndEvent, ADepthBelowZeroShowsAsWaterMade) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->gridsize = 10.0;
  ms->num_cells = 2;
  alloc_1d_double(ms->ov_depth, 2, "ov_depth");
  ms->first_record_time = t0;
  start_event(*ms);
  // 1 m3 of rain on cell 1; the routing sent 0.2 m3 out of the outlet that
  // it took from cell 2, which held nothing.
  ms->rain_volume = 1.0;
  ms->ov_depth[1] = 0.010;
  ms->ov_depth[2] = -0.002;
  ms->event_outlet_vol = 0.2;
  ms->event_ended = 1;
  stdout_capture out;
  end_event(*ms);
  out.finish();
  EXPECT_NEAR(ms->vol_remaining_surface, 1.0, 1e-12);
  EXPECT_NEAR(ms->event_cleanup_vol, 0.2, 1e-12);
  // 0.2 made over the 1.2 moved (1 of rain in, 0.2 out of the outlet).
  EXPECT_NEAR(ms->mass_con_error, -0.2 / 1.2, 1e-12);
  EXPECT_NEAR(ms->mass_out_total - ms->mass_in_total, 0.2, 1e-12);
}

TEST(EndEvent, FinishedEventLineUnlessSuperQuiet) {
  for (int quiet : {0, 1}) {
    std::unique_ptr<model_state> ms = one_cell_run();
    ms->super_quiet = quiet;
    ms->event_ended = 1;
    stdout_capture out;
    end_event(*ms);
    EXPECT_EQ(out.finish().find("finished event \n") != std::string::npos, quiet == 0);
    EXPECT_EQ(ms->mass_balanced, 0);  // no water at all
    EXPECT_DOUBLE_EQ(ms->mass_con_error, 0.0);
  }
}

TEST(EndEvent, NothingWithoutAnEndedEvent) {
  std::unique_ptr<model_state> ms = one_cell_run();
  stdout_capture out;
  end_event(*ms);
  EXPECT_EQ(ms->events_ended, 0);
}

TEST(EndEvent, BothKindsOfLakesStillCountTheOpenSurface) {
  std::unique_ptr<model_state> ms = one_cell_run();
  ms->num_cells = 3;
  alloc_1d_double(ms->ov_depth, 3, "ov_depth");
  alloc_1d_double(ms->elevation, 3, "elevation");
  ms->project.overland_lake_map_on = 1;
  alloc_1d_int(ms->oland_lake_new, 3, "oland_lake_new");
  ms->olakes.resize(2);
  ms->olakes[1].wse = 10.5;
  ms->chan_lakes_on = 1;
  alloc_1d_int(ms->lake_mask, 3, "lake_mask");
  ms->ov_depth = {};
  alloc_1d_double(ms->ov_depth, 3, "ov_depth");
  ms->ov_depth[1] = 0.3;    // open surface
  ms->oland_lake_new[2] = 1;  // overland lake, its surface 0.5 m above the cell
  ms->elevation[2] = 10.0;
  ms->lake_mask[3] = 1;     // channel lake: the lake's water
  ms->ov_depth[3] = 2.0;
  ms->event_ended = 1;
  ms->super_quiet = 0;
  stdout_capture out;
  end_event(*ms);
  const std::string text = out.finish();
  EXPECT_NEAR(ms->vol_remaining_surface, 0.8, 1e-12);
  const std::string note = "You are simulating overland lakes and perennial lakes";
  EXPECT_EQ(text.find(note), text.rfind(note));  // once, not once per cell
}

// ------------------------------------------------- calibration and its line

TEST(CalibOutput, EntriesOfEventsAndLocations) {
  EXPECT_EQ(calib_entry(1, 3, 0), 1u);
  EXPECT_EQ(calib_entry(3, 3, 0), 7u);
  EXPECT_EQ(calib_entry(3, 3, 1), 8u);
  EXPECT_EQ(calib_entry(3, 3, 2), 9u);
  calib_output r;
  size_calib_output(r, 3, 2);
  EXPECT_EQ(r.values_per_event, 3);
  EXPECT_EQ(r.peaks.size(), 10u);
  EXPECT_TRUE(store_calib_value(r, 3, 2, 1.0, 2.0));
  EXPECT_DOUBLE_EQ(r.volumes[9], 2.0);
  EXPECT_FALSE(store_calib_value(r, 4, 0, 1.0, 1.0));  // an event the record was not sized for
  EXPECT_FALSE(store_calib_value(r, 1, 3, 1.0, 1.0));  // a location it does not hold
  EXPECT_FALSE(store_calib_value(r, 0, 0, 1.0, 1.0));
}

TEST(CalibOutput, AllocatedOnlyInATrial) {
  std::unique_ptr<model_state> ms = one_cell_run();
  calib_output record;
  ms->calib = &record;
  ms->num_events = 4;
  ms->project.in_hyd_location_on = 1;
  ms->nhyd = 2;
  alloc_calib_output(view_of_calibration(*ms));
  EXPECT_TRUE(record.peaks.empty());
  ms->optimize = 1;
  alloc_calib_output(view_of_calibration(*ms));
  EXPECT_EQ(record.values_per_event, 3);
  EXPECT_EQ(record.peaks.size(), 13u);
  EXPECT_DOUBLE_EQ(record.running_peaks[2], -999.99);
}

// Event 3 of a trial in cubic feet with two hydrograph locations (K = 3).
TEST(EndEvent, TrialStoresTheEventInTheRecordAndTheOptimisationFile) {
  torva_test::temp_dir dir;
  std::unique_ptr<model_state> ms = one_cell_run();
  calib_output record;
  size_calib_output(record, 3, 2);
  ms->optimize = 1;
  ms->calib = &record;
  ms->qout_cfs = 1;
  ms->project.in_hyd_location_on = 1;
  ms->nhyd = 2;
  ms->optim_location_peak.assign(101, 0.0);
  ms->optim_location_volume.assign(101, 0.0);
  ms->optim_location_peak[1] = 1.0;
  ms->optim_location_volume[2] = 10.0;
  const std::string path = (dir / "optim.out").string();
  ms->optimize_file.stream = std::fopen(path.c_str(), "w");
  ms->event_number = 3;
  ms->peak_q = 2.0;
  ms->event_outlet_vol = 100.0;
  ms->event_ended = 1;
  end_event(*ms);
  std::fclose(ms->optimize_file.stream);
  ms->optimize_file.stream = nullptr;
  EXPECT_NEAR(record.peaks[7], 70.64, 1e-9);
  EXPECT_NEAR(record.volumes[7], 3532.0, 1e-9);
  EXPECT_NEAR(record.peaks[8], 35.32, 1e-9);
  EXPECT_NEAR(record.volumes[9], 353.2, 1e-9);
  EXPECT_DOUBLE_EQ(record.running_peaks[1], 1.0);
  EXPECT_EQ(torva_test::read_file(path),
            "3    70.64        3532.0   35.32           0.0    0.00         353.2\n");
}

}  // namespace
