// The verbs of the outputs (base/process_verbs.h) and the outputs' time-loop
// and end-of-run steps, run by the driver: each builds the writers' or the
// summaries' view of the run (run/output_view_of.h).
#pragma once

#include "base/process_verbs.h"

extern const process_verbs output_verbs;

// The set-up row that opens the run's files, and the time loop's
// hydrograph and map rows.
void open_run_files(model_state& ms);
// The set-up row before it: no output may write over an input or another output.
void check_file_collisions(model_state& ms);
void write_hydrographs(model_state& ms);
void write_maps(model_state& ms);

// The run's summary block, the balance and the end-of-run files.
void write_summary(model_state& ms);
// A run that stops after a whole pass without its summary (a signal, a lost
// console): every link/node header states the blocks its file holds.
void restate_output_counts(model_state& ms);

struct transport_stores;
// The transport's measures of what the channels hold, over the run.
transport_stores transport_stores_of(model_state& ms);
