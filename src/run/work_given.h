// The set-up check of the work a run is given and cannot do within the time
// it is given (run/work_given.cpp).
#pragma once

struct model_state;

// Refuses a long-term run whose rain events all start after the end of its
// weather data (or its END_TIME), and a GW_TIMESTEP longer than the whole
// run; says the events that start after that end and every time series that
// ends before it (its file, last time and the value held).
void check_work_given(model_state& ms);
