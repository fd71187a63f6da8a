// The moment a hot start was written: the time (Julian days) its run ended,
// which every file of a run's set of hot starts carries ("ended_at <days>":
// a line of the soil's state file and of the constituent state, the end of
// the channel pair's first line), so that a set read from two moments is
// known at set-up.
#pragma once

#include <string>

inline constexpr const char* hot_start_moment_key = "ended_at";

// "ended_at <days>", the days in full.
std::string hot_start_moment_words(double julian);

// The moment as the calendar shows it, to the second (and its hundredths
// when it falls between seconds): "2000/06/01 01:03:00".
std::string moment_text(double julian);

// True when two moments are one within the clock's tolerance.
bool same_moment(double a, double b);
