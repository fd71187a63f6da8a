// The verbs of the surface processes: overland flow and the overland lakes
// (run/process_verbs.h); the precipitation's are the driver's
// (run/rainfall_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs overland_verbs;
extern const process_verbs olake_verbs;
