#include <cstdio>

#include "calibration/calib_files.h"
#include "calibration/calibration_drivers.h"
#include "calibration/obs_data.h"
#include "calibration/sce_control.h"
#include "calibration/sce_random.h"
#include "calibration/sce_search.h"
#include "base/run_record.h"

namespace {

// Reads the observations named by the control file; false after a message.
bool sce_read_observations(sce_data& sce, obs_data& obs) {
  sce.obs = &obs;
  return read_obs_data(obs, sce.obs_file);
}

void write_best(const sce_data& sce, int runs) {
  file_handle best;
  const bool open = open_file_handle(best, sce_best_name, "w");
  output_printf("The best results of the SCE calibration after %d runs:\n", runs);
  if (open) std::fprintf(best.stream, "The best results of the SCE calibration %d runs:\n", runs);
  for (int i = 1; i <= sce.npar; ++i) {
    const double v = sce.best[static_cast<std::size_t>(i)];
    if (open) std::fprintf(best.stream, "%lf\n", v);
    output_printf("%lf\n", v);
  }
  close_file_handle(best);
}

}  // namespace

int run_sce(run_record_t&, const std::string& control_file, sce_trial_objective objective) {
  sce_data sce;
  obs_data obs;
  // The search's output keeps its plain name: no trial has run yet.
  sce_open(sce, control_file, sce_output_name);
  // The trials set the calibration's files against the project's.
  run_carryover carry;
  const carryover_scope installed(carry);
  carry.mode_files = calibration_mode_files({.mode = "SCE",
                                             .input_kind = "control file",
                                             .input = control_file,
                                             .list = sce.list_file,
                                             .obs = sce.obs_file,
                                             .written = {{"output", sce_output_name, sce.output_path},
                                                         {"best point", sce_best_name},
                                                         {"log", sce_log_name},
                                                         {"results", results_all_name}}});
  // The search's output is placed now: it must not be a file the calibration reads.
  if (!calibration_files_apart(carry.mode_files)) return 1;
  if (sce.setup_ok && !sce_read_observations(sce, obs)) {
    output_printf("Error: unable to open the observation file for reading or problem while reading it.\n"
                  "Attempted to read file: %s\n",
                  sce.obs_file.c_str());
    return 1;
  }
  sce.trial_objective = objective;
  sce_shared_random shared;
  // The search returns its counter, the number the next evaluation would
  // take: one more than the evaluations it made.
  const int runs = SCEUA(sce, shared) - 1;
  if (sce.refused) {
    report_refused_calibration("SCE calibration", sce.booked_trials);
    return 1;
  }
  if (sce.stopped) {
    report_stopped_calibration("SCE calibration", sce.booked_trials);
    return 1;
  }
  if (runs <= 0) {
    output_printf("Error: unable to successfully run the SCE method\n");
    return 1;
  }
  if (sce.valid_trials == 0) {
    output_printf("Error: none of the %d trials of the SCE calibration gave a valid score: each run failed, or "
                  "simulated fewer events or locations than the observed data hold.\nNo best file is written.\n",
                  runs);
    return 1;
  }
  write_best(sce, runs);
  return 0;
}
