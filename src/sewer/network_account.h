// The continuity account of the storm-sewer network: what entered it (inlet
// captures, tile inflow), what left it (outfalls onto cells and into streams,
// water released back to the surface) and the water it holds. In less out
// less the change in storage is water the solver made (positive) or lost
// (negative); every update adds its share, so an event's or a run's account
// is the sum of its updates.
#pragma once

#include <string>

struct network_account {
  double in = 0.0;       // m3 taken in
  double out = 0.0;      // m3 given out
  double stored = 0.0;   // change in storage (m3)
  double made = 0.0;     // stored - (in - out): positive made, negative lost (m3)
};

// Books one update that took in `in`, gave out `out` and moved storage from
// `before` to `after` (all m3).
void account_update(network_account& a, double in, double out, double before, double after);

// The error as a share of the inflow (0 without inflow).
inline double account_share(const network_account& a) { return a.in > 0.0 ? a.made / a.in : 0.0; }

// Water made or lost beyond 0.1 % of the inflow (and beyond 1 litre, which a
// network without inflow may shift by rounding) deserves a warning.
inline constexpr double account_warn_share = 1e-3;
inline constexpr double account_warn_floor = 1e-3;
bool account_warns(const network_account& a);

// The warning line for an event's account.
std::string account_warning(const network_account& a);
