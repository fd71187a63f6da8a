// The tile-drain exchange of one leaky pipe on a model state built by hand:
// a 30 m pipe of 0.1 m between two nodes 2 m below the ground, wholly in
// cell 1; conductivity 10 cm/h, drains 20 m apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/error_record.h"
#include "run/model_state.h"
#include "run/sewer_view_of.h"
#include "sewer/tile_drain.h"
#include "test_support.h"

namespace {

class LeakyPipe : public ::testing::Test {
 protected:
  std::unique_ptr<model_state> ms = init_model_state();

  void SetUp() override {
    error_record.clear();
    model_state& m = *ms;
    m.n_sjunc = 2;
    m.n_slink = 1;
    m.n_pipecells = 1;
    for (array1d<double>* a : {&m.elevation, &m.elevgw, &m.bottom_elev, &m.Q_tile_grid, &m.Q_junc})
      alloc_1d_double(*a, 3, "cells");
    alloc_1d_int(m.nnodes, 3, "nnodes");
    alloc_1d_int(m.gpi_ncellsingrid, 1, "gpi_ncellsingrid");
    for (array2d<int>* a : {&m.gpi_link, &m.gpi_node, &m.gpi_gnum, &m.superlink_node_gnum})
      alloc_2d_int(*a, 3, 3, "ints");
    for (array2d<double>* a : {&m.gpi_pct, &m.slink_node_Zinv, &m.slink_node_depth, &m.superlink_pipe_conductivity,
                               &m.drain_spacing, &m.diameter, &m.dx, &m.Q_node, &m.superlink_tile_flow})
      alloc_2d_double(3, 3, *a, "doubles");
    m.nnodes[1] = 1;
    m.gpi_ncellsingrid[1] = 1;
    m.gpi_link[1][1] = 1;
    m.gpi_node[1][1] = 1;
    m.gpi_gnum[1][1] = 1;
    m.gpi_pct[1][1] = 1.0;
    m.superlink_node_gnum[1][1] = 1;
    m.superlink_node_gnum[2][1] = 2;
    for (int c = 1; c <= 2; ++c) {
      m.elevation[c] = 100.0;
      m.slink_node_Zinv[c][1] = 98.0;
      m.slink_node_depth[c][1] = 0.0001;
    }
    m.superlink_pipe_conductivity[1][1] = 10.0;
    m.drain_spacing[1][1] = 20.0;
    m.diameter[1][1] = 0.1;
    m.dx[1][1] = 30.0;
    m.bottom_elev[1] = 96.5;  // the pipe stands 1.5 m above the aquifer bottom
  }
};

TEST_F(LeakyPipe, WaterTableAboveThePipeGivesTheDrainSpacingInflow) {
  ms->elevgw[1] = 98.5001;  // 0.5 m above the pipe's water level
  EXPECT_EQ(tile_drain_gw_flux(view_of_sewer(*ms)), 1);
  EXPECT_NEAR(ms->Q_tile_grid[1], 1.755694368819e-4, 1e-15);
  EXPECT_DOUBLE_EQ(ms->superlink_tile_flow[1][1], ms->Q_tile_grid[1]);
  // Half of the pipe in the cell takes half, added to what is there.
  ms->gpi_pct[1][1] = 0.5;
  tile_drain_gw_flux(view_of_sewer(*ms));
  EXPECT_NEAR(ms->Q_tile_grid[1], 1.5 * 1.755694368819e-4, 1e-15);
}

TEST_F(LeakyPipe, WaterTableAtOrBelowThePipeLevelGivesNothing) {
  for (double table : {98.0001, 97.0}) {
    ms->elevgw[1] = table;
    EXPECT_EQ(tile_drain_gw_flux(view_of_sewer(*ms)), 0) << table;
    EXPECT_EQ(ms->Q_tile_grid[1], 0.0) << table;
  }
  // Above the pipe but without conductivity: counted, no inflow.
  ms->elevgw[1] = 99.0;
  ms->superlink_pipe_conductivity[1][1] = 0.0;
  EXPECT_EQ(tile_drain_gw_flux(view_of_sewer(*ms)), 1);
  EXPECT_EQ(ms->Q_tile_grid[1], 0.0);
}

TEST_F(LeakyPipe, PipeBelowTheAquiferBottomStopsTheRun) {
  ms->elevgw[1] = 99.0;
  ms->bottom_elev[1] = 98.5;
  torva_test::stdout_capture out;
  EXPECT_EQ(tile_drain_gw_flux(view_of_sewer(*ms)), 1);
  EXPECT_NE(out.finish().find("Node elevation must be above bottom of groundwater media: Link 1 Node 1 Comp Node 1"),
            std::string::npos);
  EXPECT_EQ(error_record.code, 131);
  EXPECT_EQ(ms->Q_tile_grid[1], 0.0);
  error_record.clear();
}

}  // namespace
