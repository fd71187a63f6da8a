// Channel lakes: the lake edge moving along the list of cells as the volume
// changes, the water of newly flooded cells, the merge refusal, the
// maximum-extent warning, hourly evaporation, the depth-map array and the
// sediment of the cells a lake takes, which the driver hands over. Every
// extent is checked against the lake's volume over its flooded cells.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "channel/chan_lakes.h"
#include "run/channel_view_of.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "small_watershed.h"
#include "test_support.h"

namespace {

using torva_test::load_small_watershed;
using torva_test::stdout_capture;

// Two rows of three 30 m cells at 100, 100.5, ..., 102.5 m (cell c at
// 100 + (c - 1) x 0.5). Lake 1 lists cells 1, 2, 3, 4, 5 and starts at
// 100.25 m over cell 1 (225 m3); lake 2 lists cell 5 alone and starts at
// 102.25 m over it.
class ChannelLakes : public ::testing::Test {
 protected:
  std::unique_ptr<model_state> ms = init_model_state();
  array1d<double> acc;
  std::string console;

  void SetUp() override { fresh(); }
  // A new run record with the lakes at their initial levels.
  void fresh() {
    error_record.clear();
    summary_log = nullptr;
    ms = init_model_state();
    ASSERT_TRUE(load_small_watershed(*ms, 2, 3, 30.0, {100.0, 100.5, 101.0, 101.5, 102.0, 102.5}, "lakes/two_lakes.chan",
                                     "", console))
        << console;
    alloc_1d_double(acc, 2, "acc");
    ASSERT_EQ(ms->lake_cells[1], 1);
    ASSERT_DOUBLE_EQ(ms->lake_volume[1], 225.0);
    ASSERT_EQ(ms->lake_cells[2], 1);
  }
  void TearDown() override { error_record.clear(); }

  // Adds dv to lake k's volume (as the routing does) and moves the edges.
  bool add_and_extend(int k, double dv) {
    ms->lake_volume[k] += dv;
    return extend();
  }
  bool extend() {
    stdout_capture out;
    const bool ok = chan_lake_extent(view_of_channel(*ms), acc);
    console = out.finish();
    return ok;
  }
  // Water standing over the flooded cells of lake k.
  double volume_over_cells(int k) const {
    double v = 0.0;
    for (int j = 1; j <= ms->lake_cells[k]; ++j) {
      const int c = ms->mask[ms->lakes.lake_search[k][1][j]][ms->lakes.lake_search[k][2][j]];
      v += (ms->lake_elev[k] - ms->elevation[c]) * 900.0;
    }
    return v;
  }
  void expect_consistent(int k) const {
    EXPECT_NEAR(ms->lake_volume[k], volume_over_cells(k), 1e-9);
    EXPECT_DOUBLE_EQ(ms->lake_area[k], ms->lake_cells[k] * 900.0);
    EXPECT_EQ(ms->prevlake_volume[k], ms->lake_volume[k]);
    for (int j = 1; j <= ms->lakes.numpts[k]; ++j) {
      const int c = ms->mask[ms->lakes.lake_search[k][1][j]][ms->lakes.lake_search[k][2][j]];
      EXPECT_EQ(ms->lake_mask[c] == k, j <= ms->lake_cells[k]) << c;
    }
  }
};

struct rise_case {
  const char* name;
  double added;         // m3 added to lake 1
  double water_cell_2;  // overland depth on cell 2 before, m
  int cells;
  double elev;
  double volume;
  double taken;  // overland water the lake took, m3
};

TEST_F(ChannelLakes, RisingLakeFloodsTheCellsItReaches) {
  const rise_case cases[] = {
      {"within_first_cell", 100.0, 0.0, 1, 100.25 + 100.0 / 900.0, 325.0, 0.0},
      {"floods_second_cell", 450.0, 0.0, 2, 100.625, 675.0, 0.0},
      // A level that ends at the next cell's elevation, or less than 1e-7 m
      // above it, leaves that cell dry.
      {"ends_exactly_at_next_cell", 225.0, 0.0, 1, 100.5, 450.0, 0.0},
      {"ends_just_above_next_cell", 225.0 + 0.5e-7 * 900.0, 0.0, 1, 100.5 + 0.5e-7, 450.0 + 0.5e-7 * 900.0, 0.0},
      {"ends_beyond_tolerance", 225.0 + 2e-7 * 900.0, 0.0, 2, 100.5 + 1e-7, 450.0 + 2e-7 * 900.0, 0.0},
      // 0.2 m on a 30 m cell brings 180 m3 into the lake.
      {"takes_the_cells_water", 450.0, 0.2, 2, 100.725, 855.0, 180.0},
  };
  for (const rise_case& r : cases) {
    SCOPED_TRACE(r.name);
    fresh();
    ms->ov_depth[2] = r.water_cell_2;
    ASSERT_TRUE(add_and_extend(1, r.added)) << console;
    EXPECT_EQ(ms->lake_cells[1], r.cells);
    EXPECT_NEAR(ms->lake_elev[1], r.elev, 1e-9);
    EXPECT_NEAR(ms->lake_volume[1], r.volume, 1e-9);
    EXPECT_NEAR(acc[1], r.taken, 1e-9);
    EXPECT_EQ(acc[2], 0.0);
    EXPECT_EQ(ms->new_flooded_grid[2], r.cells == 2 ? 1 : 0);
    if (r.cells == 2) {
      EXPECT_EQ(ms->ov_depth[2], 0.0);
      EXPECT_NE(console.find(r.taken > 0.0 ? "Lake 1 is taking cell 2 with depth 0.200000\n"
                                           : "Lake 1 is taking cell 2 with depth 0.000000\n"),
                std::string::npos)
          << console;
    }
    expect_consistent(1);
    // Lake 2 did not change.
    EXPECT_EQ(ms->lake_volume[2], 225.0);
    EXPECT_EQ(ms->lake_elev[2], 102.25);
  }
}

TEST_F(ChannelLakes, FallingLakeReleasesItsLastCells) {
  ASSERT_TRUE(add_and_extend(1, 450.0));  // two cells at 100.625 m
  ASSERT_EQ(ms->lake_cells[1], 2);

  // A fall that stays above cell 2 keeps both cells.
  ASSERT_TRUE(add_and_extend(1, -112.5));
  EXPECT_EQ(ms->lake_cells[1], 2);
  EXPECT_DOUBLE_EQ(ms->lake_elev[1], 100.5625);
  EXPECT_EQ(ms->new_flooded_grid[2], 0);
  expect_consistent(1);

  // Below cell 2 but above cell 1.
  ASSERT_TRUE(add_and_extend(1, -337.5));
  EXPECT_EQ(ms->lake_cells[1], 1);
  EXPECT_DOUBLE_EQ(ms->lake_elev[1], 100.25);
  EXPECT_EQ(ms->lake_mask[2], 0);
  EXPECT_EQ(ms->new_flooded_grid[2], -1);
  EXPECT_NE(console.find("Removing cell 2 from lake\n"), std::string::npos) << console;
  expect_consistent(1);

  // Emptied: every cell is released; the level stays at the first cell.
  ASSERT_TRUE(add_and_extend(1, 450.0));
  ms->ov_depth[1] = 0.7;  // a stale depth under the lake is cleared on release
  ms->lake_volume[1] = 0.0;
  ASSERT_TRUE(extend());
  EXPECT_EQ(ms->lake_cells[1], 0);
  EXPECT_EQ(ms->lake_area[1], 0.0);
  EXPECT_EQ(ms->lake_volume[1], 0.0);
  EXPECT_DOUBLE_EQ(ms->lake_elev[1], 100.0);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(ms->lake_mask[c], 0) << c;
    EXPECT_EQ(ms->new_flooded_grid[c], -1) << c;
    EXPECT_EQ(ms->ov_depth[c], 0.0) << c;
  }
  EXPECT_NE(console.find("Removing cell 2 from lake\nRemoving cell 1 from lake\n"), std::string::npos) << console;

  // It fills again from its first cell.
  ASSERT_TRUE(add_and_extend(1, 225.0));
  EXPECT_EQ(ms->lake_cells[1], 1);
  EXPECT_DOUBLE_EQ(ms->lake_elev[1], 100.25);
  expect_consistent(1);
}

TEST_F(ChannelLakes, CellsALakeTakesHandTheirSedimentOverOnceInTheOrderTaken) {
  // 2000 m3 more floods cells 2 (100.5 m) and 3 (101 m) but not 4.
  ASSERT_TRUE(add_and_extend(1, 2000.0));
  ASSERT_EQ(ms->lake_cells[1], 3);
  const std::vector<std::pair<int, int>> taken = {{1, 2}, {1, 3}};
  EXPECT_EQ(ms->lake_cells_taken, taken);

  // Class 1 fine, class 2 sand; slots 2 and 3 of a cell hold its loose and
  // deposited sediment.
  ms->ov_sediment = std::make_unique<ov_sed>();
  ms->sed_options.num_sed_classes = 2;
  alloc_3d_double(7, 3, 4, ms->ov_sediment->vol_sed, "vol_sed");
  alloc_1d_int(ms->sand, 2, "sand");
  ms->sand[2] = 1;
  alloc_2d_double(3, 3, ms->sed_vol_overland_to_lake, "sed_vol_overland_to_lake");
  ms->sed_to_lakes_total.assign(3, 0.0);
  array3d<double>& v = ms->ov_sediment->vol_sed;
  v[2][1][2] = 1.0, v[2][1][3] = 2.0, v[2][2][2] = 0.5, v[2][2][3] = 0.25;
  v[3][1][2] = 4.0;
  v[4][1][2] = 8.0;  // not taken: stays on its cell

  for (int pass = 0; pass < 2; ++pass) {  // the second pass finds nothing left
    lake_cells_to_sediment(*ms);
    EXPECT_TRUE(ms->lake_cells_taken.empty());
    EXPECT_EQ(ms->sed_vol_overland_to_lake[1][1], 7.0);
    EXPECT_EQ(ms->sed_to_lakes_total[1], 7.0);
    EXPECT_EQ(ms->sed_vol_overland_to_lake[1][2], 0.0);  // sand stays as the cell's deposit
    EXPECT_EQ(v[2][2][2], 0.0);
    EXPECT_EQ(v[2][2][3], 0.75);
    EXPECT_EQ(v[2][1][2] + v[2][1][3] + v[3][1][2], 0.0);
    EXPECT_EQ(v[4][1][2], 8.0);
  }
}

TEST_F(ChannelLakes, LakeReachingAnotherLakesCellIsRefused) {
  // Enough water to flood cells 2 to 4 and reach cell 5 of lake 2.
  EXPECT_FALSE(add_and_extend(1, 6000.0));
  EXPECT_NE(console.find("Your lake has potentially merged with another lake.....\n"
                         "Current TORVA formulation is not up for this. Will be soon.\n"
                         "TORVA Terminating.\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(ms->lake_mask[5], 2);
}

TEST_F(ChannelLakes, FullExtentWarnsOncePerRunAndRisesOverTheFixedArea) {
  const char* warning =
      "Warning: Lake #2 has reached your specified maximum areal extent\n"
      "This likely means you should increase the maximum water surface elevation\n"
      "The last grid cell coordinates defined in your input file are: [2][2] \n";
  ASSERT_TRUE(add_and_extend(2, 900.0));
  EXPECT_NE(console.find(warning), std::string::npos) << console;
  EXPECT_EQ(ms->lake_cells[2], 1);
  EXPECT_DOUBLE_EQ(ms->lake_elev[2], 103.25);
  expect_consistent(2);
  ASSERT_TRUE(add_and_extend(2, 900.0));
  EXPECT_EQ(console.find("Warning"), std::string::npos) << console;
  EXPECT_DOUBLE_EQ(ms->lake_elev[2], 104.25);

  // A new run warns again.
  fresh();
  ASSERT_TRUE(add_and_extend(2, 900.0));
  EXPECT_NE(console.find(warning), std::string::npos) << console;
}

TEST(ChannelLakeEvaporation, HourlyVolumeByHand) {
  struct evap_case {
    double area, temp, humidity, wind, expected;
  } cases[] = {
      // 1 km2 at 20 C, 50 %, 2 m/s: 1.69e-4 x 172.8 x 0.5 x 6.11 e^(346/293.3) / 24 x 1e4.
      {1e6, 20.0, 50.0, 2.0, 120.93686790869448},
      {900.0, 20.0, 50.0, 2.0, 0.15455714997475067},
      // Below 1 m2 the area term is held at 1e-6 km2.
      {0.5, 20.0, 50.0, 2.0, 0.00012065038751429369},
      {1e6, 20.0, 100.0, 2.0, 0.0},
      {1e6, 20.0, 120.0, 2.0, 0.0},  // humidity above 100 % does not condense water
      {0.0, 20.0, 50.0, 2.0, 0.0},
  };
  for (const evap_case& c : cases)
    EXPECT_NEAR(chan_lake_evaporation(c.area, c.temp, c.humidity, c.wind), c.expected, 1e-12 * (1.0 + c.expected))
        << c.area << " " << c.humidity;
}

TEST_F(ChannelLakes, EvaporationLowersTheLakesAndNeverBelowEmpty) {
  stdout_capture out;
  // Both lakes cover one 900 m2 cell and lose their hour of evaporation.
  const double e1 = chan_lake_evaporation(900.0, 20.0, 50.0, 2.0);
  ASSERT_TRUE(chan_lake_evap(view_of_channel(*ms), 20.0, 50.0, 2.0));
  EXPECT_NEAR(ms->lake_volume[1], 225.0 - e1, 1e-12);
  EXPECT_NEAR(ms->cumulative_lake_evap[1], e1, 1e-15);
  EXPECT_NEAR(ms->lake_elev[1], 100.25 - e1 / 900.0, 1e-12);
  EXPECT_NEAR(ms->lake_evap_total, 2.0 * e1, 1e-15);
  // In this wind they would lose more than they hold: they dry up, giving
  // what they held and no more.
  ms->lake_evap_total = 0.0;
  ASSERT_TRUE(chan_lake_evap(view_of_channel(*ms), 20.0, 50.0, 1e7));
  console = out.finish();
  EXPECT_NEAR(ms->lake_evap_total, 2.0 * (225.0 - e1), 1e-9);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(ms->lake_volume[k], 0.0);
    EXPECT_NEAR(ms->cumulative_lake_evap[k], 225.0, 1e-9);
    EXPECT_EQ(ms->lake_cells[k], 0);
    EXPECT_EQ(ms->lake_area[k], 0.0);
  }
  EXPECT_DOUBLE_EQ(ms->lake_elev[1], 100.0);
  EXPECT_DOUBLE_EQ(ms->lake_elev[2], 102.0);
  EXPECT_EQ(ms->lake_mask[1], 0);
  EXPECT_EQ(ms->lake_mask[5], 0);
}

TEST_F(ChannelLakes, DepthMapShowsTheLakeDepthOnFloodedCells) {
  ASSERT_TRUE(add_and_extend(1, 450.0));  // cells 1 and 2 at 100.625 m
  for (int c = 1; c <= 6; ++c) ms->ov_depth[c] = 0.01 * c;
  array1d<double> out;  // allocated by the call
  lake_depth_for_output(view_of_channel(*ms), true, out);
  ASSERT_EQ(out.size(), 7u);
  const double expected[] = {0.0, 0.625, 0.125, 0.03, 0.04, 0.25, 0.06};
  for (int c = 1; c <= 6; ++c) EXPECT_NEAR(out[c], expected[c], 1e-12) << c;
  lake_depth_for_output(view_of_channel(*ms), false, out);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(out[c], ms->ov_depth[c]) << c;
}

}  // namespace
