// The verbs of event control itself: at an event's end, the event's outlet
// totals and its water balance over every process's budget lines
// (base/process_verbs.h).
#pragma once

#include "base/process_verbs.h"

extern const process_verbs event_verbs;
