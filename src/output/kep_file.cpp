#include "output/kep_file.h"

#include "run/model_state.h"

// Not built yet.
void write_kep_step(model_state&) {}
