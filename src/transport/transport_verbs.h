// The verbs of sediment (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs sediment_verbs;
