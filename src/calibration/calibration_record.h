// calibration_record: what a calibration trial and the output analyzers keep
// inside a run. The trial's own record (calib_output) and the analyzer list
// belong to their drivers; the run only points at them.
#pragma once

#include <string>
#include <vector>

struct calib_output;  // calibration/calib_output.h
struct analyzer_list;  // calibration/analyzers.h

// Locations 1..max_calib_locations have running peaks and volumes.
inline constexpr int max_calib_locations = 100;

struct calibration_record {
  int optimize = 0;               // a calibration trial
  int optimize_sed = 0;           // the trial scores wash load instead of discharge
  calib_output* calib = nullptr;  // the trial's record; not owned
  int analyzers = 0;
  std::string analyzer_file;
  analyzer_list* analyzer_items = nullptr;  // managed by the analyzer module
  // Running peak and volume of calibration locations 1..100 (entry 0 unused),
  // allocated with 101 zeros when the optimisation output file opens.
  std::vector<double> optim_location_peak, optim_location_volume;
};
