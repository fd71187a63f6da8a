// The verbs of the surface processes: precipitation, overland flow and the
// overland lakes (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs precip_verbs;
extern const process_verbs overland_verbs;
extern const process_verbs olake_verbs;
