// The run's closing line: when it ended, against what it was given, and why.
#include "run/run_end_note.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "run/model_state.h"

namespace {

constexpr double hour_days = 1.0 / 24.0;
constexpr double minutes_per_day = 1440.0;

// The end of the weather data: the end of their last hour; -1 without them.
double weather_end(const model_state& ms) {
  return ms.long_term && ms.run_end > 0.0 ? ms.run_end + hour_days : -1.0;
}

// What the given end is: "the end of the weather data (...)", "its END_TIME (...)".
std::string given_end_name(const model_state& ms, double given) {
  const double weather = weather_end(ms);
  if (weather > 0.0 && std::fabs(given - weather) < ms.time_tolerance)
    return "the end of the weather data (" + date_text(weather) + ")";
  return "its END_TIME (" + date_text(given) + ")";
}

// "60 hours before the end of the weather data (...)"; hours to a tenth,
// under an hour whole minutes.
std::string against_given_date(const model_state& ms, double given) {
  const double hours = (given - ms.current_time) * 24.0;
  const std::string what = given_end_name(ms, given);
  if (std::fabs(hours) * 3600.0 < 1.0) return "at " + what;
  const char* side = hours > 0.0 ? "before " : "after ";
  if (std::fabs(hours) < 1.0) {
    const double minutes = std::round(std::fabs(hours) * 60.0);
    return format_text("%.0f minute%s ", minutes, minutes == 1.0 ? "" : "s") + side + what;
  }
  const double shown = std::round(std::fabs(hours) * 10.0) / 10.0;
  const std::string amount = shown == std::floor(shown) ? format_text("%.0f", shown) : format_text("%.1f", shown);
  return amount + (shown == 1.0 ? " hour " : " hours ") + side + what;
}

// When the run ended against what it was given.
std::string when_text(const model_state& ms) {
  const double given = given_end_time(ms);
  if (ms.long_term) {
    std::string text = "ended at " + date_text(ms.current_time);
    if (given > 0.0) text += ", " + against_given_date(ms, given);
    return text;
  }
  const double reached = (ms.current_time - ms.base_time) * minutes_per_day;
  if (given < 0.0) return format_text("ended at %.1f minutes", reached);
  if (given < ms.base_time)
    return format_text("ended at %.1f minutes, its END_TIME lying %.1f minutes before its start", reached,
                       (ms.base_time - given) * minutes_per_day);
  return format_text("ended at %.1f of %.1f minutes", reached, (given - ms.base_time) * minutes_per_day);
}

// Why the time steps ended, as the step that ended them recorded it.
std::string cause_text(const model_state& ms) {
  switch (ms.end_cause) {
    case run_end_cause::end_time:
      return "the date of card END_TIME (" + date_text(ms.end_time) + ") was passed";
    case run_end_cause::full_time:
      if (ms.tot_time <= 0) return "no run length was given (TOT_TIME 0 and no END_TIME): one pass";
      return format_text("the full time (TOT_TIME %d minutes)", ms.tot_time);
    case run_end_cause::runoff_complete:
      return "runoff complete (the single-event end with channel routing: the rain over, the surface dry and the "
             "channels holding less than 1e-4 of the event's rain)";
    case run_end_cause::event_min_q:
      if (ms.peak_q < ms.event_min_q)
        return format_text("the flow after the last event fell below EVENT_MIN_Q %g m3/s (its peak, %g m3/s, "
                           "never reached it)",
                           ms.event_min_q, ms.peak_q);
      return format_text("the flow after the last event fell below EVENT_MIN_Q %g m3/s", ms.event_min_q);
    case run_end_cause::surface_still:
      return format_text("the flow after the last event fell below EVENT_MIN_Q %g m3/s and the water left on the "
                         "surface no longer drains",
                         ms.event_min_q);
    case run_end_cause::weather_during_last_event:
      return "the weather data ended during the last event, which ended with them";
    case run_end_cause::weather_data:
      return "the weather data ended";
    case run_end_cause::rux_event:
      return format_text("RUX event %d ended (a RUX event run ends with its event)", ms.event_number);
    case run_end_cause::none:
      break;
  }
  // The weather step records the end of its data in its own record.
  if (ms.hmet_data_ended) return "the weather data ended";
  return "the time steps ended";
}

// The processes that run to the given end by themselves and stop with an
// early end: "; the aquifer and the wells stop with it".
std::string stopped_with(const model_state& ms) {
  const double given = given_end_time(ms);
  if (!ms.gw_simulation || given < 0.0 || ms.current_time >= given - ms.time_tolerance) return {};
  return ms.well_list.empty() ? "; the aquifer stops with it" : "; the aquifer and the wells stop with it";
}

// The events of the precipitation file the run did not reach, and an event
// cut short: "; events 2 to 3 of the precipitation file (the first from
// 2000/06/05 10:00) were not run".
std::string events_left(const model_state& ms) {
  if (ms.uniform_rain || ms.project.rux_event_num_on) return {};
  std::string text;
  // A long-term run's END_TIME closes the event it cuts short: still running.
  const int open = ms.long_term ? event_open_at_run_end(ms) : ms.event_in_progress ? ms.event_number : 0;
  if (open >= 1 && ms.end_cause != run_end_cause::weather_during_last_event)
    text += format_text("; event %d was still running", open);
  const int known = std::min(ms.num_events, max_events);
  const int first = std::max(ms.event_number, 0);
  if (first >= known) return text;
  const std::string start = date_text(ms.event_start_times[static_cast<std::size_t>(first)]);
  if (first + 1 == known)
    return text + format_text("; event %d of the precipitation file (from %s) was not run", first + 1, start.c_str());
  return text + format_text("; events %d to %d of the precipitation file (the first from %s) were not run",
                            first + 1, known, start.c_str());
}

}  // namespace

double given_end_time(const model_state& ms) {
  double end = -1.0;
  if (ms.long_term)
    end = weather_end(ms);
  else if (!ms.project.rux && ms.tot_time > 0)
    end = ms.base_time + ms.tot_time / minutes_per_day;
  if (ms.end_time_set && (end < 0.0 || ms.end_time < end)) end = ms.end_time;
  return end;
}

std::string date_text(double julian) {
  const calendar_fields d = calendar_date(julian);
  return format_text("%04d/%02d/%02d %02d:%02d", d.year, d.month, d.day, d.hour, d.minute);
}

std::string run_end_text(const model_state& ms, run_end end, const char* setup_row, int signal) {
  if (setup_row != nullptr) {
    std::string text = std::string("ended during set-up (") + setup_row + "), before its first time step: ";
    if (end == run_end::interrupted) return text + format_text("interrupted by signal %d\n", signal);
    if (error_record.failed || end == run_end::error) return text + "stopped by the error above\n";
    return text + "set-up had nothing more to run\n";
  }
  std::string why;
  switch (end) {
    case run_end::interrupted: why = format_text("interrupted by signal %d", signal); break;
    case run_end::error:
    case run_end::stop: why = "stopped by the error above"; break;
    case run_end::normal: why = cause_text(ms) + stopped_with(ms); break;
  }
  return when_text(ms) + ": " + why + events_left(ms) + "\n";
}

void say_run_end(const model_state& ms, run_end end, const char* setup_row, int signal) {
  const std::string text = run_end_text(ms, end, setup_row, signal);
  if (!ms.super_quiet) std::fputs(("The run " + text).c_str(), stdout);
  if (std::FILE* f = ms.summary_file.stream) {
    std::fputs(("\nThe run " + text).c_str(), f);
    std::fflush(f);
  }
}
