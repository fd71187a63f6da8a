// The work a run is given and could not do, found once the clocks have
// started: rain events after the run's end, series that end before it, a
// groundwater step longer than the run. Refused or said before the first step.
#include "run/work_given.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "input/card_catalogue.h"
#include "input/run_carryover.h"
#include "input/time_series.h"
#include "run/model_state.h"
#include "run/run_end_note.h"

namespace {

// "the end of the weather data of weather.txt (2000/06/03 00:00)" or
// "its END_TIME (...)": what ends the run before the work.
std::string end_named(const model_state& ms, double end) {
  if (ms.long_term && !(ms.end_time_set && ms.end_time <= end))
    return "the end of the weather data of " + ms.project.hmet_file + " (" + date_text(end) + ")";
  if (ms.end_time_set && ms.end_time <= end) return "its END_TIME (" + date_text(end) + ")";
  return format_text("the end of its TOT_TIME of %d minutes (%s)", ms.tot_time, date_text(end).c_str());
}

// Rain events that start at or after the run's end never run: some are said,
// all refused (the run would simulate none of its rain).
bool check_events_in_run(const model_state& ms, double end) {
  if (ms.uniform_rain || ms.project.rux || !ms.long_term) return true;
  const int known = std::min(ms.num_events, max_events);
  const int first = ms.start_date_given ? ms.first_event : 0;
  int beyond = known;
  for (int k = first; k < known; ++k)
    if (ms.event_start_times[static_cast<std::size_t>(k)] >= end - ms.time_tolerance) {
      beyond = k;
      break;
    }
  if (beyond >= known) return true;
  const bool one = beyond + 1 == known;
  const std::string start = date_text(ms.event_start_times[static_cast<std::size_t>(beyond)]);
  const std::string text = (one ? format_text("event %d of the precipitation file %s (from %s) starts", known,
                                              ms.precip.precip_file.c_str(), start.c_str())
                                : format_text("events %d to %d of the precipitation file %s (the first from %s) start",
                                              beyond + 1, known, ms.precip.precip_file.c_str(), start.c_str())) +
                           " after " + end_named(ms, end);
  if (beyond == first) {
    refuse_with_message("\nError: " + text +
                        ", and the run has no event before it: it would simulate none of its rain.\n"
                        "  Give weather data that cover the events, or an event file within the weather data.  TORVA "
                        "terminating.\n");
    return false;
  }
  print_message(summary_log, "Warning: " + text +
                                 (one ? ": the run ends before it and does not run it.\n"
                                      : ": the run ends before them and does not run them.\n"));
  return true;
}

// A series that ends before the run holds its last value to the end.
void say_series_ending_early(const model_state& ms, double end) {
  for (const auto& ts : carryover().time_series_list) {
    if (ts->count() == 0 || ts->times.back() >= end - ms.time_tolerance) continue;
    const double last = ts->times.back();
    print_message(
        summary_log,
        format_text("Warning: time series \"%s\" of file %s ends at %s (%.1f minutes into the run), before "
                    "the run's end at %s (%.1f minutes): its last value, %g, is held to the end.\n",
                    ts->name.c_str(), ts->file.c_str(), date_text(last).c_str(), (last - ms.base_time) * 1440.0,
                    date_text(end).c_str(), (end - ms.base_time) * 1440.0, ts->values.back()));
  }
}

// An END_TIME before the start ends a run at its first pass; the aquifer,
// which steps through the run by its own step, cannot: the refusal says the
// run ends before it starts, not that its step is too long.
bool check_end_after_start(const model_state& ms, double end) {
  if (!ms.end_time_set || !(end < ms.base_time - ms.time_tolerance)) return true;
  refuse_with_message(format_text("\nError: card END_TIME gives %s, before the run's start at %s (cards START_DATE and "
                                  "START_TIME): the groundwater model (GW_SIMULATION) steps through a run that ends "
                                  "after it starts.  Correct the card in the project file.\n",
                                  date_text(end).c_str(), date_text(ms.base_time).c_str()) +
                      card_given_at(ms.project, "end_time") + card_given_at(ms.project, "start_date") +
                      card_given_at(ms.project, "start_time"));
  return false;
}

// The aquifer's own step must come within the run.
bool check_groundwater_step(const model_state& ms, double end) {
  if (!ms.gw_simulation) return true;
  if (!check_end_after_start(ms, end)) return false;
  const double run_s = (end - ms.base_time) * seconds_per_day;
  if (!(ms.gw_timestep > run_s + ms.time_tolerance * seconds_per_day)) return true;
  // Seconds in whole numbers: "2000000 s", not "2e+06 s".
  refuse_with_message(
      format_text("\nError: card GW_TIMESTEP gives %.0f s, longer than the whole run (%.0f s, from %s to %s): a "
                  "groundwater step longer than the run it steps through is not one the run can take.\n  Give at "
                  "most %.0f s.  Correct the card in the project file.\n",
                  ms.gw_timestep, run_s, date_text(ms.base_time).c_str(), end_named(ms, end).c_str(), run_s) +
      card_given_at(ms.project, "gw_timestep"));
  return false;
}

}  // namespace

void check_work_given(model_state& ms) {
  const double end = given_end_time(ms);
  if (end < 0.0) return;
  if (!check_events_in_run(ms, end)) return;
  if (!check_groundwater_step(ms, end)) return;
  say_series_ending_early(ms, end);
}
