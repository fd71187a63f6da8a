// Output analyzers: read at set-up, told of every event of the run.
#pragma once

#include <string>

struct model_state;

// Event masks sent to the analyzers.
enum analyzer_event : int {
  analyzer_step = 1,
  analyzer_event_start = 2,
  analyzer_event_end = 4,
  analyzer_setup_done = 8,
  analyzer_normal_end = 16,
  analyzer_error_end = 32,
};

void read_analyzers(model_state& ms, const std::string& file_name);
void notify_analyzers(model_state& ms, int mask);
