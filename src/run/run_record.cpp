#include "run/run_record.h"

#include <cstdio>
#include <omp.h>

#include "run/file_handle.h"

run_record_t run_record;

bool web_mode = false;
bool global_quiet = false;
bool prefix_files = false;
int prefix_number = 0;

// Constructed before main and released at exit in reverse order; a handle
// still open at exit is checked and closed by its destructor.
file_handle q5_inflow_file;
file_handle superlink_flows_file;

void init_run_record() {
  run_record = run_record_t{};
  run_record.processors = omp_get_num_procs();
  if (run_record.processors < 1) run_record.processors = 1;
  omp_set_num_threads(run_record.processors);
  // The team keeps the size asked for (card num_threads); idle threads wait
  // passively (run/thread_policy.h) rather than the team shrinking.
  omp_set_dynamic(0);
}

int output_printf(const char* format, ...) {
  if (global_quiet) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  return n;
}
