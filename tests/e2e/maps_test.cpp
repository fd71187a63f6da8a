// Map outputs through the real binary: a plus-shaped watershed of five
// 100 m cells under 36 mm/h of rain for 30 minutes, TIMESTEP 30 s, an hour,
// maps every 10 minutes (every 20 passes, one pass after each round time).
// ASCII grids, ASCII and binary data sets with their end records, the flood
// grid, the thread count, and maps that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

constexpr int positions = 9;  // 3 x 3

// Runs a fixture's project with extra cards, after making the given folders.
struct map_run {
  temp_dir dir;
  e2e_result result;
  explicit map_run(const std::string& cards, const std::vector<std::string>& folders = {},
                   const std::string& fixture = "maps", const std::string& project = "maps.prj") {
    fs::copy(std::string(TORVA_TEST_DATA) + "/" + fixture, dir.path(), fs::copy_options::recursive);
    for (const std::string& f : folders) fs::create_directories(dir / f);
    set_cards(dir / project, cards);
    e2e_case c;
    c.args = {project};
    result = run_torva(c, dir.path().string());
  }
  std::string file(const std::string& name) const { return read_file(dir / name); }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// An ASCII data set read back: the header lines, then per step its time and
// values; `ended` when the last line is the end record.
struct ascii_dataset {
  std::vector<std::string> header;
  std::vector<double> times;
  std::vector<std::vector<int>> flags;
  std::vector<std::vector<double>> values;
  bool ended = false;
  std::size_t stray_lines = 0;

  explicit ascii_dataset(const std::string& text) {
    const std::vector<std::string> l = lines_of(text);
    std::size_t i = 0;
    for (; i < l.size() && i < 7; ++i) header.push_back(l[i]);
    while (i < l.size() && l[i].starts_with("TS 1 ") && i + 2 * positions < l.size()) {
      times.push_back(std::stod(l[i].substr(5)));
      std::vector<int> f;
      std::vector<double> v;
      for (int k = 1; k <= positions; ++k) f.push_back(std::stoi(l[i + k]));
      for (int k = 1; k <= positions; ++k) v.push_back(std::stod(l[i + positions + k]));
      flags.push_back(f);
      values.push_back(v);
      i += 1 + 2 * positions;
    }
    ended = i + 1 == l.size() && l[i] == "ENDDS";
    stray_lines = l.size() - i - (ended ? 1 : 0);
  }
};

const std::vector<int> plus_flags = {0, 1, 0, 1, 1, 1, 0, 1, 0};

const std::string dataset_cards =
    "DEPTH depth.dat\nDISCHARGE discharge.dat\nDIS_RAIN rain.dat\nFLOOD_GRID flood.dat\n";

TEST(MapsE2E, AsciiDataSetsStepOnePassAfterEachRoundTimeAndEnd) {
  map_run r("MAP_TYPE 1\n" + dataset_cards);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  const std::vector<double> times = {0.5, 10.5, 20.5, 30.5, 40.5, 50.5};
  const struct {
    const char* file;
    const char* objid;
    const char* name;
  } sets[] = {{"depth.dat", "OBJID 1010", "NAME depth"},
              {"discharge.dat", "OBJID 1011", "NAME discharge"},
              {"rain.dat", "OBJID 1012", "NAME rain"}};
  for (const auto& s : sets) {
    SCOPED_TRACE(s.file);
    const ascii_dataset d(r.file(s.file));
    EXPECT_EQ(d.header, (std::vector<std::string>{"DATASET", "OBJTYPE grid2d", "BEGSCL", s.objid, "ND 9", "NC 9",
                                                  s.name}));
    EXPECT_EQ(d.times, times);
    for (const auto& f : d.flags) EXPECT_EQ(f, plus_flags);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.stray_lines, 0u);
  }
  // The rain map: 36 mm/h on every cell while it rains, 0 outside and after.
  const ascii_dataset rain(r.file("rain.dat"));
  for (int k = 0; k < positions; ++k) {
    EXPECT_EQ(rain.values[1][k], plus_flags[k] ? 36.0 : 0.0) << k;
    EXPECT_EQ(rain.values[4][k], 0.0) << k;
  }
  // The flood grid: one step at the end of the run with the largest depth of
  // every cell, never below a depth any map time showed.
  const ascii_dataset depth(r.file("depth.dat"));
  const ascii_dataset flood(r.file("flood.dat"));
  EXPECT_EQ(flood.header[3], "OBJID 1021");
  ASSERT_EQ(flood.times.size(), 1u);
  EXPECT_GE(flood.times[0], 59.0);
  EXPECT_TRUE(flood.ended);
  for (int k = 0; k < positions; ++k) {
    double largest = 0.0;
    for (const auto& v : depth.values) largest = std::max(largest, v[k]);
    EXPECT_GE(flood.values[0][k], largest - 1e-6) << k;
    if (plus_flags[k]) {
      EXPECT_GT(flood.values[0][k], 0.0) << k;
    }
  }
}

// The discharge map holds the water leaving each cell in m3/s: at the outlet
// cell it follows the outlet hydrograph (written every pass here, so both
// name the same minute), and a headwater cell never sends more than the
// 0.1 m3/s of rain that falls on its 100 m x 100 m.
TEST(MapsE2E, DischargeMapIsInCubicMetresPerSecondAndMeetsTheHydrographAtTheOutlet) {
  map_run r("MAP_TYPE 1\nDISCHARGE discharge.dat\nHYD_FREQ 0.5\n");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  std::map<double, double> hydrograph;
  std::istringstream hyd(r.file("outlet.hyd"));
  for (double t = 0.0, q = 0.0; hyd >> t >> q;) hydrograph[t] = q;
  const ascii_dataset d(r.file("discharge.dat"));
  ASSERT_EQ(d.times.size(), 6u);
  constexpr int outlet = 7, headwater = 1;  // positions (3, 2) and (1, 2)
  int compared = 0;
  for (std::size_t k = 0; k < d.times.size(); ++k) {
    SCOPED_TRACE(d.times[k]);
    ASSERT_EQ(hydrograph.count(d.times[k]), 1u);
    const double q = hydrograph[d.times[k]];
    if (q > 0.01) {
      EXPECT_NEAR(d.values[k][outlet], q, 0.05 * q);
      ++compared;
    }
    EXPECT_LT(d.values[k][headwater], 0.1);
  }
  EXPECT_GE(compared, 4);
}

std::int32_t int32_at(const std::string& b, std::size_t at) {
  const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return static_cast<std::int32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
}

double double_at(const std::string& b, std::size_t at) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TEST(MapsE2E, BinaryDataSetsHoldTheSameStepsAsTheTextForm) {
  map_run text("MAP_TYPE 1\n" + dataset_cards);
  map_run bin("MAP_TYPE 2\n" + dataset_cards);
  ASSERT_EQ(bin.result.status, 0) << bin.result.out;
  constexpr std::size_t header = 100, step = 4 + 2 + 8 + positions * 2 + positions * 8;
  for (const char* name : {"depth.dat", "discharge.dat", "rain.dat", "flood.dat"}) {
    SCOPED_TRACE(name);
    const std::string b = bin.file(name);
    const ascii_dataset t(text.file(name));
    ASSERT_EQ(b.size(), header + t.times.size() * step + 4);
    const std::int32_t cards[] = {3000, 100, 4, 110, 8, 120, 2, 130, 160};
    for (std::size_t i = 0; i < std::size(cards); ++i) EXPECT_EQ(int32_at(b, 4 * i), cards[i]) << i;
    EXPECT_EQ(int32_at(b, 44), 9);
    EXPECT_EQ(int32_at(b, 52), 9);
    EXPECT_EQ(int32_at(b, b.size() - 4), 210);
    for (std::size_t s = 0; s < t.times.size(); ++s) {
      const std::size_t at = header + s * step;
      EXPECT_EQ(int32_at(b, at), 200);
      EXPECT_EQ(b[at + 4], 1);
      EXPECT_EQ(b[at + 5], 0);
      EXPECT_EQ(double_at(b, at + 6), t.times[s]);
      for (int k = 0; k < positions; ++k) {
        EXPECT_EQ(b[at + 14 + 2 * static_cast<std::size_t>(k)], plus_flags[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(double_at(b, at + 14 + 2 * positions + 8 * static_cast<std::size_t>(k)), t.values[s][k], 5e-7);
      }
    }
  }
}

TEST(MapsE2E, SeparateGridsAreNumberedPerMapTimeInTheCardsFolder) {
  map_run r("MAP_TYPE 0\nDEPTH maps\\\nDISCHARGE maps\nDIS_RAIN maps/\nFLOOD_GRID flood.asc\n", {"maps"});
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_NE(r.result.out.find("opening file maps/depth.0001.asc\n"), std::string::npos);
  for (int n = 1; n <= 6; ++n)
    for (const char* base : {"depth", "discharge", "rain"}) {
      char name[64];
      std::snprintf(name, sizeof name, "maps/%s.%04d.asc", base, n);
      EXPECT_TRUE(fs::exists(r.dir / name)) << name;
    }
  EXPECT_FALSE(fs::exists(r.dir / "maps/depth.0007.asc"));
  const std::string head = "ncols \t3\nnrows \t3\nxllcenter     50.00\nyllcenter     50.00\ncellsize    100.00\n"
                           "NODATA_value -9999.99\n";
  EXPECT_EQ(r.file("maps/rain.0002.asc"),
            head + "-9999.9900 36.0000 -9999.9900 \n36.0000 36.0000 36.0000 \n-9999.9900 36.0000 -9999.9900 \n");
  const std::string flood = r.file("flood.asc");
  EXPECT_EQ(flood.substr(0, head.size()), head);
  EXPECT_EQ(lines_of(flood).size(), 9u);
}

TEST(MapsE2E, OneAndFourThreadsWriteByteIdenticalMaps) {
  const std::string cards = "DEPTH depth.dat\nDISCHARGE discharge.dat\nFLOOD_GRID flood.dat\n";
  map_run one("MAP_TYPE 2\nNUM_THREADS 1\n" + cards);
  map_run four("MAP_TYPE 2\nNUM_THREADS 4\n" + cards);
  ASSERT_EQ(one.result.status, 0) << one.result.out;
  ASSERT_EQ(four.result.status, 0) << four.result.out;
  for (const char* name : {"depth.dat", "discharge.dat", "flood.dat", "outlet.hyd"})
    EXPECT_TRUE(one.file(name) == four.file(name)) << name;
  map_run grids1("MAP_TYPE 0\nNUM_THREADS 1\nDEPTH maps\nDISCHARGE maps\n", {"maps"});
  map_run grids4("MAP_TYPE 0\nNUM_THREADS 4\nDEPTH maps\nDISCHARGE maps\n", {"maps"});
  for (const char* name : {"maps/depth.0003.asc", "maps/discharge.0003.asc"})
    EXPECT_TRUE(grids1.file(name) == grids4.file(name)) << name;
}

// Saturated soil (moisture at porosity 0.45) under 360 mm/h: every cell
// takes the conductivity of 3.6 cm/h times its area factor (0.75, 0.5, 1,
// 0.9, 0.25 in cell order) from the first step on, so the rate maps hold
// those values, the infiltrated depth grows by them through the run (never
// reset by a map time) and the surface moisture stays at porosity.
TEST(MapsE2E, SoilMapsOfASaturatedSoilFollowTheConductivity) {
  map_run r("MAP_TYPE 1\nMAP_FREQ 10\nINF_DEPTH infdep.dat\nRATE_OF_INFIL infrate.dat\nSURF_MOIST smoist.dat\n",
            {}, "infiltration", "ga_area.prj");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  const double factor[positions] = {0, 0.75, 0, 0.5, 1.0, 0.9, 0, 0.25, 0};
  const ascii_dataset rate(r.file("infrate.dat"));
  const ascii_dataset depth(r.file("infdep.dat"));
  const ascii_dataset moist(r.file("smoist.dat"));
  EXPECT_EQ(rate.header[3], "OBJID 1014");
  EXPECT_EQ(depth.header[3], "OBJID 1013");
  EXPECT_EQ(moist.header[3], "OBJID 1015");
  ASSERT_EQ(rate.times.size(), 6u);
  EXPECT_NEAR(rate.times[0], 10.0 / 60.0, 1e-6);  // one 10 s step after the start
  EXPECT_NEAR(rate.times[1], 10.0 + 10.0 / 60.0, 1e-6);
  for (std::size_t s = 0; s < rate.times.size(); ++s) {
    SCOPED_TRACE(rate.times[s]);
    EXPECT_TRUE(rate.ended && depth.ended && moist.ended);
    for (int k = 0; k < positions; ++k) {
      EXPECT_NEAR(rate.values[s][k], 3.6 * factor[k], 1e-6) << k;
      EXPECT_NEAR(moist.values[s][k], plus_flags[k] ? 0.45 : 0.0, 1e-6) << k;
      // m: 0.036 m/h x factor x the elapsed hours (0.0061 m at 10 min 10 s on cell 3).
      const double hand = 0.036 * factor[k] * depth.times[s] / 60.0;
      EXPECT_NEAR(depth.values[s][k], hand, 1e-6) << k;
    }
  }
}

class MapFailureE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(MapFailureE2E, Case) { check_case(GetParam()); }

const e2e_case map_failure_cases[] = {
    // A missing folder of grid files is made at set-up; a data set names a
    // file, which the set-up opens.
    {.name = "missing_grid_folder_is_made",
     .fixture = "maps",
     .args = {"maps_nofolder.prj"},
     .stdout_has = {"opening file nosuch/depth.0001.asc\n"},
     .files_exist = {"nosuch/depth.0001.asc", "outlet.hyd", "summary.txt"}},
    {.name = "data_set_that_cannot_be_opened_is_named_at_set_up",
     .fixture = "maps",
     .args = {"maps_nodataset.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: Can't open output file: nosuch/depth.dat\n"},
     .stdout_lacks = {"Running....\n"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, MapFailureE2E, ::testing::ValuesIn(map_failure_cases),
                         [](const auto& info) { return info.param.name; });

// A pond holds its water as a level, not as cell depths: the depth grids and
// the flood grid show it over its cell (the bowl's middle cell, ground 99 m,
// the pond starting at 99.95 m and rising with the rain).
TEST(MapsE2E, DepthAndFloodGridsShowThePond) {
  map_run r("MAP_TYPE 0\nMAP_FREQ 10\nDEPTH maps\nFLOOD_GRID flood.asc\n", {"maps"}, "lakes", "lake_rain.prj");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  const auto middle = [&](const std::string& name) {
    const std::vector<std::string> l = lines_of(r.file(name));
    EXPECT_EQ(l.size(), 9u) << name;
    std::istringstream row(l.size() > 7 ? l[7] : "");
    double a = 0.0, b = 0.0;
    row >> a >> b;
    return b;
  };
  EXPECT_NEAR(middle("maps/depth.0001.asc"), 0.95, 0.05);
  const double last = middle("maps/depth.0003.asc");
  EXPECT_GT(last, 0.95);
  EXPECT_GE(middle("flood.asc"), last - 1e-4);
}

}  // namespace
}  // namespace torva_test
