// Output analyzers through the real binary: the two-link trapezoid project
// of tests/data/channel_runs (trap.prj: 1 m3/s enters link 1, six hours at
// 30 s steps; the channel fills to its normal depth of about 0.63 m) with
// the analyzer files of tests/data/analyzers named by the card ANALYZERS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const fs::path data = TORVA_TEST_DATA;

e2e_result run_with_analyzers(const temp_dir& dir, const std::string& cards, const std::string& mode = "") {
  fs::copy(data / "channel_runs", dir.path(), fs::copy_options::recursive);
  fs::copy(data / "analyzers", dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  write_file(dir / "trap.prj", read_file(dir / "trap.prj") + cards);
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

TEST(Analyzers, BadLinesAreRefusedNamingTheFileAndLineAndTheRestRun) {
  temp_dir dir;
  const e2e_result r = run_with_analyzers(dir, "ANALYZERS bad.txt\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string refusals =
      "Error: analyzer file bad.txt, line 2: unknown 2DS array \"speed\" (depth, area or flow); no analyzer set up.\n"
      "Error: analyzer file bad.txt, line 3: unknown analyzer kind \"3DS\" (1DS or 2DS); no analyzer set up.\n"
      "Error: analyzer file bad.txt, line 4: unknown operator \"=\" (one of < > == <= >= + - * \\); no analyzer set "
      "up.\n"
      "Error: analyzer file bad.txt, line 5: 1DS analyzers (channel constituent tables) are not available in this "
      "build; no analyzer set up.\n"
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
  EXPECT_NE(r.out.find("Error: analyzer file bad.txt, line 5: 1DS analyzers"), std::string::npos);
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
