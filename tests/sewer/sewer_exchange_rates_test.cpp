// Inlet capture and tile-drain inflow against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>

#include "sewer/sewer_exchange_rates.h"

namespace {

struct capture_case {
  const char* what;
  double depth, side, dia, expected;
};

TEST(InletCapture, WeirOrificeAndTheBandBetween) {
  const capture_case cases[] = {
      // 0.328 ft of head: the weir, though the orifice would take more.
      {"weir below 0.4 ft", 0.1, 0.6, 0.5, 0.09422618722},
      // Exactly 0.4 ft: still the weir, though the orifice would take less.
      {"weir at 0.4 ft", 0.4 / 3.28, 0.6, 0.2, 0.1268968494},
      // Between 0.4 and 1 ft: the smaller of the two, either way round.
      {"band, orifice smaller", 0.2, 0.6, 0.2, 0.04168369814},
      {"band, weir smaller", 0.2, 0.1, 0.5, 0.04441865063},
      // 1.64 ft: the orifice, though the weir would take less.
      {"orifice above 1 ft", 0.5, 0.6, 2.0, 6.590771372},
      {"dry cell", 0.0, 0.6, 0.5, 0.0},
      {"negative depth", -0.01, 0.6, 0.5, 0.0},
  };
  for (const capture_case& c : cases)
    EXPECT_NEAR(inlet_capture_rate(c.depth, c.side, c.dia), c.expected, 1e-9) << c.what;
}

TEST(TileInflow, DrainSpacingFormulasByHand) {
  // h = 0.5 m above the pipe water level, pipe 1.5 m above the aquifer
  // bottom, K = 0.1 m/h, spacing 20 m, pipe 0.1 m, whole 30 m pipe.
  // Half spacing 10 m, x = 0.942, F = 0.73129, equivalent depth 0.80342 m.
  EXPECT_NEAR(tile_inflow_rate(0.5, 1.5, 0.1, 20.0, 0.1, 1.0, 30.0, false), 1.755694368819e-4, 1e-15);
  // Half of the pipe in the cell takes half.
  EXPECT_NEAR(tile_inflow_rate(0.5, 1.5, 0.1, 20.0, 0.1, 0.5, 30.0, false), 0.5 * 1.755694368819e-4, 1e-15);
  // The field-drainage form: a shallow drain (d / L = 0.075) and a deep one
  // (d / L = 0.4, equivalent depth from the spacing alone).
  EXPECT_NEAR(tile_inflow_rate(0.5, 1.5, 0.1, 20.0, 0.1, 1.0, 30.0, true), 3.474222170294e-6, 1e-17);
  EXPECT_NEAR(tile_inflow_rate(0.5, 8.0, 0.1, 20.0, 0.1, 1.0, 30.0, true), 4.896856690206e-6, 1e-17);
}

// Three grates of side 1 m take from a cell of 2,500 m2. Below 0.4 ft of
// head each is a weir, q = K d^1.5, so a cell that gets no water drains as
// d^-1/2 = d0^-1/2 + 3 K t / (2 A); with inflow so small against a huge
// cell that the grates hardly lower it, a depth rising evenly from 0 to D
// over T gives 3 K D^1.5 T / 2.5.
TEST(InletCapture, AStepsCaptureFollowsTheDepthThroughTheStep) {
  const double K = inlet_capture_rate(0.1, 1.0, 0.5) / std::pow(0.1, 1.5);
  const double c = 3.0 * K;
  const auto drained = [c](double t) { return (0.1 - std::pow(std::pow(0.1, -0.5) + c * t / 5000.0, -2.0)) * 2500.0; };
  // Draining from 0.1 m over ten minutes, and over a second.
  EXPECT_NEAR(inlet_capture_volume(0.1, 0.1, 2500.0, 600.0, 3.0, 1.0, 0.5), drained(600.0), 0.002 * drained(600.0));
  EXPECT_NEAR(inlet_capture_volume(0.1, 0.1, 2500.0, 1.0, 3.0, 1.0, 0.5), drained(1.0), 1e-4 * drained(1.0));
  // The same with no depth before (a run's first update) starts from the
  // depth now.
  EXPECT_DOUBLE_EQ(inlet_capture_volume(std::nan(""), 0.1, 2500.0, 600.0, 3.0, 1.0, 0.5),
                   inlet_capture_volume(0.1, 0.1, 2500.0, 600.0, 3.0, 1.0, 0.5));
  // A rising depth: the step's water is taken at the depths it rose
  // through, not at its last (which would take 2.5 times as much).
  const double rising = c * std::pow(0.1, 1.5) * 600.0 / 2.5;
  EXPECT_NEAR(inlet_capture_volume(0.0, 0.1, 1e6, 600.0, 3.0, 1.0, 0.5), rising, 0.005 * rising);
}

TEST(InletCapture, NeverTakesMoreThanTheCellHolds) {
  const struct {
    const char* what;
    double start, end, area, dt, grates, side, dia, most, least;
  } cases[] = {
      // Grates far larger than the water: all of it, no more.
      {"a small cell under big grates", 0.0, 0.05, 1.0, 300.0, 9.0, 10.0, 5.0, 0.05, 0.0499},
      {"a cell the surface drained", 0.3, 0.01, 1.0, 300.0, 9.0, 10.0, 5.0, 0.01, 0.0099},
      {"a dry cell", 0.2, 0.0, 2500.0, 300.0, 3.0, 1.0, 0.5, 0.0, 0.0},
      {"a negative depth", 0.2, -0.01, 2500.0, 300.0, 3.0, 1.0, 0.5, 0.0, 0.0},
      {"no grates", 0.1, 0.1, 2500.0, 300.0, 0.0, 1.0, 0.5, 0.0, 0.0},
      {"no time", 0.1, 0.1, 2500.0, 0.0, 3.0, 1.0, 0.5, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    const double v = inlet_capture_volume(c.start, c.end, c.area, c.dt, c.grates, c.side, c.dia);
    EXPECT_LE(v, c.most * c.area) << c.what;
    EXPECT_GE(v, c.least * c.area) << c.what;
  }
}

}  // namespace
