#include "base/run_record.h"

#include <cstdio>
#include <cstdlib>
#include <omp.h>

#include "base/file_handle.h"
#include "base/thread_count.h"

run_record_t run_record;

bool web_mode = false;
bool global_quiet = false;
bool prefix_files = false;
int prefix_number = 0;

// Constructed before main and released at exit in reverse order; a handle
// still open at exit is checked and closed by its destructor.
file_handle q5_inflow_file;
file_handle superlink_flows_file;

bool init_run_record(std::string& refused) {
  run_record = run_record_t{};
  const int team = startup_threads(std::getenv("OMP_NUM_THREADS"), affinity_processors(), refused);
  run_record.processors = team > 0 ? team : 1;
  run_record.threads_asked = std::getenv("OMP_NUM_THREADS") != nullptr;
  omp_set_num_threads(run_record.processors);
  // The loops choose their own share of the team (loop_threads); the
  // runtime does not shrink it behind them.
  omp_set_dynamic(0);
  return team > 0;
}

int output_printf(const char* format, ...) {
  if (global_quiet) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  return n;
}
