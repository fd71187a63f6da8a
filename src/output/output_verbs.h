// The verbs of the outputs (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs output_verbs;
