// Set-up services of calibration and the output analyzers.
#pragma once

struct model_state;

void alloc_calib_output(model_state& ms);
