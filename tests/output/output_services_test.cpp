// Small output services.
#include <gtest/gtest.h>

#include <vector>

#include "output/output_services.h"

namespace {

TEST(UpdateMaxDepth, KeepsTheLargerDepthOfCellsOneToN) {
  std::vector<double> depth = {9.0, 0.2, 0.0, 0.7, 5.0};
  std::vector<double> max_depth = {0.0, 0.1, 0.3, 0.7, 0.0};
  update_max_depth(depth.data(), max_depth.data(), 3);
  EXPECT_EQ(max_depth, (std::vector<double>{0.0, 0.2, 0.3, 0.7, 0.0}));  // index 0 and cells past n untouched
}

}  // namespace
