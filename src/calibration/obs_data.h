// The observed peaks and volumes a calibration scores its trials against,
// and the six scoring measures.
//
// Simulated arrays are 1-based (entry 0 unused); observation i is compared
// with entry i. An entry beyond the array, or a value below -1e-16, is
// invalid; a measure that meets one returns 999999.99 (the maxima stop there
// and keep what they found). An empty array is a missing one.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "calibration/ranked_results.h"

inline constexpr double obs_invalid_score = 999999.99;
inline constexpr double obs_no_maximum = -99999.999;

struct obs_data {
  double hmle = 0.0, rmse = 0.0, log_error = 0.0, max_peak = 0.0, max_volume = 0.0, cost = 0.0;
  // Entries 1..obs_count.
  std::vector<double> obs_peak, obs_volume, peak_weight, volume_weight;
  int obs_count = 0;
  double peak_volume_ratio = 1.0;
  result_lists lists;
};

using sim_values = std::span<const double>;

// Reads the observed data file. True, or false after a message naming the
// file and the line it could not read (a short data line also stores code
// 135); a file that does not open gives false with the file layer's message.
bool read_obs_data(obs_data& obs, const std::string& file_name);
void update_peak_vol_ratio(obs_data& obs);
// Whether the trial just run was cut short by a signal: its run was not
// scored (obs.lists holds nothing of it), so it is not booked, and no
// further trial starts. A trial that was scored before the signal came is
// booked in full.
bool trial_interrupted(const obs_data* obs);
// Says that the calibration `what` stopped early (on a signal, or with its
// console lost) after `booked` trials, and that no best file is written.
void report_stopped_calibration(const char* what, int booked);

// Sets the six measures, ranks the run with p[1..n] in obs.lists, appends
// "<process>_obs.log" and "<process>_cost.out"; returns the cost.
double score_run(obs_data& obs, sim_values sim_peak, sim_values sim_volume, int process_number, int n,
                 const double* p);

double calc_cost(obs_data& obs, sim_values sim_peak, sim_values sim_volume, int process_number);
double calc_hmle(obs_data& obs, sim_values sim_peak, sim_values sim_volume);
double calc_rmse(obs_data& obs, sim_values sim_peak, sim_values sim_volume);
double calc_log_error(obs_data& obs, sim_values sim_peak, sim_values sim_volume);
double max_sim_peak(obs_data& obs, sim_values sim_peak);
double max_sim_volume(obs_data& obs, sim_values sim_volume);

// The HMLE's parts; arrays 1..n.
double hmle_of_run(const obs_data& obs, sim_values sim_peak);
void hmle_weights(std::vector<double>& w, const std::vector<double>& q, int n, double lambda);
double hmle_condition(const std::vector<double>& w, const std::vector<double>& e, const std::vector<double>& r, int n);
double golden_section_lambda(double lo, double hi, std::vector<double>& w, const std::vector<double>& q,
                             const std::vector<double>& e, const std::vector<double>& r, int n);
double hmle_value(const std::vector<double>& e, const std::vector<double>& q, double lambda, int n, double mean_log);

void write_obs_log(const obs_data& obs, sim_values sim_peak, sim_values sim_volume, int process_number);
