#include "calibration/analyzer_tables.h"

#include "run/model_state.h"

// The channel constituent tables are not part of this build yet: a 1DS line
// is refused with its own message.
bool channel_constituent_tables_built() { return false; }

int channel_constituent_count(const model_state& ms) { return 0; }

bool channel_constituent_row(model_state& ms, std::string_view keyword, int c, constituent_row& row) {
  row = {};
  return false;
}
