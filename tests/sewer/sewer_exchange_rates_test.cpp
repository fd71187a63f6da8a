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

}  // namespace
