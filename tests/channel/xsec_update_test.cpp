// The end-of-event reshaping of an erodible break-point section: its wet
// stretches at a level and the moved points against hand figures.
#include <gtest/gtest.h>

#include <vector>

#include "channel/xsec_update.h"

namespace {

TEST(BedUpdate, WetStretchesAtALevel) {
  struct row {
    const char* what;
    std::vector<double> z;  // entry 0 unused
    double y;
    std::vector<std::pair<int, int>> stretches;
  };
  const row rows[] = {
      {"one channel between two banks", {0, 2, 0, 0, 2}, 1.1, {{1, 4}}},
      {"two channels split by a bar", {0, 2, 0, 1.5, 0, 2}, 1.1, {{1, 3}, {3, 5}}},
      {"the first point under water opens at itself", {0, 0, 0, 2}, 1.1, {{1, 3}}},
      {"a section ending under water closes at its last point", {0, 2, 0, 0}, 1.1, {{1, 3}}},
  };
  for (const row& r : rows) {
    std::vector<bed_stretch> out;
    ASSERT_TRUE(wet_stretches(r.z, static_cast<int>(r.z.size()) - 1, r.y, out)) << r.what;
    ASSERT_EQ(out.size(), r.stretches.size()) << r.what;
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k].start, r.stretches[k].first) << r.what;
      EXPECT_EQ(out[k].end, r.stretches[k].second) << r.what;
    }
  }
  // Fifty channels at one level are refused.
  std::vector<double> jagged{0.0};
  for (int k = 0; k < 50; ++k) jagged.insert(jagged.end(), {2.0, 0.0});
  jagged.push_back(2.0);
  std::vector<bed_stretch> out;
  EXPECT_FALSE(wet_stretches(jagged, static_cast<int>(jagged.size()) - 1, 1.0, out));
}

TEST(BedUpdate, ErosionAndDepositionMoveTheBottomByTheVolume) {
  // Banks at x 0 and 10 rising to 2 m, a flat bottom from x 1 to 9; event
  // depth 1 m, node length 10 m. The bottom points (f = 0) move by a, the
  // bank tops (f = 1) stay: the volume is 9 a x 10, so 9 m3 moves the bottom
  // by 0.1 m, down for erosion and up for deposition.
  const std::vector<double> x{0, 0, 1, 9, 10};
  const std::vector<bed_stretch> one{{1, 4}};
  struct row {
    const char* what;
    double Y, bottom;
  };
  const row rows[] = {{"erosion", 9.0, -0.1}, {"deposition", -9.0, 0.1}};
  for (const row& r : rows) {
    std::vector<double> z{0, 2, 0, 0, 2};
    const double first = r.Y / (12.47 * 10.0);
    ASSERT_GT(reshape_section(x, z, one, r.Y, first, 1.0, 10.0), 1) << r.what;
    EXPECT_NEAR(z[2], r.bottom, 1e-5) << r.what;
    EXPECT_NEAR(z[3], r.bottom, 1e-5) << r.what;
    EXPECT_DOUBLE_EQ(z[1], 2.0) << r.what;
    EXPECT_DOUBLE_EQ(z[4], 2.0) << r.what;
  }
}

}  // namespace
