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
// passes its tracer through a weir. Decay takes the exact first-order share
// of each routing sub-step's mass; the hand figures are held to 3%.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
  if (!extra.empty()) set_cards(dir / project, extra);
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
constexpr const char* overland = "Overland Contaminant Transport Summary";
constexpr const char* lake = "Lake Contaminant Transport Summary";

// The lake project of the channel runs (a lake of 60,000 m3 at the head of
// the stream) with 100 g/m3 of tracer in the lake and `extra` cards;
// `prepare` changes the copied files first.
e2e_result run_tracer_lake(temp_dir& dir, const std::string& extra, const std::function<void()>& prepare = {}) {
  fs::copy(std::string(TORVA_TEST_DATA) + "/channel_runs", dir.path(), fs::copy_options::recursive);
  for (const char* f : {"tables.cmt", "soils.map"}) fs::copy_file(fs::path(fixture) / f, dir / f);
  if (prepare) prepare();
  set_cards(dir / "lake.prj", "MAPPING_TABLE tables.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nINIT_CHAN_CONC 100.0\n" + extra);
  e2e_case c;
  c.args = {"lake.prj"};
  return run_torva(c, dir.path().string());
}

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

TEST(ChanContamE2E, DecayAtTheOutletNodeUntilTheCleanFrontArrives) {
  // fine.prj: the same steady stream as one link of 50 nodes of 10 m (500 m,
  // 1 m3/s at 0.6067 m/s: the clean water needs 824 s to reach the outlet),
  // 25 minutes with the outlet node's concentration every 30 s. Until the
  // front comes near, the outlet node only decays: C0 e^(-kt) within 1%; the
  // front then passes it, half way down at the travel time; the tracer is
  // gone by the outlet or decayed.
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "fine.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const double c0 = 200.0, k = 43.2 / 86400.0;
  const double travel = 500.0 / (1.0 / ((2.0 + 0.62733) * 0.62733));
  std::istringstream lines(read_file(dir / "conc.out"));
  double half_time = NAN, last_t = 0.0, last_ratio = 1.0;
  int rows = 0;
  for (double minutes, conc; lines >> minutes >> conc; ++rows) {
    const double t = minutes * 60.0, ratio = conc / (c0 * std::exp(-k * t));
    if (t <= 0.55 * travel) {
      EXPECT_NEAR(ratio, 1.0, 0.01) << t;
    }
    if (std::isnan(half_time) && ratio < 0.5)
      half_time = last_t + (t - last_t) * (last_ratio - 0.5) / (last_ratio - ratio);
    last_t = t;
    last_ratio = ratio;
  }
  EXPECT_EQ(rows, 51);
  EXPECT_NEAR(half_time, travel, 0.05 * travel);
  EXPECT_LT(last_ratio, 1e-3);
  const std::string s = read_file(dir / "summary.txt");
  const double m0 = c0 * 500.0 * (2.0 + 0.62733) * 0.62733 / 1000.0;
  EXPECT_NEAR(value_after(s, channel, "Initial Dissolved Mass in Channels"), m0, 0.01) << s;
  // A plug would pass Q C0 (1 - e^(-kT)) / k; the spread front decays a
  // little longer on its way.
  const double plug = c0 * (1.0 - std::exp(-k * travel)) / k / 1000.0;
  EXPECT_NEAR(value_after(s, channel, "Outlet mass flux"), plug, 0.02 * plug) << s;
  EXPECT_NEAR(value_after(s, channel, "Outlet mass flux") + value_after(s, channel, "Mass decay loss") +
                  value_after(s, channel, "Final Dissolved Mass in Channels"),
              m0, 0.001 * m0)
      << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
}

TEST(ChanContamE2E, DecayTakesNoMoreThanTheChannelHoldsAtLongSteps) {
  // fine.prj at 30 s and at 5, 10 and 20 times it: what leaves by the outlet
  // and what decay takes are the hot start's mass, within 0.01%, and the
  // balance says so; the split between them hardly moves with the step.
  const double m0 = 200.0 * 500.0 * (2.0 + 0.62733) * 0.62733 / 1000.0;
  double decay_at_30 = NAN;
  for (const char* step : {"30", "150", "300", "600"}) {
    SCOPED_TRACE(step);
    temp_dir dir;
    const e2e_result r = run_fixture(dir, "fine.prj", std::string("TIMESTEP ") + step + "\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");
    const double initial = value_after(s, channel, "Initial Dissolved Mass in Channels");
    EXPECT_NEAR(initial, m0, 0.01) << s;
    const double out = value_after(s, channel, "Outlet mass flux"), decay = value_after(s, channel, "Mass decay loss");
    EXPECT_NEAR(out + decay + value_after(s, channel, "Final Dissolved Mass in Channels"), initial, 1e-4 * initial)
        << s;
    EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.01) << s;
    EXPECT_LE(std::fabs(value_after(s, "Channel Contaminant Transport Summary for Contaminant",
                                    "Dissolved mass balance error")),
              0.01)
        << s;
    if (std::isnan(decay_at_30)) decay_at_30 = decay;
    EXPECT_NEAR(decay, decay_at_30, 0.01 * decay_at_30) << s;
    EXPECT_EQ(r.out.find("mass balance error"), std::string::npos) << r.out;
  }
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
  const e2e_result r = run_tracer_lake(dir, "TOT_TIME 60\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_NEAR(value_after(s, lake, "Initial Dissolved in Lakes"), 6000.0, 0.01) << s;
  const double given = value_after(s, lake, "Outflow");
  EXPECT_GT(given, 1.0) << s;
  EXPECT_NEAR(value_after(s, channel, "Flow from lake to channel"), given, 0.01) << s;
  EXPECT_NEAR(value_after(s, lake, "Final Conc in lake (mg/L) 1 ="), 100.0, 1e-6) << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
  EXPECT_LE(std::fabs(value_after(s, lake, "Dissolved mass balance error")), 0.1) << s;
}

TEST(ChanContamE2E, ALakeDecaysItsTracerAndItsBalanceBooksTheDecay) {
  // The channel-run lake at 100 g/m3 decaying at 8.64 per day (1e-4 per
  // second) for an hour as it drains: a well-mixed lake keeps its
  // concentration apart from the decay, so it ends at 100 e^-0.36 g/m3, and
  // the lake's balance closes only when the decay is booked in it.
  temp_dir dir;
  const e2e_result r = run_tracer_lake(dir, "TOT_TIME 60\nCHAN_DECAY_COEF 8.64\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_NEAR(value_after(s, lake, "Final Conc in lake (mg/L) 1 ="), 100.0 * std::exp(-0.36), 0.05) << s;
  const double decayed = value_after(s, "Lake Contaminant Transport Summary for Constituent", "Mass decay loss");
  EXPECT_GT(decayed, 1000.0) << s;
  EXPECT_LE(std::fabs(value_after(s, lake, "Dissolved mass balance error")), 0.01) << s;
  EXPECT_LE(std::fabs(value_after(s, "Lake Contaminant Transport Summary for Constituent", "Contam mass balance error")),
            0.01)
      << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
}

// The lake project of the channel sediment runs: a 2 x 5 grid of 1 ha cells
// where a stream link drains into a lake of two cells, the lake through a
// rating-curve structure into the outlet link, which a tributary joins at a
// junction. 50 mm/h of rain at 2 g/m3 for two hours on all ten cells. The
// fixture holds every file it reads, so it also runs as it stands.
e2e_result run_rain_lake(temp_dir& dir, const std::string& extra = "") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  if (!extra.empty()) set_cards(dir / "rain_lake.prj", extra);
  e2e_case c;
  c.args = {"rain_lake.prj"};
  return run_torva(c, dir.path().string());
}

TEST(ChanContamE2E, RainBorneTracerThroughAJunctionAStructureAndALakeKeepsItsMass) {
  temp_dir dir;
  const e2e_result r = run_rain_lake(dir);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  // The lake's two cells take 2 ha x 0.1 m of rain, which brings its 2 g/m3.
  const double lake_rain = value_after(s, "", "volume precip to lake:");
  EXPECT_NEAR(lake_rain, 2000.0, 0.1) << s;
  EXPECT_NEAR(value_after(s, lake, "Precip"), lake_rain * 2.0 / 1000.0, 0.005) << s;
  // The eight other cells' rain reaches the land.
  const double land_rain = value_after(s, overland, "Precipitation gain");
  EXPECT_NEAR(land_rain, 8.0e4 * 0.1 * 2.0 / 1000.0, 0.05) << s;
  // It passes the lake, its structure and the junction on its way out.
  EXPECT_GT(value_after(s, lake, "Inflow"), 1.0) << s;
  EXPECT_GT(value_after(s, channel, "Flow from lake to channel"), 1.0) << s;
  const double out = value_after(s, channel, "Outlet mass flux");
  EXPECT_GT(out, 0.3 * land_rain) << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.5) << s;
  EXPECT_LE(std::fabs(value_after(s, lake, "Dissolved mass balance error")), 0.5) << s;
  // The watershed as a whole: what was there and what the rain brought is
  // what is left on the land, in the streams and in the lake, and what left.
  const double in = value_after(s, overland, "Initial Dissolved Mass on Overland") +
                    value_after(s, channel, "Initial Dissolved Mass in Channels") +
                    value_after(s, lake, "Initial Dissolved in Lakes") + land_rain + value_after(s, lake, "Precip");
  const double left = value_after(s, overland, "Final Dissolved Mass on Overland") +
                      value_after(s, channel, "Final Dissolved Mass in Channels") +
                      value_after(s, lake, "Final Dissolved in Lakes") + out;
  EXPECT_NEAR(left, in, 0.005 * in) << s;
}

TEST(ChanContamE2E, ALakeLosingThroughItsBedTakesItsTracerWithTheWater) {
  // The channel-run lake (60,000 m3 at 100 g/m3 over two cells of ground
  // 98 m) with MLAKE 1 m over a conductivity of 1e-6 m/s: it keeps 100 g/m3
  // while it drains and seeps, so the tracer it loses through its bed is
  // 100 g/m3 x the seeped volume of the water balance.
  temp_dir dir;
  const e2e_result r = run_tracer_lake(dir,
                                       "GREEN_AMPT\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\n"
                                       "MOISTURE moist.map\n",
                                       [&] {
                                         std::string chan = read_file(dir / "lake.chan");
                                         chan.replace(chan.find("LAKE\nNODES 1"), 4, "LAKE\nMLAKE 1.0");
                                         write_file(dir / "lake.chan", chan);
                                         const std::string head =
                                             "north: 100.0\nsouth: 0.0\neast: 500.0\nwest: 0.0\nrows: 1\ncols: 5\n";
                                         write_file(dir / "ksat.map", head + "0.36 0.36 0.36 0.36 0.36\n");
                                         write_file(dir / "cap.map", head + "10 10 10 10 10\n");
                                         write_file(dir / "por.map", head + "0.4 0.4 0.4 0.4 0.4\n");
                                         write_file(dir / "moist.map", head + "0.2 0.2 0.2 0.2 0.2\n");
                                       });
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double seeped = value_after(s, "", "Total flux from lakes to gw=");
  ASSERT_GT(seeped, 100.0) << s;
  EXPECT_NEAR(value_after(s, lake, "Groundwater flux"), -0.1 * seeped, 0.01 + 1e-4 * seeped) << s;
  EXPECT_NEAR(value_after(s, lake, "Final Conc in lake (mg/L) 1 ="), 100.0, 1e-6) << s;
  EXPECT_LE(std::fabs(value_after(s, lake, "Dissolved mass balance error")), 0.01) << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.1) << s;
}

TEST(ChanContamE2E, SedimentBoundTracerFromAnErodingPlaneReachesTheChannel) {
  // plane.prj: a row of five stream cells over the two trapezoid links and a
  // row of five plane cells 1 m above them, all holding a strongly sorbed
  // tracer in their land surface (partition 1e6 L/kg, 1 cm mixing layer),
  // eroded by 36 mm/h of clean rain for two hours. What the erosion lifts
  // off the land is carried by the overland fines, and the stream takes the
  // fines of its cells with their attached mass; the channels hold their
  // partition and it leaves by the outlet.
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  e2e_case c;
  c.args = {"plane.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("bad number"), std::string::npos);
  EXPECT_EQ(r.out.find("NAN"), std::string::npos);
  const std::string s = read_file(dir / "summary.txt");
  const double land_before = value_after(s, overland, "Initial undissolved mass");
  const double lifted = land_before - value_after(s, overland, "Final undissolved mass");
  // About 0.9 g: the fines the sheet flow cannot carry settle where they were
  // lifted (with their mass), so the land loses about what reaches the
  // channels (0.84 g), where before it lost 23 g to a suspension that never
  // settled.
  ASSERT_GT(lifted, 0.5) << s;
  const double to_channels = value_after(s, overland, "Attached entering channels");
  EXPECT_GT(to_channels, 0.1) << s;
  EXPECT_NEAR(value_after(s, channel, "Lateral flow into channels"), to_channels, 0.005) << s;
  const double outlet = value_after(s, channel, "Outlet mass flux") + value_after(s, channel, "Exiting watershed");
  EXPECT_GT(outlet, 0.9 * to_channels) << s;
  // Every gram lifted is on the overland fines or in its water, in the
  // channels, or gone by the outlet.
  const double held = value_after(s, overland, "Final total (attached+dissolved)") +
                      value_after(s, channel, "Total (dissolved+attached)") + outlet;
  EXPECT_NEAR(held, lifted, 0.01 * lifted) << s;
  // The watershed as a whole, and the channels' dissolved mass.
  const double initial = land_before + value_after(s, overland, "Initial Dissolved Mass on Overland") +
                         value_after(s, channel, "Initial Dissolved Mass in Channels");
  EXPECT_NEAR(held + value_after(s, overland, "Final undissolved mass"), initial, 0.01 * initial) << s;
  EXPECT_LE(std::fabs(value_after(s, channel, "Contam mass balance error")), 0.5) << s;
}


// The valley of the erosion fixture with a sorbing contaminant in a thin
// mixing layer, Green-Ampt infiltration and three channel links: at longer
// steps a cell's water passes more to its stream node in a step than the cell
// then holds after infiltration and the sediment's uptake. The mass the cells
// give the streams is limited once, before either side books it, so the
// overland's lateral flow is what the channels gain and the whole run's
// contaminant balance closes (it was -0.001 % at 150 and 200 s: the
// channels gained mass the cells never gave).
TEST(ChanContamRun, SurfaceGivesTheStreamsWhatTheyReceiveAtEveryStep) {
  for (const char* step : {"30", "100", "200", "400", "600"}) {
    SCOPED_TRACE(step);
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "erosion_2d", "sorbing.prj",
                                             {{"TIMESTEP            200", std::string("TIMESTEP ") + step}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");
    EXPECT_NEAR(value_after(s, overland, "Lateral flow to streams"), value_after(s, channel, "Mass gain from overland"),
                0.005)
        << s;
    EXPECT_GT(value_after(s, "Overland Sediment Summary", "Total sediment 1 transported into channels:"), 0.0) << s;
    for (const char* block : {"Overland Constituent Transport Summary for Constituent",
                              "Channel Contaminant Transport Summary for Contaminant",
                              "Contaminant Transport Global Summary for Contaminant"})
      EXPECT_LT(std::fabs(value_after(s, block, "balance error")), 1e-4) << block << "\n" << s;
    EXPECT_EQ(r.out.find("mass balance error"), std::string::npos) << r.out;
  }
}

// The same valley with a mixing layer of 1 cm: the fines the flow lifts and
// lays down again many times over carry sorbed mass out of the soil, and the
// water strips some of it from them. That exchange, and the mass the
// infiltrating water takes back into the soil, are worked in the transport's
// own sub-steps, with the water, so the soil gives about the same at every
// step. Before, a long step split the whole step's lifted fines with the
// water at once and gave the water a third of it (the soil lost 17.3 kg at
// 30 s, 13.1 kg at 200 s and 5.5 kg at 600 s). The water itself moves with
// the step (at 600 s 17 % more of the rain runs to the streams than at 30 s,
// the infiltration's own step), and the soil's loss with it: within 15 %.
TEST(ChanContamRun, TheSoilGivesItsSorbedMassAlikeAtEveryStep) {
  const auto soil_loss = [](const char* step) {
    temp_dir dir;
    const e2e_result r = run_fixture_project(
        dir.path(), "erosion_2d", "sorbing.prj",
        {{"TIMESTEP            200", std::string("TIMESTEP ") + step}, {"MIXING_LAYER_DEPTH 0.000001", "MIXING_LAYER_DEPTH 0.01"}});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");
    EXPECT_LT(std::fabs(value_after(s, "Contaminant Transport Global Summary for Contaminant", "balance error")), 1e-4)
        << s;
    return -value_after(s, "Soil Contaminant Transport Summary for", "Sediment eroded(-)/deposited(+)");
  };
  const double fine = soil_loss("30");
  ASSERT_GT(fine, 10.0);
  for (const char* step : {"100", "200", "400", "600"}) {
    SCOPED_TRACE(step);
    EXPECT_NEAR(soil_loss(step), fine, 0.15 * fine);
  }
}

}  // namespace
}  // namespace torva_test
