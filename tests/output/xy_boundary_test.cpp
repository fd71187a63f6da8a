// The XY boundaries of nested models: the weights of the outer model's
// output points, the inset mask's boundary, the stream crossings, and the
// inset model's readers and appliers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/run_carryover.h"
#include "input/time_series.h"
#include "output/xy_geometry.h"
#include "output/xy_outputs.h"
#include "output/xy_records.h"
#include "output/xy_stream_points.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "run/output_view_of.h"
#include "test_support.h"

namespace torva_test {
namespace {

// A 3 x 3 outer grid of 10 m cells, north 30, west 0, cells numbered 1..9
// row by row; `inactive` lists the cells left out.
xy_outer_grid grid3(std::vector<int> inactive = {}) {
  xy_outer_grid g;
  g.north = 30.0;
  g.west = 0.0;
  g.cell_size = 10.0;
  g.rows = g.cols = 3;
  g.cells.assign(25, 0);
  int n = 0;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) {
      ++n;
      bool off = false;
      for (int k : inactive) off = off || k == n;
      g.cells[static_cast<std::size_t>(r) * 5 + c] = off ? 0 : n;
    }
  return g;
}

std::vector<int> neighbours(const xy_output_point& p) { return {p.cells, p.cells + p.num_neighbours}; }

TEST(XyOutputWeights, QuarterOfTheCellPicksTheFourCellsAroundItsCorner) {
  const xy_outer_grid g = grid3();
  struct row {
    const char* name;
    double x, y;
    std::vector<int> cells;
  };
  const row rows[] = {
      {"south-east quarter of the centre cell", 17.0, 13.0, {5, 6, 8, 9}},
      {"north-west quarter of the centre cell", 12.0, 18.0, {1, 2, 4, 5}},
      {"north-east quarter of a corner cell: only the grid's cells", 27.0, 28.0, {3}},
      {"slightly north of the grid still lands in row 1", 12.0, 30.5, {1, 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    xy_output_point p;
    p.x = r.x;
    p.y = r.y;
    double dist[4];
    std::string warning;
    find_xy_neighbours(g, p, dist, warning);
    EXPECT_EQ(neighbours(p), r.cells);
    EXPECT_TRUE(warning.empty());
  }
}

TEST(XyOutputWeights, CentreWeighsItsOwnCellAndOneNeighbourTakesItsValue) {
  std::vector<xy_output_point> points(3);
  points[0].x = 15.0;  // the centre of cell 5: south-east quarter, distance 0
  points[0].y = 15.0;
  points[1].x = 27.0;  // corner cell 3 alone
  points[1].y = 28.0;
  points[2].x = 45.0;  // outside the grid: the nearest active cell, 6
  points[2].y = 16.0;
  std::vector<std::string> warnings;
  weight_xy_output_points(grid3(), points, warnings);
  EXPECT_EQ(neighbours(points[0]), (std::vector<int>{5, 6, 8, 9}));
  EXPECT_DOUBLE_EQ(points[0].weights[0], 1e8);
  EXPECT_DOUBLE_EQ(points[0].weights[1], 1.0 / 100.0);
  EXPECT_DOUBLE_EQ(points[0].weights[3], 1.0 / 200.0);
  const double values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_NEAR(xy_weighted_value(points[0], values), 5.0, 1e-8);
  EXPECT_EQ(xy_weighted_value(points[1], values), 3.0);
  EXPECT_EQ(neighbours(points[2]), (std::vector<int>{6}));
  EXPECT_EQ(xy_weighted_value(points[2], values), 6.0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("(x=   45.00, y=   16.00) is not located in an active cell"), std::string::npos);
  // A point in an inactive cell takes the nearest active one as well.
  std::vector<xy_output_point> hole(1);
  hole[0].x = hole[0].y = 15.0;
  warnings.clear();
  weight_xy_output_points(grid3({5}), hole, warnings);
  EXPECT_EQ(neighbours(hole[0]), (std::vector<int>{2}));  // the first of four at 10 m
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(XyInsetMask, BoundaryCellsEdgesAndCrossings) {
  xy_inset_mask m;
  m.north = 30.0;
  m.west = 0.0;
  m.cell_size = 10.0;
  m.rows = m.cols = 3;
  m.grid.assign(25, 0);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) m.grid[static_cast<std::size_t>(r) * 5 + c] = 1;
  m.loaded = true;
  int boundary = 0;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) boundary += is_mask_boundary_cell(m, r, c);
  EXPECT_EQ(boundary, 8);
  build_boundary_edges(m);
  EXPECT_EQ(m.edges.size(), 12u);  // the square's outline, 3 sides of 10 m each way
  // The first cell's north side runs west to east, its west side south to north.
  EXPECT_EQ(m.edges[0].x0, 0.0);
  EXPECT_EQ(m.edges[0].x1, 10.0);
  EXPECT_EQ(m.edges[0].ux, 1.0);
  EXPECT_EQ(m.edges[0].length, 10.0);

  const boundary_edge west_side = init_boundary_edge(0.0, 0.0, 0.0, 10.0);
  EXPECT_TRUE(segments_cross(west_side, init_boundary_edge(-5.0, 5.0, 5.0, 5.0)));
  EXPECT_FALSE(segments_cross(west_side, init_boundary_edge(-5.0, 5.0, -1.0, 5.0)));   // stops short
  EXPECT_FALSE(segments_cross(west_side, init_boundary_edge(0.0, 5.0, 5.0, 5.0)));     // starts on it: u = 0
  EXPECT_TRUE(segments_cross(west_side, init_boundary_edge(-5.0, 5.0, 0.0, 5.0)));     // ends on it: u = 1
  EXPECT_FALSE(segments_cross(west_side, init_boundary_edge(1.0, 0.0, 1.0, 10.0)));    // parallel

  std::vector<stream_crossing> crossings;
  add_stream_crossing(crossings, 1.0, 1.0, 4, 2);
  add_stream_crossing(crossings, 2.0, 2.0, 4, 7);  // the same link further down: kept
  add_stream_crossing(crossings, 3.0, 3.0, 4, 5);  // a lower node: dropped
  add_stream_crossing(crossings, 4.0, 4.0, 9, 1);
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_EQ(crossings[0].node, 7);
  EXPECT_EQ(crossings[0].x, 2.0);
  EXPECT_EQ(crossings[1].link, 9);
}

class XyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
  }
  void TearDown() override {
    free_time_series_list();
    error_record.clear();
  }
  std::string path(const std::string& name, const std::string& text) {
    write_file(dir_ / name, text);
    return (dir_ / name).string();
  }
  temp_dir dir_;
  run_carryover carry_;
  carryover_scope scope_{carry_};
};

TEST_F(XyFiles, PointFileShortOfItsCountKeepsWhatItHolds) {
  xy_output x;
  x.source_file = path("pts.txt", "5\n1 2 11\n3 4 12\n5 6 13\n");
  stdout_capture out;
  read_xy_output_points(x);
  const std::string text = out.finish();
  ASSERT_EQ(x.points.size(), 3u);
  EXPECT_EQ(x.points[2].id, 13);
  EXPECT_EQ(x.points[2].y, 6.0);
  EXPECT_EQ(text, "Warning!!! The number of points specified in the xy output file is more than the actual points in "
                  "the file.\n");
}

// A point holds two numbers and a whole-number id, each written whole; the
// set-up stops at anything else, naming the line.
TEST_F(XyFiles, PointValuesAreReadWhole) {
  struct row {
    std::string text;
    std::string said;
  };
  const row rows[] = {
      {"2x\n1 2 11\n", "line 1: the number of points holds \"2x\", which is not a whole number.\n"},
      {"2\n1 2 11\n3 4m 12\n", "line 3: the point (x, y and a whole-number id) holds \"4m\", which is not a number.\n"},
      {"1\n1 2 11.5\n", "line 2: the point (x, y and a whole-number id) holds \"11.5\", which is not a whole number.\n"},
      {"1\n1 2 11 12\n", "line 2: the point (x, y and a whole-number id) holds more than its values.\n"},
  };
  for (const row& r : rows) {
    xy_output x;
    x.source_file = path("pts.txt", r.text);
    error_record.clear();
    stdout_capture out;
    read_xy_output_points(x);
    EXPECT_EQ(out.finish(), "Error: xy output file " + x.source_file + ", " + r.said) << r.text;
    EXPECT_EQ(error_record.stop, 1) << r.text;
  }
  error_record.clear();
}

const char* depth_file(const char* header) {
  static std::string text;
  text = std::string(header) +
         "\n2\nDATE       TIME \t              4              2\n"
         "2020 01 01 00 00\t   0.10000000   0.20000000\n"
         "2020 01 01 01 00\t   0.30000000   0.00000000\nEND_TS\n";
  return text.c_str();
}

TEST_F(XyFiles, OverlandInputSetsItsCellsAndCountsTheVolumes) {
  xy_input x;
  {
    stdout_capture out;
    read_xy_boundary_input(x, path("ov.txt", depth_file("XY_OV_DEPTH2")), "overland", "XY_OV_DEPTH");
  }
  ASSERT_EQ(error_record.failed, 0);
  ASSERT_EQ(x.ov_count, 2);
  EXPECT_EQ(x.ovpts[1].cell, 4);
  EXPECT_EQ(x.ovpts[2].cell, 2);
  EXPECT_TRUE(check_xy_input_cells(x, 4));
  double depth[5] = {0.0, 0.0, 0.5, 0.0, 0.05};
  double added = -1.0, removed = -1.0;
  // Half an hour in: cell 4 goes 0.05 -> 0.2, cell 2 0.5 -> 0.1, on 10 m
  // cells (Julian days carry the time to about 1e-5 s).
  const double half_hour = julian_date(2020, 1, 1, 0, 30, 0.0);
  apply_xy_ov_boundary(x, depth, 10.0, half_hour, added, removed);
  EXPECT_NEAR(depth[4], 0.2, 1e-8);
  EXPECT_NEAR(depth[2], 0.1, 1e-8);
  EXPECT_NEAR(added, 0.15 * 100.0, 1e-6);
  EXPECT_NEAR(removed, 0.4 * 100.0, 1e-6);
  // Beyond the series the last values hold.
  apply_xy_ov_boundary(x, depth, 10.0, half_hour + 1.0, added, removed);
  EXPECT_NEAR(depth[4], 0.3, 1e-12);
  EXPECT_EQ(depth[2], 0.0);
  // The same file as groundwater heads: the volumes carry the storage.
  double head[5] = {0.0, 0.0, 0.3, 0.0, 0.1};
  const double storage[5] = {0.0, 0.0, 0.25, 0.0, 0.25};
  xy_input g;
  {
    stdout_capture out;
    read_xy_boundary_input(g, path("gw.txt", depth_file("XY_GW_HEAD")), "groundwater", "XY_GW_HEAD");
  }
  double gained = 0.0, lost = 0.0;
  apply_xy_gw_boundary(g, head, storage, 10.0, julian_date(2020, 1, 1, 0, 0, 0.0), gained, lost);
  EXPECT_NEAR(gained, 0.0, 1e-9);  // cell 4 stays at 0.1
  EXPECT_NEAR(lost, 0.1 * 100.0 * 0.25, 1e-9);
  EXPECT_NEAR(head[2], 0.2, 1e-12);
  // No points: nothing moves.
  xy_input none;
  apply_xy_ov_boundary(none, depth, 10.0, half_hour, added, removed);
  EXPECT_EQ(added, 0.0);
  EXPECT_EQ(removed, 0.0);
}

TEST_F(XyFiles, UnreadableInputIsRefusedNamingTheFile) {
  struct row {
    const char* name;
    std::string text;  // empty: no file
    const char* says;
  };
  const row rows[] = {
      {"missing.txt", "", "Error: unable to open overland xy boundary input file."},
      {"lower.txt", depth_file("xy_ov_depth"), "File header does not match XY_OV_DEPTH."},
      {"short.txt", "XY_OV_DEPTH\n3\nDATE TIME 1 2\n", "does not hold 3 cell numbers (whole numbers)"},
      {"cell_not_whole.txt", "XY_OV_DEPTH\n2\nDATE TIME 1 2.5\n", "does not hold 2 cell numbers (whole numbers)"},
      {"cell_too_many.txt", "XY_OV_DEPTH\n2\nDATE TIME 1 2 3\n", "does not hold 2 cell numbers (whole numbers)"},
      {"cell_with_a_comma.txt", "XY_OV_DEPTH\n2\nDATE TIME 1 2,5\n", "does not hold 2 cell numbers (whole numbers)"},
      {"count_not_whole.txt", "XY_OV_DEPTH\n2x\nDATE TIME 1 2\n", "holds no point count (a whole number, alone)"},
      {"empty.txt", "XY_OV_DEPTH\n1\nDATE TIME 1\nEND_TS\n", "has no values before END_TS"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    error_record.clear();
    const std::string file = r.text.empty() ? (dir_ / r.name).string() : path(r.name, r.text);
    xy_input x;
    stdout_capture out;
    read_xy_boundary_input(x, file, "overland", "XY_OV_DEPTH");
    const std::string text = out.finish();
    EXPECT_NE(text.find(r.says), std::string::npos) << text;
    EXPECT_NE(text.find("The XY boundary input file is " + file), std::string::npos) << text;
    EXPECT_EQ(error_record.failed, 1);
    EXPECT_EQ(x.ov_count, 0);
  }
  // A cell outside the inset grid is refused at set-up, naming the cell.
  error_record.clear();
  xy_input x;
  {
    stdout_capture out;
    read_xy_boundary_input(x, path("ov.txt", depth_file("XY_OV_DEPTH")), "overland", "XY_OV_DEPTH");
  }
  stdout_capture out;
  EXPECT_FALSE(check_xy_input_cells(x, 3));
  EXPECT_NE(out.finish().find("point 1 of the overland xy boundary input file lies in cell 4"), std::string::npos);
}

TEST_F(XyFiles, StreamTimeSeriesEntriesTakeTheirLinksAndSeries) {
  stdout_capture out;
  read_time_series_file(path("q.ts", "TORVA_TS\nq_in\nABSOLUTE\n2020 1 1 0 0 1.5\nEND_TS\n"));
  xy_input x;
  read_xy_stream_ts_boundary(
      x, path("st.txt",
              "TORVA_XY_ST_BDY_TS\n"
              "TORVA_TS\nXY 10 20\nLINKNODE 3 2\nTIMESERIES \"q_in\"\nEND_TS\n"
              "TORVA_TS\nxy 30 40\ntimeseries q_in\nEND_TS\n"
              "torva_ts\nLinkNode 1 1\nEND_TS\n"));
  out.finish();
  ASSERT_EQ(x.st_count, 3);
  EXPECT_EQ(x.stpts[1].link, 3);
  EXPECT_EQ(x.stpts[1].node, 2);
  EXPECT_EQ(x.stpts[1].has_link, 1);
  EXPECT_NE(x.stpts[1].series, nullptr);
  EXPECT_EQ(x.stpts[2].x, 30.0);
  EXPECT_EQ(x.stpts[2].has_link, 0);
  EXPECT_EQ(x.stpts[2].series, x.stpts[1].series);
  EXPECT_EQ(x.stpts[3].has_link, 1);
  EXPECT_EQ(x.stpts[3].series, nullptr);
  EXPECT_EQ(xy_ts_line_kind("  end_ts"), 5);
  EXPECT_EQ(xy_ts_line_kind("XYZ 1 2"), 0);
}

// Stream points without a link take the nearest node of a link with a
// section (a structure link's nodes are passed over); a point naming a link
// and node the network lacks is refused.
TEST(XyStreamPoints, PointsTakeTheNearestSectionNode) {
  error_record.clear();
  std::unique_ptr<model_state> ms = init_model_state();
  ms->num_links = 2;
  alloc_1d_int(ms->ltype, 2, "ltype");
  alloc_1d_int(ms->nx1, 2, "nx1");
  alloc_2d_double(3, 2, ms->lnx, "lnx");
  alloc_2d_double(3, 2, ms->lny, "lny");
  ms->ltype[1] = ltype_trapezoid;
  ms->ltype[2] = ltype_structure;
  ms->nx1[1] = 3;
  ms->nx1[2] = 1;
  for (int node = 1; node <= 3; ++node) ms->lnx[node][1] = 100.0 * node;  // along y = 0
  ms->lnx[1][2] = 260.0;                                                  // nearer, but a structure
  xy_input& x = ms->project.xy_input;
  x.st_count = 2;
  x.stpts.resize(3);
  x.stpts[1].x = 240.0;
  x.stpts[1].y = 20.0;
  x.stpts[2].link = 1;
  x.stpts[2].node = 1;
  x.stpts[2].has_link = 1;
  EXPECT_TRUE(attach_xy_stream_points(view_of_output(*ms)));
  EXPECT_EQ(x.stpts[1].link, 1);
  EXPECT_EQ(x.stpts[1].node, 2);
  EXPECT_EQ(x.stpts[1].has_link, 1);
  EXPECT_EQ(x.stpts[2].node, 1);
  x.stpts[2].node = 4;
  stdout_capture out;
  EXPECT_FALSE(attach_xy_stream_points(view_of_output(*ms)));
  EXPECT_NE(out.finish().find("stream point 2 of the XY boundary input gives link 1 node 4"), std::string::npos);
  error_record.clear();
}

}  // namespace
}  // namespace torva_test
