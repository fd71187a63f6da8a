/*
 * Reads the observed peaks and volumes of a calibration and scores a simulated run against them.
 * read_obs_data fills arrays indexed from 1, and the simulated arrays are read with the same
 * index. score_run then runs the measures one after another, hands their results with the trial's
 * parameters to the result lists, appends a comparison table to a log and returns the weighted
 * relative error as the score. An empty simulated array makes the error measures return
 * obs_invalid_score. Several measures refresh peak_volume_ratio in the shared obs_data before they
 * use it.
 */
#include "calibration/obs_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calibration/calib_files.h"
#include "input/value_limits.h"
#include "input/text_reader.h"
#include "base/error_codes.h"
#include "base/text_format.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/interrupt.h"
#include "base/run_record.h"

namespace {

constexpr double weight_floor = 1e-6;   // a term takes part above this weight
// A value a hair below zero still passes as zero, while the -1 that sim gives for a missing entry
// does not.
constexpr double invalid_below = -1e-16;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Entry i of a simulated array; beyond the array it is invalid.
double sim(sim_values a, int i) { return at(i) < a.size() ? a[at(i)] : -1.0; }
bool invalid(double v) { return v < invalid_below; }

// Opened for appending, so the entries of earlier trials stay. The result of the open is not
// reported: callers test the stream before they write.
file_handle open_process_log(fixed_file log, int process_number) {
  file_handle f;
  open_file_handle(f, process_file_name(log, process_number), "a");
  return f;
}

}  // namespace

bool read_obs_data(obs_data& obs, const std::string& file_name) {
  file_handle file;
  if (!open_file_handle(file, file_name, "r")) return false;
  const std::string shown = opened_name(file, file_name);
  // Names the file and the line of what cannot be read; the driver then
  // says that no calibration runs.
  auto refuse = [&](int line_number, const std::string& why) {
    output_printf("Error: observation file %s, line %d: %s.\n", shown.c_str(), line_number, why.c_str());
    return false;
  };
  std::string line, token;
  int n = 0;
  const bool has_first = read_line(line, file) == 1;
  const std::string first = line;
  // Anything but one whole number alone on the line becomes 0 and so shares the refusal below. The
  // reads consume the line, which is why its text was kept in first for the message.
  if (has_first && (next_whole(line, n, token) != 1 || !nothing_after(line, false))) n = 0;
  obs.obs_count = n;
  if (n <= 0)
    return refuse(1, has_first ? "the count of observations " + quoted_value(value_text(first)) +
                                     " is not a whole number above 0"
                               : "the file is empty (the count of observations comes first)");
  // A count beyond what the file can hold is a short file, not an allocation.
  const long long left = characters_left(file.stream);
  // With 10 characters left a count of 11 passes and 12 is refused. A count that passes can still
  // fail in the loop, when the lines run out.
  if (left >= 0 && n > left + 1)
    return refuse(1, "the count " + std::to_string(n) + " is more observations than the file holds");
  // Entry 0 stays unused: observation i sits at index i and comes from line i + 1 of the file.
  for (auto* v : {&obs.obs_peak, &obs.peak_weight, &obs.obs_volume, &obs.volume_weight}) v->assign(at(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    if (read_line(line, file) != 1)
      return refuse(i + 1, "the file ends before observation " + std::to_string(i) + " of " + std::to_string(n));
    // Pointers in the order of the numbers on the line. Values go straight into obs, so after a
    // refusal it is partly filled with its count already set, and the caller must go by the
    // returned false.
    double* fields[] = {&obs.obs_peak[at(i)], &obs.peak_weight[at(i)], &obs.obs_volume[at(i)],
                        &obs.volume_weight[at(i)]};
    for (double* f : fields) {
      const int got = next_real(line, *f, token);
      if (got != 1) {
        error_record.set(err_observed_data_format);
        return refuse(i + 1, got == 0 ? std::string("fewer than four numbers (peak, peak weight, volume, volume weight)")
                                      : quoted_value(token) + " " + number_fault(token, false) +
                                            " (peak, peak weight, volume, volume weight)");
      }
    }
    if (!nothing_after(line, false)) {
      error_record.set(err_observed_data_format);
      return refuse(i + 1, "more than four numbers (peak, peak weight, volume, volume weight): " +
                               quoted_value(value_text(line)) + " follows them");
    }
    const double peak = obs.obs_peak[at(i)];
    // The test is negated so that a NaN, which fails both comparisons, is refused too.
    if (!(peak >= 0.0 && peak <= most_observed_peak)) {
      error_record.set(err_observed_data_format);
      return refuse(i + 1, format_text("the observed peak %g lies outside 0 to %g, the peaks a river can carry (in "
                                       "the units of the simulated peaks)",
                                       peak, most_observed_peak));
    }
  }
  return true;
}

// Sets the factor that brings volume errors to the scale of peaks: the largest observed peak over
// the largest observed volume, whatever their weights. Peaks of 50 and 200 with volumes of 10 and
// 40 give 200 / 40 = 5, so a volume error of 2 counts as 10 in calc_rmse.
void update_peak_vol_ratio(obs_data& obs) {
  if (obs.obs_count <= 0) {
    obs.peak_volume_ratio = 1.0;
    return;
  }
  double peak = -1.0, volume = -1.0;
  for (int i = 1; i <= obs.obs_count; ++i) {
    peak = std::max(peak, obs.obs_peak[at(i)]);
    volume = std::max(volume, obs.obs_volume[at(i)]);
  }
  // A largest observed volume of 0 would make every volume term infinite.
  obs.peak_volume_ratio = volume != 0.0 ? peak / volume : 1.0;
}

// Sums weight times absolute relative error over the peaks and volumes whose weight exceeds the
// floor; the sum is not divided by the number of points. An observed peak of 100, simulated as 80
// with weight 0.5, adds 0.1. An invalid simulated value matters here only where its weight counts.
// The result is -1 when nothing carries weight.
double calc_cost(obs_data& obs, sim_values sim_peak, sim_values sim_volume, int process_number) {
  if (sim_peak.empty() || sim_volume.empty()) return obs_invalid_score;
  file_handle log = open_process_log(fixed_file::cost_log, process_number);
  std::FILE* f = log.stream;
  if (obs.obs_count <= 0) return -1.0;
  double cost = 0.0;
  int points = 0;
  for (int i = 1; i <= obs.obs_count; ++i) {
    if (obs.peak_weight[at(i)] > weight_floor) {
      const double s = sim(sim_peak, i);
      if (invalid(s)) return obs_invalid_score;
      const double d = s - obs.obs_peak[at(i)];
      if (f) std::fprintf(f, "p:%lf, %lf  ", s, d);
      // An observed value of 0 cannot be a divisor, so the plain difference stands in: observed 0,
      // simulated 3 and weight 1 add 3.
      const double rel = obs.obs_peak[at(i)] > 1e-16 ? d / obs.obs_peak[at(i)] : d;
      cost += std::fabs(rel * obs.peak_weight[at(i)]);
      ++points;
    }
    if (obs.volume_weight[at(i)] > weight_floor) {
      const double v = sim(sim_volume, i);
      if (invalid(v)) return obs_invalid_score;
      const double d = v - obs.obs_volume[at(i)];
      if (f) std::fprintf(f, "v:%lf, %lf  \n", v, d);
      const double rel = obs.obs_volume[at(i)] > 0.0 ? d / obs.obs_volume[at(i)] : d;
      cost += std::fabs(rel * obs.volume_weight[at(i)]);
      ++points;
    }
  }
  if (points == 0) return -1.0;
  if (f) std::fprintf(f, "Total Points: %d\ncost: %lf\n%s\n", points, cost, std::string(79, '-').c_str());
  return cost;
}

// Weight of each observation for a trial lambda, q to the power 2(lambda - 1). At lambda 1 all
// weights are 1; at 0.5 a q of 4 weighs 0.25. The q must be above 0, which hmle_of_run ensures.
void hmle_weights(std::vector<double>& w, const std::vector<double>& q, int n, double lambda) {
  w.assign(at(n) + 1, 0.0);
  for (int j = 1; j <= n; ++j) w[at(j)] = std::pow(q[at(j)], 2.0 * (lambda - 1.0));
}

// Zero at the lambda sought: there the weighted squared errors sum to the same total with and
// without the factor r, the log of the observation relative to the mean log.
double hmle_condition(const std::vector<double>& w, const std::vector<double>& e, const std::vector<double>& r, int n) {
  double top = 0.0, bottom = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double we2 = w[at(j)] * e[at(j)] * e[at(j)];
    top += we2;
    bottom += we2 * r[at(j)];
  }
  return top / bottom - 1.0;
}

// Searches lo to hi for the lambda whose condition lies nearest zero, by shrinking a bracket
// around the smaller absolute value. The best point tried, ends included, is remembered, so the
// answer need not lie in the final bracket. On return w holds the weights of the last lambda
// tried, not of the one returned. If all errors are 0 the condition is NaN, no comparison succeeds
// and lo comes back; hmle_value is then 0 for any lambda.
double golden_section_lambda(double lo, double hi, std::vector<double>& w, const std::vector<double>& q,
                             const std::vector<double>& e, const std::vector<double>& r, int n) {
  auto F = [&](double lambda) {
    hmle_weights(w, q, n, lambda);
    return hmle_condition(w, e, r, n);
  };
  double a = lo, b = hi;
  double c = a + 0.381966012 * (b - a), d = a + 0.618033988 * (b - a);
  const double fa = F(a);
  double fc = F(c), fd = F(d);
  const double fb = F(b);
  double best = a, best_f = std::fabs(fa);
  for (const auto& [x, fx] : {std::pair{c, fc}, std::pair{d, fd}, std::pair{b, fb}})
    if (std::fabs(fx) < best_f) best = x, best_f = std::fabs(fx);
  double width = b - a;
  while (width > 1e-6) {
    // The two fractions add up to 1, so the inner point that is kept lands where the other one
    // belongs and a pass needs one new evaluation. On 0 to 1 the points are 0.382 and 0.618;
    // dropping the left part makes 0.618 the left point of 0.382 to 1. From 0.1 to 3.0 this takes
    // about 31 passes.
    if (std::fabs(fc) > std::fabs(fd)) {
      a = c;
      c = d;
      fc = fd;
      width = b - a;
      d = a + 0.618033988 * width;
      fd = F(d);
      if (std::fabs(fd) < best_f) best = d, best_f = std::fabs(fd);
    } else {
      b = d;
      d = c;
      fd = fc;
      width = b - a;
      c = a + 0.381966012 * width;
      fc = F(c);
      if (std::fabs(fc) < best_f) best = c, best_f = std::fabs(fc);
    }
  }
  return best;
}

// Mean weighted squared error, divided by the geometric mean of q to the power 2(lambda - 1). At
// lambda 1 it is the plain mean square: errors of 1 and 3 give 5.
double hmle_value(const std::vector<double>& e, const std::vector<double>& q, double lambda, int n, double mean_log) {
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) sum += std::pow(q[at(j)], 2.0 * (lambda - 1.0)) * e[at(j)] * e[at(j)];
  return sum / n / std::exp(2.0 * (lambda - 1.0) * mean_log);
}

double hmle_of_run(const obs_data& obs, sim_values sim_peak) {
  // Observed peaks of 0 or below have no logarithm: they are left out.
  std::vector<double> q(1, 0.0), e(1, 0.0);
  for (int i = 1; i <= obs.obs_count; ++i) {
    if (obs.peak_weight[at(i)] <= weight_floor || obs.obs_peak[at(i)] <= 0.0) continue;
    q.push_back(obs.obs_peak[at(i)]);
    // calc_hmle has already turned away a run with an invalid peak at a weighted observation, so
    // the -1 of a missing entry does not enter as an error.
    e.push_back(obs.obs_peak[at(i)] - sim(sim_peak, i));
  }
  const int n = static_cast<int>(q.size()) - 1;
  if (n == 0) return obs_invalid_score;
  double mean_log = 0.0;
  for (int j = 1; j <= n; ++j) mean_log += std::log(q[at(j)]);
  mean_log /= n;
  // The mean log divides below. It is 0 for a single observed peak of 1, or for peaks of 0.5 and
  // 2, whose logs cancel.
  if (mean_log == 0.0) return obs_invalid_score;
  std::vector<double> r(at(n) + 1, 0.0), w;
  for (int j = 1; j <= n; ++j) r[at(j)] = std::log(q[at(j)]) / mean_log;
  const double lambda = golden_section_lambda(0.1, 3.0, w, q, e, r, n);
  return hmle_value(e, q, lambda, n, mean_log);
}

// The value rests on peaks alone, yet an invalid volume that carries weight also refuses the run.
// With weights on volumes only, the count passes but hmle_of_run finds no peak and gives
// obs_invalid_score.
double calc_hmle(obs_data& obs, sim_values sim_peak, sim_values sim_volume) {
  if (sim_peak.empty() || sim_volume.empty()) return obs_invalid_score;
  update_peak_vol_ratio(obs);
  if (obs.obs_count < 1) return -1.0;
  int counted = 0;
  for (int i = 1; i <= obs.obs_count; ++i) {
    if (obs.peak_weight[at(i)] > weight_floor) {
      if (invalid(sim(sim_peak, i))) return obs_invalid_score;
      ++counted;
    }
    if (obs.volume_weight[at(i)] > weight_floor) {
      if (invalid(sim(sim_volume, i))) return obs_invalid_score;
      ++counted;
    }
  }
  if (counted == 0) return -1.0;
  obs.hmle = hmle_of_run(obs, sim_peak);
  return obs.hmle;
}

// Root of the summed squared errors, without division by the number of points. Weights merely
// switch points on or off. A peak error of 3 and a volume error of 2 at a ratio of 2 give sqrt(9 +
// 16) = 5. Unlike in calc_cost, an invalid value refuses the run even where its weight is 0.
double calc_rmse(obs_data& obs, sim_values sim_peak, sim_values sim_volume) {
  if (sim_peak.empty() || sim_volume.empty()) return obs_invalid_score;
  update_peak_vol_ratio(obs);
  double sum = 0.0;
  for (int i = 1; i <= obs.obs_count; ++i) {
    const double s = sim(sim_peak, i);
    if (invalid(s)) return obs_invalid_score;
    if (obs.peak_weight[at(i)] > weight_floor) sum += (s - obs.obs_peak[at(i)]) * (s - obs.obs_peak[at(i)]);
    const double v = sim(sim_volume, i);
    if (invalid(v)) return obs_invalid_score;
    if (obs.volume_weight[at(i)] > weight_floor) {
      const double d = (v - obs.obs_volume[at(i)]) * obs.peak_volume_ratio;
      sum += d * d;
    }
  }
  return std::sqrt(sum);
}

// Sums absolute differences of logs, so 20 against an observed 10 costs the same as 5 does, about
// 0.693. The ratio cancels within a volume term. The sum builds up in obs.log_error itself, which
// holds a partial sum after an early return until score_run overwrites it.
double calc_log_error(obs_data& obs, sim_values sim_peak, sim_values sim_volume) {
  if (sim_peak.empty() || sim_volume.empty()) return obs_invalid_score;
  update_peak_vol_ratio(obs);
  obs.log_error = 0.0;
  const double ratio = obs.peak_volume_ratio;
  for (int i = 1; i <= obs.obs_count; ++i) {
    const double s = sim(sim_peak, i);
    if (invalid(s)) return obs_invalid_score;
    if (obs.peak_weight[at(i)] > weight_floor) obs.log_error += std::fabs(std::log(s) - std::log(obs.obs_peak[at(i)]));
    const double v = sim(sim_volume, i);
    if (invalid(v)) return obs_invalid_score;
    if (obs.volume_weight[at(i)] > weight_floor)
      obs.log_error += std::fabs(std::log(v * ratio) - std::log(ratio * obs.obs_volume[at(i)]));
  }
  return obs.log_error;
}

namespace {
double weighted_maximum(obs_data& obs, sim_values values, const std::vector<double>& weight) {
  if (values.empty()) return obs_no_maximum;
  update_peak_vol_ratio(obs);
  double best = obs_no_maximum;
  for (int i = 1; i <= obs.obs_count; ++i) {
    const double v = sim(values, i);
    // An invalid value ends the scan and the maximum so far stands, rather than obs_invalid_score.
    if (invalid(v)) return best;
    if (weight[at(i)] > weight_floor && v > best) best = v;
  }
  return best;
}
}  // namespace

double max_sim_peak(obs_data& obs, sim_values sim_peak) { return weighted_maximum(obs, sim_peak, obs.peak_weight); }

double max_sim_volume(obs_data& obs, sim_values sim_volume) {
  return weighted_maximum(obs, sim_volume, obs.volume_weight);
}

void write_obs_log(const obs_data& obs, sim_values sim_peak, sim_values sim_volume, int process_number) {
  file_handle log = open_process_log(fixed_file::obs_log, process_number);
  std::FILE* f = log.stream;
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", std::string(55, '-').c_str());
  std::fprintf(f, "Event\tWeight\tObs Peak   \tSim Peak    \tDiff        \tWeight\tObs Vol     \tSim Vol     \tDiff\n");
  for (int i = 1; i <= obs.obs_count; ++i) {
    // A missing simulated value shows as -1.00. The differences are observed minus simulated, the
    // opposite sign to those in the cost log.
    const double s = sim(sim_peak, i), v = sim(sim_volume, i);
    std::fprintf(f, "%-5d\t%-6.2lf\t%-12.2lf\t%-12.2lf\t%-12.2lf\t%-6.2lf\t%-12.2lf\t%-12.2lf\t%-12.2lf\n", i,
                 obs.peak_weight[at(i)], obs.obs_peak[at(i)], s, obs.obs_peak[at(i)] - s, obs.volume_weight[at(i)],
                 obs.obs_volume[at(i)], v, obs.obs_volume[at(i)] - v);
  }
  std::fprintf(f, "\n\n");
}

// A signal alone is not enough: a trial that already has a result in its lists is still booked by
// the caller.
bool trial_interrupted(const obs_data* obs) {
  return interrupt_signal() != 0 && (obs == nullptr || obs->lists.all.empty());
}

void report_stopped_calibration(const char* what, int booked) {
  char why[64];
  if (interrupt_signal() != 0)
    std::snprintf(why, sizeof why, "was interrupted by signal %d", interrupt_signal());
  else
    std::snprintf(why, sizeof why, "stopped: its console could not be written");
  char text[400];
  std::snprintf(text, sizeof text,
                "\nThe %s %s after %d booked trial%s; no best file is written.\n"
                "The booked trials are in the results file and the calibration's log.\n",
                what, why, booked, booked == 1 ? "" : "s");
  // When the console is lost, stderr is the stream left to carry the message.
  std::fputs(text, console_lost() ? stderr : stdout);
}

// The six measures come before add_result, which takes them all together with the n parameters in
// p. The returned cost can be -1 (no weighted points) or obs_invalid_score, so callers must not
// read it as an error sum unchecked.
double score_run(obs_data& obs, sim_values sim_peak, sim_values sim_volume, int process_number, int n,
                 const double* p) {
  obs.hmle = calc_hmle(obs, sim_peak, sim_volume);
  obs.rmse = calc_rmse(obs, sim_peak, sim_volume);
  obs.cost = calc_cost(obs, sim_peak, sim_volume, process_number);
  obs.max_peak = max_sim_peak(obs, sim_peak);
  obs.max_volume = max_sim_volume(obs, sim_volume);
  obs.log_error = calc_log_error(obs, sim_peak, sim_volume);
  add_result(obs.lists, obs.cost, obs.hmle, obs.rmse, obs.log_error, obs.max_peak, obs.max_volume, p, n);
  write_obs_log(obs, sim_peak, sim_volume, process_number);
  return obs.cost;
}
