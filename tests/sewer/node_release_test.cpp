// Ponds of surcharged inner nodes over their cells (card high_head_release)
// in superlink updates on a model state built by hand: a node with a cell
// spreads its water above the rim over the cell and takes it back as its
// head falls; the inner nodes made by cutting pipes into computational
// pieces have inlet type 0 and no cell, and pond nothing, so no water leaves
// for a cell that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/sewer_view_of.h"
#include "sewer/superlink_update.h"
#include "test_support.h"

namespace {

// Junction 1 (plain, 4 m2) -> two 20 m pipes of 0.3 m at 1 % -> junction 2,
// a fixed head below the outlet. Node 2 sits in the middle with a rim 1 m
// above its invert and 2 m2 of plan area; three 10 m cells.
std::unique_ptr<model_state> two_pipe_state(int node_cell) {
  std::unique_ptr<model_state> ms = init_model_state();
  model_state& m = *ms;
  const int D = 4;
  m.n_sjunc = 2;
  m.n_slink = 1;
  m.max_nnodes = 2;
  m.max_dim = m.node_dim = D;
  m.gridsize = 10.0;
  m.project.high_head_release = 1;
  for (array1d<double>* a : {&m.ground_elev, &m.junc_bottom, &m.As_sjunc, &m.sjunc_head, &m.Q_junc, &m.us_Zinv,
                             &m.ds_Zinv, &m.grate_sidelength_sjunc, &m.grate_dia_sjunc, &m.ov_depth,
                             &m.superlink_grid_return_vol, &m.superlink_outlet_vol})
    alloc_1d_double(*a, D, "doubles");
  for (array1d<int>* a : {&m.bound, &m.us_sjunc, &m.ds_sjunc, &m.nnodes, &m.superlink_cnodes, &m.superlink_junc_gnum})
    alloc_1d_int(*a, D, "ints");
  for (array2d<int>* a : {&m.inlet_type, &m.sec_type, &m.superlink_node_gnum}) alloc_2d_int(*a, D, D, "ints");
  for (array2d<double>* a : {&m.slink_node_Zinv, &m.As, &m.slink_node_depth, &m.Q_node, &m.diameter, &m.width, &m.S0,
                             &m.M_n, &m.dxc, &m.dx, &m.node_ground_elev, &m.grate_sidelength_node,
                             &m.grate_dia_node, &m.flow_to_superlink})
    alloc_2d_double(D, D, *a, "doubles");
  m.junc_bottom[1] = 10.0;
  m.ground_elev[1] = 13.0;
  m.As_sjunc[1] = 4.0;
  m.junc_bottom[2] = 9.0;
  m.ground_elev[2] = 12.0;
  m.inlet_type[0][2] = 500;
  m.bound[2] = 1;
  m.superlink_junc_gnum[1] = 1;
  m.superlink_junc_gnum[2] = 3;
  m.us_sjunc[1] = 1;
  m.ds_sjunc[1] = 2;
  m.nnodes[1] = m.superlink_cnodes[1] = 2;
  for (int k = 1; k <= 3; ++k) {
    m.slink_node_Zinv[k][1] = 10.0 - 0.2 * (k - 1);
    m.node_ground_elev[k][1] = m.slink_node_Zinv[k][1] + 3.0;
  }
  m.node_ground_elev[2][1] = m.slink_node_Zinv[2][1] + 1.0;
  m.As[2][1] = 2.0;
  m.superlink_node_gnum[2][1] = node_cell;
  for (int k = 1; k <= 2; ++k) {
    m.sec_type[k][1] = 1;
    m.diameter[k][1] = 0.3;
    m.S0[k][1] = 0.01;
    m.M_n[k][1] = 0.013;
    m.dx[k][1] = m.dxc[k][1] = 20.0;  // as read, and as the solver takes it
  }
  return ms;
}

// Node 2 stands 0.5 m above its rim: its 1 m3 above the rim spreads over the
// 100 m2 cell, the pond standing at the node's level, booked once as its
// release to the superlink's downstream junction. The updates after it take
// the pond back as the head falls, never releasing and recapturing it: the
// cell's water only falls, stands at the node's level above the rim, and
// what the node released less what it took back is what stands on the cell.
TEST(NodeRelease, OnlyANodeWithACellPondsItsWaterAboveTheRimAndTakesItBack) {
  struct release_case {
    const char* name;
    int cell;
    bool ponds;
  };
  const release_case cases[] = {
      {"input node on cell 2", 2, true},
      {"computational node without a cell", 0, false},
  };
  for (const release_case& c : cases) {
    SCOPED_TRACE(c.name);
    torva_test::temp_working_dir wd;
    error_record.clear();
    std::unique_ptr<model_state> ms = two_pipe_state(c.cell);
    double inlet = 0.0;
    ASSERT_TRUE(superlink_update(0, 10.0, view_of_sewer(*ms), inlet));
    pass_sewer_cell_water(*ms);
    // Node 2 surcharged 1.5 m above its invert, 0.5 m above its rim.
    ms->slink_node_depth[2][1] = 1.5;
    for (int i = 0; i <= 3; ++i) ms->ov_depth[i] = 0.0;
    ASSERT_TRUE(superlink_update(1, 10.0, view_of_sewer(*ms), inlet));
    pass_sewer_cell_water(*ms);
    const double released = ms->superlink_grid_return_vol[2];
    EXPECT_EQ(inlet, 0.0);
    EXPECT_EQ(ms->ov_depth[0], 0.0);
    if (!c.ponds) {
      EXPECT_EQ(released, 0.0);
      EXPECT_EQ(ms->ov_depth[2], 0.0);
      continue;
    }
    // Less than the 1 m3 above the rim (and its slot's 0.03 m3): some left by the pipe.
    EXPECT_GT(released, 0.9);
    EXPECT_LT(released, 1.0);
    EXPECT_NEAR(ms->ov_depth[2] * 100.0, released, 1e-12);
    EXPECT_NEAR(ms->ov_depth[2], ms->slink_node_depth[2][1] - 1.0, 1e-9);
    EXPECT_NEAR(ms->Q_node[2][1], -released / 10.0, 1e-12);
    double taken_back = 0.0;
    for (int call = 2; call < 40; ++call) {
      const double cell_before = ms->ov_depth[2];
      ASSERT_TRUE(superlink_update(call, 10.0, view_of_sewer(*ms), inlet));
      pass_sewer_cell_water(*ms);
      taken_back += inlet;
      EXPECT_NEAR(ms->superlink_grid_return_vol[2], released, 1e-12) << "update " << call;
      EXPECT_LE(ms->ov_depth[2], cell_before) << "update " << call;
      EXPECT_NEAR(ms->ov_depth[2], std::max(ms->slink_node_depth[2][1] - 1.0, 0.0), 1e-9) << "update " << call;
    }
    EXPECT_GT(taken_back, 0.9 * released);
    EXPECT_NEAR(released - taken_back, ms->ov_depth[2] * 100.0, 1e-9);
  }
}

// The update changes only the network's copy of its cells' depths; the
// driver's exchange after it puts the released water on the cell, once.
TEST(NodeRelease, ReleasedWaterReachesTheCellThroughTheExchangeOnce) {
  torva_test::temp_working_dir wd;
  error_record.clear();
  std::unique_ptr<model_state> ms = two_pipe_state(2);
  double inlet = 0.0;
  ASSERT_TRUE(superlink_update(0, 10.0, view_of_sewer(*ms), inlet));
  pass_sewer_cell_water(*ms);
  ms->slink_node_depth[2][1] = 1.5;
  ASSERT_TRUE(superlink_update(1, 10.0, view_of_sewer(*ms), inlet));
  EXPECT_EQ(ms->ov_depth[2], 0.0);
  const double pond = ms->sl_cell_depth[2];
  EXPECT_GT(pond, 0.009);
  pass_sewer_cell_water(*ms);
  EXPECT_EQ(ms->ov_depth[2], pond);
  ms->ov_depth[2] = 0.5;  // the overland moves on; nothing is passed twice
  pass_sewer_cell_water(*ms);
  EXPECT_EQ(ms->ov_depth[2], 0.5);
}

}  // namespace
