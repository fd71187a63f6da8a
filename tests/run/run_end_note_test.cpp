// The run's closing line for every way a run ends, from the state the steps
// leave: the time reached against the time given, the cause, the processes
// that stop with an early end and the rain events not run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/run_end_note.h"

namespace {

// Checks run_end_text and given_end_time on model states built by hand, so no simulation runs. The
// builders stack: event_run makes a single-event state, long_term_run turns that into a run on
// weather data, and weather_ended marks the data as used up. Each row of the case table pairs such
// a state with the way the run ended and the exact sentence expected, and one loop compares them.
// The last test checks the planned end time directly.
const double start = julian_date(2000, 6, 1, 0, 0, 0.0);

// A single-event run of 7200 minutes that started at `start`.
std::unique_ptr<model_state> event_run(double minutes_done) {
  auto ms = init_model_state();
  ms->base_time = ms->run_start = start;
  ms->tot_time = 7200;
  ms->time_tolerance = clock_tolerance_days;
  // Times are in days, so minutes are divided by 1440: 7200 minutes done puts the clock 5 days on,
  // at 2000/06/06 00:00.
  ms->current_time = start + minutes_done / 1440.0;
  ms->uniform_rain = 1;
  return ms;
}

// A long-term run on weather data whose last hour is 2000/06/12 23:00.
std::unique_ptr<model_state> long_term_run(double now) {
  auto ms = event_run(0.0);
  ms->long_term = 1;
  // The last record covers the hour that begins at 23:00, so the expected texts put the end of the
  // weather data at 2000/06/13 00:00.
  ms->run_end = julian_date(2000, 6, 12, 23, 0, 0.0);
  ms->current_time = now;
  ms->uniform_rain = 0;
  ms->event_min_q = 0.1;
  ms->peak_q = 3.0;
  return ms;
}

// The weather data ended after event 1 of `events` (still running or not);
// event 2 starts on 14 June.
std::unique_ptr<model_state> weather_ended(int events, bool in_progress) {
  auto ms = long_term_run(julian_date(2000, 6, 13, 0, 0, 0.0));
  // This flag alone gives the cause here: end_cause keeps its initial value, yet the text must say
  // that the weather data ended.
  ms->hmet_data_ended = 1;
  ms->num_events = events;
  ms->event_number = 1;
  ms->event_in_progress = in_progress ? 1 : 0;
  // Start times are indexed from 0 while event_number counts from 1, so index 1 holds the start of
  // event 2.
  ms->event_start_times[1] = julian_date(2000, 6, 14, 10, 0, 0.0);
  return ms;
}

// The builder is a plain function pointer, so the lambdas in the table can't capture; each state
// is made only when the loop reaches its row. A null setup_row means the time steps had begun,
// otherwise it names the set-up step that was under way.
struct end_case {
  const char* name;
  std::unique_ptr<model_state> (*make)();
  run_end end;
  const char* setup_row;
  const char* text;
};

const end_case cases[] = {
    {"full_time",
     [] {
       auto ms = event_run(7200.0);
       ms->end_cause = run_end_cause::full_time;
       return ms;
     },
     run_end::normal, nullptr, "ended at 7200.0 of 7200.0 minutes: the full time (TOT_TIME 7200 minutes)\n"},
    {"runoff_complete_with_aquifer_and_wells",
     [] {
       auto ms = event_run(271.0);
       ms->end_cause = run_end_cause::runoff_complete;
       // Either of these adds to the sentence: with groundwater on and one well listed, the text
       // must say that both stop with the early end.
       ms->gw_simulation = 1;
       ms->well_list.resize(1);
       return ms;
     },
     run_end::normal, nullptr,
     "ended at 271.0 of 7200.0 minutes: runoff complete (the single-event end with channel routing: the rain over, "
     "the surface dry and the channels holding less than 1e-4 of the event's rain); the aquifer and the wells stop "
     "with it\n"},
    {"runoff_complete_without_aquifer",
     [] {
       auto ms = event_run(271.0);
       ms->end_cause = run_end_cause::runoff_complete;
       return ms;
     },
     run_end::normal, nullptr,
     "ended at 271.0 of 7200.0 minutes: runoff complete (the single-event end with channel routing: the rain over, "
     "the surface dry and the channels holding less than 1e-4 of the event's rain)\n"},
    {"event_min_q_before_the_weather_data_end",
     [] {
       // From 12:01 on 10 June to 00:00 on 13 June is 59 hours 59 minutes, which the text gives as
       // 60 hours.
       auto ms = long_term_run(julian_date(2000, 6, 10, 12, 1, 0.0));
       ms->end_cause = run_end_cause::event_min_q;
       // The last event is also the current one, so no clause about events not run may appear.
       ms->num_events = ms->event_number = 2;
       return ms;
     },
     run_end::normal, nullptr,
     "ended at 2000/06/10 12:01, 60 hours before the end of the weather data (2000/06/13 00:00): the flow after "
     "the last event fell below EVENT_MIN_Q 0.1 m3/s\n"},
    {"weather_data_end_with_events_left", [] { return weather_ended(4, false); },
     run_end::normal, nullptr,
     "ended at 2000/06/13 00:00, at the end of the weather data (2000/06/13 00:00): the weather data ended; events "
     "2 to 4 of the precipitation file (the first from 2000/06/14 10:00) were not run\n"},
    {"weather_data_end_cutting_an_event_short", [] { return weather_ended(2, true); },
     run_end::normal, nullptr,
     "ended at 2000/06/13 00:00, at the end of the weather data (2000/06/13 00:00): the weather data ended; event 1 "
     "was still running; event 2 of the precipitation file (from 2000/06/14 10:00) was not run\n"},
    {"end_time_before_the_weather_data_end",
     [] {
       auto ms = long_term_run(julian_date(2000, 6, 5, 0, 1, 0.0));
       ms->end_time_set = 1;
       ms->end_time = julian_date(2000, 6, 5, 0, 0, 0.0);
       ms->end_cause = run_end_cause::end_time;
       return ms;
     },
     run_end::normal, nullptr,
     "ended at 2000/06/05 00:01, 1 minute after its END_TIME (2000/06/05 00:00): the date of card END_TIME "
     "(2000/06/05 00:00) was passed\n"},
    {"end_time_cutting_an_event_short",
     [] {
       auto ms = long_term_run(julian_date(2000, 6, 5, 0, 1, 0.0));
       ms->end_time_set = 1;
       ms->end_time = julian_date(2000, 6, 5, 0, 0, 0.0);
       ms->end_cause = run_end_cause::end_time;
       ms->num_events = 2;
       ms->event_number = 1;
       // event_in_progress isn't set here; this flag is what makes the text say that event 1 was
       // still running.
       ms->event_cut_by_end = 1;
       ms->event_start_times[1] = julian_date(2000, 6, 5, 10, 0, 0.0);
       return ms;
     },
     run_end::normal, nullptr,
     "ended at 2000/06/05 00:01, 1 minute after its END_TIME (2000/06/05 00:00): the date of card END_TIME "
     "(2000/06/05 00:00) was passed; event 1 was still running; event 2 of the precipitation file (from 2000/06/05 "
     "10:00) was not run\n"},
    {"interrupt",
     [] { return event_run(12.5); },
     run_end::interrupted, nullptr, "ended at 12.5 of 7200.0 minutes: interrupted by signal 15\n"},
    {"error",
     [] { return event_run(12.5); },
     run_end::stop, nullptr, "ended at 12.5 of 7200.0 minutes: stopped by the error above\n"},
    {"interrupt_during_set_up",
     [] { return event_run(0.0); },
     run_end::interrupted, "build the grid",
     "ended during set-up (build the grid), before its first time step: interrupted by signal 15\n"},
    {"refused_at_set_up",
     [] { return event_run(0.0); },
     run_end::error, "check the timing",
     "ended during set-up (check the timing), before its first time step: stopped by the error above\n"},
};

TEST(RunEndNote, SaysWhenAgainstTheTimeGivenAndWhy) {
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.name);
    error_record.clear();
    const auto ms = c.make();
    // Signal 15 is passed for every row, but only the interrupted rows may mention it.
    EXPECT_EQ(run_end_text(*ms, c.end, c.setup_row, 15), c.text);
  }
}

TEST(RunEndNote, GivenEndIsTheFirstOfTheRunLengthEndTimeAndWeatherData) {
  auto ms = event_run(0.0);
  // 7200 minutes are 5 days, and with no END_TIME set the run length decides.
  EXPECT_DOUBLE_EQ(given_end_time(*ms), start + 5.0);
  ms->end_time_set = 1;
  ms->end_time = start + 1.0;
  EXPECT_DOUBLE_EQ(given_end_time(*ms), start + 1.0);
  auto lt = long_term_run(start);
  // The run length of 7200 minutes is still set and would give 6 June; a long-term run must go by
  // its weather data instead.
  EXPECT_DOUBLE_EQ(given_end_time(*lt), julian_date(2000, 6, 13, 0, 0, 0.0));
  // With rux on and long_term off there is no given end, which the function reports as -1.
  lt->project.rux = 1;
  lt->long_term = 0;
  EXPECT_DOUBLE_EQ(given_end_time(*lt), -1.0);
}

}  // namespace
