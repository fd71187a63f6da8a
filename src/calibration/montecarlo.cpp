#include <cmath>
#include <cstdio>
#include <ctime>

#include "calibration/calibration_drivers.h"
#include "calibration/name_line.h"
#include "calibration/obs_data.h"
#include "calibration/ranked_results.h"
#include "input/replace_values.h"
#include "input/text_reader.h"
#include "input/value_limits.h"
#include "base/interrupt.h"
#include "base/run_record.h"

montecarlo::montecarlo(int runs, const std::string& input_file, run_record_t& record)
    : run_info_(&record), runs_(runs) {
  montecarlo::read_mc_input(input_file);
  if (!input_read_) return;
  const auto t = static_cast<unsigned int>(std::time(nullptr));
  process_id_ = record.process_id;
  seed(static_cast<unsigned int>(record.msg_process) + t);
  is_master_ = record.partition_rank == 0 ? 1 : 0;
  best_.assign(static_cast<std::size_t>(npar_) + 1, 0.0);
  obs_ = std::make_unique<obs_data>();
  obs_read_ = read_obs_data(*obs_, obs_file_);
}

montecarlo::~montecarlo() = default;

void montecarlo::read_mc_input(const std::string& input_file) {
  input_read_ = 0;
  input_file_ = input_file;
  file_handle file;
  if (!open_file_handle(file, input_file, "r")) {
    output_printf("Error: the Monte Carlo input file %s does not open.\n", input_file.c_str());
    return;
  }
  // Each name alone on its line (a comment may follow it).
  const char* kind = "Monte Carlo input file";
  if (!read_name_line(file, input_file, 1, kind, "project file", true, project_file_) ||
      !read_name_line(file, input_file, 2, kind, "replacement parameter list file", true, list_file_) ||
      !read_name_line(file, input_file, 3, kind, "observed data file", true, obs_file_))
    return;
  std::string line, token;
  int n = 0;
  const bool has_count = read_line(line, file) == 1;
  const std::string count_line = line;
  if (!has_count || next_whole(line, n, token) != 1 || n < 1 || !nothing_after(line, true)) {
    output_printf("Error: the Monte Carlo input file must give the number of parameters (1 or more), alone, on line "
                  "4%s.\n  (File: %s, line 4)\n",
                  has_count ? (", not " + quoted_value(value_text(count_line))).c_str() : "", input_file.c_str());
    return;
  }
  // Each parameter takes a line of its own: a count beyond what the rest of
  // the file can hold is refused before anything is reserved for it.
  const long long left = characters_left(file.stream);
  if (left >= 0 && n > left / 2 + 1) {
    output_printf("Error: the Monte Carlo input file gives %d parameters, more than its remaining %lld characters can "
                  "hold.\n  (File: %s, line 4)\n",
                  n, left, input_file.c_str());
    return;
  }
  const auto size = static_cast<std::size_t>(n) + 1;
  min_value_.assign(size, 0.0);
  max_value_.assign(size, 0.0);
  current_.assign(size, 0.0);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    token.clear();
    // The lower bound, then the upper bound or nothing (or a comment), which
    // fixes the parameter at its lower bound; each read whole.
    if (read_line(line, file) != 1 || next_real(line, min_value_[k], token) != 1) {
      output_printf("Error: the Monte Carlo input file gives %d parameters but no bounds for parameter %d%s.\n"
                    "  (File: %s, line %d)\n",
                    n, i, token.empty() ? "" : (" (" + quoted_value(token) + " " + number_fault(token, false) + ")").c_str(),
                    input_file.c_str(), i + 4);
      return;
    }
    double& hi = max_value_[k];
    hi = min_value_[k];
    if (!nothing_after(line, true) && next_real(line, hi, token) != 1) {
      output_printf("Error: the upper bound %s of parameter %d of the Monte Carlo input file %s.\n"
                    "  (File: %s, line %d)\n",
                    quoted_value(token).c_str(), i, number_fault(token, false).c_str(), input_file.c_str(), i + 4);
      return;
    }
    if (!nothing_after(line, true)) {
      output_printf("Error: the bounds of parameter %d of the Monte Carlo input file are followed by %s; the line "
                    "holds a lower bound and an upper bound, or one value that fixes the parameter.\n"
                    "  (File: %s, line %d)\n",
                    i, quoted_value(value_text(line)).c_str(), input_file.c_str(), i + 4);
      return;
    }
    for (const double v : {min_value_[k], hi})
      if (!(std::fabs(v) <= most_parameter_magnitude)) {
        output_printf("Error: the bound %g of parameter %d of the Monte Carlo input file lies beyond %g of any "
                      "quantity a watershed's cards and files hold.\n  (File: %s, line %d)\n",
                      v, i, most_parameter_magnitude, input_file.c_str(), i + 4);
        return;
      }
  }
  // Each parameter of the list takes the value drawn between the bounds of
  // its line, in order: a list of another length would leave a parameter
  // at 0 or drop a drawn value.
  const int listed = listed_parameter_count(list_file_);
  if (listed >= 0 && listed != n) {
    output_printf("Error: the Monte Carlo input file gives %d parameters, but its parameter list file %s lists %d; "
                  "give one line of bounds for each parameter of the list.\n  (File: %s, line 4)\n",
                  n, list_file_.c_str(), listed, input_file.c_str());
    return;
  }
  npar_ = n;
  input_read_ = 1;
}

void montecarlo::draw_mc_params() {
  for (int i = 1; i <= npar_; ++i) {
    const auto k = static_cast<std::size_t>(i);
    current_[k] = is_master_ ? min_value_[k] + random_.next() * (1.0 / 32768.0) * (max_value_[k] - min_value_[k]) : 0.0;
  }
  current_[0] = 0.0;
}

bool montecarlo::run_mc_trials() {
  if (!input_read_) {
    output_printf("Error: unable to read the input monte carlo file.\n  (File: %s)\n", input_file_.c_str());
    return false;
  }
  if (!obs_read_) {
    output_printf("Error: unable to open the observation file for reading or problem while reading it.\n"
                  "Attempted to read file: %s\n",
                  obs_file_.c_str());
    return false;
  }
  const int groups = run_info_->group_count > 0 ? run_info_->group_count : 1;
  int valid = 0;
  int booked = 0;
  for (int i = 0; i < runs_; ++i) {
    // After a signal, or once the console is lost, no further trial starts.
    if (stop_requested()) break;
    draw_mc_params();
    const double x = objective_ != nullptr ? objective_(list_file_, project_file_, current_.data(), obs_.get(), npar_)
                                           : obs_invalid_score;
    if (trial_interrupted(obs_.get())) break;
    // A trial whose set-up refused the run ran nothing: no further trial
    // runs and nothing more is written.
    if (trial_refused()) {
      report_refused_calibration("Monte Carlo calibration", booked);
      return false;
    }
    ++booked;
    log_mc_run(x);
    if (std::isfinite(x) && std::fabs(x) < obs_invalid_score) ++valid;
    if (i == 0 || std::fabs(best_cost_) > std::fabs(x)) {
      best_cost_ = x;
      for (int j = 1; j <= npar_; ++j) best_[static_cast<std::size_t>(j)] = current_[static_cast<std::size_t>(j)];
    }
    finish_results(obs_.get(), run_info_->msg_process, run_info_->process_id, run_info_->partition_rank,
                   run_info_->merge_flag, groups, runs_, runs_ / groups);
  }
  if (booked < runs_) {
    report_stopped_calibration("Monte Carlo calibration", booked);
    return false;
  }
  if (valid == 0 && runs_ > 0) {
    output_printf("Error: none of the %d Monte Carlo trials gave a valid score: each run failed, or simulated "
                  "fewer events or locations than the observed data hold.\nNo best file is written.\n",
                  runs_);
    return false;
  }
  return true;
}

void montecarlo::log_mc_run(double cost) {
  if (!is_master_) return;
  if (!log_file_.is_open()) {
    // Opened for appending, which keeps the runs of earlier invocations; a
    // new (empty) file gets the header.
    if (!open_file_handle(log_file_, process_file_name(fixed_file::mc_log, process_id_), "a")) return;
    std::fseek(log_file_.stream, 0, SEEK_END);
    if (std::ftell(log_file_.stream) == 0) std::fprintf(log_file_.stream, "Cost  \t\n");
    // The draws follow from the seed, which the clock gave: a run can only
    // be made again with it.
    std::fprintf(log_file_.stream, "Seed  \t%u\n", seed_);
  }
  std::fprintf(log_file_.stream, "%lf\t", cost);
  for (int i = 1; i <= npar_; ++i) std::fprintf(log_file_.stream, "%le\t", current_[static_cast<std::size_t>(i)]);
  std::fprintf(log_file_.stream, "\n");
  std::fflush(log_file_.stream);
}

void montecarlo::report_mc_best() {
  std::fflush(stdout);
  // One process group: its best is the best of all, whatever the processor count.
  output_printf("\n\nBest objective function value: %lf\nParameters:\n ", best_cost_);
  for (int i = 1; i <= npar_; ++i) output_printf("%lf ", best_[static_cast<std::size_t>(i)]);
  output_printf("\n");
  file_handle best;
  if (!open_file_handle(best, mc_best_name, "w")) {
    output_printf("Warning: Unable to open the best.out file. Only printing results to stdout.\n");
    return;
  }
  std::fprintf(best.stream, "%lf:  ", best_cost_);
  for (int i = 1; i <= npar_; ++i) std::fprintf(best.stream, "%le ", best_[static_cast<std::size_t>(i)]);
  std::fprintf(best.stream, "\n");
  close_file_handle(best);
}

std::vector<mode_file> montecarlo::mode_files() const {
  return calibration_mode_files({.mode = "Monte Carlo",
                                 .input_kind = "input file",
                                 .input = input_file_,
                                 .list = list_file_,
                                 .obs = obs_file_,
                                 .written = {{"best point", mc_best_name},
                                             {"log", process_file_name(fixed_file::mc_log, process_id_)},
                                             {"results", results_all_name}}});
}

int run_monte_carlo(run_record_t& record, int runs, const std::string& input_file, sce_trial_objective objective) {
  const int groups = record.group_count > 0 ? record.group_count : 1;
  montecarlo mc(runs / groups, input_file, record);
  mc.set_objective(objective);
  // The trials set the calibration's files against the project's.
  run_carryover carry;
  const carryover_scope installed(carry);
  carry.mode_files = mc.mode_files();
  if (!mc.run_mc_trials()) return 1;
  mc.report_mc_best();
  return 0;
}
