#include "calibration/analyzer_tables.h"

#include "run/model_state.h"

// The channel constituent tables are not part of this build yet: a run
// models no channel constituents, so every 1DS line meets the message of a
// run without constituents.
int channel_constituent_count(const model_state& ms) { return 0; }

bool channel_constituent_row(model_state& ms, std::string_view keyword, int c, constituent_row& row) {
  row = {};
  return false;
}
