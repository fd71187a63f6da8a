// Segment fluxes: the sums of a small grid and channel pair worked by hand,
// and the report lines.
#include "output/q5_segments.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace torva_test {
namespace {

// Cells   1 2 3     segments  1 1 0
//         4 5 6               2 0 0
// with one channel pair (link 1, node 2) in segment 2.
struct small_grid {
  temp_dir dir;
  q5_data q;
  std::vector<int> right = {0, 2, 3, 0, 5, 6, 0};
  std::vector<int> below = {0, 4, 5, 6, 0, 0, 0};
  std::vector<double> qx = {0, 1.0, -2.0, 5.0, 0.5, 7.0, 9.0};
  std::vector<double> qy = {0, 3.0, -4.0, 8.0, 0.0, 0.0, 0.0};
  array2d<double> qp = new_2d_double(3, 2);

  small_grid() {
    alloc_1d_int(q.seg_map, 6, "seg_map");
    const int seg[] = {0, 1, 1, 0, 2, 0, 0};
    for (int i = 0; i <= 6; ++i) q.seg_map[static_cast<std::size_t>(i)] = seg[i];
    q.highest = 2;
    alloc_1d_int(q.active_array, 2, "active_array");
    q.active_array[1] = q.active_array[2] = 1;
    alloc_1d_double(q.flux_sums, 2, "flux_sums");
    alloc_1d_int(q.link, 1, "link");
    alloc_1d_int(q.node, 1, "node");
    alloc_1d_int(q.segment, 1, "segment");
    q.link[0] = 1;
    q.node[0] = 2;
    q.segment[0] = 2;
    q.pair_count = 1;
    qp[2][1] = -1.5;
    EXPECT_TRUE(open_file_handle(q.output, (dir / "q5.out").string(), "w"));
  }

  void pass(double scale, bool channel) {
    std::vector<double> x = qx, y = qy;
    for (double& v : x) v *= scale;
    for (double& v : y) v *= scale;
    if (channel) qp[2][1] = -1.5 * scale;
    accumulate_q5_segment_fluxes(q, 6, {x, y, right, below, channel ? &qp : nullptr});
  }

  std::string report(double day) {
    write_q5_segment_fluxes(q, day);
    std::fflush(q.output.stream);
    return read_file(dir / "q5.out");
  }
};

TEST(Q5SegmentFluxes, OnlyFacesToCellsOutsideEverySegmentCount) {
  small_grid g;
  // Faces 2-3 (|-2|) and 2-5 (|-4|) leave segment 1; face 4-5 (0.5) leaves
  // segment 2; faces 1-2 (inside segment 1) and 1-4 (segment 1 to 2) count
  // for neither; the channel pair adds |-1.5| to segment 2.
  g.pass(1.0, true);
  EXPECT_DOUBLE_EQ(g.q.flux_sums[1], 6.0);
  EXPECT_DOUBLE_EQ(g.q.flux_sums[2], 2.0);
  g.pass(2.0, true);
  EXPECT_EQ(g.q.call_count, 2);
  // The mean of the two passes: (6 + 12) / 2 and (2 + 4) / 2.
  EXPECT_EQ(g.report(153.5), "1.000     9.00      3.00      \n");
  EXPECT_EQ(g.q.call_count, 0);
  EXPECT_DOUBLE_EQ(g.q.flux_sums[1], 0.0);
  // One day later, without channel routing: the pair is not counted.
  g.pass(1.0, false);
  EXPECT_EQ(g.report(154.5), "1.000     9.00      3.00      \n2.000     6.00      0.50      \n");
}

TEST(Q5SegmentFluxes, NoPassNoLineAndAClosedOutputAddsNothing) {
  small_grid g;
  EXPECT_EQ(g.report(10.0), "");
  close_file_handle(g.q.output);
  g.pass(1.0, true);
  EXPECT_EQ(g.q.call_count, 0);
  EXPECT_DOUBLE_EQ(g.q.flux_sums[1], 0.0);
}

}  // namespace
}  // namespace torva_test
