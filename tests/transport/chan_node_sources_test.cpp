// Net source rate of a channel node: every sink together takes no more than
// the node holds, only a point source raises what the sinks may take, a
// term gathered over a longer interval gives only the share the transport
// interval covers and keeps the rest, and the outlet loss falls on the
// outlet node alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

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

// Every term on, the sediment exchange as well.
node_terms every_term(bool points) {
  node_terms t = with(false, true, true, true, points);
  t.sed = true;
  return t;
}

double booked_net(const std::array<double, chan_step_amount_count>& s) {
  return s[sa_point] - s[sa_out] + s[sa_ov] + s[sa_gw] - s[sa_decay] + s[sa_vok] + s[sa_sed_exchange];
}

TEST(LimitNodeSources, TheRateIsWhatTheTermsBook) {
  // Sinks together above the mass, with a sediment loss last, or a node
  // left a rounding below zero: the rate over dt is the sum of what the
  // terms booked, never a cut of its own, and takes no more than the node
  // holds (a node below zero gives its sinks nothing).
  const node_terms t = every_term(true);
  const struct {
    const char* what;
    double mass;
    node_pending pending;
  } rows[] = {
      {"every sink above the mass", 10.0, {.point = -4.0, .ov = -6.0, .gw = -5.0, .decay = 7.0, .vok = -3.0, .sed = -9.0}},
      {"a sediment loss after decay", 10.0, {.decay = 8.0, .sed = -8.0}},
      {"gains beside the sinks", 2.0, {.ov = 5.0, .decay = 9.0, .sed = -9.0}},
      {"a node a rounding below zero", -1e-3, {.decay = 1.0, .sed = -1.0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    node_pending p = r.pending;
    std::array<double, chan_step_amount_count> step{};
    const double R = limit_node_sources(r.mass, 60.0, 0.01, t, p, step);
    EXPECT_NEAR(R * 60.0, booked_net(step), 1e-12);
    EXPECT_GE(std::max(r.mass, 0.0) + R * 60.0, -1e-12);
  }
}

std::array<double, chan_step_amount_count> amounts(
    std::initializer_list<std::pair<chan_step_amount, double>> slots) {
  std::array<double, chan_step_amount_count> a{};
  for (const auto& [slot, g] : slots) a[slot] = g;
  return a;
}

TEST(LimitLakeSources, SinksAboveTheLakeGiveTheRestBackAndBookWhatTheyTook) {
  // A lake's sinks beyond what it holds with its gains take their share of
  // what there is: the overland, exchange and sediment losses keep the rest
  // pending, decay, groundwater and kinetics drop it; the rate is what the
  // step books.
  const node_terms t = every_term(false);
  const struct {
    const char* what;
    double mass;
    lake_pending pending;
    std::array<double, chan_step_amount_count> booked;
    lake_pending left;
  } rows[] = {
      {"decay above the mass", 5.0, {.decay = 8.0}, amounts({{sa_lake_decay, 5.0}}), {}},
      {"overland and exchange losses share the mass", 7.0, {.ov = -10.0, .exchange = -4.0},
       amounts({{sa_lake_ov, -5.0}, {sa_lake_exchange, -2.0}}), {.ov = -5.0, .exchange = -2.0}},
      {"rain raises what the sinks may take", 1.0, {.precip = 3.0, .gw = -6.0, .sed = -2.0},
       amounts({{sa_lake_precip, 3.0}, {sa_lake_gw, -3.0}, {sa_lake_sed, -1.0}}), {.sed = -1.0}},
      {"sinks within the mass are whole", 9.0, {.decay = 2.0, .vok = -3.0},
       amounts({{sa_lake_decay, 2.0}, {sa_lake_vok, -3.0}}), {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    lake_pending p = r.pending;
    std::array<double, chan_step_amount_count> step{};
    const double R = limit_lake_sources(r.mass, 60.0, 0.01, t, p, step);
    for (std::size_t s = 0; s < step.size(); ++s) EXPECT_NEAR(step[s], r.booked[s], 1e-12) << s;
    EXPECT_NEAR(R * 60.0,
                step[sa_lake_precip] - step[sa_lake_decay] + step[sa_lake_ov] + step[sa_lake_gw] +
                    step[sa_lake_exchange] + step[sa_lake_vok] + step[sa_lake_sed],
                1e-12);
    EXPECT_GE(r.mass + R * 60.0, -1e-12);
    EXPECT_NEAR(p.ov, r.left.ov, 1e-12);
    EXPECT_NEAR(p.exchange, r.left.exchange, 1e-12);
    EXPECT_NEAR(p.sed, r.left.sed, 1e-12);
    EXPECT_NEAR(p.decay, r.left.decay, 1e-12);
    EXPECT_NEAR(p.gw, r.left.gw, 1e-12);
  }
}

TEST(GiveBackNodeSinks, EachSinkGivesItsShareAndTheWaitingOnesKeepItPending) {
  // A node's sinks took 2 (point), 4 (overland), 6 (decay) and 8
  // (kinetics) g beside a 5 g groundwater gain: giving back 10 g returns
  // half of each loss; the point and overland losses wait for the
  // node, decay and kinetics drop theirs. More than they took together
  // gives back all, no more.
  std::array<double, chan_step_amount_count> taken{};
  taken[sa_point] = -2.0;
  taken[sa_ov] = -4.0;
  taken[sa_decay] = 6.0;
  taken[sa_vok] = -8.0;
  taken[sa_vok_loss] = 8.0;
  taken[sa_gw] = 5.0;  // a gain gives nothing back
  node_pending p{.point = -1.0, .ov = 0.0, .decay = 0.0};
  give_back_node_sinks(10.0, p, taken);
  EXPECT_NEAR(taken[sa_point], -1.0, 1e-12);
  EXPECT_NEAR(taken[sa_ov], -2.0, 1e-12);
  EXPECT_NEAR(taken[sa_decay], 3.0, 1e-12);
  EXPECT_NEAR(taken[sa_vok], -4.0, 1e-12);
  EXPECT_NEAR(taken[sa_vok_loss], 4.0, 1e-12);
  EXPECT_NEAR(taken[sa_gw], 5.0, 1e-12);
  EXPECT_NEAR(p.point, -2.0, 1e-12);
  EXPECT_NEAR(p.ov, -2.0, 1e-12);
  EXPECT_NEAR(p.decay, 0.0, 1e-12);
  give_back_node_sinks(100.0, p, taken);
  EXPECT_NEAR(taken[sa_point] + taken[sa_ov] - taken[sa_decay] + taken[sa_vok], 0.0, 1e-12);
  EXPECT_NEAR(taken[sa_gw], 5.0, 1e-12);
  EXPECT_NEAR(p.point, -1.0 - 2.0, 1e-12);
  EXPECT_NEAR(p.ov, -4.0, 1e-12);
}

}  // namespace
