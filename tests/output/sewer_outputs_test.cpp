// The storm-sewer output values and the superlink block layout on a hand-made
// network: superlink 1 of one pipe, superlink 2 of two input pipes (30 m and
// 10 m) that computational pipes cut into 20 + 10 m and 10 m.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "output/sewer_outputs.h"
#include "run/model_state.h"
#include "run/output_view_of.h"
#include "sewer/superlink_work.h"
#include "test_support.h"

namespace torva_test {
namespace {

class SewerOutputValues : public ::testing::Test {
 protected:
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();

  void SetUp() override {
    superlink_network& net = *ms;
    net.n_slink = 2;
    alloc_1d_int(net.nnodes, 2, "nnodes");
    alloc_1d_int(net.superlink_cnodes, 2, "superlink_cnodes");
    net.nnodes[1] = 1;
    net.nnodes[2] = 2;
    net.superlink_cnodes[1] = 1;
    net.superlink_cnodes[2] = 3;
    for (array2d<double>* t : {&net.dx, &net.dxc, &net.slink_node_Zinv, &net.slink_node_depth, &ms->superlink_tile_flow})
      *t = new_2d_double(6, 3);
    net.otc_node = new_2d_int(6, 3);
    net.dx[1][1] = net.dxc[1][1] = 5.0;
    net.dx[1][2] = 30.0;
    net.dx[2][2] = 10.0;
    net.dxc[1][2] = 20.0;
    net.dxc[2][2] = 10.0;
    net.dxc[3][2] = 10.0;
    net.otc_node[1][1] = 1;
    net.otc_node[2][1] = 2;
    net.otc_node[1][2] = 1;
    net.otc_node[2][2] = 3;
    net.otc_node[3][2] = 4;
    ms->superlink_tile_flow[1][2] = 0.03;
    ms->superlink_tile_flow[2][2] = 0.01;
    ms->superlink_tile_flow[1][1] = 0.005;
    for (int k = 1; k <= 4; ++k) {
      net.slink_node_Zinv[k][2] = 10.0 - k;
      net.slink_node_depth[k][2] = 0.1 * k;
    }
  }

  // The solver's discharges: pipe k of superlink l carries l + k / 10, the
  // outflow into the downstream superjunction l + 0.9.
  void solve(int pipes1, int pipes2) {
    ms->sl_work = std::make_unique<superlink_work>();
    ms->sl_work->link.resize(3);
    const int pipes[] = {0, pipes1, pipes2};
    for (int l = 1; l <= 2; ++l) {
      superlink_state& s = ms->sl_work->link[static_cast<std::size_t>(l)];
      s.resize(pipes[l]);
      for (int k = 1; k <= s.n; ++k) s.Q[static_cast<std::size_t>(k)] = l + k / 10.0;
      s.Q_ds = l + 0.9;
    }
  }

  std::string block(superlink_quantity q, int number) {
    const std::filesystem::path path = dir / "block.txt";
    std::FILE* f = std::fopen(path.string().c_str(), "w");
    write_superlink_ts(f, view_of_output(*ms), q, number);
    if (f != nullptr) std::fclose(f);
    return read_file(path);
  }
};

TEST_F(SewerOutputValues, ComputationalPipesShareTheirInputPipesTileFlowByLength) {
  ms->project.superlink_c_opt = 1;
  // Input pipe 1 (0.03 m3/s over 30 m) lies on pieces 1 and 2, input pipe 2 on piece 3.
  const double tile[] = {0.0, 0.02, 0.01, 0.01, 0.0};
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(superlink_value(view_of_output(*ms), superlink_quantity::tile, 2, k), tile[k], 1e-15) << "piece " << k;
  ms->project.superlink_c_opt = 0;
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::tile, 2, 1), 0.03);
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::tile, 2, 2), 0.01);
}

TEST_F(SewerOutputValues, FlowIsWhatLeavesTheNodeAndHeadItsWaterSurface) {
  // Before the run's first update the network holds no discharge.
  EXPECT_EQ(superlink_value(view_of_output(*ms), superlink_quantity::flow, 2, 1), 0.0);
  solve(1, 2);
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::flow, 2, 1), 2.1);
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::flow, 2, 2), 2.2);
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::flow, 2, 3), 2.9);  // into the junction
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::flow, 3, 1), 0.0);  // no such superlink
  EXPECT_DOUBLE_EQ(superlink_value(view_of_output(*ms), superlink_quantity::head, 2, 3), 7.0 + 0.3);
}

TEST_F(SewerOutputValues, EveryLineHoldsTheNodeCountItGives) {
  // Without SUPERLINK_C_OPT the lines list the nodes as read, each where the
  // computational pipes put it: input node 2 of superlink 2 is node 3.
  solve(1, 3);
  EXPECT_EQ(block(superlink_quantity::flow, 4),
            "TS    4\n"
            "2   1  1.10000   0  -999.999   \n"
            "3   1  2.10000   1  2.30000   0  -999.999   \n"
            "\n");
  EXPECT_EQ(block(superlink_quantity::head, 0),
            "TS    0\n"
            "2   1  0.00000   1  0.00000   \n"
            "3   1  9.10000   1  7.30000   1  6.40000   \n"
            "\n");
  ms->project.superlink_c_opt = 1;
  solve(1, 3);
  EXPECT_EQ(block(superlink_quantity::tile, 1),
            "TS    1\n"
            "2   1  0.00500   0  -999.999   \n"
            "4   1  0.02000   1  0.01000   1  0.01000   0  -999.999   \n"
            "\n");
}

}  // namespace
}  // namespace torva_test
