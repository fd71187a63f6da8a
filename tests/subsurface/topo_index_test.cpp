// The topographic index on small hand grids: area passed downhill by drop
// and contour length, pits and flats by their mean upward slope, and the
// refusal of a negative index.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/error_record.h"
#include "subsurface/topo_index.h"

namespace {

// A grid of elevations by row; NAN marks a position outside the watershed.
struct hand_grid {
  int rows, cols;
  array2d<int> mask;
  std::vector<double> elevation{0.0};  // per cell, entry 0 for outside
  std::vector<double> index;

  hand_grid(int r, int c, const std::vector<double>& z) : rows(r), cols(c) {
    alloc_2d_int(mask, rows + 1, cols + 1, "mask");
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= cols; ++j) {
        const double v = z[static_cast<std::size_t>((i - 1) * cols + (j - 1))];
        if (std::isnan(v)) continue;
        elevation.push_back(v);
        mask[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<int>(elevation.size()) - 1;
      }
    index.assign(elevation.size(), -99.0);
  }
  bool run(double b) { return topodex(elevation.data(), mask, index.data(), rows, cols, b); }
};

TEST(Topodex, PassesAreaDownhillByDropAndContourLength) {
  // One row falling west: 100 m2 cells, slope 0.1.
  hand_grid line(1, 3, {1.0, 2.0, 3.0});
  ASSERT_TRUE(line.run(10.0));
  EXPECT_NEAR(line.index[3], std::log(100.0 / 0.5), 1e-12);
  EXPECT_NEAR(line.index[2], std::log(200.0 / 0.5), 1e-12);
  EXPECT_NEAR(line.index[1], std::log(300.0 / (2.0 * 10.0 * 0.1)), 1e-12);  // the outlet: its mean upward slope

  // A 2 x 2 block draining to its south-east corner, which gathers all 400 m2.
  hand_grid block(2, 2, {4.0, 3.0, 3.0, 1.0});
  ASSERT_TRUE(block.run(10.0));
  const double top_ratio = 100.0 / (0.5 + 0.5 + 0.75);  // two edges of drop 1, the corner of drop 3
  EXPECT_NEAR(block.index[1], std::log(top_ratio), 1e-12);
  EXPECT_NEAR(block.index[2], std::log(100.0 + 0.5 * top_ratio), 1e-12);  // one edge of drop 2: weight 1
  EXPECT_NEAR(block.index[3], std::log(100.0 + 0.5 * top_ratio), 1e-12);
  const double s = (3.0 / (std::sqrt(2.0) * 10.0) + 0.2 + 0.2) / 3.0;
  EXPECT_NEAR(block.index[4], std::log(400.0 / (2.0 * 10.0 * s)), 1e-12);
}

TEST(Topodex, AFlatTakesTheFixedIndexAndOutsidePositionsAreIgnored) {
  hand_grid flat(2, 2, {5.0, 5.0, NAN, 5.0});
  ASSERT_TRUE(flat.run(10.0));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(flat.index[static_cast<std::size_t>(c)], 0.333);
}

TEST(Topodex, ALongSlopeAgainstTheScanOrderIsNoFault) {
  // 1500 cells rising east: each cell waits for the one east of it.
  std::vector<double> z(1500);
  for (std::size_t k = 0; k < z.size(); ++k) z[k] = static_cast<double>(k);
  hand_grid slope(1, 1500, z);
  ASSERT_TRUE(slope.run(10.0));
  EXPECT_NEAR(slope.index[1], std::log(1500.0 * 100.0 / (2.0 * 10.0 * 0.1)), 1e-9);
}

TEST(Topodex, ANegativeIndexIsRefusedNamingTheCell) {
  error_record.clear();
  // 1 m cells with a 10 m step: the upper cell passes its 1 m2 over a
  // contour weight of 5, the lower one gathers 2 m2 under a slope of 10.
  hand_grid cliff(1, 2, {0.0, 10.0});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(cliff.run(1.0));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning: topodex routine has computed a negative topodex value\n  (cell 1, row 1, column 1"),
            std::string::npos)
      << err;
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
}

}  // namespace
