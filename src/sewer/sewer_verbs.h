// The verbs of the storm-sewer network (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs sewer_verbs;
