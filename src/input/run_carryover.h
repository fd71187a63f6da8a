// What one run leaves to the next run of the same process: the named series
// and the replacement values. Cards read the series files the moment they are
// met, and a batch run or a calibration trial writes its parameter values
// into the replacement values before the run starts, so both live outside
// the run's own records, in one record that the driver owns and passes to
// every run it starts (run_simulation installs it for the run).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input/replace_values.h"
#include "input/time_series.h"

// A file of the run mode beside the project's own: the control file of a
// calibration and the files it names (read), and the files the mode writes
// under names of its own (written). A file the mode places before the first
// run (one it reads then, the SCE search's output) keeps that place in
// `path`; the others go through the naming step of the run (output folder,
// run prefix) as the mode opens them.
struct mode_file {
  std::string who;   // "the SCE search's output", "the observed data file of the SCE control file c.in"
  std::string name;  // as the mode opens it
  bool written = false;
  std::string path{};  // absolute, when placed before the first run
};

struct run_carryover {
  // The series stores, in the order the blocks were read. The time series are
  // emptied at the end of every run (each run of a batch reads its series
  // files again); the elevation series stay.
  std::vector<std::unique_ptr<time_series>> time_series_list;
  std::vector<std::unique_ptr<elev_series>> elev_series_list;
  // Replacement values: the pairs of the list file (emptied at the end of
  // every run), the switch (once on, on for the rest of the driver's runs),
  // the substitutions made since the last reset, and the 0-based line of the
  // value table the next run loads.
  std::vector<replace_pair> replace_list;
  bool replace_active = false;
  int replace_count = 0;
  int replace_line_index = 0;
  // The run of a batch (-b) in progress, from 1, and the batch's run count;
  // both 0 outside a batch.
  int batch_run = 0;
  int batch_runs = 0;
  // The files of the run mode, set against the project's files at each
  // run's set-up; a run refused because two of them are one file says so
  // here, and the mode starts no further run.
  std::vector<mode_file> mode_files;
  bool files_collided = false;
  // The last run's set-up refused it (its files colliding, or any input it
  // refused): a calibration's next trial would be refused alike.
  bool setup_refused = false;
};

// The record of the run in progress: the one a driver installed, or the
// process's own record when none is installed (readers used on their own).
run_carryover& carryover();

// Installs a driver's record for the lifetime of the scope.
class carryover_scope {
 public:
  explicit carryover_scope(run_carryover& record);
  ~carryover_scope();
  carryover_scope(const carryover_scope&) = delete;
  carryover_scope& operator=(const carryover_scope&) = delete;

 private:
  run_carryover* previous_;
};
