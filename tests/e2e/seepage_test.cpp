// Stream seepage through the real binary, on the trapezoid stream of
// tests/data/channel_runs (two links over a 1 x 5 strip of 100 m cells, fed
// 1 m3/s at its head for six hours) with STREAM_LOSS: without a water table
// the stream loses y K / M x P per metre of every wet node, and the
// end-of-run summary books it as the flux from river to groundwater.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/channel_runs";

e2e_result run_trap(temp_dir& dir, const std::string& extra, const std::string& chan_extra = "") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  set_cards(dir / "trap.prj", extra);
  if (!chan_extra.empty()) write_file(dir / "trap.chan", read_file(dir / "trap.chan") + chan_extra);
  e2e_case c;
  c.args = {"trap.prj"};
  return run_torva(c, dir.path().string());
}

double value(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1e300 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(StreamSeepage, LosingStreamBalancesItsChannelVolumes) {
  temp_dir dir;
  // K 0.36 m/h = 1e-4 m/s through a 1 m bed.
  const e2e_result r = run_trap(dir, "STREAM_LOSS\nK_RIVER 0.36\nM_RIVER 1.0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = value(s, "Initial volume in channels=");
  const double points = value(s, "Total channel point sources=");
  const double lateral = value(s, "Total lateral inflow into channels=");
  const double final_volume = value(s, "Final volume in channels=");
  const double discharge = value(s, "Total amount of discharge=");
  const double lost = value(s, "Total flux from river to gw=");
  EXPECT_EQ(points, 21600.0) << s;
  // Five wet nodes of at most the lossless normal depth 0.627 m, width
  // 2 + 2 y, over 100 m for six hours lose at most 5 x 0.627 x 1e-4 x 3.25 x
  // 100 x 21600 = 2.2e3 m3; the first hour's rise and the falling depths
  // downstream keep it above half of that.
  EXPECT_GT(lost, 1100.0) << s;
  EXPECT_LT(lost, 2210.0) << s;
  const double inputs = initial + points + lateral;
  EXPECT_NEAR(inputs, final_volume + discharge + lost, 0.001 * inputs) << s;
  // The event's share is the whole run's.
  EXPECT_NEAR(value(s, "volume of water from chan to gw:"), lost, 0.5) << s;
  EXPECT_EQ(s.find("Total flux from gw to river="), std::string::npos) << "no water table, no gain";
  EXPECT_NEAR(value(s, "mass conservation error:"), 0.0, 1e-4) << s;
}

// A water table at the ground, above the bed, feeds the stream even without
// a soil model: the table is read and the stream gains K / M x (h - water
// surface) x P per metre instead of losing to a table taken as 0 m.
TEST(StreamSeepage, WaterTableWithoutInfiltrationFeedsAGainingStream) {
  temp_dir dir;
  const e2e_result r = run_trap(dir, "STREAM_LOSS\nK_RIVER 0.36\nM_RIVER 1.0\nWATER_TABLE elev.map\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double gained = value(s, "Total flux from gw to river=");
  const double lost = value(s, "Total flux from river to gw=");
  // At most 7 nodes x 100 m x 1e-4 m/s x (12 - 9.5) m of head x 4 m of
  // wetted width for six hours.
  EXPECT_GT(gained, 1000.0) << s;
  EXPECT_LT(gained, 7.0 * 100.0 * 1e-4 * 2.5 * 4.0 * 21600.0) << s;
  EXPECT_EQ(lost, 0.0) << s;
  const double inputs = value(s, "Initial volume in channels=") + value(s, "Total channel point sources=") +
                        value(s, "Total lateral inflow into channels=") + gained;
  EXPECT_NEAR(inputs, value(s, "Final volume in channels=") + value(s, "Total amount of discharge="), 0.001 * inputs)
      << s;
  EXPECT_NEAR(value(s, "Overall mass balance error ="), 0.0, 0.1) << s;
  EXPECT_NE(s.find("Without an infiltration method the water table feeds only the streams' exchange with the aquifer"),
            std::string::npos)
      << s;
}

// lake.prj: a lake over two 1 ha cells of ground 98 m, at 101 m, drains
// through a rating curve Q = H - 100 (m3/s). With MLAKE 1 m and a saturated
// conductivity of 0.36 cm/h (1e-6 m/s) each cell loses (H - 98) x 1e-6 / 1 x
// 1e4 m3/s, so 20000 dH/dt = -(H - 100) - 0.02 (H - 98): with u = H - 100,
// u = u* + (1 - u*) exp(-1.02 t / 20000), u* = -0.04 / 1.02. Every soil
// method gives the lake bed its conductivity: Green-Ampt its map, the
// multi-layer and the Richards methods the top layer of their table (the
// layers below conduct ten times as much, and are not taken).
struct lake_bed_soil {
  const char* name;
  const char* cards;
  const char* table;  // soil.txt, when the method reads one
};

void PrintTo(const lake_bed_soil& s, std::ostream* os) { *os << s.name; }

const lake_bed_soil lake_bed_soils[] = {
    {"green_ampt_map", "GREEN_AMPT\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n",
     nullptr},
    {"layered_table_top_layer", "INF_LAYERED_SOIL\nSOIL_LAYER_INPUT_FILE soil.txt\n",
     "1\n0\n0\n0.36 0.3 10.0 0.45 0.3 0.1 0.05 0.2 10.0\n3.6 0.3 10.0 0.45 0.3 0.1 0.05 0.2 20.0\n"
     "3.6 0.3 10.0 0.45 0.3 0.1 0.05 0.2\n"},
    {"richards_table_top_layer",
     "INF_RICHARDS\nRICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soils.map\nSOIL_LAYER_INPUT_FILE soil.txt\n",
     "1\n0\n0\n0.36 0.45 0.05 0.2 0.1 0.3 20.0 0.4 20.0 5.0\n3.6 0.45 0.05 0.2 0.1 0.3 20.0 0.4 20.0 5.0\n"
     "3.6 0.45 0.05 0.2 0.1 0.3 20.0 0.4 20.0 5.0\n"},
};

class ChannelLakeBed : public ::testing::TestWithParam<lake_bed_soil> {};

TEST_P(ChannelLakeBed, LosesThroughItsBedWithTheSoilsConductivity) {
  const lake_bed_soil& soil = GetParam();
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / "lake.chan", [&] {
    std::string chan = read_file(dir / "lake.chan");
    chan.replace(chan.find("LAKE\nNODES 1"), 4, "LAKE\nMLAKE 1.0");
    return chan;
  }());
  const std::string head = "north: 100.0\nsouth: 0.0\neast: 500.0\nwest: 0.0\nrows: 1\ncols: 5\n";
  const struct {
    const char* name;
    const char* row;
  } maps[] = {{"ksat.map", "0.36 0.36 0.36 0.36 0.36\n"},
              {"cap.map", "10 10 10 10 10\n"},
              {"por.map", "0.4 0.4 0.4 0.4 0.4\n"},
              {"moist.map", "0.2 0.2 0.2 0.2 0.2\n"},
              {"soils.map", "0 0 0 0 0\n"}};
  for (const auto& m : maps) write_file(dir / m.name, head + m.row);
  if (soil.table != nullptr) write_file(dir / "soil.txt", soil.table);
  set_cards(dir / "lake.prj", soil.cards);
  e2e_case c;
  c.args = {"lake.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Simulating Lake Losses for Lake #1, Bed Thickness: 1.0 m"), std::string::npos) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double t = 21600.0, rate = 1.02 / 20000.0, u_eq = -0.04 / 1.02;
  const double u = u_eq + (1.0 - u_eq) * std::exp(-rate * t);
  const double u_integral = u_eq * t + (1.0 - u_eq) / rate * (1.0 - std::exp(-rate * t));
  const double seepage = 0.02 * (u_integral + 2.0 * t);
  EXPECT_NEAR(value(s, "Total flux from lakes to gw="), seepage, 0.01 * seepage) << s;
  EXPECT_NEAR(value(s, "Final volume in perennial lakes"), 20000.0 * (2.0 + u), 0.001 * (60000.0 - 20000.0 * (2.0 + u)))
      << s;
  EXPECT_NEAR(value(s, "volume of water from lakes to gw:"), value(s, "Total flux from lakes to gw="), 0.5) << s;
  EXPECT_NEAR(value(s, "Perennial lake mass bal error m^3="), 0.0, 0.001 * seepage) << s;
}

INSTANTIATE_TEST_SUITE_P(SoilMethods, ChannelLakeBed, ::testing::ValuesIn(lake_bed_soils),
                         [](const auto& info) { return std::string(info.param.name); });

// Lake-bed seepage takes the cells' conductivity: without a soil method
// (neither a conductivity map nor a soil table) the MLAKE card is refused.
TEST(StreamSeepage, LakeBedWithoutConductivityIsRefusedNamingTheFile) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string chan = read_file(dir / "lake.chan");
  chan.replace(chan.find("LAKE\nNODES 1"), 4, "LAKE\nMLAKE 1.0");
  write_file(dir / "lake.chan", chan);
  e2e_case c;
  c.args = {"lake.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("lake.chan: lake 1 has MLAKE 1 but the run has no soil conductivity map or table"),
            std::string::npos)
      << r.out;
}

// The links of trap.chan have no river-bed values of their own: they take
// the project file's, and the refusal names its card line.
TEST(StreamSeepage, BedThicknessThatIsNotAboveZeroIsRefusedNamingTheFile) {
  temp_dir dir;
  const e2e_result r = run_trap(dir, "STREAM_LOSS\nK_RIVER 0.36\nM_RIVER 0\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("card M_RIVER gives 0, the river-bed value of the channel links without their own (link 1 "
                       "node 1 is the first to take it); it must be above 0"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"M_RIVER 0\")"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace torva_test
