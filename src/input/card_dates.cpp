/*
 * Judges the date, time and length cards once their values are in the records, and words the first
 * fault found; an empty string means no fault. The calendar and clock checks share one range test
 * and go from the largest field to the smallest, stopping at the first that fails. The two card
 * checks decide which cards to judge and put the card's name and value in front of the fault.
 * Nothing is stored here, so the checks can run in either order.
 */
#include "input/card_dates.h"

#include <cstdio>
#include <string>

#include "input/card_catalogue.h"
#include "base/cards.h"
#include "base/clock.h"

namespace {

// Both ends belong to the range. The empty string returned for a value inside it is what the
// callers test with empty() before they go on to the next field.
std::string range_fault(const char* field, int value, int low, int high) {
  if (value >= low && value <= high) return {};
  return std::string(field) + " " + std::to_string(value) + " is not " + std::to_string(low) + " to " +
         std::to_string(high);
}

// A template because the cards hold arrays of different lengths: three values for a date, two for
// a start time, five for an end time. START_TIME 25 10 becomes "card START_TIME gives 25 10: hour
// 25 is not 0 to 23".
template <typename Values>
std::string card_text(const char* card, const Values& values, const std::string& fault) {
  std::string text = std::string("card ") + card + " gives";
  for (int v : values) {
    text += ' ';
    text += std::to_string(v);
  }
  return text + ": " + fault;
}

}  // namespace

std::string calendar_fault(int year, int month, int day) {
  std::string fault = range_fault("year", year, first_card_year, last_card_year);
  if (fault.empty()) fault = range_fault("month", month, 1, 12);
  // The day's upper limit depends on the year and month, so days_in_month is called only after
  // both have passed; month 13 stops at the line above and never reaches it.
  if (fault.empty()) fault = range_fault("day", day, 1, days_in_month(year, month));
  return fault;
}

std::string clock_fault(int hour, int minute, int last_hour) {
  std::string fault = range_fault("hour", hour, 0, last_hour);
  if (fault.empty()) fault = range_fault("minute", minute, 0, 59);
  return fault;
}

std::string card_date_fault(const general_cards& g) {
  const auto& d = g.start_date;
  // Three zeros count as no date given. A partly filled date is still judged: 0 5 0 fails on its
  // year, because years start at 1.
  if (d[0] != 0 || d[1] != 0 || d[2] != 0) {
    const std::string fault = calendar_fault(d[0], d[1], d[2]);
    if (!fault.empty()) return card_text("START_DATE", d, fault);
  }
  const auto& t = g.start_time;
  if (const std::string fault = clock_fault(t[0], t[1]); !fault.empty()) return card_text("START_TIME", t, fault);
  const auto& e = g.end_time;
  // Only the year decides whether there is an end time, so 0 5 3 12 0 passes unjudged, while 2000
  // 2 30 0 0 fails on its day.
  if (e[0] != 0) {
    std::string fault = calendar_fault(e[0], e[1], e[2]);
    // The time of day is looked at only when the date has passed, so that a message names the
    // leftmost bad value of the card.
    if (fault.empty()) fault = clock_fault(e[3], e[4]);
    if (!fault.empty()) return card_text("END_TIME", e, fault);
  }
  return {};
}

std::string card_duration_fault(const general_cards& g, const precip_cards& r, bool timestep_given,
                                bool rain_duration_given) {
  char value[64];
  if (timestep_given && !card_value_allowed("timestep", g.timestep)) {
    // With %g a step of -30 is printed as "-30"; std::to_string would print a double as
    // "-30.000000". The other two lengths are whole numbers and need no such care.
    std::snprintf(value, sizeof value, "%g", g.timestep);
    return std::string("card TIMESTEP gives ") + value + ": the time step must be above 0 seconds";
  }
  // Judged without a "given" flag, unlike the other two lengths: 0, the lowest run length the card
  // table allows, passes. The limits sit in the table's rows, so a changed limit there needs the
  // wording here changed with it.
  if (!card_value_allowed("tot_time", g.tot_time))
    return "card TOT_TIME gives " + std::to_string(g.tot_time) + ": the run length must not be negative";
  if (rain_duration_given && !card_value_allowed("rain_duration", r.rain_duration))
    return "card RAIN_DURATION gives " + std::to_string(r.rain_duration) +
           ": the uniform rain must last above 0 minutes";
  return {};
}
