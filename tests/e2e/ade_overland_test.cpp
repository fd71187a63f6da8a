// The alternating-direction overland schemes through the real binary: a
// tilted strip under uniform rain routed by ADE (the default scheme) and by
// ADE-PC reaches the equilibrium outflow rain x area, the transposed strip
// gives the same hydrograph, and the event balance closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Runs a copy of the plane fixture's project `project` with its OVERTYPE
// card replaced by `overtype_card` (empty: no card, the default scheme).
e2e_result run_plane(const std::string& project, const std::string& overtype_card, temp_dir& dir) {
  fs::copy(std::string(TORVA_TEST_DATA) + "/plane", dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / project);
  const std::size_t at = text.find("OVERTYPE");
  if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
  write_file(dir / project, text + overtype_card);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

TEST(AdeOverlandE2E, DefaultSchemeReachesRainTimesAreaAndItsTransposeMatches) {
  temp_dir dx, dy;
  const e2e_result x = run_plane("plane_x.prj", "", dx);
  const e2e_result y = run_plane("plane_y.prj", "", dy);
  ASSERT_EQ(x.status, 0) << x.out;
  ASSERT_EQ(y.status, 0) << y.out;
  // 36 mm/h on 10 cells of 100 m: 1.00 m3/s once the strip is at equilibrium.
  for (const char* t : {"02:29:50", "02:59:50"})
    EXPECT_NE(x.out.find(std::string(t) + " Qout=    1.00 cms"), std::string::npos) << t << "\n" << x.out;
  const std::string px = progress_lines(x.out);
  EXPECT_GT(px.size(), 1000u);
  EXPECT_EQ(px, progress_lines(y.out));
  for (temp_dir* d : {&dx, &dy}) {
    const std::string summary = read_file(*d / (d == &dx ? "summary_x.txt" : "summary_y.txt"));
    EXPECT_NE(summary.find("0.000000 percent"), std::string::npos) << summary;
  }
}

TEST(AdeOverlandE2E, PredictorCorrectorSchemeReachesRainTimesArea) {
  temp_dir d;
  const e2e_result r = run_plane("plane_x.prj", "OVERTYPE ade-pc\n", d);
  ASSERT_EQ(r.status, 0) << r.out;
  // The outlet drains in the y pass, first or last by turns: the discharge
  // swings by a percent around the equilibrium from step to step.
  const std::size_t at = r.out.find("02:29:50 Qout=    ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const double q = std::stod(r.out.substr(at + 18, 8));
  EXPECT_NEAR(q, 1.0, 0.015);
  EXPECT_NE(read_file(d / "summary_x.txt").find("0.000000 percent"), std::string::npos);
}

}  // namespace
}  // namespace torva_test
