// The outfalls' split of their water, the manhole pond's storage and the
// shapes of network the reader refuses, against hand-worked cases.
#include <gtest/gtest.h>

#include <vector>

#include "sewer/manhole_pond.h"
#include "sewer/network_shape.h"
#include "sewer/outfall_exchange.h"

namespace {

TEST(OutfallSplit, EveryVolumeTakesOnePath) {
  struct row {
    const char* name;
    double passed, held;
    bool receiver;
    outfall_split want;
  } rows[] = {
      {"outflow onto a cell", 2.5, 0.0, true, {2.5, 0.0, 0.0}},
      {"backflow the cell can give", -1.0, 3.0, true, {-1.0, 0.0, 0.0}},
      {"backflow beyond the cell's water", -5.0, 1.5, true, {-1.5, 3.5, 0.0}},
      {"backflow from a dry receiver", -2.0, 0.0, true, {0.0, 2.0, 0.0}},
      {"a receiver holding less than nothing gives nothing", -2.0, -0.5, true, {0.0, 2.0, 0.0}},
      {"outflow to a plain fixed head", 4.0, 9.0, false, {0.0, 0.0, 4.0}},
      {"inflow from a plain fixed head", -4.0, 9.0, false, {0.0, 4.0, 0.0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const outfall_split s = split_outfall_volume(r.passed, r.held, r.receiver);
    EXPECT_DOUBLE_EQ(s.to_receiver, r.want.to_receiver);
    EXPECT_DOUBLE_EQ(s.from_boundary, r.want.from_boundary);
    EXPECT_DOUBLE_EQ(s.to_boundary, r.want.to_boundary);
    // What left the network is what the receiver and the boundary got.
    EXPECT_DOUBLE_EQ(s.to_receiver + s.to_boundary - s.from_boundary, r.passed);
  }
}

// A junction of 1 m2 standing 0.2 m above its rim takes in 50 m3 from a
// 2500 m2 cell: (50 + 1 x 0.2) / 2501 m above the rim, its water kept.
TEST(ManholePond, ThePondedLevelKeepsTheWater) {
  const double rim = 99.5, plan = 1.0, pond = 2500.0;
  const double level = pooled_level(plan, pond, rim, rim + 0.2, 50.0);
  EXPECT_NEAR(level - rim, 50.2 / 2501.0, 1e-12);
  EXPECT_NEAR(plan * (level - (rim + 0.2)) + pond_volume(pond, rim, level), 50.0, 1e-9);
  // With a dry cell the shaft's water spreads over the cell.
  EXPECT_NEAR(pooled_level(plan, pond, rim, rim + 2.0, 0.0) - rim, 2.0 / 2501.0, 1e-12);
}

TEST(ManholePond, StorageWidthBetweenTwoHeads) {
  const double rim = 10.0, plan = 2.0, pond = 100.0;
  struct row {
    const char* name;
    double h0, h1;
    bool between;
    double width;
  } rows[] = {
      {"below the rim", 9.0, 9.5, true, 2.0},
      {"above the rim", 10.2, 10.5, true, 102.0},
      // 0.5 m below and 0.5 m above the rim: (2 x 1 + 100 x 0.5) / 1.
      {"across the rim", 9.5, 10.5, true, 52.0},
      {"falling across it", 10.5, 9.5, true, 52.0},
      {"at the start only, below", 9.9, 0.0, false, 2.0},
      {"at the start only, at the rim", 10.0, 0.0, false, 102.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(pond_store_width(plan, pond, rim, r.h0, r.h1, r.between), r.width, 1e-9);
  }
}

// The head at which a shaft of 2 m2 (bottom 7 m) with a pond of 100 m2
// above its rim (10 m) holds a volume gives that volume back.
TEST(ManholePond, TheLevelHoldingAVolumeInvertsTheStorage) {
  const double plan = 2.0, pond = 100.0, bottom = 7.0, rim = 10.0;
  struct row {
    const char* name;
    double water, level;
  } rows[] = {
      {"nothing", 0.0, 7.0},
      {"less than nothing", -3.0, 7.0},
      {"in the shaft", 4.0, 9.0},
      {"the shaft full", 6.0, 10.0},
      // 6 m3 fill the shaft, 51 more rise 0.5 m over 102 m2.
      {"above the rim", 57.0, 10.5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const double level = level_holding(plan, pond, bottom, rim, r.water);
    EXPECT_NEAR(level, r.level, 1e-12);
    if (r.water >= 0.0) {
      EXPECT_NEAR(shaft_and_pond_water(plan, pond, bottom, rim, level), r.water, 1e-9);
    }
  }
  // Without a pond the shaft rises past its rim. A ground below the bottom
  // (a set-up warning) ponds from the ground: 100 m3 up to the bottom, then
  // over both areas.
  EXPECT_NEAR(level_holding(plan, 0.0, bottom, rim, 10.0), 12.0, 1e-12);
  EXPECT_NEAR(level_holding(plan, pond, bottom, 6.0, 51.0), 6.51, 1e-12);
  EXPECT_NEAR(level_holding(plan, pond, bottom, 6.0, 151.0), 7.5, 1e-12);
}

TEST(NetworkShape, CyclesWithoutAWayOutAndGroupsWithoutOutfalls) {
  struct row {
    const char* name;
    int J;
    std::vector<int> us, ds;  // index 0 unused
    std::vector<int> outfalls;
    std::vector<int> cycle, group;
  } rows[] = {
      {"a chain to its outfall", 3, {0, 1, 2}, {0, 2, 3}, {3}, {}, {}},
      {"parallel downhill paths", 4, {0, 1, 1, 3, 2}, {0, 2, 3, 2, 4}, {4}, {}, {}},
      {"a circle with a way out", 4, {0, 1, 2, 3, 3}, {0, 2, 3, 1, 4}, {4}, {}, {}},
      {"a circle fed from the outfall's side", 4, {0, 1, 2, 3, 4}, {0, 2, 3, 1, 3}, {4}, {1, 2, 3}, {}},
      {"a circle beside a separate outfall chain", 5, {0, 4, 1, 2, 3}, {0, 5, 2, 3, 1}, {5}, {2, 3, 4}, {1, 2, 3}},
      {"no outfall", 2, {0, 1}, {0, 2}, {}, {}, {1, 2}},
      {"a lone junction is not a group", 3, {0, 1}, {0, 2}, {2}, {}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<bool> outfall(static_cast<std::size_t>(r.J) + 1, false);
    for (int j : r.outfalls) outfall[static_cast<std::size_t>(j)] = true;
    EXPECT_EQ(cycle_without_outlet(r.J, r.us, r.ds, outfall), r.cycle);
    EXPECT_EQ(group_without_outfall(r.J, r.us, r.ds, outfall), r.group);
  }
}

}  // namespace
