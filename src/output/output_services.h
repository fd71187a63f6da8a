// Small services of the output subsystem that other subsystems call.
#pragma once

// dst[i] = max(dst[i], src[i]) for the cells i = 1..n (index 0 is not used).
void update_max_depth(const double* src, double* dst, int n);

// Closes the process-wide Q5 inflow file.
void close_q5_input_file();
