// The clock steps are built in run/run_timing.cpp, the event steps in
// run/event_start.cpp, run/progress.cpp and run/event_end.cpp.
#include "run/run_steps.h"
