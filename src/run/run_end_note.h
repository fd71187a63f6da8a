// The line that closes every run, on the console and in the summary: when its
// time steps ended, against the time it was given, and why; and the work
// given that it did not run (the events still to come).
#pragma once

#include <string>

struct model_state;

// How the driver saw the run end.
enum class run_end { normal, error, stop, interrupted };

// The Julian time the run was given to end at: END_TIME, the run length
// (TOT_TIME) of a run without long_term and rux, or the end of the weather
// data of a long-term run (the end of its last hour), whichever is first;
// -1 when the run was given none (a RUX run).
double given_end_time(const model_state& ms);
// The date and time of a Julian time as "2000/06/10 12:01".
std::string date_text(double julian);

// The run's end: "ended at 271.0 of 7200.0 minutes: runoff complete (...)",
// "ended at 2000/06/10 12:01, 60 hours before the end of the weather data
// (...): ...", or, before the first step, "ended during set-up (...)".
// `setup_row` names the set-up row that stopped the run (null once the
// time steps began); `signal` the signal of an interrupt.
std::string run_end_text(const model_state& ms, run_end end, const char* setup_row, int signal);
// Prints it on the console (unless super_quiet) and in the summary.
void say_run_end(const model_state& ms, run_end end, const char* setup_row, int signal);
