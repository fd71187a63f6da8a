/*
 * Compares moments held in days: the run's start against the end stored in the soil state file,
 * the stored ends of the hot starts against each other, and the start cards against the start in
 * use. A difference that does no harm is printed as a warning and set-up goes on. One that would
 * count water twice or mix two states goes through refuse, which sets the stop, and the check
 * returns false. The run's start and the hot start records must be filled in before these checks
 * are called.
 */
#include "run/hot_start_continuity.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/hot_start_moment.h"
#include "base/text_format.h"
#include "run/model_state.h"

namespace {

std::string time_text(double julian) { return moment_text(julian); }

std::string seconds_text(double s) { return format_text("%.6g s", s); }

// Prints the text itself, then sets own_message_code together with the stop flag. It does not
// leave the calling check, which still has to return false after it.
void refuse(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  error_record.stop = 1;
}

}  // namespace

bool hot_start_start_agrees(model_state& ms) {
  const soil_hot_state& h = ms.hot_state;
  // There is nothing to compare without a soil hot start, with its clocks unread or with no end
  // stored. The negated comparison also turns away a NaN, which a test for ended_at <= 0.0 would
  // let through.
  if (!ms.project.read_sm_hotstart_on || !h.clocks_read || !(h.ended_at > 0.0)) return true;
  const double start = ms.current_time;
  // Positive when the run starts after the stored end, negative when it starts before it. A start
  // a quarter of a day late gives 0.25 * 86400 = 21600 s.
  const double apart_s = (start - h.ended_at) * seconds_per_day;
  const double tolerance_s = clock_tolerance_days * seconds_per_day;
  // Moments computed as fractions of a day need not come out equal to the last bit, so a start
  // within the tolerance counts as the end itself.
  if (std::fabs(apart_s) <= tolerance_s) return true;
  const std::string file = h.file;
  const std::string ended = time_text(h.ended_at), starts = time_text(start);
  const bool long_term = ms.long_term != 0;
  // There are 1440 minutes in a day. An end 1.5 minutes past midnight lies 0.5 minute from the
  // nearest whole one, and 0.5 * 60 = 30 s is what the tolerance is held against. The result only
  // adds a hint to the refusal further down.
  const bool on_the_minute = std::fabs(std::round(h.ended_at * 1440.0) - h.ended_at * 1440.0) * 60.0 <= tolerance_s;
  if (apart_s > 0.0) {
    print_message(summary_log,
                  format_text("Warning: this run starts at %s, %s after the run that wrote the soil-moisture hot "
                              "start's state file %s ended (ended_at %s): the soil, surface and aquifer go on from "
                              "that end, and the %s between are simulated by neither run (the %s in them falls in "
                              "neither).\n",
                              starts.c_str(), seconds_text(apart_s).c_str(), file.c_str(), ended.c_str(),
                              seconds_text(apart_s).c_str(), long_term ? "weather and rain" : "rain"));
    return true;
  }
  // Only a start before the stored end gets this far, so the sign is turned to give the length of
  // the repeated time. The head text serves both the warning and the refusal.
  const double repeated_s = -apart_s;
  const std::string head = format_text("this run starts at %s, %s before the run that wrote the soil-moisture hot "
                                       "start's state file %s ended (ended_at %s)",
                                       starts.c_str(), seconds_text(repeated_s).c_str(), file.c_str(), ended.c_str());
  // With a TIMESTEP of 60 s, a long-term start 45 s early is warned and one 90 s early falls
  // through to the refusal. The tolerance is added so that rounding does not refuse an overlap of
  // exactly one step. An event run gets no such allowance.
  if (long_term && repeated_s <= ms.time_step + tolerance_s) {
    print_message(summary_log,
                  format_text("Warning: %s: it runs those %s again (within one TIMESTEP of %g s), with the rain in "
                              "them, and starts its process clocks afresh (the weather hour that run took last is "
                              "not taken again).\n",
                              head.c_str(), seconds_text(repeated_s).c_str(), ms.time_step));
    return true;
  }
  // The advice follows what sets the start in each kind of run: the start cards for long-term and
  // uniform rain runs, the first precipitation record otherwise, where changing the cards would
  // have no effect.
  std::string how;
  if (long_term)
    how = format_text("Start it at %s (START_DATE, START_TIME; the summary of that run states it: \"The run ended at "
                      "...\").",
                      ended.c_str());
  else if (ms.uniform_rain)
    how = format_text("Start it at %s (START_DATE, START_TIME).", ended.c_str());
  else
    how = format_text("An event run starts at the first record of its precipitation file (START_DATE and START_TIME "
                      "are not used): give it a precipitation file whose records begin at %s.",
                      ended.c_str());
  // The start cards give hours and minutes but no seconds, so an end at 10:01:30 could not be
  // entered as a start. The hint therefore asks for the earlier run to be ended on a minute.
  if (!on_the_minute)
    how += " That run ended between two minutes, after a time step that does not divide its length: end it on a "
           "whole number of TIMESTEPs that falls on a minute (TOT_TIME or END_TIME), and start this run there.";
  refuse(format_text("\nError: %s: it would simulate those %s again and take the %s in them a second time, on a "
                     "soil and surface that already had %s. %s\n",
                     head.c_str(), seconds_text(repeated_s).c_str(), long_term ? "weather hours and the rain" : "rain",
                     long_term ? "them" : "it", how.c_str()));
  return false;
}

void say_unused_start_cards(const model_state& ms) {
  const general_cards& g = ms.general;
  // A zero year stands for a START_DATE that was not given. A current time of zero or less means
  // there is no start to compare with yet.
  if (ms.long_term || !ms.precip_from_file || g.start_date[0] == 0 || !(ms.current_time > 0.0)) return;
  const double given = julian_date(g.start_date[0], g.start_date[1], g.start_date[2], g.start_time[0],
                                   g.start_time[1], 0.0);
  // Cards that name the same moment as the first record change nothing, so they draw no message.
  if (std::fabs(given - ms.current_time) <= clock_tolerance_days) return;
  print_message(summary_log,
                format_text("Warning: START_DATE and START_TIME (%s) are not used: an event run with a precipitation "
                            "file starts at its first record%s, %s. To start at %s, give a precipitation file whose "
                            "records begin then.\n",
                            time_text(given).c_str(), ms.project.rux ? " of the event it runs" : "",
                            time_text(ms.current_time).c_str(), time_text(given).c_str()));
}

namespace {

// A hot start read that carries the moment its run ended.
struct read_moment {
  std::string what;  // the file, how the message names it
  double at = -1.0;
};

}  // namespace

bool hot_starts_of_one_moment(model_state& ms) {
  // The order of the additions decides which file the others are measured against: the soil state
  // when it carries a moment, otherwise the next one that does. A file whose moment is zero or
  // less is left out, not refused.
  std::vector<read_moment> read;
  const soil_hot_state& h = ms.hot_state;
  if (ms.project.read_sm_hotstart_on && h.ended_at > 0.0)
    read.push_back({"the soil-moisture hot start's state file " + h.file + " (card READ_SM_HOTSTART)", h.ended_at});
  if (ms.read_chan_hotstart) {
    if (ms.hotstart_in_depth_at > 0.0)
      read.push_back({"the channel hot start " + ms.hotstart_in_depth + " (card READ_CHAN_HOTSTART)",
                      ms.hotstart_in_depth_at});
    if (ms.hotstart_in_q_at > 0.0)
      read.push_back({"its discharge file " + ms.hotstart_in_q, ms.hotstart_in_q_at});
  }
  if (!ms.carried.file.empty() && ms.carried.written_at > 0.0)
    read.push_back({"the constituent state " + ms.carried.file, ms.carried.written_at});
  // Comparing each entry with the first is enough to find a disagreement, and a list of none or
  // one passes without a comparison. With moments A, A, B the loop stops at k = 2 and names the
  // first and third files. Later mismatches are not reported.
  for (std::size_t k = 1; k < read.size(); ++k) {
    if (same_moment(read[k].at, read[0].at)) continue;
    // Seventeen significant digits tell any two different doubles apart, so the message shows a
    // difference even where the two time texts read the same.
    refuse(format_text("\nError: the hot starts this run reads are not of one moment: %s was written by a run that "
                       "ended at %s (ended_at %.17g), %s by a run that ended at %s (ended_at %.17g). The water of "
                       "one moment would start beside that of another: give this run the hot starts one run wrote "
                       "together.\n",
                       read[0].what.c_str(), time_text(read[0].at).c_str(), read[0].at, read[k].what.c_str(),
                       time_text(read[k].at).c_str(), read[k].at));
    return false;
  }
  return true;
}
