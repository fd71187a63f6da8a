// The run driver: one simulation of one project from set-up to the end.
#pragma once

#include <string>

struct calib_output;
struct model_state;
struct run_carryover;

// Runs the project with what the driver's earlier runs left (`carry`: the
// series and replacement values). Returns 0 after a normal run and non-zero
// when the run ended on a reported error (or with a code still pending).
int run_simulation(const std::string& project_file, calib_output* calibration, run_carryover& carry);
// Closes every file of the run, whatever way the run ended.
void close_model_files(model_state& ms);
// Closes and removes the files a run opened for writing (not for appending),
// but the summary: a run refused at set-up leaves nothing but its messages
// (on the console and in the summary) and out_time.out.
void discard_setup_outputs(model_state& ms);
