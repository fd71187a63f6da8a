// The verbs of the precipitation (run/process_verbs.h); the overland flow's
// and the overland lakes' are the driver's (run/overland_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs precip_verbs;
