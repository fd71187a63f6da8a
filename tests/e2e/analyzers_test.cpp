// Output analyzers through the real binary: the two-link trapezoid project
// of tests/data/channel_runs (trap.prj: 1 m3/s enters link 1, six hours at
// 30 s steps; the channel fills to its normal depth of about 0.63 m) with
// the analyzer files of tests/data/analyzers named by the card ANALYZERS,
// and the same stream carrying a decaying tracer (tests/data/chan_contam,
// decay.prj) for the constituent tables.
#include <gtest/gtest.h>

#include <cstdio>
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

const fs::path data = TORVA_TEST_DATA;

e2e_result run_with_analyzers(const temp_dir& dir, const std::string& cards, const std::string& mode = "") {
  fs::copy(data / "channel_runs", dir.path(), fs::copy_options::recursive);
  fs::copy(data / "analyzers", dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  set_cards(dir / "trap.prj", cards);
  e2e_case c;
  if (!mode.empty()) c.args.push_back(mode);
  c.args.push_back("trap.prj");
  return run_torva(c, dir.path().string());
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

const std::string depth_head = "\n\nResults for logic test of the 2D stream array depth at ";
const std::string none_deep = "   1:[F, 0.0000][F, 0.0000]\n   2:[F, 0.0000][F, 0.0000][F, 0.0000]\n"
                              "====> 0 out of 5 nodes passed the logic test.\n";
const std::string all_deep = "   1:[T, 0.6273][T, 0.6273]\n   2:[T, 0.6273][T, 0.6273][T, 0.6273]\n"
                             "====> 5 out of 5 nodes passed the logic test.\n";

TEST(Analyzers, WatchTheChannelAtTheirEventsOnTheConsoleAndInTheirFiles) {
  temp_dir dir;
  const e2e_result r = run_with_analyzers(dir, "ANALYZERS watch.txt\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Comment and empty lines build nothing; the "+" analyzer is counted.
  EXPECT_NE(r.out.find("Set up 3 analyzers...\n"), std::string::npos) << r.out;
  const std::string report = read_file(dir / "depth_report.txt");
  // The start of the simulation, a timed report at the first step and then
  // once an hour (0:00 to 6:00), and the end of the event.
  EXPECT_EQ(count_of(report, depth_head), 9u) << report;
  EXPECT_EQ(report.find(depth_head + "the beginning of the simulation at 06-01-2000, 0:0: 0.  Nodes with values "
                                     "> 0.500000:\n" + none_deep),
            0u)
      << report;
  for (const char* hour : {"1", "2", "3", "4", "5", "6"})
    EXPECT_NE(report.find(depth_head + "06-01-2000, " + hour + ":0: 0.  Nodes with values > 0.500000:\n"),
              std::string::npos)
        << hour;
  EXPECT_EQ(count_of(report, depth_head + "06-01-2000, 0:0:30."), 0u) << "a second report within the hour";
  EXPECT_NE(report.find(depth_head + "the end of an event at 06-01-2000, 6:0: 0.  Nodes with values > 0.500000:\n" +
                        all_deep),
            std::string::npos);
  // The console has the same reports, the event's end before its summary.
  const std::size_t end_report = r.out.find(depth_head + "the end of an event");
  ASSERT_NE(end_report, std::string::npos);
  EXPECT_LT(end_report, r.out.find("finished event \n"));
  EXPECT_EQ(count_of(r.out, depth_head), 9u);
  // Discharge at the end of the run: every node passed, listed one per line.
  EXPECT_NE(r.out.find("\n\nValues in the 2D stream array Flow at the end of simulation at 06-01-2000, 6:0: 0: \n"
                       "Link   1, Node   1\nLink   1, Node   2\nLink   2, Node   1\nLink   2, Node   2\n"
                       "Link   2, Node   3\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("2D stream array area"), std::string::npos) << "an arithmetic word never reports";
}

// The "Link %3d, Node %3d:  %14.6lf" lines that follow `heading` (which ends
// with its line end), in order.
struct node_value {
  int link = 0, node = 0;
  double value = 0.0;
};

std::vector<node_value> listed_values(const std::string& text, const std::string& heading) {
  std::vector<node_value> out;
  const std::size_t at = text.find(heading);
  if (at == std::string::npos) return out;
  std::istringstream lines(text.substr(at + heading.size()));
  std::string line;
  node_value v;
  while (std::getline(lines, line) && std::sscanf(line.c_str(), "Link %d, Node %d: %lf", &v.link, &v.node, &v.value) == 3)
    out.push_back(v);
  return out;
}

// The number after `label` in the channel constituent part of the summary.
double summary_amount(const std::string& summary, const std::string& label) {
  const std::size_t at = summary.find(label, summary.find("Channel Contaminant Transport Summary"));
  if (at == std::string::npos) return -1.0;
  const std::size_t number = summary.find_first_not_of(". ", at + label.size());
  return std::stod(summary.substr(number));
}

const std::string values_head = "\n\nValues in the 2D stream array ";

TEST(Analyzers, ConstituentTablesReportTheRunsOwnConcentrationsAndMasses) {
  // decay.prj: 200 g/m3 in all five nodes (link 1 nodes 1-2, link 2 nodes
  // 1-3; 100 m long, 1.6482 m2 of flow area), clean water entering link 1,
  // decay of 5e-4 /s, two minutes.
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "chan_contam", dir.path(), fs::copy_options::recursive);
  fs::copy(data / "analyzers", dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  set_cards(dir / "decay.prj", "ANALYZERS tracer.txt\n");
  e2e_case c;
  c.args = {"decay.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  const std::string start = " at the beginning of the simulation at 06-01-2000, 0:0: 0: \n";
  const std::string end = " at the end of simulation at 06-01-2000, 0:2: 0: \n";
  const std::vector<node_value> conc0 = listed_values(r.out, values_head + "conc_1" + start);
  const std::vector<node_value> mass0 = listed_values(r.out, values_head + "mass_1" + start);
  const std::vector<node_value> conc = listed_values(r.out, values_head + "conc_1" + end);
  const std::vector<node_value> mass = listed_values(r.out, values_head + "mass_1" + end);
  const std::vector<node_value> area = listed_values(r.out, values_head + "area" + end);
  ASSERT_EQ(conc0.size(), 5u) << r.out;
  ASSERT_EQ(mass0.size(), 5u);
  ASSERT_EQ(conc.size(), 5u);
  ASSERT_EQ(mass.size(), 5u);
  ASSERT_EQ(area.size(), 5u);
  const int links[] = {1, 1, 2, 2, 2}, nodes[] = {1, 2, 1, 2, 3};
  double initial = 0.0, final_mass = 0.0;
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    for (const auto* row : {&conc0, &mass0, &conc, &mass, &area}) {
      EXPECT_EQ((*row)[k].link, links[k]);
      EXPECT_EQ((*row)[k].node, nodes[k]);
    }
    EXPECT_DOUBLE_EQ(conc0[k].value, 200.0);
    EXPECT_NEAR(mass0[k].value, 200.0 * 1.6482 * 100.0, 0.01);
    // Each node's mass is its concentration times its water, link by link
    // and node by node: the two tables are read at the same elements.
    EXPECT_NEAR(mass[k].value, conc[k].value * area[k].value * 100.0, 1e-3 * mass[k].value);
    // Clean water from the head: the tracer thins downstream to upstream.
    EXPECT_LT(conc[k].value, 200.0);
    if (k > 0) {
      EXPECT_GT(conc[k].value, conc[k - 1].value);
    }
    initial += mass0[k].value / 1000.0;
    final_mass += mass[k].value / 1000.0;
  }
  // The nodes hold the summary's channel masses (kg, printed to 0.01).
  EXPECT_NEAR(initial, summary_amount(summary, "Initial Dissolved Mass in Channels"), 0.005) << summary;
  EXPECT_NEAR(final_mass, summary_amount(summary, "Final Dissolved Mass in Channels"), 0.005) << summary;
  // The files hold the same reports as the console.
  const std::string conc_file = read_file(dir / "tracer_conc.txt");
  EXPECT_EQ(conc_file.find(values_head + "conc_1" + start), 0u) << conc_file;
  EXPECT_EQ(listed_values(conc_file, values_head + "conc_1" + end).size(), 5u);
  const std::string mass_file = read_file(dir / "tracer_mass.txt");
  for (const auto& [when, row] : {std::pair{start, &mass0}, std::pair{end, &mass}}) {
    const std::vector<node_value> written = listed_values(mass_file, values_head + "mass_1" + when);
    ASSERT_EQ(written.size(), 5u) << mass_file;
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(written[k].value, (*row)[k].value);
  }
  // The event's end: a logic test by links, with the count of the nodes the
  // clean water has thinned below 170 g/m3 (the two of link 1).
  char link1[64];
  std::snprintf(link1, sizeof link1, "   1:[T, %6.4f][T, %6.4f]\n   2:[F, ", conc[0].value, conc[1].value);
  const std::string tested = "\n\nResults for logic test of the 2D stream array concentration_1 at the end of an "
                             "event at 06-01-2000, 0:2: 0.  Nodes with values < 170.000000:\n";
  EXPECT_NE(r.out.find(tested + link1), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("====> 2 out of 5 nodes passed the logic test.\n"), std::string::npos);
  // The pending groundwater and overland masses stay empty, and the point
  // source's table holds its clean water at every node.
  for (const char* table : {"gwmass_1", "qlatmass_1", "pointconc_1"})
    EXPECT_NE(r.out.find(std::string("array ") + table + " at the end of simulation at 06-01-2000, 0:2: 0.  Nodes with "
                         "values == 0.000000:\n[T, 0.0000][T, 0.0000][T, 0.0000][T, 0.0000][T, 0.0000]====> 5 out "
                         "of 5 nodes passed the logic test.\n"),
              std::string::npos)
        << table;
  // Refused lines: the message, then the file and line; none is counted.
  const std::string refusals =
      "Error: 1DS Analyzer for conc with index 0 is out of range. Range for index is 1 to 1.\n"
      "Error: analyzer file tracer.txt, line 11: the constituent of the 1DS array \"conc_0\" is out of range; no "
      "analyzer set up.\n"
      "Error: 1DS Analyzer for mass with index 2 is out of range. Range for index is 1 to 1.\n"
      "Error: analyzer file tracer.txt, line 12: the constituent of the 1DS array \"mass_2\" is out of range; no "
      "analyzer set up.\n"
      "Error: unable to find 1DS array [qlatconc]\n"
      "Error: analyzer file tracer.txt, line 13: no 1DS array \"qlatconc_1\" in this run (conc, mass, pointconc, "
      "qlatmass, gwmass or voksource); no analyzer set up.\n"
      "Set up 7 analyzers...\n";
  EXPECT_NE(r.out.find(refusals), std::string::npos) << r.out;
}

TEST(Analyzers, BadLinesAreRefusedNamingTheFileAndLineAndTheRestRun) {
  temp_dir dir;
  const e2e_result r = run_with_analyzers(dir, "ANALYZERS bad.txt\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string refusals =
      "Error: analyzer file bad.txt, line 2: unknown 2DS array \"speed\" (depth, area or flow); no analyzer set up.\n"
      "Error: analyzer file bad.txt, line 3: unknown analyzer kind \"3DS\" (1DS or 2DS); no analyzer set up.\n"
      "Error: analyzer file bad.txt, line 4: unknown operator \"=\" (one of < > == <= >= + - * \\); no analyzer set "
      "up.\n"
      "Error: Setting up 1DS analyzer when no constituents are being modeled.\n"
      "Error: analyzer file bad.txt, line 5: the channels carry no constituent for the 1DS array \"conc_1\"; no "
      "analyzer set up.\n"
      "Error: analyzer file bad.txt, line 6: the line ends before its interval (seconds); no analyzer set up.\n"
      "Set up 1 analyzers...\n";
  EXPECT_NE(r.out.find(refusals), std::string::npos) << r.out;
  EXPECT_NE(read_file(dir / "summary.txt").find("Error: analyzer file bad.txt, line 2: "), std::string::npos);
  // Line 1 (no t, no v): the flags of all links on one line, then the count.
  EXPECT_NE(r.out.find(depth_head + "the beginning of the simulation at 06-01-2000, 0:0: 0.  Nodes with values > "
                                    "0.500000:\n[F, 0.0000][F, 0.0000][F, 0.0000][F, 0.0000][F, 0.0000]====> 0 "
                                    "out of 5 nodes passed the logic test.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("finished event \n"), std::string::npos);
}

TEST(Analyzers, SuperQuietDropsTheCountLineButNotTheMessages) {
  temp_dir dir;
  const e2e_result r = run_with_analyzers(dir, "ANALYZERS bad.txt\nSUPER_QUIET\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Set up"), std::string::npos);
  EXPECT_NE(r.out.find("Error: Setting up 1DS analyzer when no constituents are being modeled.\n"
                       "Error: analyzer file bad.txt, line 5: "),
            std::string::npos);
  EXPECT_NE(r.out.find(depth_head + "the beginning of the simulation"), std::string::npos);
}

TEST(Analyzers, CommentsOnlyAMissingFileAndAZeroInterval) {
  {
    temp_dir dir;
    write_file(dir / "comments.txt", "# nothing to watch\n\n   \n");
    const e2e_result r = run_with_analyzers(dir, "ANALYZERS comments.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Set up 0 analyzers...\n"), std::string::npos) << r.out;
  }
  {
    // The file layer names the file; the run goes on without analyzers.
    temp_dir dir;
    const e2e_result r = run_with_analyzers(dir, "ANALYZERS nofile.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Error getting new filename from nofile.txt\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Set up"), std::string::npos);
    EXPECT_NE(r.out.find("finished event \n"), std::string::npos);
  }
  {
    // Interval 0: a report at every pass of the loop, one per progress line.
    temp_dir dir;
    write_file(dir / "every.txt", "2DS flow t < 0 cs 0\n");
    const e2e_result r = run_with_analyzers(dir, "ANALYZERS every.txt\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.out, "Results for logic test"), 721u);
    EXPECT_EQ(count_of(r.out, "Results for logic test"), count_of(r.out, "elapsed time"));
  }
}

TEST(Analyzers, AReportFileThatCannotBeOpenedLeavesTheConsoleReport) {
  temp_dir dir;
  write_file(dir / "nowhere.txt", "# a folder that does not exist\n2DS depth S > 0.5 csf no_such_dir/report.txt\n");
  const e2e_result r = run_with_analyzers(dir, "ANALYZERS nowhere.txt\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string warning = "Warning: analyzer file nowhere.txt, line 2: cannot open the report file "
                              "no_such_dir/report.txt for writing; the analyzer reports without it.\n";
  EXPECT_NE(r.out.find(warning + "Set up 1 analyzers...\n"), std::string::npos) << r.out;
  EXPECT_NE(read_file(dir / "summary.txt").find(warning), std::string::npos);
  EXPECT_NE(r.out.find(depth_head + "the beginning of the simulation at 06-01-2000, 0:0: 0."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "no_such_dir"));
}

TEST(Analyzers, EachBatchRunWritesAndClosesItsOwnReport) {
  temp_dir dir;
  const e2e_result r = run_with_analyzers(dir, "ANALYZERS watch.txt\n", "-b2");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string first = read_file(dir / "0000_depth_report.txt");
  EXPECT_EQ(count_of(first, depth_head), 9u);
  // Complete: the last report's count line ends the file.
  EXPECT_TRUE(first.ends_with(all_deep)) << first;
  EXPECT_EQ(first, read_file(dir / "0001_depth_report.txt"));
  EXPECT_EQ(count_of(r.out, "Set up 3 analyzers...\n"), 2u);
}

}  // namespace
}  // namespace torva_test
