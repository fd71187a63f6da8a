// The Green-Ampt methods over all cells of a run: parallel loops over the
// cells 1..N, each iteration reading and writing only its own cell. Each
// returns what the loop found, for the warnings printed after it and for
// the benchmarks.
#pragma once

#include <cstddef>

struct soil_view;
struct subsurface_setup_view;

struct infiltration_sweep {
  long long iterations = 0;  // Newton updates over all cells
  int unconverged = 0;       // cells whose iteration stopped at the limit
  int first_unconverged = 0; // the lowest such cell, 0 for none
};

// Method 1: the plain Green-Ampt method over an interval of dt seconds.
// Fills the deficit heads on the run's first call.
infiltration_sweep green_ampt_all(const soil_view& v, double dt);
// Method 2: Green-Ampt with redistribution; the step counter is
// v.soil.event_infil_steps (the caller advances it).
infiltration_sweep green_ampt_redist_all(const soil_view& v, double dt);
// Method 3: three-layer Green-Ampt from the soil types' parameters.
infiltration_sweep green_ampt_multilayer_all(const soil_view& v, double dt);

// Prints the one warning of a sweep whose Newton iteration stopped at the
// limit in some cell (nothing otherwise).
void warn_unconverged(const infiltration_sweep& sweep, const char* method);

// Cells from which the loops run on more than one thread.
inline constexpr int parallel_min_soil_cells = 2048;

// The methods' hooks of the method table (infil_methods.cpp).
// One infiltration step over the cells, dt seconds: the sweep, then the
// exfiltration where the water table reaches the ground.
void green_ampt_step(const soil_view& v, double dt);
void redistribution_step(const soil_view& v, double dt);
void layered_step(const soil_view& v, double dt);
// The Richards columns, their surface evaporation booked, the surface water
// content taken from each column's top node.
void richards_step(const soil_view& v, double dt);
// The hot-start water content of a cell's surface into the method's moisture.
void green_ampt_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta);
void redistribution_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta);
void layered_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta);
void richards_hot_start(const subsurface_setup_view& v, std::size_t cell, double theta);
