// One hourly step of the lumped Sacramento soil-moisture accounting over the
// basin: evaporation from the upper zone, the lower tension zone refilled
// from the free stores, the input split into increments of at most 5 mm,
// each draining baseflow from the lower free stores, percolation and
// interflow from the upper free store, and surface runoff once that store
// is full. Depths in mm.
#pragma once

#include "subsurface/sac_record.h"

// Runs one step on `s`. `et` holds the evaporation demand on entry and the
// evaporation taken on return; `input` is the water entering the upper zone.
// The step's outflow (surface runoff, interflow and baseflow) is left in
// s.outflow and its balance residual added to s.balance_error.
void sacramento_account(sac_data& s, double& et, double input);

// Water held by the five zones (mm).
double sac_total_content(const sac_data& s);
