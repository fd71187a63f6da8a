// The dates and times of the cards START_DATE, START_TIME and END_TIME, and the
// lengths of time of TIMESTEP, TOT_TIME and RAIN_DURATION, checked before the
// run's clocks are set from them: a field outside the calendar would shift the
// start silently, a huge year overflows the date sums, and a negative length
// of time has no meaning.
#pragma once

#include <string>

struct general_cards;
struct precip_cards;

// Years the cards may name.
inline constexpr int first_card_year = 1;
inline constexpr int last_card_year = 9999;

// The first field of a date that lies outside the calendar ("month 13 is not
// 1 to 12"), or empty. Years run from first_card_year to last_card_year.
std::string calendar_fault(int year, int month, int day);
// The same for a time of day; hours run from 0 to last_hour.
std::string clock_fault(int hour, int minute, int last_hour = 23);

// Why a date card cannot be used: "card START_DATE gives 2000 13 45: month 13
// is not 1 to 12", or empty when the cards can be used. START_DATE is checked
// when any of its values is given (not 0), START_TIME always (0 0 is
// midnight), END_TIME when its year is given.
std::string card_date_fault(const general_cards& g);

// Why a length-of-time card cannot be used: "card TIMESTEP gives -30: the time
// step must be above 0 seconds", or empty. TIMESTEP and RAIN_DURATION are
// judged only when the project file gives them (without TIMESTEP the timing
// check names the missing step; uniform rain without RAIN_DURATION is the
// missing precipitation card's refusal).
std::string card_duration_fault(const general_cards& g, const precip_cards& r, bool timestep_given,
                                bool rain_duration_given);
