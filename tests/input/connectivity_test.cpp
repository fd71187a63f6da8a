// Cell connectivity: neighbour tables and slopes of small masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/connectivity.h"
#include "input/grid_setup.h"

namespace {


// A mask from rows of 0 (outside) and 1 (active), numbered in row order.
struct numbered_grid {
  // n is the count of active cells. Cells count from 1, so a per-cell table needs n + 1 entries.
  int rows = 0, cols = 0, n = 0;
  array2d<int> mask;
  explicit numbered_grid(const std::vector<std::string>& active)
      : rows(static_cast<int>(active.size())), cols(static_cast<int>(active.front().size())) {
    mask = new_2d_int(rows + 1, cols + 1);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= cols; ++j)
        mask[static_cast<std::size_t>(i)][j] = active[static_cast<std::size_t>(i - 1)][j - 1] == '1' ? 1 : 0;
    // Numbering replaces each 1 in the mask by its cell number. The cross becomes 0 1 0 / 2 3 4 /
    // 0 5 0.
    n = number_mask_cells(mask, rows, cols);
  }
};

// A 0 in the expected lists means that the cell has no neighbour on that side.
struct neighbour_case {
  const char* name;
  std::vector<std::string> active;
  std::vector<int> right, left, below, above;  // cells 1..N
};

class NeighbourTables : public ::testing::TestWithParam<neighbour_case> {};

TEST_P(NeighbourTables, MatchTheMask) {
  const neighbour_case& c = GetParam();
  numbered_grid g(c.active);
  ASSERT_EQ(static_cast<std::size_t>(g.n), c.right.size());
  const std::size_t size = static_cast<std::size_t>(g.n) + 1;
  // The fill of -1 is neither a cell number nor the 0 for no neighbour, so an entry that the build
  // leaves unwritten shows up in the comparison.
  std::vector<int> right(size, -1), below(size, -1), above(size, -1), left(size, -1);
  // The tables go in as right, below, above, left, while a case lists them as right, left, below,
  // above. All are vectors of int, so the compiler does not notice two that are swapped.
  ASSERT_TRUE(build_neighbour_tables(g.rows, g.cols, right, below, above, left, g.mask));
  EXPECT_EQ(std::vector<int>(right.begin() + 1, right.end()), c.right);
  EXPECT_EQ(std::vector<int>(left.begin() + 1, left.end()), c.left);
  EXPECT_EQ(std::vector<int>(below.begin() + 1, below.end()), c.below);
  EXPECT_EQ(std::vector<int>(above.begin() + 1, above.end()), c.above);
  EXPECT_EQ(right[0], -1);  // entry 0 holds no cell
}

// In the cross, cell 3 is the centre: 4 to its right, 2 to its left, 5 below and 1 above. In
// gap_in_a_row cells 1 and 2 have consecutive numbers but are no neighbours, because an inactive
// column lies between them. The names become part of the test names, for which GoogleTest takes
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Masks, NeighbourTables,
    ::testing::Values(neighbour_case{"one_cell", {"1"}, {0}, {0}, {0}, {0}},
                      neighbour_case{"block", {"11", "11"}, {2, 0, 4, 0}, {0, 1, 0, 3}, {3, 4, 0, 0}, {0, 0, 1, 2}},
                      neighbour_case{"gap_in_a_row", {"101"}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
                      neighbour_case{"column", {"1", "1"}, {0, 0}, {0, 0}, {2, 0}, {0, 1}},
                      // 0 1 0 / 1 1 1 / 0 1 0: the cross of the minimal project.
                      neighbour_case{"cross",
                                     {"010", "111", "010"},
                                     {0, 3, 4, 0, 0},
                                     {0, 0, 2, 3, 0},
                                     {3, 0, 5, 0, 0},
                                     {0, 0, 1, 0, 3}},
                      // Cells on the border of the mask have no neighbour beyond it.
                      neighbour_case{"edges", {"1 1", "11 "}, {0, 0, 4, 0}, {0, 0, 0, 3}, {3, 0, 0, 0},
                                     {0, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NeighbourTablesSize, TablesShorterThanTheCellsAreRefused) {
  numbered_grid g({"11", "11"});
  std::vector<int> right(4), below(5), above(5), left(5);  // four cells need five entries
  EXPECT_FALSE(build_neighbour_tables(g.rows, g.cols, right, below, above, left, g.mask));
  // This table is long enough, so the refusal of the next call comes from the 3 rows claimed for a
  // mask of 2.
  std::vector<int> r5(5);
  EXPECT_FALSE(build_neighbour_tables(3, 2, r5, below, above, left, g.mask));  // the mask is too small
}

struct slope_case {
  const char* name;
  std::vector<std::string> active;
  std::vector<double> elevation;  // cells 1..N
  std::vector<double> slope_x, slope_y;
};

class Slopes : public ::testing::TestWithParam<slope_case> {};

TEST_P(Slopes, FollowTheNeighbours) {
  const slope_case& c = GetParam();
  numbered_grid g(c.active);
  const std::size_t size = static_cast<std::size_t>(g.n) + 1;
  std::vector<int> right(size), below(size), above(size), left(size);
  ASSERT_TRUE(build_neighbour_tables(g.rows, g.cols, right, below, above, left, g.mask));
  std::vector<double> elevation(size, 0.0), sx(size, 0.0), sy(size, 0.0);
  std::copy(c.elevation.begin(), c.elevation.end(), elevation.begin() + 1);
  // A slope is the cell's elevation less its neighbour's, divided by the cell size of 10. For cell
  // 1 of the block that is (10 - 9) / 10 = 0.1 in x and (10 - 8) / 10 = 0.2 in y.
  compute_slopes(g.n, 10.0, elevation, right, below, sx, sy);
  for (int i = 1; i <= g.n; ++i) {
    EXPECT_DOUBLE_EQ(sx[static_cast<std::size_t>(i)], c.slope_x[static_cast<std::size_t>(i - 1)]) << "x of " << i;
    EXPECT_DOUBLE_EQ(sy[static_cast<std::size_t>(i)], c.slope_y[static_cast<std::size_t>(i - 1)]) << "y of " << i;
  }
}

// In pair_then_gap cell 1 gives (5 - 3) / 10 = 0.2. Cell 2 has no right neighbour and copies that
// 0.2, and cell 3 copies it from cell 2 although it lies in another row. The result thus depends
// on the cells being worked through in number order.
INSTANTIATE_TEST_SUITE_P(
    Masks, Slopes,
    ::testing::Values(
        slope_case{"one_cell", {"1"}, {5.0}, {0.0}, {0.0}},
        // Cell 1 has no right neighbour: 0; cell 2 copies the cell numbered before it.
        slope_case{"gap_in_a_row", {"101"}, {5.0, 3.0}, {0.0, 0.0}, {0.0, 0.0}},
        slope_case{"pair_then_gap", {"110", "001"}, {5.0, 3.0, 1.0}, {0.2, 0.2, 0.2}, {0.0, 0.0, 0.0}},
        // The lower cell of a column takes the y slope of the cell above it.
        slope_case{"column", {"1", "1"}, {12.0, 10.0}, {0.0, 0.0}, {0.2, 0.2}},
        slope_case{"block", {"11", "11"}, {10.0, 9.0, 8.0, 6.0}, {0.1, 0.1, 0.2, 0.2}, {0.2, 0.3, 0.2, 0.3}},
        // Downhill to the left and up: negative slopes.
        slope_case{"uphill", {"11", "11"}, {1.0, 2.0, 3.0, 5.0}, {-0.1, -0.1, -0.2, -0.2}, {-0.2, -0.3, -0.2, -0.3}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
