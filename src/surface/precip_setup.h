// The precipitation set-up scan (init_precip_events, declared in
// precip_steps.h; the driver reads the period of the weather data of a
// long-term run before it): the optimisation output of a calibration trial,
// and one pass over the precipitation event file that checks every event and
// records its start.
// A RUX event-list request writes the list of event starts and ends the run.
#pragma once

#include <string>

#include "base/fixed_files.h"

inline constexpr const char* rux_summary_name = fixed_file_name(fixed_file::rux_summary);
inline constexpr const char* default_optim_name = fixed_file_name(fixed_file::optimize_output);
// Calibration locations 1..100 of the running peak and volume tables.
inline constexpr int optim_location_slots = 101;

// The RUX event list: the number of events, then the start of every event
// (Julian dates, in file order) as "year month day hour minute".
std::string rux_summary_text(const double* starts, int count);
