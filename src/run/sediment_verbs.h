// The verbs of soil erosion and sediment transport (base/process_verbs.h),
// each of which builds the sediment steps' view of the run and calls the
// sediment's own function.
#pragma once

#include "base/process_verbs.h"

extern const process_verbs sediment_verbs;
