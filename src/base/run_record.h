// Process-wide state of TORVA: the process record, the version, the global
// switches that outlive a run and the console writer that honours quiet mode.
#pragma once

#include <cstdarg>
#include <string>

struct file_handle;

// Program version: 5.7 with the letter a.
inline constexpr double torva_version = 5.7;
inline constexpr char torva_version_letter = 'a';

struct run_record_t {
  // Domain partition: the row and column ranges of this process.
  int part_row_start = 0;
  int part_row_end = 0;
  int part_col_start = 0;
  int part_col_end = 0;
  int msg_process = 0;      // process number for messages; only 0 prints
  int processors = 1;       // the parallel-loop thread count (the team)
  bool threads_asked = false;  // the team's size was given (OMP_NUM_THREADS or card NUM_THREADS)
  int partition_rank = 0;   // only rank 0 writes hydrographs and maps
  int process_count = 1;
  int group_count = 1;      // Monte Carlo and sensitivity divide their run counts by it
  int merge_flag = 0;       // passed on to the calibration results merge
  int process_id = 0;       // calibration logs are named after it
};

extern run_record_t run_record;

// Switches that live for the whole process.
extern bool web_mode;
extern bool global_quiet;        // card super_quiet: output_printf prints nothing
extern bool prefix_files;        // once on, written files get the run-number prefix
extern int prefix_number;        // the number of that prefix

// The two process-wide file handles.
extern file_handle q5_inflow_file;
extern file_handle superlink_flows_file;

// Fills run_record and sets the parallel-loop thread count: OMP_NUM_THREADS
// when set, else the processors the process may run on (base/thread_count.h).
// Returns false, with the message in `refused`, when OMP_NUM_THREADS is set
// but is not a whole number of threads of 1 or more.
bool init_run_record(std::string& refused);

// Formatted console output, silent while global_quiet is on (then returns 0).
int output_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
