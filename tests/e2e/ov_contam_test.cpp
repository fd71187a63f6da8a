// Overland constituents through the real binary, with the constituent mass
// balance as the oracle: initial + loads = final + out + decay + infiltrated.
// The plane is a row of ten 100 m cells tilted 1% toward the outlet cell at
// its west end, with no infiltration; the pond is the same row holding its
// water below the retention depth, so that nothing moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Copies the fixture and writes the project with each `replace` pair's
// first text swapped for the second (an empty first text appends).
e2e_result run_fixture(temp_dir& dir, const std::string& project,
                       const std::vector<std::pair<std::string, std::string>>& replace = {},
                       const std::vector<std::string>& extra_args = {}) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / project);
  for (const auto& [from, to] : replace) {
    if (from.empty()) {
      text += to;
      continue;
    }
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  write_file(dir / project, text);
  e2e_case c;
  c.args = extra_args;
  c.args.push_back(project);
  return run_torva(c, dir.path().string());
}

// The value of an aligned summary line: the label, its fill, then the number.
double amount(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label + " ", from);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  if (at == std::string::npos) return -1e30;
  std::size_t p = at + label.size();
  while (p < text.size() && (text[p] == ' ' || text[p] == '.')) ++p;
  return std::strtod(text.c_str() + p, nullptr);
}

// Rain 36 mm/h for three hours on ten cells of 100 m: 10,800 m3 at 2 g/m3.
constexpr double rain_load_kg = 0.036 * 3.0 * 10 * 100.0 * 100.0 * 2.0 / 1000.0;

TEST(OvContamE2E, RainTracerLeavesByTheOutletAndTheBalanceCloses) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "tracer.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // No infiltration method, so no soil layers: nothing to allocate, no error line.
  EXPECT_EQ(r.out.find("Attempting to allocate"), std::string::npos) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t at = s.find("Overland Contaminant Transport Summary for Tracer");
  ASSERT_NE(at, std::string::npos) << s;
  const double precip = amount(s, "Precipitation gain", at);
  const double out = amount(s, "Outlet flux", at);
  const double final_mass = amount(s, "Final Dissolved Mass on Overland", at);
  EXPECT_NEAR(precip, rain_load_kg, 0.005 * rain_load_kg);
  // Drained: all but a trace has left by the outlet.
  EXPECT_NEAR(out, precip, 0.005 * precip);
  EXPECT_NEAR(out + final_mass + amount(s, "Infiltration", at) + amount(s, "Decay loss", at), precip, 1e-6 * precip);
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 1e-3);
  EXPECT_NEAR(amount(s, "Negative mass", at), 0.0, 1e-9);
}

// The last line of an ASCII grid: its values.
std::vector<double> grid_values(const fs::path& file) {
  const std::string text = read_file(file);
  const std::size_t last = text.find_last_of('\n', text.size() - 2);
  std::istringstream in(text.substr(last + 1));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(OvContamE2E, ContaminantMapsShowTheRainsConcentration) {
  // Uniform rain at 2 g/m3 on a surface that holds nothing else keeps every
  // cell at 2 g/m3 however the water moves; the mass map is that
  // concentration over each cell's water.
  temp_dir dir;
  fs::create_directories(dir / "maps");
  const e2e_result r =
      run_fixture(dir, "tracer.prj", {{"", "MAP_FREQ            60\nMAP_TYPE            0\nALL_CONTAM_OUTPUT\n"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("opening file maps/conc_01.conc.0002.asc"), std::string::npos) << r.out;
  const std::vector<double> conc = grid_values(dir / "maps" / "conc_01.conc.0002.asc");
  const std::vector<double> mass = grid_values(dir / "maps" / "mass_01.mass.0002.asc");
  ASSERT_EQ(conc.size(), 10u);
  ASSERT_EQ(mass.size(), 10u);
  for (std::size_t i = 0; i < conc.size(); ++i) {
    EXPECT_NEAR(conc[i], 2.0, 0.01) << i;
    EXPECT_GT(mass[i], 0.0) << i;
  }
  EXPECT_GT(mass[0], mass[9]);  // deeper water toward the outlet
}

TEST(OvContamE2E, PondedMassDecaysFirstOrder) {
  // 60 mm/h for 10 minutes at 5 g/m3 on ten 1 ha cells: 5 kg, held below the
  // retention depth (the outlet's slope lets out almost nothing), decaying at
  // 1 per day until the end at 12 hours; on average the load is 5 minutes old
  // when the rain stops.
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "decay.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t at = s.find("Overland Contaminant Transport Summary for Decayer");
  ASSERT_NE(at, std::string::npos) << s;
  const double m0 = 5.0;
  EXPECT_NEAR(amount(s, "Precipitation gain", at), m0, 0.005);
  const double decay = amount(s, "Decay loss", at);
  const double expected = m0 * (1.0 - std::exp(-(720.0 - 5.0) / 1440.0));
  EXPECT_NEAR(decay, expected, 0.01 * expected);
  EXPECT_NEAR(amount(s, "Final Dissolved Mass on Overland", at) + decay + amount(s, "Outlet flux", at), m0, 0.011);
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 1e-3);
}

TEST(OvContamE2E, SedimentBoundMassByPartitionCoefficient) {
  // The rain tracer on the eroding plane (fines of 0.05 mm and sand). With a
  // partition coefficient of 0 nothing attaches and everything leaves
  // dissolved; with a large one the rain's mass goes onto the suspended
  // fines, and leaves with them, settles with them onto the land, or is still
  // suspended at the end. Either way the masses add up to the load.
  struct row {
    const char* partition;
    bool attaches;
  };
  for (const row& c : {row{"0.0", false}, row{"1000000", true}}) {
    temp_dir dir;
    fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", dir.path(), fs::copy_options::recursive);
    std::string table = read_file(dir / "sediment.cmt");
    table.replace(table.find("PARTITION 0.0"), 13, std::string("PARTITION ") + c.partition);
    write_file(dir / "sediment.cmt", table);
    e2e_case e;
    e.args = {"sediment.prj"};
    const e2e_result r = run_torva(e, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("bad number"), std::string::npos);
    EXPECT_EQ(r.out.find("NAN"), std::string::npos);
    const std::string s = read_file(dir / "summary.txt");
    const std::size_t at = s.find("Overland Contaminant Transport Summary for Tracer");
    ASSERT_NE(at, std::string::npos) << s;
    const double precip = amount(s, "Precipitation gain", at);
    const double source = amount(s, "Sediment source", at);
    const double attached_out = amount(s, "Attached exiting outlet", at);
    const double attached_final = amount(s, "Final attached to susp seds", at);
    const double land = amount(s, "Final undissolved mass", at);
    const double dissolved_out = amount(s, "Outlet flux", at);
    EXPECT_NEAR(precip, rain_load_kg, 0.005 * rain_load_kg) << c.partition;
    if (!c.attaches) {
      EXPECT_EQ(source, 0.0);
      EXPECT_EQ(attached_out + attached_final + land, 0.0);
      EXPECT_NEAR(dissolved_out, precip, 0.005 * precip);
    } else {
      EXPECT_LT(source, -0.99 * precip);  // nearly all of it attaches
      EXPECT_GT(attached_out, 0.01 * precip);
      EXPECT_LT(dissolved_out, 0.01 * precip);
    }
    // Dissolved and attached together: what came with the rain.
    EXPECT_NEAR(dissolved_out + amount(s, "Final Dissolved Mass on Overland", at) + attached_out + attached_final + land,
                precip, 0.005 * precip)
        << c.partition;
    EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 0.5) << c.partition;
  }
}

TEST(OvContamE2E, SecondBatchRunRepeatsTheFirst) {
  // Two runs of the sediment-bound tracer in one process: nothing the first
  // run leaves behind changes the second.
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "sediment.prj", {}, {"-b2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : {"summary.txt", "outlet.hyd", "outlet.sed"}) {
    const std::string first = read_file(dir / (std::string("0000_") + name));
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_EQ(first, read_file(dir / (std::string("0001_") + name))) << name;
  }
  EXPECT_NE(read_file(dir / "0001_summary.txt").find("Overland Contaminant Transport Summary for Tracer"),
            std::string::npos);
}

TEST(OvContamE2E, RainTracerReachesTheStreamAsTheChannelCountsIt) {
  // The five-cell stream fixture under 36 mm/h of rain at 2 g/m3 for an hour:
  // what the cells send to the stream nodes is what the channel receives.
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "chan_contam", dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir / "decay.prj");
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"TOT_TIME            2", "TOT_TIME            120"},
                                                        {"RAIN_INTENSITY      0.001", "RAIN_INTENSITY      36.0"},
                                                        {"RAIN_DURATION       1", "RAIN_DURATION       60"},
                                                        {"INIT_CHAN_CONC      200.0", "INIT_CHAN_CONC      0.0"},
                                                        {"CHAN_DECAY_COEF     43.2", "CHAN_DECAY_COEF     0.0"}}) {
    const std::size_t at = project.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    project.replace(at, from.size(), to);
  }
  write_file(dir / "decay.prj", project);
  std::string table = read_file(dir / "tables.cmt");
  table.replace(table.find("PRECIP_CONC 0.0"), 15, "PRECIP_CONC 2.0");
  write_file(dir / "tables.cmt", table);
  e2e_case c;
  c.args = {"decay.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t ov = s.find("Overland Contaminant Transport Summary for Tracer");
  ASSERT_NE(ov, std::string::npos) << s;
  const double lateral = amount(s, "Lateral flow to streams", ov);
  EXPECT_GT(lateral, 0.0);
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", ov), 0.0, 0.01);
  EXPECT_NEAR(amount(s, "Mass gain from overland"), lateral, 0.01 * lateral + 0.005) << s;
}

}  // namespace
}  // namespace torva_test
