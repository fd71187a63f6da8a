// The Sacramento weights of the grid-stream pieces: stream-length shares
// without the topographic index, scaled by the cell's share of the stream
// cells' indices with it, always summing to 1; a stream cell set with no
// index to weigh by is refused naming the grid-stream file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../channel/small_watershed.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "subsurface/sac_weights.h"
#include "test_support.h"

namespace {

using torva_test::load_small_watershed;
using torva_test::stdout_capture;

struct weights_run {
  std::unique_ptr<model_state> ms = init_model_state();
  std::string console;

  // A 1 x 2 grid under the two links of two_trapezoids.chan (DX 100 and 50 m).
  weights_run(const std::string& gst, bool topo, double index1 = 0.0, double index2 = 0.0) {
    error_record.clear();
    summary_log = nullptr;
    EXPECT_TRUE(load_small_watershed(*ms, 1, 2, 10.0, {100.0, 99.0}, "two_trapezoids.chan", gst, console)) << console;
    ms->sacramento = 1;
    ms->chan_explicit = 1;
    ms->project.stream_cell = gst;
    ms->project.topo_index = topo ? 1 : 0;
    if (topo) {
      alloc_1d_double(ms->topo_dex, 2, "topo_dex");
      ms->topo_dex[1] = index1;
      ms->topo_dex[2] = index2;
    }
    stdout_capture out;
    calc_sac_weights({*ms, *ms, *ms, ms->project, *ms});
    console = out.finish();
  }
  double w(int s, int k) const { return ms->gst.gst_sac_weight[s][k]; }
};

TEST(SacWeights, WithoutTheIndexThePiecesTakeTheirShareOfTheStreamLength) {
  // Cell 1: link 1 node 1 at 0.5 (50 m), node 2 at 1.0 (100 m); cell 2:
  // link 2 node 3 at 0.25 (12.5 m); 162.5 m in all.
  weights_run r("two_trapezoids.gst", false);
  EXPECT_EQ(error_record.stop, 0) << r.console;
  EXPECT_NEAR(r.w(1, 1), 50.0 / 162.5, 1e-15);
  EXPECT_NEAR(r.w(1, 2), 100.0 / 162.5, 1e-15);
  EXPECT_NEAR(r.w(2, 1), 12.5 / 162.5, 1e-15);
  EXPECT_EQ(r.ms->stream_cell_count, 2);
  EXPECT_NE(r.console.find("Sac Weights: 1.000000\n"), std::string::npos) << r.console;
}

TEST(SacWeights, WithTheIndexEachCellWeighsByItsShareOfTheIndices) {
  // Indices 3 and 1: the cells' shares 0.75 and 0.25 scale the length
  // shares, then the weights are brought to a sum of 1.
  weights_run r("two_trapezoids.gst", true, 3.0, 1.0);
  EXPECT_EQ(error_record.stop, 0) << r.console;
  const double a = 50.0 * 0.75, b = 100.0 * 0.75, c = 12.5 * 0.25;
  EXPECT_NEAR(r.w(1, 1), a / (a + b + c), 1e-15);
  EXPECT_NEAR(r.w(1, 2), b / (a + b + c), 1e-15);
  EXPECT_NEAR(r.w(2, 1), c / (a + b + c), 1e-15);
  EXPECT_DOUBLE_EQ(r.ms->topo_sum, 4.0);

  // One stream cell with two pieces of equal length: a half each, with or
  // without the index.
  for (bool topo : {true, false}) {
    weights_run one("../sacramento/one_cell.gst", topo, 0.0, 2.5);
    EXPECT_EQ(error_record.stop, 0) << one.console;
    EXPECT_DOUBLE_EQ(one.w(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(one.w(1, 2), 0.5);
  }
}

TEST(SacWeights, StreamCellsWithoutIndexAreRefusedNamingTheFile) {
  weights_run r("two_trapezoids.gst", true, 0.0, 0.0);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_NE(r.console.find("Problem, sum of the topographic indices in all channel-containing grids is <=0.0\n"),
            std::string::npos)
      << r.console;
  EXPECT_NE(r.console.find("(grid-stream file: two_trapezoids.gst)"), std::string::npos) << r.console;
}

}  // namespace
