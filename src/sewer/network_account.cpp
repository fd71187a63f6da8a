/*
 * Adds up the network's water update by update and judges the imbalance, which is summed as it
 * arises and not worked out from the totals.
 */
#include "sewer/network_account.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void account_update(network_account& a, double in, double out, double before, double after) {
  a.in += in;
  a.out += out;
  a.stored += after - before;
  a.made += (after - before) - (in - out);
}

bool account_warns(const network_account& a) {
  const double err = std::fabs(a.made);
  // Both limits must be exceeded: with 1000 m3 taken in, the error must pass 1 m3.
  return err > account_warn_floor && err > account_warn_share * std::max(a.in, 0.0);
}

std::string account_warning(const network_account& a) {
  char line[200];
  std::snprintf(line, sizeof line,
                "Warning: the storm-sewer network %s %.3lf m3 of water in this event (%.3lf %% of its inflow of %.3lf m3).\n",
                a.made > 0.0 ? "made" : "lost", std::fabs(a.made), 100.0 * std::fabs(account_share(a)), a.in);
  return line;
}
