// The outlet hydrograph of an overland-only run through the real binary: a
// tilted strip of 10 cells of 100 m under 36 mm/h of rain for three hours
// (1.00 m3/s at equilibrium), TIMESTEP 10 s, four hours. Its first lines,
// the spacing of HYD_FREQ, the conversion of QOUT_CFS, the Julian dates of
// STRICT_JULIAN_DATE and the 6-digit hydrograph.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Runs plane_x.prj with its HYD_FREQ card replaced and extra cards added.
struct strip_run {
  temp_dir dir;
  e2e_result result;
  std::vector<std::string> hyd;

  strip_run(const std::string& hyd_freq, const std::string& extra_cards) {
    fs::copy(std::string(TORVA_TEST_DATA) + "/plane", dir.path(), fs::copy_options::recursive);
    set_cards(dir / "plane_x.prj", "HYD_FREQ " + hyd_freq + "\n" + extra_cards + "QUIET\n");
    e2e_case c;
    c.args = {"plane_x.prj"};
    result = run_torva(c, dir.path().string());
    hyd = lines_of(read_file(dir / "outlet_x.hyd"));
  }
};

TEST(HydrographE2E, OverlandOnlyRunWritesALinePerIntervalFromTheStart) {
  strip_run r("10", "");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  // 240 minutes every 10 minutes, the start included.
  ASSERT_EQ(r.hyd.size(), 25u);
  EXPECT_EQ(r.hyd[0], "    0.00     0.000");
  EXPECT_EQ(r.hyd[1], "   10.00     0.040");
  EXPECT_EQ(r.hyd[2], "   20.00     0.126");
  EXPECT_EQ(r.hyd[3], "   30.00     0.247");
  // Rain x area from two hours and a half to the end of the rain, then the recession.
  for (int k = 15; k <= 18; ++k) EXPECT_EQ(r.hyd[static_cast<std::size_t>(k)].substr(8), "     1.000") << k;
  EXPECT_EQ(r.hyd[24].substr(0, 8), "  240.00");
  EXPECT_LT(std::stod(r.hyd[24].substr(9)), 0.5);
}

TEST(HydrographE2E, IntervalSpacingCfsJulianDatesAndSixDigits) {
  {
    strip_run r("30", "QOUT_CFS\n");
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    ASSERT_EQ(r.hyd.size(), 9u);  // 0, 30, ... 240
    EXPECT_EQ(r.hyd[0], "    0.00      0.000");
    // 0.247 m3/s at 30 minutes; 0.99999 m3/s at 180 in cubic feet per second.
    EXPECT_EQ(r.hyd[1].substr(0, 8), "   30.00");
    EXPECT_NEAR(std::stod(r.hyd[1].substr(9)), 0.247 * 35.314667, 0.02);
    EXPECT_EQ(r.hyd[6], "  180.00     35.314");
  }
  {
    // An interval shorter than the time step writes at every pass.
    strip_run r("0.05", "");
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    ASSERT_EQ(r.hyd.size(), 1441u);
    EXPECT_EQ(r.hyd[1].substr(0, 8), "    0.17");
  }
  {
    // 1 January 2020, 00:00 is Julian day 2458849.5.
    strip_run r("60", "STRICT_JULIAN_DATE\nSIG_OUTLET_HYDRO outlet6.hyd\n");
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    ASSERT_EQ(r.hyd.size(), 5u);
    EXPECT_EQ(r.hyd[0], "2458849.50000000     0.000");
    EXPECT_EQ(r.hyd[4].substr(0, 16), "2458849.66666667");
    const std::vector<std::string> six = lines_of(read_file(r.dir / "outlet6.hyd"));
    ASSERT_EQ(six.size(), 5u);
    EXPECT_EQ(six[0], "2458849.50000000     0.000000");
    // Three hours in: six decimals of the discharge near rain x area.
    ASSERT_EQ(six[3].size(), 29u) << six[3];
    EXPECT_EQ(six[3].substr(0, 20), "2458849.62500000    ");
    EXPECT_NEAR(std::stod(six[3].substr(16)), 1.0, 1e-4);
    EXPECT_EQ(six[3].find('.', 16), 22u) << six[3];
  }
}

}  // namespace
}  // namespace torva_test
