// The cell connectivity step: the neighbour tables, every check of the dike
// low spots against them, and the surface slopes of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "input/connectivity.h"
#include "base/error_record.h"
#include "run/grid_steps.h"
#include "run/model_state.h"
#include "surface/low_spot_checks.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// ---- Low spots ----

// A 2 x 2 watershed, cells 1 2 / 3 4 at 10 m, with a dike between cells 1
// and 2 (right side of 1, left side of 2) and one low spot across it.
class LowSpots : public ::testing::Test {
 protected:
  // Each test gets a fresh model state whose one low spot passes, so a test only has to change
  // what it wants to fail. The neighbour tables are filled here because most tests call the checks
  // directly, not through the step that builds the tables.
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
    // The arrays need their storage before the neighbour tables are built, since the call below
    // hands over their raw data pointers.
    for (auto* a : {&m.rightcon, &m.leftcon, &m.belowcon, &m.abovecon, &m.dike_mask}) alloc_1d_int(*a, 4, "t");
    alloc_1d_double(m.elevation, 4, "elevation");
    // Each length is 5 for four cells because cells count from 1 and entry 0 stays unused. The
    // tables go in as right, below, above, left; all four arguments look alike to the compiler, so
    // a swap would go unnoticed there. If the assertion fails, the test body does not run.
    ASSERT_TRUE(build_neighbour_tables(2, 2, {m.rightcon.data(), 5}, {m.belowcon.data(), 5},
                                       {m.abovecon.data(), 5}, {m.leftcon.data(), 5}, m.mask));
    // Level ground at 10 m puts the default crest of 11 m above the cells on both sides of the
    // dike.
    for (std::size_t i = 1; i <= 4; ++i) m.elevation[i] = 10.0;
    // The sides are bits: 1 top, 2 right, 4 bottom, 8 left. One dike edge is recorded in both
    // cells that share it, so right of cell 1 (2) goes with left of cell 2 (8).
    m.dike_mask[1] = 2;
    m.dike_mask[2] = 8;
    // The spots are set in memory below; the tests look for this name in the messages.
    m.project.lowspot_file = "spots.txt";
    m.project.lowspot_file_on = 1;
    m.project.dike_map_on = 1;
    // Low spots count from 1 like the cells, so one spot needs two entries and the count stays at
    // 1.
    m.low_spots.assign(2, low_spot{});
    m.low_spot_count = 1;
    // The values are row, column, side, fraction of the grid size, crest elevation and flow. The
    // flow starts at 5.0 so that a test can see it being cleared.
    spot() = low_spot{1, 1, 2, 1.0, 11.0, 5.0};
  }
  // The error record is shared by the tests, and a stop left by a failing check would carry over
  // into the next one.
  void TearDown() override { error_record.clear(); }
  model_state& ms() { return *ms_; }
  // An empty string means that every spot passed; otherwise it is the message of the first
  // failure. The model state serves as both of the first two arguments.
  std::string check() { return check_low_spots(ms(), ms(), ms().project.lowspot_file); }
  // Looks the entry up on every call, because a reference kept across low_spots.assign() would
  // dangle.
  low_spot& spot(std::size_t i = 1) { return ms_->low_spots[i]; }

  std::unique_ptr<model_state> ms_;
};

TEST_F(LowSpots, SpotAcrossTheDikePassesAndItsFlowIsCleared) {
  EXPECT_EQ(check(), "");
  EXPECT_EQ(spot().spot_flow, 0.0);
}

// The ends of each allowed range must pass: fractions of exactly 0.0 and 1.5, and a crest level
// with the ground at 10.0.
TEST_F(LowSpots, LimitsAndLevelCrestsPass) {
  struct variant {
    int row, col, side;
    double fraction, crest;
  };
  // Adds a second dike edge, between cells 1 and 3, for the last variant, which crosses the bottom
  // of cell 1. Cell 1 keeps its right side as well, 2 | 4 = 6, for the other variants.
  ms().dike_mask[3] = 1;
  ms().dike_mask[1] = 2 | 4;
  // The fourth variant crosses the same dike as the first three, but is given from cell 2 through
  // its left side.
  for (const variant& v : {variant{1, 1, 2, 0.0, 11.0}, variant{1, 1, 2, 1.5, 11.0}, variant{1, 1, 2, 1.0, 10.0},
                           variant{1, 2, 8, 1.0, 10.5}, variant{1, 1, 4, 0.5, 10.0}}) {
    spot() = low_spot{v.row, v.col, v.side, v.fraction, v.crest, 1.0};
    EXPECT_EQ(check(), "") << v.row << " " << v.col << " side " << v.side;
  }
}

// One broken spot and the whole message it must give. setup changes the grid where the spot alone
// cannot cause the failure, and stays null otherwise.
struct spot_case {
  // Becomes part of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  low_spot spot;
  std::string message;
  void (*setup)(model_state&) = nullptr;
};

// LowSpots is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LowSpotMessages : public LowSpots, public ::testing::WithParamInterface<spot_case> {};

TEST_P(LowSpotMessages, FirstFailingCheckExplainsItself) {
  const spot_case& c = GetParam();
  if (c.setup != nullptr) c.setup(ms());
  spot() = c.spot;
  EXPECT_EQ(check(), c.message);
}

// The tails are shared endings of the expected messages. This one spells out the 2 x 2 size of the
// fixture's grid and must change with it.
const std::string outside_tail =
    "grid of 2 rows and 2 columns.  Edit your lowspot file and try again.\nProgram terminated.\n";
const std::string fraction_tail = "  Acceptable\n values range from 0.0 to 1.5.  Change the value.  Program terminated.\n";
// Names row 1 col 1, so it only fits cases whose spot lies in cell 1.
const std::string boundary_tail =
    "cell at row 1 col 1.  Either the side you have specified is not on\n"
    "an overland flow dike, or the cell on the other side is out of the\n"
    "watershed.  Check your low spot file.  Program terminated.\n";

// Each case must pass the checks that come before the one it is named for. Side 3 is refused
// because it is two bits, 1 and 2, and not one side. A neighbour of 0 means no cell there, and a
// neighbour without any dike gives the same boundary message. The "along" cases give both cells a
// dike but leave the shared side out of at least one: with dike_mask[2] = 2, cell 2 has its dike
// on the right, not on the left towards cell 1. NaN must be refused although every ordered
// comparison with it is false.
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
  // Four entries hold spots 1 to 3 after the unused entry 0.
  ms().low_spots.assign(4, low_spot{});
  ms().low_spot_count = 3;
  spot(1) = low_spot{1, 1, 2, 1.0, 11.0, 3.0};
  spot(2) = low_spot{1, 1, 2, 2.0, 11.0, 3.0};  // fails
  spot(3) = low_spot{1, 1, 3, 1.0, 11.0, 3.0};  // would fail too, never looked at
  const std::string message = check();
  EXPECT_NE(message.find("with a value of 2.000000"), std::string::npos);
  EXPECT_EQ(spot(1).spot_flow, 0.0);
  // The failing spot has lost its flow too, so the flow is cleared before the fraction is refused.
  EXPECT_EQ(spot(2).spot_flow, 0.0);
  EXPECT_EQ(spot(3).spot_flow, 3.0);
}

// Runs the whole step, where a failing check has to be printed and set the stop flag, while
// check() only returns the text.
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

// The pass with which = 0 has the low spot file without the dike map, and which = 1 the reverse.
// Side 3 would fail if the checks ran, and the flow of 4.0 would be cleared.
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

// A positive slope falls towards the right or the bottom: the cell's elevation less its
// neighbour's, over the grid size.
TEST_F(LowSpots, SurfaceSlopesOfTheRun) {
  ms().gridsize = 5.0;
  alloc_1d_double(ms().slope_x, 4, "slope_x");
  alloc_1d_double(ms().slope_y, 4, "slope_y");
  // The ground becomes 12 10 / 9 10, so each expected slope is a difference in this grid divided
  // by 5 m.
  ms().elevation[1] = 12.0;
  ms().elevation[3] = 9.0;
  compute_surface_slopes(ms());
  EXPECT_DOUBLE_EQ(ms().slope_x[1], 0.4);
  // Cell 2 has no cell to its right and takes the slope from its left neighbour, (12 - 10) / 5;
  // its own elevation less that neighbour's would give the wrong sign.
  EXPECT_DOUBLE_EQ(ms().slope_x[2], 0.4);
  // The ground rises to the right here, (9 - 10) / 5, so the sign must be kept.
  EXPECT_DOUBLE_EQ(ms().slope_x[3], -0.2);
  EXPECT_DOUBLE_EQ(ms().slope_y[1], 0.6);
  // The bottom row does the same with the cell above: (12 - 9) / 5, equal to the slope of cell 1.
  EXPECT_DOUBLE_EQ(ms().slope_y[3], 0.6);
  EXPECT_DOUBLE_EQ(ms().slope_y[2], 0.0);
}

}  // namespace
