// sce_data: one SCE-UA calibration (-c): its control-file settings, files,
// bounds, best point and the search's generator state.
#pragma once

#include <string>
#include <vector>

#include "base/file_handle.h"

struct obs_data;  // observed data of the calibration (calibration/obs_data.h)

// Limits of the search.
inline constexpr int sce_max_population = 1320;   // npg x ngs
inline constexpr int sce_max_subcomplex = 50;     // nps
inline constexpr int sce_max_parameters = 100;    // npar
inline constexpr int sce_max_name_length = 207;   // a file-name line of the control file

// An objective of its own: x[1..npar] and the three user values.
using sce_plain_objective = double (*)(const double* x, int npar, void* user_a, void* user_b, int user_c);
// One calibration trial: the replacement list, the project, x[1..npar],
// the observations; returns the trial's cost.
using sce_trial_objective = double (*)(const std::string& list_file, const std::string& project_file, const double* x,
                                       obs_data* obs, int npar);

struct sce_data {
  file_handle log_file;  // "sce_log_file.txt", opened by the first logged evaluation
  int log_failed = 0;
  std::string project_file, list_file, obs_file;
  // The control file and the lines of its settings and sizes, for the
  // messages of the settings' checks (no name: no place is said).
  std::string control_name;
  int settings_line = 0, sizes_line = 0;
  int output_open = 0;      // the search writes its progress only when 1
  file_handle output_file;  // "sce_output.out", opened by its first line (sce_output_stream)
  std::string output_name;  // as given, opened as it is named before the first trial
  std::string output_path;  // where it goes, placed before the first trial
  int file_mode = 1;        // 1: trial objective (always, with a control file); 0: plain objective
  int setup_ok = 0;
  sce_plain_objective plain_objective = nullptr;
  sce_trial_objective trial_objective = nullptr;
  int npar = 0;
  int max_trials = 0;
  int kstop = 0;        // shuffling loops over which the best value must change by pchange
  int seed = 0;         // 0 becomes 3737
  int ngs = 0;          // complexes
  int npg = 0;          // points per complex
  int nps = 0;          // points per sub-complex
  int nspl = 0;         // evolution steps per complex per loop
  int min_ngs = 0;      // fewest complexes
  int use_initial = 0;  // the initial point is the population's first
  int print_population = 0;
  int user_sizes = 0;   // 1: the sizes above come from the control file
  double pchange = 0.0;
  void* user_a = nullptr;  // passed to plain_objective
  void* user_b = nullptr;
  int user_c = 0;
  // Entries 1..npar (entry 0 unused).
  std::vector<double> initial, lower, upper, best;
  obs_data* obs = nullptr;  // owned by the driver
  std::vector<double> par_max, par_min, par_mean;  // convergence work arrays
  int rng_state = 0;
  int valid_trials = 0;  // evaluations that gave a score (not the invalid 999999.99)
  int booked_trials = 0; // evaluations booked (scored and written to the results file)
  int stopped = 0;       // the search stopped early: a signal, its console lost, or a trial's files refused
  int refused = 0;       // a trial's set-up refused the files of the run: the search writes nothing more
};
