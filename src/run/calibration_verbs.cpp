// Set-up, event start and end of a calibration trial: the trial's record is
// sized, the running peaks and volumes of the calibration locations, the
// optimisation output line and the calibration record.
#include "calibration/calibration_verbs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "calibration/calib_output.h"
#include "calibration/calibration_steps.h"
#include "run/event_end.h"
#include "run/model_state.h"
#include "run/progress.h"

namespace {

// The trial's record, sized by the events and the output locations.
const setup_step calibration_setup[] = {{setup_phase::exchange, alloc_calib_output}};

// The running peaks and volumes of the calibration locations.
void calibration_start_event(model_state& ms) {
  if (!ms.optimize) return;
  int count = 0;
  if (!ms.optimize_sed && ms.project.in_hyd_location_on)
    count = ms.nhyd;
  else if (ms.optimize_sed && ms.project.in_sed_loc_on && ms.chan_sediment)
    count = ms.nsedloc;
  else
    return;
  const int held = static_cast<int>(std::min(ms.optim_location_peak.size(), ms.optim_location_volume.size())) - 1;
  const int n = std::max(0, std::min({count, max_calib_locations, held}));
  for (int i = 1; i <= n; ++i) ms.optim_location_peak[i] = ms.optim_location_volume[i] = 0.0;
  if (ms.calib == nullptr) return;
  for (std::size_t i = 1; i < ms.calib->running_peaks.size(); ++i) ms.calib->running_peaks[i] = calib_unset_value;
  for (std::size_t i = 1; i < ms.calib->running_volumes.size(); ++i)
    ms.calib->running_volumes[i] = calib_unset_value;
}

// Running peaks and volumes of the calibration locations (entries 1..n).
int calib_locations(const model_state& ms) {
  int count = 0;
  if (ms.optimize_sed)
    count = ms.project.in_sed_loc_on ? ms.nsedloc : 0;
  else
    count = ms.project.in_hyd_location_on ? ms.nhyd : 0;
  const int held = static_cast<int>(std::min(ms.optim_location_peak.size(), ms.optim_location_volume.size())) - 1;
  return std::max(0, std::min({count, max_calib_locations, held}));
}

void write_optimization_output(model_state& ms) {
  std::FILE* f = ms.optimize_file.stream;
  if (f == nullptr) return;
  const int n = calib_locations(ms);
  const double* peaks = n > 0 ? ms.optim_location_peak.data() : nullptr;
  const double* volumes = n > 0 ? ms.optim_location_volume.data() : nullptr;
  const std::string line =
      ms.optimize_sed
          ? optimization_line(ms.event_number, ms.event_max_washload_q, ms.event_washload_vol, peaks, volumes, n,
                              false, true)
          : optimization_line(ms.event_number, ms.event_peak_q, ms.event_discharge_vol, peaks, volumes, n,
                              ms.qout_cfs != 0, false);
  std::fputs(line.c_str(), f);
  std::fflush(f);
}

void fill_calib_record(model_state& ms) {
  calib_output& rec = *ms.calib;
  const int e = ms.event_number;
  if (e == 0) return;
  const int n = calib_locations(ms);
  for (int i = 1; i <= n; ++i) {
    if (static_cast<std::size_t>(i) < rec.running_peaks.size()) rec.running_peaks[i] = ms.optim_location_peak[i];
    if (static_cast<std::size_t>(i) < rec.running_volumes.size())
      rec.running_volumes[i] = ms.optim_location_volume[i];
  }
  const double f = !ms.optimize_sed && ms.qout_cfs ? optim_cfs_factor : 1.0;
  if (ms.optimize_sed)
    store_calib_value(rec, e, 0, ms.event_max_washload_q, ms.event_washload_vol);
  else
    store_calib_value(rec, e, 0, ms.event_peak_q * f, ms.event_discharge_vol * f);
  for (int m = 1; m <= n; ++m)
    store_calib_value(rec, e, m, ms.optim_location_peak[m] * f, ms.optim_location_volume[m] * f);
}

// After the event summary: the trial's line of the optimisation output and its record.
void calibration_end_event(model_state& ms) {
  if (!ms.optimize) return;
  write_optimization_output(ms);
  if (ms.calib != nullptr) fill_calib_record(ms);
}

}  // namespace

const process_verbs calibration_verbs = {"calibration",           calibration_setup,     nullptr, nullptr,
                                         calibration_start_event, calibration_end_event, nullptr};
