// The channel network through the real binary, on the projects of
// tests/data/channel_runs: a 1 x 5 strip of 100 m cells over a stream of two
// links (link 1: computational nodes 1, 2 with beds 9.95, 9.85; link 2: nodes
// 1..3 with beds 9.75, 9.65, 9.55; bed slope 0.001 throughout, node spacing
// 100 m, Manning n 0.03), fed by a channel point source of 1 m3/s at node 1
// of link 1, six hours at 30 s steps, no rain. STREAM_INFO prints after every
// step the smallest and largest depth and discharge over every node, so a
// steady state is read at every node at once. The projects route at the
// default Courant limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/channel_runs";

// Copies the fixture, appends `extra` to `project` and runs it.
e2e_result run_project(temp_dir& dir, const std::string& project, const std::string& extra = "") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  if (!extra.empty()) set_cards(dir / project, extra);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

// One block of STREAM_INFO lines.
struct extremes {
  bool found = false;
  double max_depth = 0, min_depth = 0, max_q = 0, min_q = 0;
  int max_depth_node = 0, max_depth_link = 0;
};

double value_after(const std::string& out, std::size_t from, const char* label, int* node = nullptr,
                   int* link = nullptr) {
  const std::size_t at = out.find(label, from);
  if (at == std::string::npos) return 0.0;
  int n = 0, l = 0;
  double v = 0.0;
  std::sscanf(out.c_str() + at + std::string(label).size(), " (N %d, L %d) = %lf", &n, &l, &v);
  if (node) *node = n;
  if (link) *link = l;
  return v;
}

// The block printed after the progress line of time `hhmmss` (the last
// block when empty).
extremes extremes_at(const std::string& out, const std::string& hhmmss = "") {
  extremes e;
  const std::size_t at = hhmmss.empty() ? out.rfind("Qout=") : out.find(hhmmss + " Qout=");
  if (at == std::string::npos) return e;
  e.found = true;
  e.max_depth = value_after(out, at, "==> Max Yp", &e.max_depth_node, &e.max_depth_link);
  e.min_depth = value_after(out, at, "==> Min Yp");
  e.max_q = value_after(out, at, "==> Max Qp");
  e.min_q = value_after(out, at, "==> Min Qp");
  return e;
}

double summary_value(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(summary.c_str() + at + label.size(), nullptr);
}

// Normal depths of 1 m3/s at slope 0.001, n 0.03, solved by hand from
// Q = A (A/P)^(2/3) S^0.5 / n: trapezoid b 2 m, side slope 1: 0.62733 m;
// rectangle b 3 m: 0.57011 m.
// The outlet passes six hours of 1 m3/s less what the channel holds at the
// end: 500 m of the normal section.
struct normal_case {
  const char* project;
  double depth;
  double area;  // m2 at that depth
};

TEST(ChannelE2E, ConstantInflowReachesManningNormalDepthAtEveryNode) {
  const normal_case cases[] = {
      {"trap.prj", 0.62733, (2.0 + 0.62733) * 0.62733},
      {"rect.prj", 0.57011, 3.0 * 0.57011},
      // The same trapezoid as a break-point section, (0,2) (2,0) (4,0) (6,2), 200 levels.
      {"bp.prj", 0.62733, (2.0 + 0.62733) * 0.62733},
  };
  for (const normal_case& c : cases) {
    SCOPED_TRACE(c.project);
    temp_dir dir;
    const e2e_result r = run_project(dir, c.project);
    ASSERT_EQ(r.status, 0) << r.out;
    const extremes e = extremes_at(r.out);
    ASSERT_TRUE(e.found) << r.out;
    EXPECT_NEAR(e.max_depth, c.depth, 5e-5);
    EXPECT_NEAR(e.min_depth, c.depth, 5e-5);
    EXPECT_NEAR(e.max_q, 1.0, 1e-5);
    EXPECT_NEAR(e.min_q, 1.0, 1e-5);
    EXPECT_NE(r.out.find("06:00:00 Qout=    1.00 cms"), std::string::npos);
    // The set-up files of the stream: no short link, no bed above its cell.
    EXPECT_EQ(read_file(dir / "short_links.out"), "Links with 1 node:\n");
    EXPECT_EQ(read_file(dir / "bad_thalweg.out"),
              "Problem    link    node    thalweg     cell    elev\n"
              "--> problem codes: 0=thalweg>cell elev, 1= difference <0.5, 2= difference<1.0, 3=difference>3.5\n");
    const std::string summary = read_file(dir / "summary.txt");
    EXPECT_NEAR(summary_value(summary, "volume of discharge:"), 21600.0 - 500.0 * c.area, 0.5) << summary;
    // The point source's water is an input of the event balance, which closes.
    EXPECT_EQ(summary_value(summary, "volume of stream point sources:"), 21600.0) << summary;
    EXPECT_NEAR(summary_value(summary, "mass conservation error:"), 0.0, 1e-4) << summary;
  }
}

// The 6-digit outlet discharges of a hydrograph written every step.
std::vector<double> step_discharges(const std::string& text) {
  std::vector<double> q;
  std::istringstream in(text);
  double t = 0.0, v = 0.0;
  while (in >> t >> v) q.push_back(v);
  return q;
}

TEST(ChannelE2E, SteadyChannelHoldsItsOutflowAtTheDefaultCourantNumber) {
  // Every 30 s step of the last three hours: the outlet passes the 1 m3/s
  // that enters, without a swing, and the balance closes. (Sub-steps sized
  // by the flow's Courant number alone let these channels saw-tooth between
  // 0.93 and 1.02 m3/s.)
  for (const char* project : {"trap.prj", "rect.prj", "bp.prj"}) {
    SCOPED_TRACE(project);
    temp_dir dir;
    const e2e_result r = run_project(dir, project, "HYD_FREQ 0.5\nSIG_OUTLET_HYDRO sig.hyd\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<double> q = step_discharges(read_file(dir / "sig.hyd"));
    ASSERT_EQ(q.size(), 721u);
    double low = 1e9, high = -1e9;
    for (std::size_t k = 361; k < q.size(); ++k) {
      low = std::min(low, q[k]);
      high = std::max(high, q[k]);
    }
    EXPECT_GT(low, 0.995);
    EXPECT_LT(high, 1.005);
    EXPECT_LT(high - low, 1e-3);
    const std::string summary = read_file(dir / "summary.txt");
    EXPECT_NEAR(summary_value(summary, "mass conservation error:"), 0.0, 1e-4) << summary;
  }
}

TEST(ChannelE2E, HydrographAndLinkNodeFilesAgreeWithTheSteadyState) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "trap.prj", "CHAN_DEPTH depth.lnk\nCHAN_DISCHARGE flow.lnk\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string hyd = read_file(dir / "outlet.hyd");
  EXPECT_NE(hyd.find("\n  360.00     1.000\n"), std::string::npos) << hyd;
  const std::string depth = read_file(dir / "depth.lnk"), flow = read_file(dir / "flow.lnk");
  EXPECT_EQ(depth.substr(0, depth.find("\nTS ") + 1),
            "TORVA_LINKNODE_STREAM_DEPTH\nNUM_LINKS     2\nTIME_STEP     30\nNUM_TS        13        \n"
            "START_TIME     1  6 2000  0  0  0\n");
  EXPECT_EQ(depth.substr(depth.rfind("TS ")),
            "TS    12\n2   1  0.62733   1  0.62733   \n3   1  0.62733   1  0.62733   1  0.62733   \n\n");
  EXPECT_EQ(flow.substr(flow.rfind("TS ")),
            "TS    12\n2   1  1.00000   1  1.00000   \n3   1  1.00000   1  1.00000   1  1.00000   \n\n");
}

TEST(ChannelE2E, StreamMappingTableIsCheckedAtSetUp) {
  // streams.cmt: a ROUGHNESS table over links.stm (both links id 1). The
  // checklist shows which stream tables the file offers; the channel itself
  // takes its roughness from MANNINGS_N, and the run goes on.
  temp_dir dir;
  const e2e_result r = run_project(dir, "trap.prj", "ST_MAPPING_TABLE streams.cmt\nTOT_TIME 30\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nChecking stream mapping table file...\n"
                       "  Roughness..........................Y\n"
                       "  VOK Nitrogen.......................N\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(read_file(dir / "outlet.hyd").find("\n   30.00 "), std::string::npos);
}

TEST(ChannelE2E, WeirHoldsTheUpstreamStageAtCrestPlusItsHead) {
  // A weir of crest 10.5 m and length 2 m (C 0.6) between the links; the
  // link below lies a metre lower, so the weir flows free:
  // 1 = 2/3 x 0.6 x 2 x sqrt(19.62 H^3 / 3) gives H = 0.62051 m, and the
  // node above the weir (bed 9.85) stands 10.5 + H - 9.85 = 1.27051 m deep.
  temp_dir dir;
  const e2e_result r = run_project(dir, "weir.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const extremes e = extremes_at(r.out);
  EXPECT_EQ(e.max_depth_link, 1);
  EXPECT_EQ(e.max_depth_node, 2);
  EXPECT_NEAR(e.max_depth, 1.27051, 5e-5);
  EXPECT_NEAR(e.max_q, 1.0, 1e-5);
  EXPECT_NEAR(e.min_q, 1.0, 1e-5);
}

TEST(ChannelE2E, HeadBoundaryHoldsTheOutletDepth) {
  // The outlet held at 1 m: the deepest node is the outlet at every step,
  // and the water backs up from it toward normal depth.
  temp_dir dir;
  const e2e_result r = run_project(dir, "trap.prj", "HEAD_BOUND\nBOUND_DEPTH 1.0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* t : {"00:00:30", "03:00:00", "06:00:00"}) {
    const extremes e = extremes_at(r.out, t);
    ASSERT_TRUE(e.found) << t;
    EXPECT_EQ(e.max_depth, 1.0) << t;
    EXPECT_EQ(e.max_depth_link, 2) << t;
    EXPECT_EQ(e.max_depth_node, 3) << t;
  }
  const extremes last = extremes_at(r.out);
  EXPECT_GT(last.min_depth, 0.62733);
  EXPECT_NEAR(last.max_q, 1.0, 0.002);
}

TEST(ChannelE2E, HotStartFillsEveryNode) {
  // Every node starts at its normal depth: the first step already shows it
  // everywhere (a cold start shows dry nodes).
  const char* full =
      "1 1 10.57733\n2 1 10.47733\n1 2 10.37733\n2 2 10.27733\n3 2 10.17733\n";
  for (const char* lines : {full, "1 1 10.57733\n"}) {
    SCOPED_TRACE(lines);
    temp_dir dir;
    fs::copy(fixture, dir.path(), fs::copy_options::recursive);
    write_file(dir / "warm.dht", lines);
    e2e_case c;
    c.args = {"trap.prj"};
    set_cards(dir / "trap.prj", "READ_CHAN_HOTSTART warm.dht\nTOT_TIME 1\n");
    const e2e_result r = run_torva(c, dir.path().string());
    if (lines != full) {
      // One line for five nodes is a file cut short: refused, nothing run.
      EXPECT_NE(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("Error in the channel hot-start file warm.dht: the file ends after line 1 with 1 of "
                           "the 5 lines the network needs"),
                std::string::npos)
          << r.out;
      EXPECT_FALSE(fs::exists(dir / "outlet.hyd"));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.out;
    const extremes e = extremes_at(r.out, "00:00:30");
    ASSERT_TRUE(e.found) << r.out;
    EXPECT_NEAR(e.min_depth, 0.62733, 0.01);
    EXPECT_NEAR(e.max_depth, 0.62733, 0.01);
  }
  temp_dir cold;
  const e2e_result r = run_project(cold, "trap.prj", "TOT_TIME 1\n");
  EXPECT_LT(extremes_at(r.out, "00:00:30").min_depth, 0.01);
}

TEST(ChannelE2E, HotStartWrittenAtSteadyStateRestartsThere) {
  // Six hours to the steady state, then the pair written at the run's end;
  // a second run read from the depth file is steady from its first step.
  // It writes its own hot start under the same name: the file is read
  // before it is written again.
  temp_dir dir;
  const e2e_result r = run_project(dir, "trap.prj", "WRITE_CHAN_HOTSTART steady\nFLOOD_STREAM flood.lnk\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Surface = bed + 0.62733 at nodes with beds 9.95 .. 9.55; 1 m3/s
  // everywhere; each value in full, between the files' first and last lines.
  const auto expect_steady_pair = [&dir] {
    const std::string depth = read_file(dir / "steady.dht"), discharge = read_file(dir / "steady.qht");
    // The first lines end with the moment the run ended (the run's end, 2000/06/01 at the TOT_TIME).
    EXPECT_EQ(depth.rfind("TORVA channel hot start: node link water-surface_elevation_m flow_area_m2 ended_at 24516", 0),
              0u)
        << depth;
    EXPECT_EQ(discharge.rfind("TORVA channel hot start: node link discharge_m3_per_s ended_at 24516", 0), 0u)
        << discharge;
    EXPECT_EQ(depth.substr(depth.find(" ended_at "), depth.find('\n') - depth.find(" ended_at ")),
              discharge.substr(discharge.find(" ended_at "), discharge.find('\n') - discharge.find(" ended_at ")));
    for (const std::string* text : {&depth, &discharge})
      EXPECT_TRUE(text->ends_with("\nend of the channel hot start\n")) << *text;
    std::istringstream d(depth.substr(depth.find('\n') + 1)), q(discharge.substr(discharge.find('\n') + 1));
    const double surface[] = {10.577329, 10.477329, 10.377329, 10.277329, 10.177329};
    const int node[] = {1, 2, 1, 2, 3}, link[] = {1, 1, 2, 2, 2};
    for (int k = 0; k < 5; ++k) {
      int i = 0, j = 0, qi = 0, qj = 0;
      double y = 0.0, area = 0.0, flow = 0.0;
      d >> i >> j >> y >> area;
      q >> qi >> qj >> flow;
      EXPECT_EQ(i, node[k]);
      EXPECT_EQ(j, link[k]);
      EXPECT_EQ(qi, node[k]);
      EXPECT_EQ(qj, link[k]);
      EXPECT_NEAR(y, surface[k], 5e-7) << k;
      EXPECT_GT(area, 0.0) << k;
      EXPECT_NEAR(flow, 1.0, 5e-7) << k;
    }
  };
  expect_steady_pair();
  // The flood stream file's one block: the highest surface of every node.
  const std::string flood = read_file(dir / "flood.lnk");
  EXPECT_EQ(flood.substr(flood.find("\nTS ") + 1),
            "TS    0\n2   1  10.57733   1  10.47733   \n3   1  10.37733   1  10.27733   1  10.17733   \n\n");

  set_cards(dir / "trap.prj", "READ_CHAN_HOTSTART steady.dht\nTOT_TIME 2\nOUTLET_HYDRO warm.hyd\n");
  e2e_case c;
  c.args = {"trap.prj"};
  const e2e_result warm = run_torva(c, dir.path().string());
  ASSERT_EQ(warm.status, 0) << warm.out;
  const extremes e = extremes_at(warm.out, "00:00:30");
  ASSERT_TRUE(e.found) << warm.out;
  EXPECT_NEAR(e.min_depth, 0.62733, 5e-5);
  EXPECT_NEAR(e.max_depth, 0.62733, 5e-5);
  EXPECT_NEAR(e.min_q, 1.0, 1e-5);
  EXPECT_NEAR(e.max_q, 1.0, 1e-5);
  EXPECT_NE(warm.out.find("00:00:30 Qout=    1.00 cms"), std::string::npos) << warm.out;
  // Its hydrograph starts at the discharge of the hot start, not at 0.
  EXPECT_EQ(read_file(dir / "warm.hyd").substr(0, 19), "    0.00     1.000\n");
  expect_steady_pair();
}

// A dry event started from a hot start: the channels drain what the hot
// start put in them, and the event's balance is taken on that water (the
// initial volume in channels is the input, the discharge and the final
// volume the output), not printed as a mark of the missing rain.
TEST(ChannelE2E, DryEventFromAHotStartBalancesTheWaterItStartedWith) {
  temp_dir dir;
  const e2e_result first = run_project(dir, "trap.prj", "WRITE_CHAN_HOTSTART steady\n");
  ASSERT_EQ(first.status, 0) << first.out;
  write_file(dir / "dry_rain.txt",
             "EVENT dry\nNRGAG 1\nNRPDS 2\nCOORD 150.0 150.0\nRATES 2000 6 1 0 0 0.0\nRATES 2000 6 1 0 5 0.0\n");
  const text_edits dry = {{"PRECIP_UNIF", "PRECIP_FILE dry_rain.txt\nRAIN_INV_DISTANCE"},
                          {"RAIN_INTENSITY      0.001\n", ""},
                          {"RAIN_DURATION       1\n", ""},
                          {"CHAN_POINT_INPUT    inflow.src\n", ""},
                          {"TOT_TIME            360", "TOT_TIME            60"},
                          {"", "READ_CHAN_HOTSTART steady.dht\n"}};
  write_file(dir / "trap.prj", edited_text(read_file(fs::path(fixture) / "trap.prj"), dry));
  e2e_case c;
  c.args = {"trap.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const auto value = [&s](const std::string& label) {
    const std::size_t at = s.find(label);
    EXPECT_NE(at, std::string::npos) << label << "\n" << s;
    return at == std::string::npos ? -1.0 : std::strtod(s.c_str() + at + label.size(), nullptr);
  };
  const double initial = value("initial volume in channels:");
  const double discharged = value("volume of discharge:");
  const double final_volume = value("final volume in channels (cu. m):");
  ASSERT_GT(initial, 800.0);
  ASSERT_GT(discharged, 700.0);
  EXPECT_NEAR(value("Mass input + original mass:"), initial, 0.05);
  EXPECT_NEAR(value("Mass output + final mass:"), discharged + final_volume, 0.1);
  EXPECT_NEAR(value("mass conservation error:"), 0.0, 1e-4);
  EXPECT_NE(s.find("Note: no rainfall was input.\n"), std::string::npos);
  EXPECT_EQ(s.find("-100.0"), std::string::npos);
  EXPECT_NE(s.find("THE FOLLOWING WARNINGS ARE GIVEN:\nNo Warnings.\n"), std::string::npos) << s;
  // The hydrograph starts from the discharge the hot start's discharge file
  // gives at the outlet node (its last line), then falls as the channels drain.
  // (The rows of numbers: the file's first and last lines hold none.)
  std::vector<std::vector<double>> qht = number_rows(read_file(dir / "steady.qht"));
  std::erase_if(qht, [](const std::vector<double>& row) { return row.size() < 3; });
  ASSERT_FALSE(qht.empty());
  const std::vector<std::vector<double>> hyd = number_rows(read_file(dir / "outlet.hyd"));
  ASSERT_EQ(hyd.size(), 3u);
  EXPECT_EQ(hyd[0][0], 0.0);
  EXPECT_NEAR(hyd[0][1], qht.back()[2], 5e-4);
  EXPECT_LT(hyd[1][1], hyd[0][1]);
  EXPECT_NEAR(value("Event peak discharge (cubic meters per second):"), qht.back()[2], 1e-4);
}

TEST(ChannelE2E, TimedPointSourcesSwitchAtTheirDates) {
  // 1 m3/s, then 2 m3/s from 03:00.
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / "inflow.src", "NUMPT 1\nPOINT 1 1 1.0\nNRPDS 1\nINPUT 2000 6 1 3 0\n2.0\n");
  e2e_case c;
  c.args = {"trap.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("02:59:30 Qout=    1.00 cms"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("06:00:00 Qout=    2.00 cms"), std::string::npos) << r.out;
  EXPECT_NEAR(extremes_at(r.out, "02:59:30").max_q, 1.0, 0.002);
  EXPECT_NEAR(extremes_at(r.out).min_q, 2.0, 0.005);
}

// Outlet discharge of the progress line at hh:mm:ss, m3/s; -1 when absent.
double qout_at(const std::string& out, const std::string& hhmmss) {
  const std::string key = hhmmss + " Qout=";
  const std::size_t at = out.find(key);
  return at == std::string::npos ? -1.0 : std::strtod(out.c_str() + at + key.size(), nullptr);
}

TEST(ChannelE2E, ChannelLakeFollowsTheLevelPoolRecession) {
  // lake.prj: a lake over two 1 ha cells of ground 98 m, at 101 m, drains
  // through a rating curve Q = H - 100 (m3/s) into a trapezoid link. Level
  // pool: 20000 dH/dt = -(H - 100), so H - 100 = exp(-t / 20000 s); after
  // six hours 0.33960 m, the lake keeps 60000 - 20000 (1 - 0.33960) =
  // 46791.9 m3, and the outlet follows the lake's outflow a little behind.
  temp_dir dir;
  const e2e_result r = run_project(dir, "lake.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Minimum Water Surface Elevation Lake #1: 99.00\n"
                       "Initial Water Surface Elevation Lake #1: 101.00\n"
                       "Maximum Water Surface Elevation Lake #1: 103.00\n"
                       "number of coords for lake #1's search order: 2\n"),
            std::string::npos)
      << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_EQ(summary_value(summary, "initial volume in lakes"), 60000.0) << summary;
  EXPECT_NEAR(summary_value(summary, "volume remaining in lakes"), 46791.9, 0.001 * 13208.1) << summary;
  EXPECT_NEAR(summary_value(summary, "mass conservation error:"), 0.0, 1e-4) << summary;
  const struct {
    const char* time;
    double q;  // exp(-t / 20000)
  } hours[] = {{"01:00:00", 0.83527}, {"03:00:00", 0.58275}, {"06:00:00", 0.33960}};
  // The outlet lags the lake by what the link below it holds.
  for (const auto& h : hours) EXPECT_NEAR(qout_at(r.out, h.time), h.q, 0.05 * h.q) << h.time;
}

TEST(ChannelE2E, RainOnASlopedGridWithAStreamRisesPeaksAndRecedes) {
  // valley.prj: 3 x 5 cells of 1 ha, the stream along the middle row, the
  // side rows 1 m higher; 20 mm/h for an hour on 15 ha is 3000 m3, which
  // reaches the stream over its banks and leaves at the outlet.
  temp_dir dir;
  const e2e_result r = run_project(dir, "valley.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const double q15 = qout_at(r.out, "00:15:00"), q60 = qout_at(r.out, "01:00:00");
  const double q120 = qout_at(r.out, "02:00:00"), q360 = qout_at(r.out, "06:00:00");
  EXPECT_GT(q15, 0.0);
  EXPECT_GT(q60, q15);
  EXPECT_GT(q60, q120);
  EXPECT_GT(q120, q360);
  EXPECT_LT(q60, 0.8334);  // below rain x area
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_EQ(summary_value(summary, "volume of rainfall to overland:"), 3000.0) << summary;
  EXPECT_NEAR(summary_value(summary, "volume of discharge:"), 3000.0, 0.02 * 3000.0) << summary;
  EXPECT_NEAR(summary_value(summary, "mass conservation error:"), 0.0, 1e-4) << summary;
}

// The STREAM_INFO lines of a run.
std::string stream_info_lines(const std::string& out) {
  std::string lines;
  for (std::size_t at = out.find("==>"); at != std::string::npos; at = out.find("==>", at + 1))
    lines += out.substr(at, out.find('\n', at) - at + 1);
  return lines;
}

TEST(ChannelE2E, OneAndFourThreadsGiveTheSameRun) {
  for (const char* project : {"weir.prj", "valley.prj"}) {
    SCOPED_TRACE(project);
    temp_dir d1, d4;
    const e2e_result one = run_project(d1, project, "NUM_THREADS 1\n");
    const e2e_result four = run_project(d4, project, "NUM_THREADS 4\n");
    ASSERT_EQ(one.status, 0) << one.out;
    ASSERT_EQ(four.status, 0) << four.out;
    EXPECT_GT(progress_lines(one.out).size(), 1000u);
    EXPECT_EQ(progress_lines(one.out), progress_lines(four.out));
    EXPECT_EQ(stream_info_lines(one.out), stream_info_lines(four.out));
    for (const char* f : {"outlet.hyd", "short_links.out", "bad_thalweg.out"})
      EXPECT_EQ(read_file(d1 / f), read_file(d4 / f)) << f;
    const std::string s1 = read_file(d1 / "summary.txt"), s4 = read_file(d4 / "summary.txt");
    const auto volumes = [](const std::string& s) { return s.substr(s.find("volume of rainfall")); };
    EXPECT_EQ(volumes(s1), volumes(s4));
  }
}

// One small edit of a working project each: the run stops at set-up with
// the message that names the fault, exits 1 and writes no hydrograph line.
struct input_error {
  const char* name;
  const char* file;  // file edited
  const char* from;  // text replaced (empty: `to` is appended)
  const char* to;
  const char* message;
  const char* project = "trap.prj";  // the project run
};

const input_error input_errors[] = {
    {"channel_file_first_word", "trap.chan", "TORVA_CHAN", "CHANNELS",
     "a channel input file begins with TORVA_CHAN."},
    {"grid_stream_first_word", "stream.gst", "GRIDSTREAMFILE", "STREAMFILE",
     "a grid-stream file begins with GRIDSTREAMFILE."},
    {"routed_link_without_roughness", "trap.chan", "DX 100\nNODES 4\nMANNINGS_N 0.03\n", "DX 100\nNODES 4\n",
     "link 2 is a channel link without a MANNINGS_N card."},
    {"node_spacing_of_nothing", "trap.chan", "DX 100\nNODES 4", "DX 0.00001\nNODES 4",
     "\nYour channel node spacing is 0.000010 in link 2\nYou must specify a realistic value.  Program terminated.\n"},
    {"courant_number_zero", "trap.prj", "", "MAX_COURANT_NUMBER   0\n",
     "the card max_courant_number is 0; it must be above 0.\n"},
    {"head_boundary_series_missing", "trap.prj", "", "HEAD_BOUND\nBOUND_TS nowhere\n",
     "Error: Stream head boundary time series (nowhere) can not be found. Check project file.\n"},
    {"point_source_off_the_network", "inflow.src", "POINT 1 1 1.0", "POINT 3 1 1.0",
     "POINT 1 lies at node 3 of link 1, which the channel network does not have."},
    {"point_source_cut_short", "inflow.src", "NRPDS 0", "NRPDS 1\nINPUT 2000 6",
     "Unexpected end of file in chan point data file.\nCheck the format of the data file.\nProgram terminated."},
    {"stream_mapping_table_missing", "trap.prj", "", "ST_MAPPING_TABLE nosuch.cmt\n",
     "Unable to open Mapping Table file: nosuch.cmt\n"},
    {"empty_hot_start", "trap.prj", "", "READ_CHAN_HOTSTART empty.dht\n",
     "Error in the channel hot-start file"},
    {"sag_weir_crest_not_rising", "weir.chan", "STRUCTTYPE WEIR\n",
     "STRUCTTYPE SAG_WEIR\nSTEEP_SLOPE 0.5\nSHALLOW_SLOPE 0.1\n",
     "link 2, structure element 1: the sag weir's SHALLOW_SLOPE 0.1 does not exceed its STEEP_SLOPE 0.5",
     "weir.prj"},
};

// True when the file holds a line that begins with a number.
bool has_data_line(const fs::path& file) {
  if (!fs::exists(file)) return false;
  const std::string text = read_file(file);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t first = text.find_first_not_of(" \t", start);
    if (first != std::string::npos && first < text.size() && std::isdigit(static_cast<unsigned char>(text[first])))
      return true;
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

class ChannelInputErrors : public ::testing::TestWithParam<input_error> {};

TEST_P(ChannelInputErrors, StopAtSetUp) {
  const input_error& c = GetParam();
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  write_file(dir / "empty.dht", "");
  std::string text = read_file(dir / c.file);
  if (std::string(c.from).empty()) {
    text += c.to;
  } else {
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);
  }
  write_file(dir / c.file, text);
  e2e_case run;
  run.args = {c.project};
  const e2e_result r = run_torva(run, dir.path().string());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Qout="), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("total time to init"), std::string::npos) << r.out;
  EXPECT_FALSE(has_data_line(dir / "outlet.hyd"));
}

INSTANTIATE_TEST_SUITE_P(Torva, ChannelInputErrors, ::testing::ValuesIn(input_errors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
