// The verbs of constituent transport (run/process_verbs.h).
#pragma once

#include "run/process_verbs.h"

extern const process_verbs constituents_verbs;
