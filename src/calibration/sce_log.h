// The evaluation log of the SCE-UA search, "sce_log_file.txt": a header and
// one line per evaluation with its number, cost and the smallest cost so far.
#pragma once

#include <vector>

#include "calibration/sce_data.h"

// Writes one evaluation line (when the log is open) and raises counter by one.
void sce_log_point(sce_data& sce, int& counter, double cost, const std::vector<double>& x, double minimum);
// Lowers minimum to the smallest of costs[1..npt], opens the log when needed
// and writes one line per point, raising counter once each. Returns 0, or -1
// when the log could not be opened (nothing is logged from then on).
int sce_log_population(sce_data& sce, int npt, const std::vector<double>& costs, double& minimum,
                       const std::vector<std::vector<double>>& x, int& counter);
