#include "output/xy_records.h"

void init_xy_input(xy_input& x) { x = xy_input{}; }

void free_xy_input(xy_input& x) { x = xy_input{}; }

void init_xy_output(xy_output& x) { x = xy_output{}; }

void close_xy_output(xy_output& x) { x = xy_output{}; }

// Not built yet.
void read_xy_boundary_input(xy_input&, const std::string&, const char*, const char*) {}

// Not built yet.
void read_xy_stream_boundary(xy_input&, const std::string&) {}

// Not built yet.
void read_xy_stream_ts_boundary(xy_input&, const std::string&) {}

// Not built yet.
void apply_xy_ov_boundary(xy_input&, double*, double, double, double&, double&) {}
