// The aquifer's floor: a table the solver left below the least saturated
// thickness is held there, and the water that holding it adds is booked
// against what drained the cell, so the aquifer's water and its totals agree.
#pragma once

#include <cstddef>

#include "base/alloc.h"

struct groundwater_view;

// m: the least saturated thickness (the transmissivity's floor; sinks stop
// and the head is held above the bottom by it).
inline constexpr double gw_min_thickness = 0.001;

// The water (m3) that raising cell k's table to the floor adds: on the
// profile its head stands in (`profile`: the Richards columns, and the fixed
// heads, whose water the balance measures so), else at the coefficient the
// solver moved it with.
double floor_lift(const groundwater_view& v, std::size_t k, bool profile);

// After a sub-step of tau seconds, `rest` seconds of the step of dt seconds
// still to come: every free cell (a type other than 2 and 5) whose table the
// sub-step left below the floor is held there and its sink stops for the
// rest of the step. The water the floor adds was not there to give; it is
// taken, in this order, off what the cell sent across head boundaries in the
// sub-step (`bound_out`, m3 per cell), off its pumping and its leakage (which
// are booked from their rates at the step's end), and back from the free
// neighbours it flowed into (the sub-step's face flows, from the solver's
// coefficients and the heads it solved, kept in iterate_new); the sink the
// rest of the step no longer takes comes off the pumping and leakage too.
// What is left stays owed by the aquifer (gw_trickery, taken at its next
// step). `profile` as for floor_lift. Returns the volume to add to the
// step's net input to the aquifer (m3).
double hold_dry_cells(const groundwater_view& v, double tau, double dt, double rest, bool profile,
                      array1d<double>& bound_out);
