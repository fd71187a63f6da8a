// The network's continuity account: in less out less the change in storage
// is the water the solver made (positive) or lost; a warning beyond 0.1 % of
// the inflow.
#include <gtest/gtest.h>

#include <vector>

#include "sewer/network_account.h"

namespace {

// Volumes in m3 for one step: what entered and left, and what the network held before and after
// it.
struct update {
  double in, out, before, after;
};

struct account_case {
  const char* name;
  std::vector<update> updates;
  // Made is the change in storage less (in - out), so 9 - (100 - 90) = -1 is a loss; share is made
  // over the inflow, and 0 without inflow.
  double made, share;
  // With no inflow the share cannot decide: 1 m3 made still warns, 0.0005 m3 does not.
  bool warns;
};

TEST(NetworkAccount, UpdatesAddUpToTheErrorOfTheirSum) {
  const account_case cases[] = {
      {"balanced filling and draining", {{10.0, 0.0, 0.0, 10.0}, {0.0, 4.0, 10.0, 6.0}}, 0.0, 0.0, false},
      {"steady throughflow", {{1.5, 1.5, 200.0, 200.0}, {1.5, 1.5, 200.0, 200.0}}, 0.0, 0.0, false},
      {"lost 1 % of the inflow", {{100.0, 90.0, 0.0, 9.0}}, -1.0, -0.01, true},
      {"made 0.05 %: within the bound", {{1000.0, 999.5, 0.0, 1.0}}, 0.5, 0.0005, false},
      {"made 0.2 %", {{1000.0, 998.0, 5.0, 9.0}}, 2.0, 0.002, true},
      {"no inflow, a pipe that drains more than it held", {{0.0, 3.0, 2.0, 0.0}}, 1.0, 0.0, true},
      {"no inflow, a trace under a litre", {{0.0, 0.0, 1.0, 1.0005}}, 0.0005, 0.0, false},
  };
  for (const account_case& c : cases) {
    SCOPED_TRACE(c.name);
    network_account a;
    for (const update& u : c.updates) account_update(a, u.in, u.out, u.before, u.after);
    EXPECT_NEAR(a.made, c.made, 1e-9);
    EXPECT_NEAR(account_share(a), c.share, 1e-12);
    EXPECT_EQ(account_warns(a), c.warns);
    // Stored sums the changes, not the levels: steady throughflow leaves it at 0 though 200 m3 are
    // held.
    EXPECT_NEAR(a.stored - (a.in - a.out), a.made, 1e-9);
  }
}

TEST(NetworkAccount, TheWarningSaysWhichWayAndHowMuch) {
  network_account a;
  // 7 - (200 - 190) = -3 m3, and 3 / 200 is 1.5 %; the text gives the sign as "lost".
  account_update(a, 200.0, 190.0, 0.0, 7.0);
  EXPECT_EQ(account_warning(a),
            "Warning: the storm-sewer network lost 3.000 m3 of water in this event (1.500 % of its inflow of 200.000 m3).\n");
}

}  // namespace
