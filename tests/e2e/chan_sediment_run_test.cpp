// Channel sediment through the real binary, on the projects of
// tests/data/chan_sediment:
// - trap.prj: the 1 x 5 strip of the channel runs over two erodible
//   trapezoid links (b 2 m, side slope 1, bed slope 0.001, node spacing
//   100 m, erodible depth 0.5 m, porosity 0.4) fed 1 m3/s at its head, six
//   hours at 30 s steps; sand of the card's 0.1 mm, water at 20 C.
// - stop.prj: trap.prj whose inflow stops after two hours.
// - bp.prj: the same over two erodible break-point links (a trapezoid of
//   points, 2 m bottom between 2 m banks at x 0 and 6).
// - lake.prj: a 2 x 5 grid whose lower row, eroded by rain, drains into a
//   stream link, into a channel lake (two cells at stage 101 m in a basin
//   whose land stands above it) and into a tributary link; the lake empties
//   through a rating-curve structure that joins the tributary at the outlet
//   link.
// - grow.prj: a value file of two lines, trap.prj's strip (without its
//   inflow) and then lake.prj's grid with a third, clay class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/chan_sediment";

e2e_result run_project(temp_dir& dir, const std::string& project, const std::string& threads = "2",
                       const std::string& extra = "") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  if (!extra.empty()) set_cards(dir / project, extra);
  e2e_case c;
  c.args = {project};
  c.env = {{"OMP_NUM_THREADS", threads}};
  return run_torva(c, dir.path().string());
}

double summary_value(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(summary.c_str() + at + label.size(), nullptr);
}

std::vector<double> last_line_values(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  std::istringstream values(last);
  std::vector<double> out;
  for (double v; values >> v;) out.push_back(v);
  return out;
}

TEST(ChannelSediment, NormalFlowMovesYangsSandAndKeepsTheBalance) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "trap.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  // Five nodes of 100 m, each 0.6 x 0.5 m x 2 m x 100 m of bed material.
  EXPECT_NEAR(summary_value(summary, "Initial volume of sand in channels:"), 300.0, 1e-8);
  EXPECT_NE(summary.find("Mass conservation error for sand load:       0.000000 percent"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Overall channel sediment mass cons. error:   0.000000 percent"), std::string::npos);
  EXPECT_EQ(summary.find("Lake Summary"), std::string::npos);
  // Normal flow of 1 m3/s: depth 0.62733 m, A 1.64820 m2, R 0.43668 m,
  // V 0.60672 m/s; nu(20 C) 9.98821e-7 m2/s, omega of 0.1 mm sand 0.0085526
  // m/s; U* 0.065451 m/s, Re* 6.5529, Vc 3.96500; Ct 1704.73 ppm, so
  // 1704.73 / 2.65e6 = 6.43295e-4 m3/s at every node, drawn from the bed
  // slot once the overland brings no sand.
  const double yang = 6.432946056780225e-4;
  // The location file starts with its list (the count, then each link and
  // node), then a row per hydrograph time.
  const std::string locations = read_file(dir / "sed_loc.out");
  EXPECT_EQ(locations.rfind("2\n   1    2\n   2    2\n", 0), 0u) << locations.substr(0, 40);
  const std::vector<double> at_nodes = last_line_values(locations);
  ASSERT_EQ(at_nodes.size(), 7u);  // time, then wash, sand and bed for each of two nodes
  EXPECT_NEAR(at_nodes[2] + at_nodes[3], yang, 2e-3 * yang);
  EXPECT_NEAR(at_nodes[5] + at_nodes[6], yang, 2e-3 * yang);
  const std::vector<double> outlet = last_line_values(read_file(dir / "outlet.sed"));
  ASSERT_EQ(outlet.size(), 4u);
  EXPECT_NEAR(outlet[2] + outlet[3], yang, 2e-3 * yang);
  // The head node loses its bed, never more than its erodible depth.
  const std::string beds = read_file(dir / "new_bed_elevations.txt");
  EXPECT_EQ(beds.rfind("Link Node  New Elev(m) Old ELev (m) struct_flag: 0 no structure, 1 - structure, 2 - lake \n", 0),
            0u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(beds, m, std::regex("\n1 1 +([0-9.]+) +([0-9.]+)  0 \n"))) << beds;
  const double new_bed = std::stod(m[1]), old_bed = std::stod(m[2]);
  EXPECT_DOUBLE_EQ(old_bed, 9.95);
  EXPECT_LT(new_bed, old_bed);
  EXPECT_GE(new_bed, old_bed - 0.5);
  EXPECT_NE(read_file(dir / "fyssi.out").find("\n----------------------------------------------------------\n"),
            std::string::npos);
}

// The node's new and old bed in the bed elevation table.
bool bed_of(const std::string& beds, const std::string& link_node, double& new_bed, double& old_bed) {
  std::smatch m;
  if (!std::regex_search(beds, m, std::regex("\n" + link_node + " +([0-9.]+) +([0-9.]+) +0 \n"))) return false;
  new_bed = std::stod(m[1]);
  old_bed = std::stod(m[2]);
  return true;
}

TEST(ChannelSediment, BreakPointBedsFollowTheEventsSandBalance) {
  struct row {
    const char* what;
    const char* extra;
    const char* flag_gap;  // blanks before the structure flag
  };
  const row rows[] = {{"new beds reported", "", "  0 \n"}, {"new beds taken", "ADJUST_CHANNEL_BED\n", " 0 \n"}};
  for (const row& r : rows) {
    temp_dir dir;
    const e2e_result e = run_project(dir, "bp.prj", "2", r.extra);
    ASSERT_EQ(e.status, 0) << r.what << e.out;
    EXPECT_EQ(e.out.find("It is impossible"), std::string::npos) << r.what;
    const std::string beds = read_file(dir / "new_bed_elevations.txt");
    EXPECT_NE(beds.find(r.flag_gap), std::string::npos) << r.what << beds;
    double new_bed = 0.0, old_bed = 0.0;
    ASSERT_TRUE(bed_of(beds, "1 1", new_bed, old_bed)) << r.what << beds;
    // The head node gave its bed to the flow, never below the erodible 0.5 m.
    EXPECT_DOUBLE_EQ(old_bed, 9.95) << r.what;
    EXPECT_LT(new_bed, old_bed - 0.01) << r.what;
    EXPECT_GE(new_bed, old_bed - 0.5) << r.what;
    const std::string summary = read_file(dir / "summary.txt");
    EXPECT_NEAR(summary_value(summary, "Mass conservation error for sand load:"), 0.0, 1e-6) << r.what;
  }
}

// The figures after `label` in the block of the summary that starts at `from`.
double value_after(const std::string& summary, const std::string& from, const std::string& label) {
  const std::size_t at = summary.find(from);
  return at == std::string::npos ? -1.0 : summary_value(summary.substr(at), label);
}

TEST(ChannelSediment, WashLoadThroughJunctionStructureAndLakeBalances) {
  // A storm of 150 mm/h: at 50 mm/h the sheet flow of the tributary's cells
  // is too thin to carry its fines, which settle where they were lifted, and
  // the tributary carries no wash load to the junction.
  temp_dir dir;
  const e2e_result r = run_project(dir, "lake.prj", "2", "RAIN_INTENSITY 150\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const auto v = [&s](const std::string& label) { return summary_value(s, label); };

  // Overland, per class: what was eroded is on the land, went into the
  // channels or (fine class) into the lake. Class 1 is silt, class 2 sand.
  for (const char* k : {"1", "2"}) {
    const std::string c(k);
    const double eroded = v("Total sediment " + c + " eroded from surface:");
    const double to_lakes = v("Net sediment " + c + " from overland to lakes:");
    EXPECT_GT(eroded, 0.5) << c;
    EXPECT_GT(to_lakes, 0.1) << c << ": the rows below the lake drain into it";
    double kept = v("Total sediment " + c + " deposited on surface:") +
                  v("Total sediment " + c + " remaining in suspension:") +
                  v("Total sediment " + c + " transported into channels:");
    if (c == "1") kept += to_lakes;
    EXPECT_NEAR(kept, eroded, 1e-7) << c;
  }
  // The sand the overland carries into the lake stays on the lake's cells.
  EXPECT_NEAR(v("Total overland sand-load settled in lake boundaries:"),
              v("Net sediment 2 from overland to lakes:"), 1e-8);
  EXPECT_NEAR(v("Event sand settled in lake boundary:"), v("Net sediment 2 from overland to lakes:"), 1e-8);

  // Channel wash load: the overland's into the stream links, through the
  // lake and its outlet structure, the tributary's through the junction.
  const double to_lake = v("Event wash-load from chan to lakes :");
  const double from_lake = v("Event wash-load from lake to chan:");
  EXPECT_GT(to_lake, 0.01);
  EXPECT_GT(from_lake, 0.005);
  EXPECT_NEAR(v("Initial wash load in suspension:") + v("Event wash-load to chan from overland:") + from_lake,
              v("Event wash-load outlet discharge:") + v("Final wash-load remaining in suspension:") + to_lake, 1e-7);
  EXPECT_NEAR(v("Mass conservation error for wash load:"), 0.0, 1e-6);
  EXPECT_NEAR(v("Overall channel sediment mass cons. error:"), 0.0, 1e-6);
  bool tributary_carries = false;
  std::istringstream rows(read_file(dir / "lake_sed_loc.out"));
  int listed = 0;
  rows >> listed;
  for (int i = 0, link = 0, node = 0; i < listed; ++i) rows >> link >> node;
  for (double t, w1, s1, b1, w2, s2, b2; rows >> t >> w1 >> s1 >> b1 >> w2 >> s2 >> b2;)
    tributary_carries = tributary_carries || w1 > 1e-6;
  EXPECT_TRUE(tributary_carries);

  // The lake: what came from the channel and the overland went back to the
  // channel, settled or is still suspended.
  const std::string lake = "Summary for lake 1";
  const auto l = [&](const std::string& label) { return value_after(s, lake, label); };
  EXPECT_NEAR(l("Event vol of SS from chan to lake"), to_lake, 1e-8);
  EXPECT_NEAR(l("Event vol of SS from lake to chan"), from_lake, 1e-8);
  EXPECT_NEAR(l("Event net vol of SS from overland to lake"), v("Net sediment 1 from overland to lakes:"), 1e-8);
  EXPECT_NEAR(l("Initial vol of SS in lake:") + to_lake + l("Event net vol of SS from overland to lake"),
              from_lake + l("Event vol of SS settled in lake") + l("Total Suspended Sediment in lake"), 1e-7);
  // Silt of specific gravity 2.65: mg/L = m3/m3 x 2.65 x 998200 g/m3.
  const double cc = l("Suspended Sediment Concentration");
  const std::size_t cc_at = s.find(" cc/m3\n", s.find(lake));
  ASSERT_NE(cc_at, std::string::npos);
  const double mg_l = summary_value(s.substr(cc_at), "Suspended Sediment Concentration");
  EXPECT_GT(cc, 0.0);
  EXPECT_NEAR(mg_l, cc / 1e6 * 2.65 * 998200.0, 1e-6 * mg_l + 1e-8);
}

TEST(ChannelSediment, OnceTheFlowStopsNoSandLeaves) {
  temp_dir dir;
  ASSERT_EQ(run_project(dir, "stop.prj").status, 0);
  std::istringstream lines(read_file(dir / "outlet.sed"));
  double moved_late = 0.0, moved_early = 0.0;
  for (double t, wash, sand, bed; lines >> t >> wash >> sand >> bed;) (t >= 240.0 ? moved_late : moved_early) += sand + bed;
  EXPECT_GT(moved_early, 0.0);
  EXPECT_EQ(moved_late, 0.0);
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_GT(summary_value(summary, "Event sand outlet discharge:"), 1.0);
  EXPECT_NEAR(summary_value(summary, "Mass conservation error for sand load:"), 0.0, 1e-6);
}

TEST(ChannelSediment, BatchRunsWriteTheSameSedimentFiles) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  e2e_case c;
  c.args = {"-b2", "trap.prj"};
  ASSERT_EQ(run_torva(c, dir.path().string()).status, 0);
  for (const char* file : {"fyssi.out", "new_bed_elevations.txt", "outlet.sed", "sed_loc.out"}) {
    const std::string first = read_file(dir / (std::string("0000_") + file));
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, read_file(dir / (std::string("0001_") + file))) << file;
  }
}

// The sediment figures of a summary file: from the first overland block to
// the list of warnings, and the run's own summaries after the water balance.
std::string sediment_part(const std::string& summary) {
  const std::size_t from = summary.find("Overland Sediment Summary");
  const std::size_t to = summary.find("THE FOLLOWING", from);
  const std::size_t run = summary.find("Overland Sediment Summary", to);
  if (from == std::string::npos || to == std::string::npos || run == std::string::npos) return "";
  return summary.substr(from, to - from) + summary.substr(run);
}

// A value file whose first line runs the 1 x 5 strip with two links and two
// classes and whose second runs the 2 x 5 grid with five links, a lake and
// three classes: the second run of the batch writes what it writes alone.
TEST(ChannelSediment, ALargerGridAfterASmallerOneRunsAsItWouldAlone) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  e2e_case batch;
  batch.args = {"-b2", "grow.prj"};
  const e2e_result b = run_torva(batch, dir.path().string());
  ASSERT_EQ(b.status, 0) << b.out;
  const std::string project = read_file(dir / "grow.prj");
  write_file(dir / "alone.prj", "TORVAPROJECT\nREPLACE_LINE 2\n" + project.substr(project.find('\n') + 1));
  e2e_case alone;
  alone.args = {"alone.prj"};
  const e2e_result a = run_torva(alone, dir.path().string());
  ASSERT_EQ(a.status, 0) << a.out;
  for (const char* file : {"outlet.sed", "outlet.hyd", "new_bed_elevations.txt"})
    EXPECT_EQ(read_file(dir / (std::string("0001_") + file)), read_file(dir / file)) << file;
  const std::string second = sediment_part(read_file(dir / "0001_summary.txt"));
  EXPECT_NE(second.find("Total sediment 3 eroded from surface:"), std::string::npos) << second;
  EXPECT_NE(second.find("Summary for lake 1"), std::string::npos);
  EXPECT_EQ(second, sediment_part(read_file(dir / "summary.txt")));
  EXPECT_EQ(sediment_part(read_file(dir / "0000_summary.txt")).find("Total sediment 3"), std::string::npos);
}

TEST(ChannelSediment, OutputsDoNotDependOnTheThreadCount) {
  for (const char* project : {"trap.prj", "bp.prj", "lake.prj"}) {
    temp_dir one, four;
    ASSERT_EQ(run_project(one, project, "1").status, 0);
    ASSERT_EQ(run_project(four, project, "4").status, 0);
    for (const char* file : {"outlet.sed", "outlet.hyd", "new_bed_elevations.txt"})
      EXPECT_EQ(read_file(one / file), read_file(four / file)) << project << " " << file;
    const std::string a = read_file(one / "summary.txt"), b = read_file(four / "summary.txt");
    const auto sediment = [](const std::string& s) {
      const std::size_t from = s.find("Channel sediment routing");
      return s.substr(from, s.find("THE FOLLOWING", from) - from);
    };
    EXPECT_EQ(sediment(a), sediment(b)) << project;
  }
}

}  // namespace
}  // namespace torva_test
