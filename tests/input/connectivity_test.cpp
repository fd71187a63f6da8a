// Cell connectivity: neighbour tables and slopes of small masks, and every
// check of the dike low spots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "input/connectivity.h"
#include "input/grid_setup.h"
#include "input/input_steps.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// A mask from rows of 0 (outside) and 1 (active), numbered in row order.
struct numbered_grid {
  int rows = 0, cols = 0, n = 0;
  array2d<int> mask;
  explicit numbered_grid(const std::vector<std::string>& active)
      : rows(static_cast<int>(active.size())), cols(static_cast<int>(active.front().size())) {
    mask = new_2d_int(rows + 1, cols + 1);
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= cols; ++j)
        mask[static_cast<std::size_t>(i)][j] = active[static_cast<std::size_t>(i - 1)][j - 1] == '1' ? 1 : 0;
    n = number_mask_cells(mask, rows, cols);
  }
};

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
  std::vector<int> right(size, -1), below(size, -1), above(size, -1), left(size, -1);
  ASSERT_TRUE(build_neighbour_tables(g.rows, g.cols, right, below, above, left, g.mask));
  EXPECT_EQ(std::vector<int>(right.begin() + 1, right.end()), c.right);
  EXPECT_EQ(std::vector<int>(left.begin() + 1, left.end()), c.left);
  EXPECT_EQ(std::vector<int>(below.begin() + 1, below.end()), c.below);
  EXPECT_EQ(std::vector<int>(above.begin() + 1, above.end()), c.above);
  EXPECT_EQ(right[0], -1);  // entry 0 holds no cell
}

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
  compute_slopes(g.n, 10.0, elevation, right, below, sx, sy);
  for (int i = 1; i <= g.n; ++i) {
    EXPECT_DOUBLE_EQ(sx[static_cast<std::size_t>(i)], c.slope_x[static_cast<std::size_t>(i - 1)]) << "x of " << i;
    EXPECT_DOUBLE_EQ(sy[static_cast<std::size_t>(i)], c.slope_y[static_cast<std::size_t>(i - 1)]) << "y of " << i;
  }
}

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

// ---- Low spots ----

// A 2 x 2 watershed, cells 1 2 / 3 4 at 10 m, with a dike between cells 1
// and 2 (right side of 1, left side of 2) and one low spot across it.
class LowSpots : public ::testing::Test {
 protected:
  void SetUp() override {
    error_record.clear();
    ms_ = init_model_state();
    model_state& m = *ms_;
    m.rows = m.cols = 2;
    m.num_cells = 4;
    m.mask = new_2d_int(3, 3);
    m.mask[1][1] = 1;
    m.mask[1][2] = 2;
    m.mask[2][1] = 3;
    m.mask[2][2] = 4;
    for (auto* a : {&m.rightcon, &m.leftcon, &m.belowcon, &m.abovecon, &m.dike_mask}) alloc_1d_int(*a, 4, "t");
    alloc_1d_double(m.elevation, 4, "elevation");
    ASSERT_TRUE(build_neighbour_tables(2, 2, {m.rightcon.data(), 5}, {m.belowcon.data(), 5},
                                       {m.abovecon.data(), 5}, {m.leftcon.data(), 5}, m.mask));
    for (std::size_t i = 1; i <= 4; ++i) m.elevation[i] = 10.0;
    m.dike_mask[1] = 2;
    m.dike_mask[2] = 8;
    m.project.lowspot_file = "spots.txt";
    m.project.lowspot_file_on = 1;
    m.project.dike_map_on = 1;
    m.low_spots.assign(2, low_spot{});
    m.low_spot_count = 1;
    spot() = low_spot{1, 1, 2, 1.0, 11.0, 5.0};
  }
  void TearDown() override { error_record.clear(); }
  model_state& ms() { return *ms_; }
  low_spot& spot(std::size_t i = 1) { return ms_->low_spots[i]; }

  std::unique_ptr<model_state> ms_;
};

TEST_F(LowSpots, SpotAcrossTheDikePassesAndItsFlowIsCleared) {
  EXPECT_EQ(check_low_spots(ms()), "");
  EXPECT_EQ(spot().spot_flow, 0.0);
}

TEST_F(LowSpots, LimitsAndLevelCrestsPass) {
  struct variant {
    int row, col, side;
    double fraction, crest;
  };
  ms().dike_mask[3] = 1;
  ms().dike_mask[1] = 2 | 4;
  for (const variant& v : {variant{1, 1, 2, 0.0, 11.0}, variant{1, 1, 2, 1.5, 11.0}, variant{1, 1, 2, 1.0, 10.0},
                           variant{1, 2, 8, 1.0, 10.5}, variant{1, 1, 4, 0.5, 10.0}}) {
    spot() = low_spot{v.row, v.col, v.side, v.fraction, v.crest, 1.0};
    EXPECT_EQ(check_low_spots(ms()), "") << v.row << " " << v.col << " side " << v.side;
  }
}

struct spot_case {
  const char* name;
  low_spot spot;
  std::string message;
  void (*setup)(model_state&) = nullptr;
};

class LowSpotMessages : public LowSpots, public ::testing::WithParamInterface<spot_case> {};

TEST_P(LowSpotMessages, FirstFailingCheckExplainsItself) {
  const spot_case& c = GetParam();
  if (c.setup != nullptr) c.setup(ms());
  spot() = c.spot;
  EXPECT_EQ(check_low_spots(ms()), c.message);
}

const std::string outside_tail =
    "grid of 2 rows and 2 columns.  Edit your lowspot file and try again.\nProgram terminated.\n";
const std::string fraction_tail = "  Acceptable\n values range from 0.0 to 1.5.  Change the value.  Program terminated.\n";
const std::string boundary_tail =
    "cell at row 1 col 1.  Either the side you have specified is not on\n"
    "an overland flow dike, or the cell on the other side is out of the\n"
    "watershed.  Check your low spot file.  Program terminated.\n";

INSTANTIATE_TEST_SUITE_P(
    Checks, LowSpotMessages,
    ::testing::Values(
        spot_case{"row_above_the_grid", {0, 1, 2, 1.0, 11.0, 0.0},
                  "\nLow spot 1 of the lowspot file spots.txt lies in row 0 col 1, outside the\n" + outside_tail},
        spot_case{"column_beyond_the_grid", {1, 3, 2, 1.0, 11.0, 0.0},
                  "\nLow spot 1 of the lowspot file spots.txt lies in row 1 col 3, outside the\n" + outside_tail},
        spot_case{"row_below_the_grid", {3, 1, 2, 1.0, 11.0, 0.0},
                  "\nLow spot 1 of the lowspot file spots.txt lies in row 3 col 1, outside the\n" + outside_tail},
        spot_case{"fraction_above_limit", {1, 1, 2, 1.51, 11.0, 0.0},
                  "\nThe fraction of the grid-size specified for the lowspot in the grid at\n"
                  "row 1 col 1 is unreasonable, with a value of 1.510000." + fraction_tail},
        spot_case{"negative_fraction", {1, 1, 2, -0.01, 11.0, 0.0},
                  "\nThe fraction of the grid-size specified for the lowspot in the grid at\n"
                  "row 1 col 1 is unreasonable, with a value of -0.010000." + fraction_tail},
        spot_case{"fraction_not_a_number", {1, 1, 2, std::numeric_limits<double>::quiet_NaN(), 11.0, 0.0},
                  "\nThe fraction of the grid-size specified for the lowspot in the grid at\n"
                  "row 1 col 1 is unreasonable, with a value of nan." + fraction_tail},
        spot_case{"side_not_a_side", {1, 1, 3, 1.0, 11.0, 0.0},
                  "\nThe low spot flow direction specified in row 1 col 1 in the file spots.txt\n"
                  "is not valid.  The only possible directions are: 1- top boundary, 2- right\n"
                  "boundary, 4- bottom boundary, or 8- left boundary.\n"
                  "Edit your lowspot file and try again.  Program terminated.\n"},
        spot_case{"cell_without_dike", {2, 1, 2, 1.0, 11.0, 0.0},
                  "\nYou have specified an overland flow dike in row 2 col 1\n"
                  "There is no dike adjacent to this grid cell.  Program stopped.\n"},
        spot_case{"top_edge_of_the_grid", {1, 1, 1, 1.0, 11.0, 0.0},
                  "\nYou have specified a low spot on the top boundary of the grid\n" + boundary_tail},
        spot_case{"bottom_neighbour_without_dike", {1, 1, 4, 1.0, 11.0, 0.0},
                  "\nYou have specified a low spot on the bottom boundary of the grid\n" + boundary_tail},
        spot_case{"left_edge_of_the_grid", {1, 1, 8, 1.0, 11.0, 0.0},
                  "\nYou have specified a low spot on the left boundary of the grid\n" + boundary_tail},
        spot_case{"right_neighbour_outside_the_watershed", {1, 1, 2, 1.0, 11.0, 0.0},
                  "\nYou have specified a low spot on the right boundary of the grid\n" + boundary_tail,
                  [](model_state& m) { m.rightcon[1] = 0; }},
        spot_case{"crest_below_the_cell", {1, 1, 2, 1.0, 9.5, 0.0},
                  "\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                  "cell located at row 1 col 1 is 9.500000 m.  This elevation is lower than the\n"
                  "elevation of the grid cell, which is 10.000000 m.  This situation is impossible.\n"
                  "Please raise the low spot elevation to be greater than the grid cell elevation.\n"
                  "Dike / low spot on right side of cell\nProgram terminated\n"},
        spot_case{"crest_below_the_other_cell", {1, 1, 2, 1.0, 11.0, 0.0},
                  "\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                  "cell located at row 1 col 1 is 11.000000 m.  This elevation is lower than the\n"
                  "elevation of the grid cell on the other side of the dike, which is 12.000000 m.\n"
                  "This situation is impossible.  Please raise the low spot elevation to be\n"
                  "greater than the grid cell elevation.\n"
                  "Dike / low spot on right side of cell\nProgram terminated\n",
                  [](model_state& m) { m.elevation[2] = 12.0; }},
        spot_case{"crest_not_a_number", {1, 1, 2, 1.0, std::numeric_limits<double>::quiet_NaN(), 0.0},
                  "\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                  "cell located at row 1 col 1 is nan m.  This elevation is lower than the\n"
                  "elevation of the grid cell, which is 10.000000 m.  This situation is impossible.\n"
                  "Please raise the low spot elevation to be greater than the grid cell elevation.\n"
                  "Dike / low spot on right side of cell\nProgram terminated\n"},
        spot_case{"right_spot_along_the_dike", {1, 1, 2, 1.0, 11.0, 0.0},
                  "\nThe low spot you have specified in the grid at row 1  col 1 does not\n"
                  "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n"
                  "at this low spot across the right boundary of the cell, while the dike\n"
                  "is running in a different direction than along the right side of the cell.\n"
                  "Program terminated.\n",
                  [](model_state& m) { m.dike_mask[2] = 2; }},
        spot_case{"bottom_spot_along_the_dike", {1, 1, 4, 1.0, 11.0, 0.0},
                  "\nThe low spot you have specified in the grid at row 1  col 1 does not\n"
                  "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n"
                  "at this low spot across the bottom boundary of the cell, while the dike\n"
                  "is running in a different direction than along the bottom of the cell.\n"
                  "Program terminated.\n",
                  [](model_state& m) { m.dike_mask[3] = 2; }},
        spot_case{"top_spot_along_the_dike", {2, 1, 1, 1.0, 11.0, 0.0},
                  "\nThe low spot you have specified in the grid at row 2  col 1 does not\n"
                  "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n"
                  "at this low spot across the top boundary of the cell, while the dike\n"
                  "is running in a different direction than along the top of the cell.\n"
                  "Program terminated.\n",
                  [](model_state& m) { m.dike_mask[3] = 1; }},
        spot_case{"left_spot_along_the_dike", {1, 2, 8, 1.0, 11.0, 0.0},
                  "\nThe low spot you have specified in the grid at row 1  col 2 does not\n"
                  "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n"
                  "at this low spot across the left boundary of the cell, while the dike\n"
                  "is running in a different direction than along the left side of the cell.\n"
                  "Program terminated.\n",
                  [](model_state& m) { m.dike_mask[1] = 4; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LowSpots, FirstFailureEndsTheChecks) {
  ms().low_spots.assign(4, low_spot{});
  ms().low_spot_count = 3;
  spot(1) = low_spot{1, 1, 2, 1.0, 11.0, 3.0};
  spot(2) = low_spot{1, 1, 2, 2.0, 11.0, 3.0};  // fails
  spot(3) = low_spot{1, 1, 3, 1.0, 11.0, 3.0};  // would fail too, never looked at
  const std::string message = check_low_spots(ms());
  EXPECT_NE(message.find("with a value of 2.000000"), std::string::npos);
  EXPECT_EQ(spot(1).spot_flow, 0.0);
  EXPECT_EQ(spot(2).spot_flow, 0.0);
  EXPECT_EQ(spot(3).spot_flow, 3.0);
}

TEST_F(LowSpots, StepPrintsTheFailureAndStopsTheRun) {
  spot() = low_spot{1, 1, 3, 1.0, 11.0, 0.0};
  ms().super_quiet = 1;  // the failure prints whatever the quiet cards
  stdout_capture cap;
  build_cell_connectivity(ms());
  const std::string out = cap.finish();
  EXPECT_NE(out.find("\nThe low spot flow direction specified in row 1 col 1 in the file spots.txt\n"),
            std::string::npos);
  EXPECT_EQ(out.find("building cell to cell"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(ms().rightcon[1], 2);  // the tables are complete before the checks
}

TEST_F(LowSpots, NoChecksWithoutBothTheDikeMapAndTheLowSpotFile) {
  spot() = low_spot{1, 1, 3, 1.0, 11.0, 4.0};
  for (int which = 0; which < 2; ++which) {
    ms().project.dike_map_on = which;
    ms().project.lowspot_file_on = 1 - which;
    stdout_capture cap;
    build_cell_connectivity(ms());
    EXPECT_EQ(cap.finish(), "building cell to cell connectivity information\n");
    EXPECT_EQ(error_record.stop, 0);
    EXPECT_EQ(spot().spot_flow, 4.0);
  }
}

TEST_F(LowSpots, SurfaceSlopesOfTheRun) {
  ms().gridsize = 5.0;
  alloc_1d_double(ms().slope_x, 4, "slope_x");
  alloc_1d_double(ms().slope_y, 4, "slope_y");
  ms().elevation[1] = 12.0;
  ms().elevation[3] = 9.0;
  compute_surface_slopes(ms());
  EXPECT_DOUBLE_EQ(ms().slope_x[1], 0.4);
  EXPECT_DOUBLE_EQ(ms().slope_x[2], 0.4);
  EXPECT_DOUBLE_EQ(ms().slope_x[3], -0.2);
  EXPECT_DOUBLE_EQ(ms().slope_y[1], 0.6);
  EXPECT_DOUBLE_EQ(ms().slope_y[3], 0.6);
  EXPECT_DOUBLE_EQ(ms().slope_y[2], 0.0);
}

}  // namespace
