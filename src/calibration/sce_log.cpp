/*
 * Keeps the text log of the search's evaluations. sce_log_population books the whole initial
 * population in one batch, opening the file if it is not yet open, and sce_log_point appends later
 * evaluations one by one to the same stream. Both raise the caller's counter even when no line is
 * written, so the count does not depend on the log.
 */
#include "calibration/sce_log.h"

#include <algorithm>
#include <cstdio>

#include "calibration/calib_files.h"
#include "base/run_record.h"

namespace {

void write_line(sce_data& sce, int counter, double cost, const std::vector<double>& x, double minimum) {
  std::FILE* f = sce.log_file.stream;
  std::fprintf(f, "%-5d  %8.3lf %8.3lf  : ", counter, cost, minimum);
  for (int j = 1; j <= sce.npar; ++j) std::fprintf(f, " %le", x[static_cast<std::size_t>(j)]);
  std::fprintf(f, "\n");
}

}  // namespace

void sce_log_point(sce_data& sce, int& counter, double cost, const std::vector<double>& x, double minimum) {
  if (sce.log_file.is_open()) write_line(sce, counter, cost, x, minimum);
  ++counter;
}

int sce_log_population(sce_data& sce, int npt, const std::vector<double>& costs, double& minimum,
                       const std::vector<std::vector<double>>& x, int& counter) {
  // Settled before any line is written, so the whole batch shows one minimum: costs 5, 3, 4 all
  // print 3 unless a smaller one came in.
  for (int i = 1; i <= npt; ++i) minimum = std::min(minimum, costs[static_cast<std::size_t>(i)]);
  if (!sce.log_file.is_open() && !sce.log_failed && !sce.refused) {
    if (!open_file_handle(sce.log_file, sce_log_name, "w")) {
      output_printf("Error: unable to open the log file.\n");
      sce.log_failed = 1;
    } else {
      std::fprintf(sce.log_file.stream, "Sim No.   Cost     Minimum Cost:  Parameter Values\n");
    }
  }
  for (int i = 1; i <= npt; ++i) {
    const auto k = static_cast<std::size_t>(i);
    sce_log_point(sce, counter, costs[k], x[k], minimum);
  }
  if (sce.log_file.is_open()) std::fflush(sce.log_file.stream);
  return sce.log_failed ? -1 : 0;
}
