/*
 * Minimises the objective by evolving several complexes of points side by side and shuffling them
 * after each loop. SCEUA draws and evaluates a population, sorts it by value, then has
 * sce_evolve_complex improve each complex through repeated sce_simplex_step calls on small
 * sub-complexes. After every loop it sorts again, measures the spread and may drop a complex
 * through sce_partition. The steps rely on that sorted order, best point first. A set sce.stopped
 * flag ends the work at each level without storing the unfinished step.
 */
#include "calibration/sce_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calibration/calib_files.h"
#include "calibration/obs_data.h"
#include "calibration/sce_control.h"
#include "calibration/ranked_results.h"
#include "calibration/sce_log.h"
#include "calibration/sce_sort.h"
#include "input/run_carryover.h"
#include "base/interrupt.h"
#include "base/run_record.h"

namespace {

using points_t = std::vector<std::vector<double>>;

// A draw that stays outside the box this many times in a row gives way to
// its centre, clipped into the box: a degenerate spread cannot hang the search.
constexpr int max_redraws = 100000;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool inside(const sce_data& sce, int j, double v) { return v >= sce.lower[at(j)] && v <= sce.upper[at(j)]; }

void write_loop_lines(sce_search& s, int loop, int complexes, double best_value, double worst_value, int npt,
                      const points_t& population, const std::vector<double>& values) {
  sce_data& sce = s.sce;
  std::FILE* f = sce_output_stream(sce);
  if (f == nullptr) return;
  std::fprintf(f, "%5d %5d   %5d %10.3lf %10.3lf %10.3lf\n", loop, s.counter, complexes, best_value, worst_value,
               s.range_measure);
  for (int j = 1; j <= std::min(sce.npar, 8); ++j) std::fprintf(f, "%10.3lf ", sce.best[at(j)]);
  std::fprintf(f, "\n");
  if (sce.npar >= 9) {
    for (int j = 9; j <= sce.npar; ++j) std::fprintf(f, "%10.3lf ", sce.best[at(j)]);
    std::fprintf(f, "\n");
  }
  if (sce.print_population == 1) {
    std::fprintf(f, " POPULATION AT LOOP %d\n", loop);
    for (int i = 1; i <= npt; ++i) {
      std::fprintf(f, "%10.5lf ", values[at(i)]);
      for (int j = 1; j <= std::min(sce.npar, 8); ++j) std::fprintf(f, "%10.5lf ", population[at(i)][at(j)]);
      std::fprintf(f, "\n");
      if (sce.npar >= 9) {
        for (int j = 9; j <= sce.npar; ++j) std::fprintf(f, "%10.3lf ", population[at(i)][at(j)]);
        std::fprintf(f, "\n");
      }
    }
  }
  std::fflush(f);
}

// Evaluates x, keeps the smallest value and logs the evaluation.
double evaluate_and_log(sce_search& s, const std::vector<double>& x) {
  const double f = sce_evaluate(s, x);
  // The value of a stopped trial is only a placeholder, so it must reach neither the minimum, the
  // counter nor the log.
  if (s.sce.stopped) return f;
  s.minimum = std::min(s.minimum, f);
  sce_log_point(s.sce, s.counter, f, x, s.minimum);
  if (s.sce.log_file.is_open()) std::fflush(s.sce.log_file.stream);
  return f;
}

// The search's output says that it stopped early, and after how many trials.
void write_stop_line(sce_data& sce) {
  std::FILE* f = sce_output_stream(sce);
  if (f == nullptr) return;
  if (interrupt_signal() != 0)
    std::fprintf(f, " *** OPTIMIZATION INTERRUPTED BY SIGNAL %d AFTER %d BOOKED TRIALS ***\n", interrupt_signal(),
                 sce.booked_trials);
  else
    std::fprintf(f, " *** OPTIMIZATION STOPPED AFTER %d BOOKED TRIALS: THE CONSOLE COULD NOT BE WRITTEN ***\n",
                 sce.booked_trials);
  std::fflush(f);
}

}  // namespace

// Returns the absolute value of the objective, so the search drives it towards zero from either
// side. With no objective set, the result is the 999999.99 it starts from. Trials that stop the
// search return before the booking below and are not counted in booked_trials.
double sce_evaluate(sce_search& s, const std::vector<double>& x) {
  sce_data& sce = s.sce;
  double v = 999999.99;
  // After a signal, or once the console is lost, no further trial starts.
  if (sce.stopped || stop_requested()) {
    sce.stopped = 1;
    return v;
  }
  if (sce.file_mode == 0) {
    if (sce.plain_objective != nullptr) v = sce.plain_objective(x.data(), sce.npar, sce.user_a, sce.user_b, sce.user_c);
  } else {
    if (sce.trial_objective != nullptr)
      v = sce.trial_objective(sce.list_file, sce.project_file, x.data(), sce.obs, sce.npar);
    if (trial_interrupted(sce.obs)) {
      sce.stopped = 1;
      return 999999.99;
    }
    // A trial whose set-up refused the run ran nothing: the search stops
    // before it writes anything more.
    if (trial_refused()) {
      sce.stopped = 1;
      sce.refused = 1;
      return 999999.99;
    }
    finish_results(sce.obs, run_record.msg_process, run_record.process_id, run_record.partition_rank,
                   run_record.merge_flag, run_record.group_count, 1, 1);
  }
  ++sce.booked_trials;
  if (std::isfinite(v) && std::fabs(v) < obs_invalid_score) ++sce.valid_trials;
  return std::fabs(v);
}

// Draws each coordinate on its own until it falls inside its bounds. Spread is a fraction of the
// box width: with kind 1, spread 1, centre at the lower bound 2 and upper bound 10, r = 0.25 gives
// 2 + 0.25 * 8 = 4. x is cleared first, so it must not be the same vector as spread or centre.
void sce_random_point(sce_search& s, int kind, std::vector<double>& x, const std::vector<double>& spread,
                      const std::vector<double>& centre) {
  const sce_data& sce = s.sce;
  x.assign(at(sce.npar) + 1, 0.0);
  bool all_inside = false;
  while (!all_inside) {
    for (int j = 1; j <= sce.npar; ++j) {
      const double width = sce.upper[at(j)] - sce.lower[at(j)];
      int draws = 0;
      do {
        const double r = kind == 1 ? uniform_random(s.sce.rng_state, s.shared) : gaussian_random(s.sce.rng_state, s.shared);
        x[at(j)] = centre[at(j)] + r * spread[at(j)] * width;
        if (++draws >= max_redraws && !inside(sce, j, x[at(j)]))
          x[at(j)] = std::clamp(centre[at(j)], sce.lower[at(j)], sce.upper[at(j)]);
      } while (!inside(sce, j, x[at(j)]));
    }
    all_inside = true;
    for (int j = 1; j <= sce.npar; ++j) all_inside = all_inside && inside(sce, j, x[at(j)]);
  }
}

// Records each parameter's extremes and mean, its standard deviation as a fraction of the box, and
// one overall measure of how far the population has shrunk. For two parameters covering 0.01 and
// 0.000025 of their box ranges the measure is sqrt(0.00000025) = 0.0005, which counts as
// converged.
void sce_convergence(sce_search& s, int npt, const points_t& population) {
  sce_data& sce = s.sce;
  const auto n = at(sce.npar) + 1;
  if (sce.par_max.size() != n) {
    sce.par_max.assign(n, 0.0);
    sce.par_min.assign(n, 0.0);
    sce.par_mean.assign(n, 0.0);
  }
  s.spread.assign(n, 0.0);
  double log_sum = 0.0;
  for (int j = 1; j <= sce.npar; ++j) {
    double hi = -1e20, lo = 1e20, sum = 0.0, sum_sq = 0.0;
    for (int i = 1; i <= npt; ++i) {
      const double v = population[at(i)][at(j)];
      hi = std::max(hi, v);
      lo = std::min(lo, v);
      sum += v;
      sum_sq += v * v;
    }
    const double mean = sum / npt;
    double variance = sum_sq / npt - mean * mean;
    // Round-off can make this difference slightly negative when the points nearly coincide; the
    // floor keeps the square root valid and the spread above zero.
    if (variance <= 1e-20) variance = 1e-20;
    sce.par_max[at(j)] = hi;
    sce.par_min[at(j)] = lo;
    sce.par_mean[at(j)] = mean;
    s.spread[at(j)] = std::sqrt(variance) / s.range[at(j)];
    // The small term keeps the logarithm finite when all points share one value.
    log_sum += std::log((hi - lo) / s.range[at(j)] + 1e-20);
  }
  s.range_measure = std::exp(log_sum / sce.npar);
  s.converged = s.range_measure <= 0.001 ? 1 : 0;
}

// Works on a sub-complex sorted best first, with nps at least 2 because the centroid divides by n
// - 1. With centroid 4 and worst point 1 in one coordinate, reflection tries 2 * 4 - 1 = 7 and
// contraction tries 4 - (4 - 1) * 0.5 = 2.5. A reflection that leaves the box in any coordinate is
// replaced as a whole by a random point around the best one. A trial equal to the worst value is
// accepted.
double sce_simplex_step(sce_search& s, points_t& points, std::vector<double>& values) {
  const sce_data& sce = s.sce;
  const int n = sce.nps;
  const auto& best = points[1];
  const auto& worst = points[at(n)];
  const double fw = values[at(n)];
  std::vector<double> ce(at(sce.npar) + 1, 0.0), trial(at(sce.npar) + 1, 0.0);
  for (int j = 1; j <= sce.npar; ++j) {
    for (int i = 1; i <= n - 1; ++i) ce[at(j)] += points[at(i)][at(j)];
    ce[at(j)] /= n - 1;
  }
  bool outside = false;
  for (int j = 1; j <= sce.npar; ++j) {
    trial[at(j)] = 2.0 * ce[at(j)] - worst[at(j)];
    outside = outside || !inside(sce, j, trial[at(j)]);
  }
  if (outside) sce_random_point(s, 2, trial, s.spread, best);
  double fnew = evaluate_and_log(s, trial);
  if (fnew > fw && !sce.stopped) {
    for (int j = 1; j <= sce.npar; ++j) trial[at(j)] = ce[at(j)] - (ce[at(j)] - worst[at(j)]) * 0.5;
    fnew = evaluate_and_log(s, trial);
  }
  // The last resort is a random point around the best. It is stored below whatever its value, so
  // the replaced point can become worse.
  if (fnew > fw && !sce.stopped) {
    sce_random_point(s, 2, trial, s.spread, best);
    fnew = evaluate_and_log(s, trial);
  }
  // A search that stopped keeps the sub-complex as it was.
  if (sce.stopped) return s.minimum;
  points[at(n)] = trial;
  values[at(n)] = fnew;
  return s.minimum;
}

// Complex k takes every complexes-th point of the sorted population: with 3 complexes, complex 2
// holds positions 2, 5, 8 and so on. Each complex thus gets good and poor points alike, and starts
// out sorted. The points are copied, not moved, so a stop leaves the population intact.
void sce_evolve_complex(sce_search& s, int k, int complexes, points_t& population, std::vector<double>& values) {
  const sce_data& sce = s.sce;
  const int npg = sce.npg, nps = sce.nps;
  points_t cx(at(npg) + 1);
  std::vector<double> cf(at(npg) + 1, 0.0);
  for (int j = 1; j <= npg; ++j) {
    const int p = k + (j - 1) * complexes;
    cx[at(j)] = population[at(p)];
    cf[at(j)] = values[at(p)];
  }
  std::vector<int> chosen(at(nps) + 1, 0);
  points_t sub(at(nps) + 1);
  std::vector<double> sub_values(at(nps) + 1, 0.0);
  for (int step = 1; step <= sce.nspl; ++step) {
    if (nps == npg) {
      for (int i = 1; i <= nps; ++i) chosen[at(i)] = i;
    } else {
      // Inverts a cumulative weight that falls linearly with rank, so better points are picked
      // more often. With npg = 5, position 1 has chance 5/15 and position 5 has 1/15; u = 0.5
      // gives 5.5 - sqrt(30.25 - 15) = 1.59, hence position 2. Repeats are redrawn, so nps must
      // not exceed npg or the loop could not end.
      const double a = npg + 0.5;
      for (int i = 1; i <= nps; ++i) {
        bool repeated = true;
        while (repeated) {
          const double u = uniform_random(s.sce.rng_state, s.shared);
          const int pos = std::min(static_cast<int>(a - std::sqrt(a * a - u * npg * (npg + 1.0))) + 1, npg);
          chosen[at(i)] = pos;
          repeated = std::find(chosen.begin() + 1, chosen.begin() + i, pos) != chosen.begin() + i;
        }
      }
      // cx is sorted by value, so ascending positions put the sub-complex in the best-first order
      // that sce_simplex_step expects.
      heap_sort_ints(nps, chosen);
    }
    for (int i = 1; i <= nps; ++i) {
      sub[at(i)] = cx[at(chosen[at(i)])];
      sub_values[at(i)] = cf[at(chosen[at(i)])];
    }
    sce_simplex_step(s, sub, sub_values);
    if (sce.stopped) return;
    for (int i = 1; i <= nps; ++i) {
      cx[at(chosen[at(i)])] = sub[at(i)];
      cf[at(chosen[at(i)])] = sub_values[at(i)];
    }
    // The replaced point may now rank anywhere, and the next selection weights points by rank.
    sce_sort_population(npg, cx, cf);
  }
  for (int j = 1; j <= npg; ++j) {
    const int p = k + (j - 1) * complexes;
    population[at(p)] = std::move(cx[at(j)]);
    values[at(p)] = cf[at(j)];
  }
}

// Expects a sorted population and at least two complexes. With m = 3 and npg = 2, complex 3 owns
// positions 3 and 6; old points 1, 2, 4, 5 become 1 to 4, still in ascending order. The vectors
// keep their size, so the caller must lower npt to leave the old tail out.
void sce_partition(sce_search& s, int complexes, points_t& population, std::vector<double>& values) {
  const int npg = s.sce.npg;
  const int m = complexes;
  points_t scratch(at(npg * (m - 1)) + 1);
  std::vector<double> scratch_values(scratch.size(), 0.0);
  for (int k = 1; k <= m - 1; ++k)
    for (int j = 1; j <= npg; ++j) {
      scratch[at(k + (j - 1) * (m - 1))] = population[at(k + (j - 1) * m)];
      scratch_values[at(k + (j - 1) * (m - 1))] = values[at(k + (j - 1) * m)];
    }
  for (int i = 1; i <= npg * (m - 1); ++i) {
    population[at(i)] = std::move(scratch[at(i)]);
    values[at(i)] = scratch_values[at(i)];
  }
}

int SCEUA(sce_data& sce, sce_shared_random& shared) {
  if (sce.setup_ok == 0) {
    output_printf("Error: unable to successfully setup SCE-UA. Unable to run.\n");
    if (!sce.control_name.empty()) output_printf("  (File: %s)\n", sce.control_name.c_str());
    return -1;
  }
  output_printf(" ENTER THE SCEUA SUBROUTINE --- \n");
  sce_search s{sce, shared};
  // A state at or below zero makes the first uniform draw rebuild the shuffle table, so equal
  // seeds give equal uniform draws whatever an earlier search left there.
  sce.rng_state = -std::abs(sce.seed);
  int complexes = sce.ngs;
  int npt = sce.ngs * sce.npg;
  output_printf(" ***  Evolution Loop Number %d\n", 0);
  s.range.assign(at(sce.npar) + 1, 0.0);
  for (int j = 1; j <= sce.npar; ++j) s.range[at(j)] = sce.upper[at(j)] - sce.lower[at(j)];
  if (sce.max_trials < npt) {
    output_printf("Error: maximum number of function calls less than the number of points\n");
    return -1;
  }

  points_t population(at(npt) + 1);
  std::vector<double> values(at(npt) + 1, 0.0);
  const std::vector<double> unit(at(sce.npar) + 1, 1.0);
  int evaluated = 0;
  for (int i = 1; i <= npt && !sce.stopped; ++i) {
    if (i == 1 && sce.use_initial == 1)
      population[1] = sce.initial;
    else
      sce_random_point(s, 1, population[at(i)], unit, sce.lower);
    values[at(i)] = sce_evaluate(s, population[at(i)]);
    if (!sce.stopped) evaluated = i;
  }
  s.counter = 1;
  // The initial points went through sce_evaluate without logging, so they are booked here in one
  // go, leaving the counter at evaluated + 1. The result is ignored: a log that cannot be opened
  // does not end the search.
  sce_log_population(sce, evaluated, values, s.minimum, population, s.counter);
  if (sce.stopped) {
    write_stop_line(sce);
    return s.counter;
  }
  sce_sort_population(npt, population, values);
  sce.best = population[1];
  sce_convergence(s, npt, population);

  if (s.counter < sce.max_trials && !s.converged) {
    std::vector<double> history(21, 0.0);
    for (int loop = 1;; ++loop) {
      output_printf(" ***  Evolution Loop Number %d\n", loop);
      for (int k = 1; k <= complexes && !sce.stopped; ++k) sce_evolve_complex(s, k, complexes, population, values);
      // Leaves before the sort, so sce.best stays as the last completed loop set it.
      if (sce.stopped) break;
      sce_sort_population(npt, population, values);
      sce.best = population[1];
      const double best_value = values[1];
      const double worst_value = values[at(npt)];
      sce_convergence(s, npt, population);
      if (sce.output_open == 1) write_loop_lines(s, loop, complexes, best_value, worst_value, npt, population, values);
      // Tested only between loops, so a loop under way can carry the counter past max_trials.
      if (s.counter >= sce.max_trials) {
        output_printf(" *** OPTIMIZATION SEARCH TERMINATED BECAUSE THE LIMIT ON THE\n");
        output_printf(" MAXIMUM NUMBER OF TRIALS %d EXCEEDED.  SEARCH WAS STOPPED AT\n", sce.max_trials);
        output_printf(" SUB-COMPLEX %d OF COMPLEX %d IN SHUFFLING LOOP %d ***\n", 0, complexes + 1, loop);
        break;
      }
      history[20] = best_value;
      if (loop >= sce.kstop + 1) {
        // Entry 20 is this loop's best and each lower entry is one loop older. With kstop = 5 the
        // first test comes at loop 6 and reads entry 15, the best of loop 1. A fall from 10.2 to
        // 10.1 is 0.1 / 10.15 = 0.0099, which ends the search for pchange = 0.01.
        const double h = history[at(20 - sce.kstop)];
        if (sce.pchange > std::fabs(h - best_value) / (std::fabs(h + best_value) * 0.5)) {
          if (std::FILE* f = sce_output_stream(sce)) {
            std::fprintf(f, " *** OPTIMIZATION TERMINATED BECAUSE THE CRITERION VALUE HAS NOT\n");
            std::fprintf(f, " CHANGED %5.2lf PERCENT IN %5d SHUFFLING LOOPS ***\n", sce.pchange * 100.0, sce.kstop);
          }
          break;
        }
      }
      for (int i = 1; i <= 19; ++i) history[at(i)] = history[at(i + 1)];
      if (s.converged) {
        if (std::FILE* f = sce_output_stream(sce)) {
          std::fprintf(f, " *** OPTIMIZATION TERMINATED BECAUSE THE POPULATION HAS CONVERGED INTO\n");
          std::fprintf(f, "    %5.2lf PERCENT OF THE FEASIBLE SPACE ***\n", s.range_measure * 100.0);
        }
        break;
      }
      if (complexes > sce.min_ngs) {
        sce_partition(s, complexes, population, values);
        --complexes;
        // Sorting and convergence cover 1..npt, so it has to shrink together with the number of
        // complexes.
        npt = sce.npg * complexes;
      }
    }
  }
  if (sce.stopped) {
    write_stop_line(sce);
    return s.counter;
  }
  if (std::FILE* f = sce_output_stream(sce)) {
    std::fprintf(f, " *** PRINT THE FINAL PARAMETER ESTIMATE AND ITS CRITERION VALUE ***\n");
    std::fprintf(f, "%lf ", values[1]);
    for (int j = 1; j <= std::min(sce.npar, 12); ++j) std::fprintf(f, "%lf ", sce.best[at(j)]);
    std::fprintf(f, "\n");
    std::fflush(f);
  }
  return s.counter;
}
