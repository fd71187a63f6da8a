// The verbs of the channel network (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs channel_verbs;
