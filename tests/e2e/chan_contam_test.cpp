// Constituents in the channels through the real binary, on
// tests/data/chan_contam: the two-trapezoid stream of the channel runs
// (five computational nodes of 100 m; b 2 m, side slope 1) started from its
// steady state (1 m3/s, depth 0.62733 m everywhere) with a tracer of 200
// g/m3 in every node, clean water entering at the head and first-order decay
// of 43.2 per day (k = 5e-4 /s), two minutes at 30 s steps.
//
// Until clean water reaches the outlet node the outlet carries C0 e^(-kt),
// so the stream's mass is e^(-kt) (M0 - Q C0 t), the outlet has passed
// Q C0 (1 - e^(-kt)) / k, and decay took the rest: the event summary's
// channel lines are checked against these figures by hand; a second stream
// passes its tracer through a weir. Decay is booked
// from each interval's starting mass (a left sum, 2.6% above the integral
// over four steps of k dt = 0.015), so it is held to 3%.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/chan_contam";

e2e_result run_fixture(temp_dir& dir, const std::string& project, const std::string& extra = "") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  if (!extra.empty()) write_file(dir / project, read_file(dir / project) + extra);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

// The number at the end of the first line holding `label` after `from`.
double value_after(const std::string& text, const std::string& from, const std::string& label) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return NAN;
  const std::size_t at = text.find(label, start);
  if (at == std::string::npos) return NAN;
  const std::size_t end = text.find('\n', at);
  const std::string rest = text.substr(at + label.size(), end - at - label.size());
  const std::size_t number = rest.find_first_not_of(". ");
  return number == std::string::npos ? NAN : std::strtod(rest.c_str() + number, nullptr);
}

constexpr const char* channel = "Channel Contaminant Transport Summary";

TEST(ChanContamE2E, DecayAlongASteadyStreamFollowsTheHandFigures) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "decay.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double y = 0.62733, area = (2.0 + y) * y, volume = 5 * 100.0 * area;
  const double c0 = 200.0, k = 43.2 / 86400.0, q = 1.0, t = 120.0;
  const double m0 = c0 * volume / 1000.0;  // kg
  EXPECT_NEAR(value_after(s, channel, "Initial Dissolved Mass in Channels"), m0, 0.01) << s;
  // The channel water the run reports carries exactly C0.
  EXPECT_NEAR(value_after(s, channel, "Initial Dissolved Mass in Channels"),
              c0 * value_after(s, "GLOBAL MASS BALANCE", "Initial volume in channels=") / 1000.0, 0.01);
  const double out = q * c0 * (1.0 - std::exp(-k * t)) / k / 1000.0;
  const double final_mass = std::exp(-k * t) * (m0 - q * c0 * t / 1000.0);
  EXPECT_NEAR(value_after(s, channel, "Outlet mass flux"), out, 0.01 * out) << s;
  EXPECT_NEAR(value_after(s, channel, "Final Dissolved Mass in Channels"), final_mass, 0.01 * final_mass) << s;
  EXPECT_NEAR(value_after(s, channel, "Mass decay loss"), m0 - out - final_mass, 0.03 * (m0 - out - final_mass))
      << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
}

TEST(ChanContamE2E, TracerThroughAStructureKeepsItsMass) {
  // Link 1 -> weir -> link 3, 100 g/m3 everywhere, no decay, 20 minutes of
  // clean inflow: the first link's water (two of the five nodes) can only
  // leave through the weir, so a stream left with less than a fifth of its
  // tracer has passed it on; nothing is created or lost on the way.
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "weir.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double initial = value_after(s, channel, "Initial Dissolved Mass in Channels");
  const double final_mass = value_after(s, channel, "Final Dissolved Mass in Channels");
  const double out = value_after(s, channel, "Outlet mass flux");
  ASSERT_GT(initial, 100.0) << s;
  EXPECT_LT(final_mass, 0.2 * initial) << s;
  EXPECT_NEAR(final_mass + out, initial, 0.001 * initial) << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
}

TEST(ChanContamE2E, ALakeDrainsItsTracerIntoTheChannels) {
  // The lake project of the channel runs (a lake of 60,000 m3 at the head of
  // the stream) with 100 g/m3 in the lake and no water in the stream: the
  // lake starts with C0 x its volume, keeps C0 as it drains, and what it
  // gives is what the channels receive.
  temp_dir dir;
  fs::copy(std::string(TORVA_TEST_DATA) + "/channel_runs", dir.path(), fs::copy_options::recursive);
  for (const char* f : {"tables.cmt", "soils.map"}) fs::copy_file(fs::path(fixture) / f, dir / f);
  write_file(dir / "lake.prj", read_file(dir / "lake.prj") +
                                   "MAPPING_TABLE tables.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nINIT_CHAN_CONC 100.0\n"
                                   "TOT_TIME 60\n");
  e2e_case c;
  c.args = {"lake.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  constexpr const char* lake = "Lake Contaminant Transport Summary";
  EXPECT_NEAR(value_after(s, lake, "Initial Dissolved in Lakes"), 6000.0, 0.01) << s;
  const double given = value_after(s, lake, "Outflow");
  EXPECT_GT(given, 1.0) << s;
  EXPECT_NEAR(value_after(s, channel, "Flow from lake to channel"), given, 0.01) << s;
  EXPECT_NEAR(value_after(s, lake, "Final Conc in lake (mg/L) 1 ="), 100.0, 1e-6) << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
  EXPECT_LE(std::fabs(value_after(s, lake, "Dissolved mass balance error")), 0.1) << s;
}

}  // namespace
}  // namespace torva_test
