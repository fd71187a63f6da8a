// The bundled example as a new user runs it: the whole 24-hour storm on the
// filled Jacksboro catchment, its main valley routed as a stream network,
// sends more than half of its rain out of the outlet within hours, and the
// event balance closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

double summary_value(const std::string& summary, const std::string& label) {
  const auto at = summary.find(label);
  if (at == std::string::npos) return -1.0;
  return std::strtod(summary.c_str() + at + label.size(), nullptr);
}

TEST(ExampleE2E, TheStormLeavesTheOutletAndTheBalanceCloses) {
  temp_dir dir;
  fs::copy(std::string(TORVA_TEST_DATA) + "/../../examples/jacksboro", dir.path(), fs::copy_options::recursive);
  // Two threads: the suite runs many cases at once.
  const fs::path project = dir / "jacksboro.prj";
  write_file(project, read_file(project) + "NUM_THREADS 2\n");
  e2e_case c;
  c.args = {"jacksboro.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  const double rain = summary_value(summary, "volume of rainfall to overland:");
  const double out = summary_value(summary, "volume of discharge:");
  const double left = summary_value(summary, "volume remaining on surface:");
  const double channels = summary_value(summary, "final volume in channels (cu. m):");
  // 25 mm on 7,079 cells of 90 m.
  EXPECT_NEAR(rain, 7079 * 8100.0 * 0.025, 1.0);
  EXPECT_GT(out, 0.5 * rain);
  EXPECT_GT(channels, 0.0);
  EXPECT_NEAR(out + left + channels, rain, 1e-4 * rain);
  EXPECT_NEAR(summary_value(summary, "mass conservation error:"), 0.0, 1e-4) << summary;
  // The streams bring the peak within two hours of the storm's end (over
  // the land surface alone it comes almost six hours after it).
  EXPECT_GT(summary_value(summary, "Event peak discharge (cubic meters per second):"), 100.0);
  const std::size_t at = summary.find("date/time of peak discharge:");
  ASSERT_NE(at, std::string::npos);
  const int hour = std::atoi(summary.c_str() + summary.find("2024", at) + 4);  // "6/1/2024  13:53:00"
  EXPECT_GE(hour, 13);
  EXPECT_LE(hour, 14);
}

}  // namespace
}  // namespace torva_test
