// The groundwater solver: one groundwater step of the unconfined aquifer,
// implicit in time, with Picard iterations on the transmissivities and line
// sweeps for each linear system.
#pragma once

struct grid_record;
struct groundwater_record;
struct groundwater_view;

// Gathers the exchanges since the last step into one net sink per cell and
// advances elevgw over dt seconds. Returns the net volume added to the
// aquifer (m3, sources positive). A head that is not a number, or Picard
// iterations or line sweeps that do not converge, print their message,
// store and report `own_message_code` and return 0 with the heads of the last iterate.
double solve_groundwater(const groundwater_view& v, double dt);

// Sizes the solver's per-cell arrays (N + 1 entries) that are still empty;
// false after an allocation failed (`own_message_code` stored and reported).
bool alloc_groundwater_solver(groundwater_record& gw, const grid_record& grid);

inline constexpr int gw_max_picard = 1000;
