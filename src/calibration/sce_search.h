// The shuffled complex evolution search (SCE-UA): minimises |objective| over
// the box [lower, upper] of an sce_data.
#pragma once

#include <vector>

#include "calibration/sce_data.h"
#include "calibration/sce_random.h"

// The search's working state besides its population.
struct sce_search {
  sce_data& sce;
  sce_shared_random& shared;      // shuffle table and cached normal value of the caller
  int counter = 1;                // evaluations + 1; the "Sim No." of the log
  double minimum = 99999999.0;    // smallest criterion value seen
  std::vector<double> range{};    // upper - lower, entries 1..npar
  std::vector<double> spread{};   // normalized spread of the population
  double range_measure = 0.0;     // geometric mean of the parameter ranges / box ranges
  int converged = 0;
};

// Runs the search; returns its evaluation counter, or -1 when it cannot run.
// sce.best holds the best point afterwards.
int SCEUA(sce_data& sce, sce_shared_random& shared);

// Its steps, exposed for the tests. Points and values are 1-based.
double sce_evaluate(sce_search& s, const std::vector<double>& x);
// A point inside the box: centre + r spread (upper - lower) per coordinate,
// r uniform (kind 1) or normal (kind 2), redrawn until inside.
void sce_random_point(sce_search& s, int kind, std::vector<double>& x, const std::vector<double>& spread,
                      const std::vector<double>& centre);
void sce_convergence(sce_search& s, int npt, const std::vector<std::vector<double>>& population);
// Replaces the worst point of the sub-complex (points[1..nps], best first)
// by a reflected, contracted or mutated point; returns the logged minimum.
double sce_simplex_step(sce_search& s, std::vector<std::vector<double>>& points, std::vector<double>& values);
void sce_evolve_complex(sce_search& s, int k, int complexes, std::vector<std::vector<double>>& population,
                        std::vector<double>& values);
// Drops the points of the last of `complexes` complexes and deals the rest
// into one complex fewer.
void sce_partition(sce_search& s, int complexes, std::vector<std::vector<double>>& population,
                   std::vector<double>& values);
