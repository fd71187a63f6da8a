// The run driver: one simulation of one project from set-up to the end.
#pragma once

#include <string>

struct calib_output;
struct model_state;
struct run_carryover;

// Runs the project with what the driver's earlier runs left (`carry`: the
// series and replacement values). Returns 0 after a normal run and non-zero
// when the run ended on a reported error (or with a code still pending) or
// on a signal (the program's exit status says which: base/interrupt.h).
int run_simulation(const std::string& project_file, calib_output* calibration, run_carryover& carry);
// False when a file of the run lost a write (with `flush`, after handing the
// system what each file holds); the failure is reported and the run stops at
// the next check.
bool check_model_files(model_state& ms, bool flush = false);
// Closes every file of the run, whatever way the run ended; a failed write
// or close is reported and leaves a code pending.
void close_model_files(model_state& ms);
