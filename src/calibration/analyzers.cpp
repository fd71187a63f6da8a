#include "calibration/analyzers.h"

#include "run/model_state.h"

// Not built yet.
void read_analyzers(model_state& ms, const std::string& file_name) {}

// Not built yet.
void notify_analyzers(model_state& ms, int mask) {}
