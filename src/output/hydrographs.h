// Hydrographs and point series, written at every hydrograph time (a pass
// whose step counter is a multiple of the hydrograph interval in passes;
// the counter is 0 on the first pass, so that pass writes too).
//
// Outlet hydrograph, one line per hydrograph time (V the outlet discharge in
// m3/s, or in cubic feet per second under QOUT_CFS):
//   event runs            "%8.2lf %9.3lf"  (elapsed minutes; "%10.3lf" in cfs)
//   STRICT_JULIAN_DATE    "%16.8lf %9.3lf" (Julian date; "%10.3lf" in cfs)
//   long-term runs        "%16.8lf %11.4lf" (decimal year, or the Julian date)
// The 6-digit hydrograph (SIG_OUTLET_HYDRO) is "%8.2lf %12.6lf" with the same
// time, or "%16.8lf %12.6lf" when the time is a Julian date or a decimal
// year (two decimals of a day would merge rows 14 minutes apart). Location files start their lines with the elapsed minutes as
// "%14.8lf " (long-term runs: the time value as "%16.8lf ") and hold one
// "%12.6lf " value per location.
#pragma once

#include <cstdio>

#include "base/alloc.h"

struct output_view;

// True when the current pass writes the hydrographs.
bool is_hydrograph_time(const output_view& v);

// The decimal year of a date: year + (day of year x 1440 + hour x 60 +
// minute) / minutes of the year (Gregorian leap years).
double decimal_year(int year, int day_of_year, int hour, int minute);

// The time value of the outlet files: elapsed minutes, the Julian date
// (STRICT_JULIAN_DATE) or, in long-term runs, the decimal year.
double outlet_time_value(const output_view& v);

// One outlet hydrograph line and one 6-digit line.
void write_outlet_line(std::FILE* file, double time, double value, bool long_term, bool strict_julian, bool cfs);
void write_sig_outlet_line(std::FILE* file, double time, double value, bool dated);

// The time field that begins every location line.
void write_location_time(std::FILE* file, const output_view& v);

// The blocks of the channel link/node files (explicit routing). `sed_flux`,
// when given, is the sediment flux table [node][link] written into the
// sediment-flux file and then cleared.
void write_channel_linknode_blocks(const output_view& v, array2d<double>* sed_flux);

// The main-loop step.
void write_hydrographs(const output_view& v);

// The constituents' location series (cards out_con_location and
// out_mass_location) and a block of each contaminant's channel files.
void write_constituent_series(const output_view& v);
