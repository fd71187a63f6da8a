// The erosion kernels against hand-computed cases: splash bands and
// damping, flow detachment, and every transport capacity method.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "transport/erosion_kernels.h"

namespace {

// One cell of two classes: vol[c][slot], frac[c][slot].
struct cell2 {
  std::vector<std::vector<double>> v = std::vector<std::vector<double>>(3, std::vector<double>(5, 0.0));
  std::vector<std::vector<double>> f = std::vector<std::vector<double>>(3, std::vector<double>(5, 0.0));
  std::vector<double*> vp, fp;
  std::vector<double> eroded = std::vector<double>(3, 0.0);
  cell2(double frac1, double frac2) {
    f[1][1] = frac1;
    f[2][1] = frac2;
    for (int c = 0; c < 3; ++c) {
      vp.push_back(v[c].data());
      fp.push_back(f[c].data());
    }
  }
  erosion_cell view(bool channel = false) { return {vp.data(), fp.data(), eroded.data(), 2, channel}; }
};

constexpr double rho = 2645.23;

TEST(ErosionKernels, RainBands) {
  struct row {
    double I, k, p;
  };
  const row rows[] = {{0.0, 2.69e-8, 1.6896}, {9.99, 2.69e-8, 1.6896},   {10.0, 3.75e-8, 1.5545},
                      {50.0, 6.12e-8, 1.4242}, {99.9, 6.12e-8, 1.4242}, {100.0, 1.175e-7, 1.2821}};
  for (const row& r : rows) {
    const splash_band b = rain_splash_band(r.I);
    EXPECT_EQ(b.k, r.k) << r.I;
    EXPECT_EQ(b.p, r.p) << r.I;
  }
}

TEST(ErosionKernels, SplashFromSoilDampedByDeepWater) {
  const double I = 10.0, K = 60.0, dt = 5.0, dx = 10.0;
  const double hc = 0.00124 * std::pow(I, 0.182);
  const double D = K * std::pow(I, 1.5545) * 3.75e-8 * dt * dx * dx / rho;
  struct row {
    double h, factor;
  };
  for (const row& r : {row{0.0, 1.0}, row{hc, 1.0}, row{2.0 * hc, std::exp(-1.0)}}) {
    cell2 c(0.25, 0.75);
    rain_detachment(c.view(), I, r.h, K, dt, dx);
    // No loose deposit: the soil gives D by its class fractions.
    EXPECT_NEAR(c.v[1][2], 0.25 * D * r.factor, 1e-15) << r.h;
    EXPECT_NEAR(c.v[2][2], 0.75 * D * r.factor, 1e-15);
    EXPECT_NEAR(c.v[1][1], -0.25 * D * r.factor, 1e-15);
    EXPECT_NEAR(c.eroded[0], D * r.factor, 1e-15);
  }
  // A channel cell gives no soil; a dry sky detaches nothing.
  cell2 chan(0.5, 0.5), dry(0.5, 0.5);
  rain_detachment(chan.view(true), I, 0.0, K, dt, dx);
  rain_detachment(dry.view(), 0.0, 0.0, K, dt, dx);
  EXPECT_EQ(chan.eroded[0] + dry.eroded[0], 0.0);
  // A loose deposit larger than D gives D, each class by its share.
  cell2 loose(0.5, 0.5);
  loose.v[1][3] = 3.0 * D;
  loose.v[2][3] = 1.0 * D;
  rain_detachment(loose.view(), I, 0.0, K, dt, dx);
  EXPECT_NEAR(loose.v[1][2], 0.75 * D, 1e-15);
  EXPECT_NEAR(loose.v[2][3], 0.75 * D, 1e-15);
  EXPECT_EQ(loose.v[1][1], 0.0);
}

TEST(ErosionKernels, FlowDetachmentBelowAndAboveTheLooseDeposit) {
  const double S = 0.01, h = 0.02, coef = 2e-5, expo = 1.0, crit = 0.5, dt = 10.0, dx = 10.0;
  const double tau = h * 9792.342 * S;  // 1.958 Pa
  const double D = tau * coef * dt * dx * dx / rho;
  const double B = (tau - crit) * coef;
  // Deposit L = D/4: E = (1 - L/D) B dt dx^2 / rho of soil plus the deposit.
  cell2 c(0.6, 0.4);
  c.v[1][3] = 0.25 * D;
  flow_detachment(c.view(), S, h, coef, expo, crit, dt, dx);
  const double E = 0.75 * B * dt * dx * dx / rho;
  EXPECT_NEAR(c.v[1][2], 0.6 * E + 0.25 * D, 1e-16);
  EXPECT_NEAR(c.v[2][2], 0.4 * E, 1e-16);
  EXPECT_EQ(c.v[1][3], 0.0);
  EXPECT_NEAR(c.v[1][1] + c.v[2][1], -E, 1e-16);
  // Deposit above D: only D of the deposit is lifted.
  cell2 big(0.6, 0.4);
  big.v[2][3] = 2.0 * D;
  flow_detachment(big.view(), S, h, coef, expo, crit, dt, dx);
  EXPECT_NEAR(big.v[2][2], D, 1e-16);
  EXPECT_EQ(big.v[1][1] + big.v[2][1], 0.0);
  // Still water or a flat cell: nothing.
  cell2 still(0.5, 0.5);
  flow_detachment(still.view(), 0.0, h, coef, expo, crit, dt, dx);
  EXPECT_EQ(still.eroded[0], 0.0);
}

TEST(ErosionKernels, CapacityMethods) {
  // S 0.02, h 0.05 m, q 0.01 m2/s: V = 0.2 m/s, V S = 0.004, tau = 9.792342 Pa;
  // critical 0.001 gives the excess factor 0.75; W = dt dx / 2645.23.
  const double S = 0.02, h = 0.05, q = 0.01, dt = 10.0, dx = 100.0;
  struct row {
    int method;
    double expected;
  };
  const row rows[] = {
      {2, 0.01208936346389},  // 1.7e8 S^1.6667 q^2.035 K W X
      {3, 0.1905543911},  // (tau V)^b a W X
      {4, 0.2852127277},  // ((tau V)^1.5)^b a W X
      {5, 1.127693477e-4},  // (V S)^b a W X
      {6, 1.314567727},   // tau^b a W X
      {0, q},             // any other method: q itself
      {7, q},
  };
  for (const row& r : rows) {
    capacity_inputs in;
    in.method = r.method;
    in.tc_coeff = 0.3;
    in.tc_exp = 1.2;
    in.tc_crit = 0.001;
    in.sed_K = 0.002;
    EXPECT_NEAR(ov_transport_capacity(in, S, h, q, dt, dx), r.expected, 1e-9 * std::fabs(r.expected)) << r.method;
  }
  // Engelund-Hansen over the donor's suspended classes (shares 0.75, 0.25).
  cell2 donor(0.5, 0.5);
  donor.v[1][2] = 0.3;
  donor.v[2][2] = 0.1;
  const double g[] = {0.0, 2.65, 2.5}, d[] = {0.0, 0.05, 0.5};
  capacity_inputs eh;
  eh.method = 1;
  eh.sed_K = 0.002;
  eh.tc_crit = 0.001;
  eh.vol = donor.vp.data();
  eh.frac = donor.fp.data();
  eh.spec_grav = g;
  eh.part_diam = d;
  eh.n = 2;
  EXPECT_NEAR(ov_transport_capacity(eh, S, h, q, dt, dx), 2.3148420997e-4, 1e-13);
  EXPECT_DOUBLE_EQ(donor.v[0][2], 0.4);
  EXPECT_DOUBLE_EQ(donor.f[1][2], 0.75);
  // Without suspended sediment it carries nothing.
  cell2 empty(0.5, 0.5);
  eh.vol = empty.vp.data();
  eh.frac = empty.fp.data();
  EXPECT_EQ(ov_transport_capacity(eh, S, h, q, dt, dx), 0.0);
  // No flow, no depth, V S at or below the critical value, or V S of 0: nothing.
  capacity_inputs kr;
  kr.method = 2;
  kr.sed_K = 0.002;
  kr.tc_crit = 0.004;
  EXPECT_EQ(ov_transport_capacity(kr, S, h, 0.0, dt, dx), 0.0);
  EXPECT_EQ(ov_transport_capacity(kr, S, 0.0, q, dt, dx), 0.0);
  EXPECT_EQ(ov_transport_capacity(kr, S * 0.5, h, q, dt, dx), 0.0);
  kr.tc_crit = 0.0;
  EXPECT_EQ(ov_transport_capacity(kr, 0.0, h, q, dt, dx), 0.0);
}

}  // namespace

namespace {

TEST(ErosionKernels, SettlingOverTheDepthIsExponentialAndADryCellSettlesAll) {
  struct row {
    double vs, h, tau, share;
  };
  const row rows[] = {
      {1e-3, 0.01, 10.0, 1.0 - std::exp(-1.0)},    // falls through the depth once: e^-1 stays
      {1e-3, 0.01, 0.5, 1.0 - std::exp(-0.05)},    // short sub-step
      {2e-3, 0.04, 600.0, 1.0 - std::exp(-30.0)},  // long: all but e^-30
      {0.0, 0.01, 60.0, 0.0},                      // a class that does not fall
      {1e-3, 0.0, 60.0, 1.0},                      // dry cell
      {0.0, 1e-17, 60.0, 1.0},                     // dry cell, even for a class that does not fall
      {1e-3, 0.01, 0.0, 0.0},                      // no time
  };
  for (const row& r : rows) EXPECT_NEAR(settled_share(r.vs, r.h, r.tau), r.share, 1e-15) << r.vs << " " << r.h;
  // Two half sub-steps leave what one whole sub-step leaves.
  const double half = settled_share(2e-3, 0.03, 7.5), whole = settled_share(2e-3, 0.03, 15.0);
  EXPECT_NEAR((1.0 - half) * (1.0 - half), 1.0 - whole, 1e-15);
}

TEST(ErosionKernels, SubStepCount) {
  EXPECT_EQ(erosion_substeps(600.0, 1e300, 4096), 1);
  EXPECT_EQ(erosion_substeps(600.0, 600.0, 4096), 1);
  EXPECT_EQ(erosion_substeps(600.0, 599.0, 4096), 2);
  EXPECT_EQ(erosion_substeps(600.0, 7.0, 4096), 86);
  EXPECT_EQ(erosion_substeps(600.0, 1e-9, 4096), 4096);
  EXPECT_EQ(erosion_substeps(0.0, 1.0, 4096), 1);
  EXPECT_EQ(erosion_substeps(600.0, 0.0, 4096), 1);
}

}  // namespace
