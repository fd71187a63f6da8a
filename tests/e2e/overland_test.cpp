// Overland flow through the real binary: a tilted strip under uniform rain
// reaches the equilibrium outflow rain x area, its transpose gives the same
// hydrograph, the event balance closes, and a real catchment gives the same
// results on one thread and on four.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

e2e_result run_in_copy(const std::string& fixture_dir, const std::vector<std::string>& args, temp_dir& dir,
                       const std::string& extra_cards = "", const std::string& project = "") {
  fs::copy(fixture_dir, dir.path(), fs::copy_options::recursive);
  if (!extra_cards.empty()) {
    // The progress lines are compared, so a QUIET card is taken out.
    std::string text = read_file(dir / project);
    if (const auto q = text.find("\nQUIET\n"); q != std::string::npos) text.erase(q, 6);
    write_file(dir / project, with_cards(text, extra_cards));
  }
  e2e_case c;
  c.args = args;
  return run_torva(c, dir.path().string());
}

TEST(OverlandE2E, TiltedStripReachesRainTimesAreaAndItsTransposeMatches) {
  const std::string fixture = std::string(TORVA_TEST_DATA) + "/plane";
  temp_dir dx, dy;
  e2e_result x = run_in_copy(fixture, {"plane_x.prj"}, dx);
  e2e_result y = run_in_copy(fixture, {"plane_y.prj"}, dy);
  ASSERT_EQ(x.status, 0) << x.out;
  ASSERT_EQ(y.status, 0) << y.out;
  // 36 mm/h on 10 cells of 100 m: 1.00 m3/s, held from about two hours to the end of the rain.
  for (const char* t : {"01:59:50", "02:29:50", "02:59:50"})
    EXPECT_NE(x.out.find(std::string(t) + " Qout=    1.00 cms"), std::string::npos) << t;
  EXPECT_NE(x.out.find("03:59:50 Qout=    0.23 cms"), std::string::npos);
  const std::string px = progress_lines(x.out);
  EXPECT_GT(px.size(), 1000u);
  EXPECT_EQ(px, progress_lines(y.out));
  for (temp_dir* d : {&dx, &dy}) {
    const std::string summary = read_file(*d / (d == &dx ? "summary_x.txt" : "summary_y.txt"));
    EXPECT_NE(summary.find("0.000000 percent"), std::string::npos) << summary;
  }
}

TEST(OverlandE2E, RealCatchmentGivesTheSameResultsOnOneThreadAndOnFour) {
  const std::string fixture = std::string(TORVA_TEST_DATA) + "/../../examples/jacksboro";
  temp_dir d1, d4;
  e2e_result one = run_in_copy(fixture, {"jacksboro.prj"}, d1, "NUM_THREADS 1\nTOT_TIME 90\n", "jacksboro.prj");
  e2e_result four = run_in_copy(fixture, {"jacksboro.prj"}, d4, "NUM_THREADS 4\nTOT_TIME 90\n", "jacksboro.prj");
  ASSERT_EQ(one.status, 0) << one.out;
  ASSERT_EQ(four.status, 0) << four.out;
  EXPECT_GT(progress_lines(one.out).size(), 1000u);
  EXPECT_EQ(progress_lines(one.out), progress_lines(four.out));
  const std::string s1 = read_file(d1 / "summary.txt");
  const std::string s4 = read_file(d4 / "summary.txt");
  const auto volumes = [](const std::string& s) { return s.substr(s.find("volume of rainfall")); };
  EXPECT_EQ(volumes(s1), volumes(s4));
  // The balance closes to round-off, whichever its sign.
  const std::string label = "mass conservation error:";
  const auto at = s1.find(label);
  ASSERT_NE(at, std::string::npos) << s1;
  EXPECT_NEAR(std::strtod(s1.c_str() + at + label.size(), nullptr), 0.0, 1e-6) << s1;
}

}  // namespace
}  // namespace torva_test
