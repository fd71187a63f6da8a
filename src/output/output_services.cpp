/*
 * Raises running cell maxima in place and closes the Q5 inflow file.
 */
#include "output/output_services.h"

#include "base/file_handle.h"
#include "base/run_record.h"

void update_max_depth(const double* src, double* dst, int n) {
  if (src == nullptr || dst == nullptr) return;
  // A NaN in src compares false, so dst keeps its value.
  for (int i = 1; i <= n; ++i)
    if (src[i] > dst[i]) dst[i] = src[i];
}

void close_q5_input_file() { close_file_handle(q5_inflow_file); }
