// The nutrient module's own overland step: hands the layer-1 amounts of the
// soil pools that have an aquatic counterpart to the soil-to-water exchange
// table and the mixing-layer table, through which the generic constituent
// steps move mass between the soil and the overland water.
#pragma once

#include "transport/vok_parts.h"

// One soil pool and the aquatic species it feeds.
struct vok_pool_pair {
  int pool;
  int species;
};
inline constexpr vok_pool_pair vok_exchange_pairs[] = {
    {pool_nh4, vok_nh4},           {pool_no3, vok_no3},         {pool_org_active_n, vok_on},
    {pool_min_solution_p, vok_dp}, {pool_org_active_p, vok_op},
};

// The amount handed over from a pool holding `amount` in layer 1 when
// `pending` of it already waits in the mixing-layer table: what is not yet
// pending, never below 0 nor above the amount, so no pool is handed over
// twice and none goes negative.
double vok_handover_amount(double amount, double pending);

// For every cell (in parallel, each iteration touching its own cell only)
// and each pool pair: adds the hand-over amount to row first + species of
// the exchange table and row first + pool of the mixing table. The pools
// are not changed. False, with nothing changed, when the part is not linked
// to the soil part and both tables or a table lacks a needed row or cell.
bool vok_overland_handover(vok_overland& o);

// The step as the overland sources step calls it, at the nutrient overland
// clock, after it refreshed the soil water content: hands the pools over; vok_ov_dt is the interval since the last call
// in days and rain_rate the per-cell rain rate (mm/h). The hand-over moves what is in the pools whatever the interval:
// the exchange steps that consume the tables apply their own rates.
void vok_overland_step(vok_overland& o, double vok_ov_dt, const double* rain_rate);
