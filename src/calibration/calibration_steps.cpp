// Set-up, event start and end of a calibration trial: the trial's record is
// sized, the running peaks and volumes of the calibration locations, the
// optimisation output line and the calibration record.
#include "calibration/calibration_steps.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "calibration/calib_output.h"
#include "calibration/calibration_record.h"
#include "calibration/calibration_view.h"
#include "base/error_record.h"
#include "base/event_end.h"

namespace {

// Output locations whose peaks and volumes a trial scores: the sediment
// locations when the trial optimises sediment, else the hydrograph locations.
int calib_location_count(const calibration_view& v) {
  // A switched-off location input counts as no locations, whatever number the output record holds.
  if (v.calibration.optimize_sed) return v.project.in_sed_loc_on ? v.output.nsedloc : 0;
  return v.project.in_hyd_location_on ? v.output.nhyd : 0;
}

// Running peaks and volumes of the calibration locations (entries 1..n).
int calib_locations(const calibration_view& v) {
  const calibration_record& c = v.calibration;
  // Entry 0 is unused, so 101 entries hold 100 locations. Arrays not yet allocated give -1, which
  // the max below turns into 0; 120 locations asked for are cut to 100.
  const int held = static_cast<int>(std::min(c.optim_location_peak.size(), c.optim_location_volume.size())) - 1;
  return std::max(0, std::min({calib_location_count(v), max_calib_locations, held}));
}

void write_optimization_output(const calibration_view& v) {
  std::FILE* f = v.files.optimize_file.stream;
  // Without an open optimisation file there is no line to write; the trial's record is still
  // filled by the caller.
  if (f == nullptr) return;
  const calibration_record& c = v.calibration;
  const int n = calib_locations(v);
  // With no location the arrays may be empty, so null is passed and optimization_line writes the
  // outlet values alone.
  const double* peaks = n > 0 ? c.optim_location_peak.data() : nullptr;
  const double* volumes = n > 0 ? c.optim_location_volume.data() : nullptr;
  const int e = v.event.event_number;
  const std::string line =
      c.optimize_sed ? optimization_line(e, v.sediment.event_max_washload_q, v.sediment.event_washload_vol, peaks,
                                         volumes, n, false, true)
                     : optimization_line(e, v.event.event_peak_q, v.event.event_discharge_vol, peaks, volumes, n,
                                         v.control.qout_cfs != 0, false);
  std::fputs(line.c_str(), f);
  // Flushed after each event, so the finished lines are in the file even if the run stops early.
  std::fflush(f);
}

void fill_calib_record(const calibration_view& v) {
  const calibration_record& c = v.calibration;
  // calib must not be null; calibration_end_event checks it before the call.
  calib_output& rec = *c.calib;
  const int e = v.event.event_number;
  // Events count from 1, so number 0 has no row in the tables.
  if (e == 0) return;
  const int n = calib_locations(v);
  for (int i = 1; i <= n; ++i) {
    // The record and the location arrays are sized separately, hence the check of each index. The
    // running values are copied without the cfs factor.
    if (static_cast<std::size_t>(i) < rec.running_peaks.size()) rec.running_peaks[i] = c.optim_location_peak[i];
    if (static_cast<std::size_t>(i) < rec.running_volumes.size()) rec.running_volumes[i] = c.optim_location_volume[i];
  }
  // The same factor as in the optimisation line, so the stored discharge values and the written
  // ones share their units. Wash load is not converted.
  const double f = !c.optimize_sed && v.control.qout_cfs ? optim_cfs_factor : 1.0;
  if (c.optimize_sed)
    store_calib_value(rec, e, 0, v.sediment.event_max_washload_q, v.sediment.event_washload_vol);
  else
    store_calib_value(rec, e, 0, v.event.event_peak_q * f, v.event.event_discharge_vol * f);
  // Location 0 is the outlet stored above, so the output locations start at 1. An event beyond the
  // sized tables is turned away by store_calib_value, and its result is ignored here.
  for (int m = 1; m <= n; ++m)
    store_calib_value(rec, e, m, c.optim_location_peak[m] * f, c.optim_location_volume[m] * f);
}

}  // namespace

void alloc_calib_output(const calibration_view& v) {
  const calibration_record& c = v.calibration;
  // Comes before the test of calib, so a run that optimises without a trial's record is warned as
  // well.
  if (c.optimize && c.optimize_sed && !v.sediment.chan_sediment)
    print_message(summary_log,
                  "Warning: OPTIMIZE_SED without channel sediment transport (explicit channel routing and "
                  "SOIL_EROSION): the wash-load peaks and volumes of the events stay 0.\n");
  if (!c.optimize || c.calib == nullptr) return;
  int locations = calib_location_count(v);
  // The tables are cut to the same limit that calib_locations applies, so each location it lets
  // through has a column.
  if (locations > max_calib_locations) {
    std::printf("Warning: %d output locations given; calibration scores the first %d.\n", locations,
                max_calib_locations);
    locations = max_calib_locations;
  }
  // A run without a precipitation file still has its one event.
  size_calib_output(*c.calib, std::max(v.event.num_events, 1), locations);
}

void calibration_start_event(const calibration_view& v) {
  calibration_record& c = v.calibration;
  if (!c.optimize) return;
  int count = 0;
  // The conditions differ from calib_location_count in one point: sediment locations are reset
  // only when the channels carry sediment.
  if (!c.optimize_sed && v.project.in_hyd_location_on)
    count = v.output.nhyd;
  else if (c.optimize_sed && v.project.in_sed_loc_on && v.sediment.chan_sediment)
    count = v.output.nsedloc;
  else
    return;
  const int held = static_cast<int>(std::min(c.optim_location_peak.size(), c.optim_location_volume.size())) - 1;
  const int n = std::max(0, std::min({count, max_calib_locations, held}));
  // The location arrays start each event from 0, while the record's copies below go back to the
  // unset mark until fill_calib_record overwrites them at the event's end.
  for (int i = 1; i <= n; ++i) c.optim_location_peak[i] = c.optim_location_volume[i] = 0.0;
  if (c.calib == nullptr) return;
  for (std::size_t i = 1; i < c.calib->running_peaks.size(); ++i) c.calib->running_peaks[i] = calib_unset_value;
  for (std::size_t i = 1; i < c.calib->running_volumes.size(); ++i) c.calib->running_volumes[i] = calib_unset_value;
}

void calibration_end_event(const calibration_view& v) {
  if (!v.calibration.optimize) return;
  // The line is written whether or not a trial's record is attached; the record alone depends on
  // calib.
  write_optimization_output(v);
  if (v.calibration.calib != nullptr) fill_calib_record(v);
}

std::string optimization_line(int event, double peak, double volume, const double* location_peaks,
                              const double* location_volumes, int locations, bool cfs, bool sediment) {
  char buf[128];
  std::string line;
  // Sediment wins over cfs, in the formats as in the factor. Wash load gets six decimals for its
  // peak, and cfs peaks two instead of three.
  const char* head = sediment ? "%d %9.6lf %13.3lf" : cfs ? "%d %8.2lf %13.1lf" : "%d %9.3lf %13.1lf";
  const char* each = sediment ? "%9.6lf %13.3lf" : cfs ? "%8.2lf %13.1lf" : "%9.3lf %13.1lf";
  const double f = cfs && !sediment ? optim_cfs_factor : 1.0;
  std::snprintf(buf, sizeof buf, head, event, peak * f, volume * f);
  line += buf;
  // Both arrays are read from entry 1 to locations, so they need locations + 1 entries. No
  // separator is added between pairs; the field widths do the spacing, with at least 9 + 1 + 13 =
  // 23 characters a pair, or 22 in cfs.
  if (location_peaks != nullptr && location_volumes != nullptr)
    for (int i = 1; i <= locations; ++i) {
      std::snprintf(buf, sizeof buf, each, location_peaks[i] * f, location_volumes[i] * f);
      line += buf;
    }
  line += "\n";
  return line;
}
