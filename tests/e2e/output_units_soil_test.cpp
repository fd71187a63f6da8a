// The soil and groundwater outputs through the real binary, each number
// checked against the volumes the run itself prints: the water contents of
// the Richards columns, the Green-Ampt maps and hot starts, and the aquifer's
// heads and recharge. The three fixtures are the plus-shaped watershed of
// five 100 m cells (positions 1, 3, 4, 5 and 7 of its 3 x 3 grid).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

constexpr double cell_area = 100.0 * 100.0;
// The five cells as (row, column), in cell order, and their grid positions.
constexpr int cell_rows[] = {1, 2, 2, 2, 3}, cell_cols[] = {2, 1, 2, 3, 2};
constexpr std::size_t cell_positions[] = {1, 3, 4, 5, 7};

double summary_value(const std::string& summary, const std::string& label) {
  return summary_number(summary, "", label);
}

double cells_sum(const std::vector<double>& grid) {
  double s = 0.0;
  for (std::size_t p : cell_positions) s += grid.at(p);
  return s;
}

// OUT_THETA_LOCATION in a Richards run lists every column node of every
// cell (60 nodes of 1 cm): the water contents, m3/m3, x 1 cm x the cell
// area are the soil volume the summary prints, at the start and at the end.
// SURF_MOIST and WRITE_SM_HOTSTART hold the top node's content, INF_DEPTH
// the depth infiltrated (m): rain of 18 mm/h below the sand's conductivity
// all enters, so the map at 110.5 minutes holds 110.5 / 120 of the run's.
TEST(OutputUnitsSoilE2E, RichardsWaterContentsHoldTheSoilVolume) {
  temp_dir dir;
  std::string list = "5 60\n";
  for (int c = 0; c < 5; ++c) {
    // Appended piece by piece: "literal" + string trips a false -Wrestrict in g++ 12.
    list += std::to_string(cell_rows[c]);
    list += ' ';
    list += std::to_string(cell_cols[c]);
    list += " 60";
    for (int k = 1; k <= 60; ++k) {
      list += ' ';
      list += std::to_string(k);
    }
    list += '\n';
  }
  const e2e_result r = run_fixture_project(
      dir.path(), "richards", "sand.prj",
      {{"HYD_FREQ            10", "HYD_FREQ            0.5"},
       {"", "MAP_TYPE 1\nMAP_FREQ 10\nSURF_MOIST moist.dat\nINF_DEPTH inf.dat\nWRITE_SM_HOTSTART sm.hot\n"}},
      {{"theta.loc", list}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = summary_value(s, "Initial volume in soils="), final_volume = summary_value(s, "Final volume in soils=");
  ASSERT_NEAR(initial, 2400.0, 0.01);
  ASSERT_GT(final_volume, initial + 1000.0);

  const std::vector<std::vector<double>> theta = number_rows(read_file(dir / "theta.out"));
  ASSERT_EQ(theta.size(), 241u);  // every 30 s pass of two hours
  const auto column_water = [](const std::vector<double>& row) {
    double w = 0.0;
    for (std::size_t k = 1; k < row.size(); ++k) w += row[k] * 0.01 * cell_area;
    return w;
  };
  ASSERT_EQ(theta.front().size(), 1u + 5u * 60u);
  EXPECT_NEAR(column_water(theta.front()), initial, 0.05);
  EXPECT_NEAR(column_water(theta.back()), final_volume, 0.05);

  // The top node of each cell: the hot start at the end, the map at its time.
  const std::vector<double> hot = raster_values(read_file(dir / "sm.hot"));
  const dataset_blocks moist(read_file(dir / "moist.dat"));
  ASSERT_EQ(moist.times.size(), 12u);
  const double at = moist.times.back();
  const auto row = std::find_if(theta.begin(), theta.end(), [at](const auto& t) { return t[0] == at; });
  ASSERT_NE(row, theta.end()) << at;
  for (std::size_t c = 0; c < 5; ++c) {
    EXPECT_NEAR(hot.at(cell_positions[c]), theta.back()[1 + 60 * c], 1e-6) << c;
    EXPECT_NEAR(moist.values.back()[cell_positions[c]], (*row)[1 + 60 * c], 1e-6) << c;
  }

  const dataset_blocks inf(read_file(dir / "inf.dat"));
  EXPECT_NEAR(cells_sum(inf.values.back()) * cell_area,
              summary_value(s, "volume of infiltrated water:") * inf.times.back() / 120.0, 0.5);
}

// Green-Ampt with 36 mm/h for an hour: INF_DEPTH (m) over the cells is the
// infiltrated volume (its last map a pass before the end); RATE_OF_INFIL
// (cm/h) every minute gives it again; the rain still falls at the end, so
// FLOOD_GRID, each cell's largest depth (m), is the final depth that
// WRITE_OV_HOTSTART holds, and both give the final surface volume;
// SURF_MOIST and WRITE_SM_HOTSTART give the content the wetted profile
// holds over the soil-moisture depth (0.4 m): what each cell took in on top
// of its initial content of 0.15, so that over the cells they give the
// infiltrated volume again.
TEST(OutputUnitsSoilE2E, GreenAmptMapsAndHotStartsHoldTheRunsVolumes) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(dir.path(), "infiltration", "ga.prj",
                                           {{"", "MAP_TYPE 1\nMAP_FREQ 1\nINF_DEPTH inf.dat\nRATE_OF_INFIL rate.dat\n"
                                                 "DEPTH depth.dat\nFLOOD_GRID flood.dat\nSURF_MOIST moist.dat\n"
                                                 "WRITE_OV_HOTSTART ov.hot\nWRITE_SM_HOTSTART sm.hot\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double infiltrated = summary_value(s, "Total amount of infiltration=");
  const double surface = summary_value(s, "Final volume on surface=");
  ASSERT_GT(infiltrated, 500.0);
  ASSERT_GT(surface, 300.0);

  const dataset_blocks inf(read_file(dir / "inf.dat")), rate(read_file(dir / "rate.dat"));
  ASSERT_EQ(inf.times.size(), 60u);
  EXPECT_NEAR(cells_sum(inf.values.back()) * cell_area, infiltrated, 0.015 * infiltrated);
  double by_rate = 0.0;
  for (const auto& v : rate.values) by_rate += cells_sum(v) / 100.0 / 3600.0 * 60.0 * cell_area;
  EXPECT_NEAR(by_rate, infiltrated, 0.02 * infiltrated);

  const dataset_blocks depth(read_file(dir / "depth.dat")), flood(read_file(dir / "flood.dat"));
  ASSERT_EQ(flood.values.size(), 1u);
  const std::vector<double> ov = raster_values(read_file(dir / "ov.hot"));
  for (std::size_t p : cell_positions) {
    for (const auto& v : depth.values) EXPECT_GE(flood.values[0][p], v[p]) << p;
    EXPECT_NEAR(flood.values[0][p], ov.at(p), 1e-6) << p;
  }
  EXPECT_NEAR(cells_sum(ov) * cell_area, surface, 0.05);

  const std::vector<double> sm = raster_values(read_file(dir / "sm.hot"));
  const dataset_blocks moist(read_file(dir / "moist.dat"));
  constexpr double layer = 0.4, initial = 0.15;
  double held = 0.0;
  for (std::size_t p : cell_positions) {
    EXPECT_GT(sm.at(p), initial) << p;
    held += (sm.at(p) - initial) * layer * cell_area;
    // The last map, a pass before the end, against that pass's infiltrated depth.
    EXPECT_NEAR((moist.values.back()[p] - initial) * layer, inf.values.back()[p], 1e-6) << p;
  }
  EXPECT_NEAR(held, infiltrated, 1e-6 * infiltrated + 0.05);
}

// Green-Ampt with redistribution, 3.6 mm of rain on the five cells: the
// zone takes what infiltrated into its upper layer (the whole 0.4 m zone
// here), so WRITE_SM_HOTSTART's content less the initial 0.15, over that
// layer, gives the infiltrated volume again (all but the last step's, which
// the zone takes at its next step).
TEST(OutputUnitsSoilE2E, RedistributionHotStartHoldsTheInfiltratedWater) {
  temp_dir dir;
  const e2e_result r =
      run_fixture_project(dir.path(), "infiltration", "redist.prj", {{"", "WRITE_SM_HOTSTART sm.hot\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const double infiltrated = summary_value(read_file(dir / "summary.txt"), "Total amount of infiltration=");
  ASSERT_GT(infiltrated, 100.0);
  const std::vector<double> sm = raster_values(read_file(dir / "sm.hot"));
  double held = 0.0;
  for (std::size_t p : cell_positions) {
    EXPECT_GT(sm.at(p), 0.15) << p;
    held += (sm.at(p) - 0.15) * 0.4 * cell_area;
  }
  EXPECT_NEAR(held, infiltrated, 0.01 * infiltrated);
}

// The aquifer (porosity 0.3, bottom at -20 m) under a soil zone that drains
// into it: GW_WELL_LEVEL at every cell, GW_OUTPUT and the hot start
// `hotstart_file` are water-table elevations (m), whose saturated thickness x
// porosity x area is the groundwater volume the summary prints; the
// recharge maps are in cm: the cumulative map over the cells is the
// recharge the summary books (its last map a pass before the end), and the
// increments add up to it.
TEST(OutputUnitsSoilE2E, AquiferHeadsAndRechargeHoldTheRunsVolumes) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(
      dir.path(), "groundwater", "redist.prj",
      {{"table_high.map", "table.map"},
       {"RAIN_INTENSITY      3.6", "RAIN_INTENSITY      100"},
       {"TOT_TIME            60", "TOT_TIME            600"},
       {"", "MAP_TYPE 1\nMAP_FREQ 1\nGW_OUTPUT head.dat\nGW_RECHARGE_CUM cum.dat\nGW_RECHARGE_INC inc.dat\n"
            "OUT_WELL_LOCATION wells.txt\nGW_WELL_LEVEL wells.out\n"}},
      {{"wells.txt", "5\n1 2\n2 1\n2 2\n2 3\n3 2\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = summary_value(s, "Initial volume in groundwater=");
  const double final_volume = summary_value(s, "Final volume in groundwater=");
  const double recharge = summary_value(s, "Total recharge inputs to groundwater=");
  ASSERT_GT(final_volume, initial + 100.0);
  ASSERT_GT(recharge, 100.0);
  const auto aquifer = [](double head) { return (head + 20.0) * 0.3 * cell_area; };

  const std::vector<std::vector<double>> wells = number_rows(read_file(dir / "wells.out"));
  ASSERT_EQ(wells.size(), 61u);
  ASSERT_EQ(wells.back().size(), 6u);
  double start = 0.0, end = 0.0;
  for (std::size_t c = 1; c <= 5; ++c) {
    start += aquifer(wells.front()[c]);
    end += aquifer(wells.back()[c]);
  }
  EXPECT_NEAR(start, initial, 0.05);
  EXPECT_NEAR(end, final_volume, 0.05);

  const std::vector<double> hot = raster_values(read_file(dir / "hotstart_file"));
  const dataset_blocks head(read_file(dir / "head.dat"));
  for (std::size_t c = 0; c < 5; ++c) {
    EXPECT_NEAR(hot.at(cell_positions[c]), wells.back()[c + 1], 1e-6) << c;
    EXPECT_NEAR(head.values.back()[cell_positions[c]], wells.back()[c + 1], 1e-3) << c;
  }

  const dataset_blocks cum(read_file(dir / "cum.dat")), inc(read_file(dir / "inc.dat"));
  ASSERT_EQ(cum.times.size(), 600u);
  EXPECT_NEAR(cells_sum(cum.values.back()) / 100.0 * cell_area, recharge, 0.005 * recharge);
  double increments = 0.0;
  for (const auto& v : inc.values) increments += cells_sum(v);
  EXPECT_NEAR(increments, cells_sum(cum.values.back()), 1e-4);
}

}  // namespace
}  // namespace torva_test
