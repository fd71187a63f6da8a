#include <vector>

#include "calibration/calib_output.h"
#include "calibration/calibration_drivers.h"
#include "calibration/obs_data.h"
#include "input/replace_values.h"
#include "input/run_carryover.h"
#include "base/interrupt.h"
#include "base/run_record.h"

double calib_trial(project_run run, const std::string& list_file, const std::string& project_file, const double* p,
                   obs_data* obs, int n) {
  // From the first trial on, every file written gets the process's prefix.
  prefix_number = run_record.msg_process;
  prefix_files = true;
  // The previous run emptied the pairs: each trial loads the list anew and
  // gives its first n pairs the candidate values, in list order. Only the
  // double value is set; int and text pairs keep their own.
  run_carryover& carry = carryover();
  read_replace_params(list_file);
  int k = 1;
  for (replace_pair& pair : carry.replace_list) {
    if (k > n) break;
    pair.double_value = p[k++];
  }
  carry.replace_active = true;

  calib_output record;
  run(project_file, &record, carry);
  // A run cut short by a signal is not scored: the trial is not booked;
  // nor is a run whose set-up refused its files, which ran nothing.
  if (obs == nullptr || interrupt_signal() != 0 || carry.files_collided || carry.setup_refused)
    return obs_invalid_score;
  return score_run(*obs, record.peaks, record.volumes, run_record.msg_process, n, p);
}
