// Net source rate of a channel node: every sink together takes no more than
// the node holds, only a point source raises what the sinks may take, a
// term gathered over a longer interval gives only the share the transport
// interval covers and keeps the rest, and the outlet loss falls on the
// outlet node alone.
#include <gtest/gtest.h>

#include "transport/chan_contam_steps.h"

namespace {

struct row {
  const char* what;
  double mass;
  node_terms terms;
  node_pending pending;
  double rate;          // g/s over dt = 60 s
  node_pending left;    // what stays pending
  chan_step_amount slot;
  double booked;
};

node_terms with(bool outlet_node, bool decay, bool gw, bool vok, bool points, double ov_interval = 60.0) {
  node_terms t;
  t.outlet_node = outlet_node;
  t.decay = decay;
  t.gw = gw;
  t.vok = vok;
  t.points = points;
  t.outlet_interval = t.gw_interval = t.decay_interval = t.vok_interval = 60.0;
  t.ov_interval = ov_interval;
  return t;
}

TEST(LimitNodeSources, SinksNeverTakeMoreThanTheNodeHolds) {
  const row rows[] = {
      {"decay above the mass takes the mass, the rest is dropped", 20.0, with(false, true, false, false, false),
       {.decay = 50.0}, -20.0 / 60.0, {}, sa_decay, 20.0},
      {"decay within the mass", 20.0, with(false, true, false, false, false), {.decay = 6.0}, -6.0 / 60.0, {},
       sa_decay, 6.0},
      {"overland gain gathered over 120 s: half now, half kept", 0.0, with(false, false, false, false, false, 120.0),
       {.ov = 30.0}, 15.0 / 60.0, {.ov = 15.0}, sa_ov, 15.0},
      {"overland loss limited to the mass", 4.0, with(false, false, false, false, false), {.ov = -10.0},
       -4.0 / 60.0, {.ov = -6.0}, sa_ov, -4.0},
      {"outlet loss away from the outlet node is not taken", 10.0, with(false, false, false, false, false),
       {.outlet = 5.0}, 0.0, {.outlet = 5.0}, sa_out, 0.0},
      {"outlet loss at the outlet node", 10.0, with(true, false, false, false, false), {.outlet = 5.0}, -5.0 / 60.0,
       {}, sa_out, 5.0},
      {"a point source raises what decay may take", 0.0, with(false, true, false, false, true),
       {.point = 10.0, .decay = 8.0}, 2.0 / 60.0, {}, sa_decay, 8.0},
      {"groundwater loss above the mass: the mass, the rest dropped", 5.0, with(false, false, true, false, false),
       {.gw = -9.0}, -5.0 / 60.0, {}, sa_gw, -5.0},
      {"groundwater terms wait while the exchange is off", 5.0, with(false, false, false, false, false),
       {.gw = -3.0}, 0.0, {.gw = -3.0}, sa_gw, 0.0},
      {"decay of a constituent that is no contaminant waits", 5.0, with(false, false, false, false, false),
       {.decay = 3.0}, 0.0, {.decay = 3.0}, sa_decay, 0.0},
      {"nutrient gain", 1.0, with(false, false, false, true, false), {.vok = 3.0}, 3.0 / 60.0, {}, sa_vok_gain, 3.0},
      {"nutrient loss booked as a positive loss", 10.0, with(false, false, false, true, false), {.vok = -2.0},
       -2.0 / 60.0, {}, sa_vok_loss, 2.0},
      {"outlet and decay together take no more than the mass", 6.0, with(true, true, false, false, false),
       {.outlet = 4.0, .decay = 4.0}, -6.0 / 60.0, {}, sa_decay, 2.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    node_pending p = r.pending;
    std::array<double, chan_step_amount_count> step{};
    const double R = limit_node_sources(r.mass, 60.0, 0.01, r.terms, p, step);
    EXPECT_NEAR(R, r.rate, 1e-12);
    EXPECT_GE(r.mass + R * 60.0, -1e-12);
    EXPECT_NEAR(step[r.slot], r.booked, 1e-12);
    EXPECT_NEAR(p.point, r.left.point, 1e-12);
    EXPECT_NEAR(p.outlet, r.left.outlet, 1e-12);
    EXPECT_NEAR(p.ov, r.left.ov, 1e-12);
    EXPECT_NEAR(p.gw, r.left.gw, 1e-12);
    EXPECT_NEAR(p.decay, r.left.decay, 1e-12);
    EXPECT_NEAR(p.vok, r.left.vok, 1e-12);
  }
}

}  // namespace
