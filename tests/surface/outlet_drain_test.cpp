// The outlet's drain over a sub-step (surface/substep_loop.h): an ordinary
// outlet drains at the discharge of its depth at the sub-step's start; one
// that takes water in lumps (an outfall's hand-back) drains as its depth
// falls, checked against the closed form of a cell draining alone and
// against a fine explicit integration, and gives the same volume over a
// step in one sub-step or in two.
#include <gtest/gtest.h>

#include <cmath>

#include "surface/overland_kernels.h"
#include "surface/substep_loop.h"

namespace outlet_drain_cases {

constexpr double area = 2500.0;  // a 50 m cell
constexpr double slope = 0.01, roughness = 0.03, dx = 50.0;

overland::substep_outlet outlet(bool falling) {
  overland::substep_outlet o;
  o.cell = 1;
  o.slope = slope;
  o.roughness = roughness;
  o.falling = falling;
  return o;
}

double q_at(double h) { return overland::normal_depth_discharge(h, slope, dx, roughness); }

// The depth left after s seconds of draining alone from h, and the volume
// given, by the outlet's mean rate.
double drain(const overland::substep_outlet& o, double& h, double s) {
  const double q = overland::outlet_rate_over(o, h, q_at(h), s, area);
  return overland::drain_outlet(h, q, s, 1.0, area);
}

TEST(OutletDrain, AnOrdinaryOutletDrainsAtItsStartingDischarge) {
  const double h = 0.034;
  EXPECT_EQ(overland::outlet_rate_over(outlet(false), h, q_at(h), 60.0, area), q_at(h));
}

TEST(OutletDrain, AnOutletFedInLumpsDrainsAsItsDepthFalls) {
  const double h0 = 0.034, s = 60.0;
  const overland::substep_outlet o = outlet(true);
  const double rate = overland::outlet_rate_over(o, h0, q_at(h0), s, area);
  // Closed form: h^(1-m) grows linearly, (m - 1) q(h0) / (area h0^m) a
  // second.
  const double m = overland::outlet_exponent;
  const double k = q_at(h0) / std::pow(h0, m);
  const double h_end = std::pow(std::pow(h0, 1.0 - m) + (m - 1.0) * k / area * s, 1.0 / (1.0 - m));
  EXPECT_NEAR(rate * s, (h0 - h_end) * area, 1e-9);
  // A fine explicit integration gives the same volume.
  double h = h0, fine = 0.0;
  for (int i = 0; i < 60000; ++i) {
    const double v = q_at(h) * (s / 60000);
    fine += v;
    h -= v / area;
  }
  EXPECT_NEAR(rate * s, fine, 1e-3 * fine);
  // It drains less than the starting discharge would, never what it does
  // not hold, and the starting discharge over a short sub-step.
  EXPECT_LT(rate, q_at(h0));
  EXPECT_LT(overland::outlet_rate_over(o, h0, q_at(h0), 1e6, area) * 1e6, area * h0);
  EXPECT_NEAR(overland::outlet_rate_over(o, h0, q_at(h0), 1e-3, area), q_at(h0), 1e-5 * q_at(h0));
}

TEST(OutletDrain, OneSubStepOrTwoDrainAlike) {
  for (bool falling : {false, true}) {
    SCOPED_TRACE(falling ? "falling" : "ordinary");
    const overland::substep_outlet o = outlet(falling);
    double one = 0.034, two = 0.034;
    const double v1 = drain(o, one, 60.0);
    double v2 = drain(o, two, 30.0);
    v2 += drain(o, two, 30.0);
    // The ordinary outlet gives 12 % more in one sub-step; the falling one
    // the same.
    if (falling) {
      EXPECT_NEAR(v1, v2, 1e-9 * v1);
    } else {
      EXPECT_GT(v1, 1.1 * v2);
    }
  }
}

}  // namespace outlet_drain_cases
