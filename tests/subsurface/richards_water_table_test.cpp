// The Richards column on a water table: the set-up hangs it on the table,
// and when the table moves the storage coefficient and the rebuilt column
// follow the hand values of the edge cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "run/cell_arrays.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/groundwater_view_of.h"
#include "run/model_state.h"
#include "run/subsurface_setup_view_of.h"
#include "subsurface/richards_setup.h"
#include "subsurface/richards_water_table.h"
#include "test_support.h"

namespace {

using torva_test::temp_dir;
using torva_test::write_file;

// One cell, ground at 100 m, of a soil of 20 cm at 1 cm (saturated content
// 0.45), 20 cm at 2 cm (0.40) and 20 cm at 5 cm (0.35), aquifer nodes of
// 10 cm down to a bottom at 98 m.
struct table_column {
  std::unique_ptr<model_state> ms = init_model_state();
  temp_dir dir;

  explicit table_column(double table) {
    model_state& m = *ms;
    m.rows = m.cols = 1;
    m.gridsize = 10.0;
    m.mask = array2d<int>::make_contiguous(2, 2);
    m.mask[1][1] = 1;
    m.num_cells = 1;
    m.general.infil_method = 4;
    m.infil = &infil_method_of(infil_type::richards);
    m.water_table = 1;
    m.time_step = 10.0;
    m.project.richards_c_option = 1;
    m.project.richards_iter_max = 1;
    m.project.richards_dtheta_max = 0.0025;
    m.project.aquifer_delta_z = 0.1;
    error_record.clear();
    summary_log = nullptr;
    alloc_cell_arrays(m);
    alloc_1d_double(m.elevation, 1, "elevation");
    alloc_1d_double(m.gw_storage, 1, "gw_storage");
    alloc_1d_double(m.gw_trickery, 1, "gw_trickery");
    m.elevation[1] = 100.0;
    m.elevgw[1] = table;
    m.bottom_elev[1] = 98.0;
    const std::string soil =
        "1\n0\n0\n"
        "10 0.45 0.05 0.2 0.1 0.3 20 0.5 10 1\n"
        "10 0.40 0.05 0.2 0.1 0.3 20 0.5 10 2\n"
        "10 0.35 0.05 0.2 0.1 0.3 20 0.5 10 5\n";
    write_file(dir / "soil.txt", soil);
    open_file_handle(m.soil_layer_input_file_file, (dir / "soil.txt").string(), "r");
    init_richards(view_of_subsurface_setup(m));
  }
  model_state& operator*() { return *ms; }
  model_state* operator->() { return ms.get(); }
  int numcells() const { return ms->numcells[1]; }
  double dz(int j) const { return ms->DZ[1][j]; }
};

TEST(RichardsOnATable, SetUpHangsTheColumnOnTheTable) {
  table_column c(99.5);  // 50 cm down: 20 + 10 x 2 + 2 x 5 cm of nodes above it
  ASSERT_EQ(error_record.stop, 0);
  EXPECT_EQ(c.numcells(), 33);
  EXPECT_DOUBLE_EQ(c.dz(32), 5.0);
  EXPECT_DOUBLE_EQ(c->PHEAD[1][32], -2.5);
  EXPECT_DOUBLE_EQ(c->PHEAD[1][33], 2.5);
  EXPECT_DOUBLE_EQ(c->THETA[1][33], 0.35);
  // Hydrostatic above: node 1's centre stands 49.5 cm above the table.
  EXPECT_NEAR(c->PHEAD[1][1], -49.5, 1e-9);
  EXPECT_EQ(c->yes_exfil[1], 0);
}

TEST(RichardsOnATable, StorageForTheTablesMove) {
  table_column c(99.5);
  struct row {
    const char* what;
    double from, to, storage;
  } rows[] = {
      {"a table that does not move: the last unsaturated node", 99.5, 99.5, 0.35},
      // 12 cm up: two nodes of 5 cm at 0.35 and 2 cm of a 2 cm node at 0.40.
      {"a rise over several nodes: their thickness-weighted mean", 99.5, 99.62, (10 * 0.35 + 2 * 0.40) / 12},
      {"a table above the ground: the first node", 99.5, 100.1, 0.45},
  };
  for (const row& r : rows) {
    value_at_water_table(view_of_groundwater(*c), 1, r.to, r.from);
    EXPECT_NEAR(c->gw_storage[1], r.storage, 1e-12) << r.what;
  }
  // A column that holds less above the table than the rise: the water
  // above the ground counts with a content of 1.
  table_column shallow(99.97);  // three 1 cm nodes above the table
  ASSERT_EQ(shallow.numcells(), 4);
  shallow->DZ[1][1] = 0.5;  // 2.5 cm of nodes for a rise of 3 cm
  value_at_water_table(view_of_groundwater(*shallow), 1, 100.0, 99.97);
  EXPECT_NEAR(shallow->gw_storage[1], (2.5 * 0.45 + 0.5 * 1.0) / 3.0, 1e-9);
}

TEST(RichardsOnATable, TableAtOrAboveTheGroundLeavesOneSaturatedNode) {
  for (double table : {100.0, 100.2}) {
    table_column c(99.5);
    // The column's water joins the aquifer that drowns it.
    double held = 0.0;
    for (int j = 1; j <= c.numcells() - 1; ++j) held += c->THETA[1][j] * c.dz(j);
    c->elevgw[1] = table;
    adjust_moisture_profile(view_of_groundwater(*c), 1);
    EXPECT_EQ(c.numcells(), 1);
    EXPECT_EQ(c->yes_exfil[1], 1);
    EXPECT_DOUBLE_EQ(c.dz(1), 1.0);
    EXPECT_NEAR(c->PHEAD[1][1], (table - 100.0) * 100.0 + 0.5, 1e-9);
    EXPECT_NEAR(c->gw_trickery[1], held, 1e-12);
  }
}

TEST(RichardsOnATable, RebuildForAMovedTable) {
  {
    // A table a hair lower cuts a sliver below 1/10000 of a node: it joins
    // the node above, which keeps its water.
    table_column c(99.5);
    const double water = c->THETA[1][32] * c.dz(32);
    c->elevgw[1] = 99.5 - 1e-7;
    adjust_moisture_profile(view_of_groundwater(*c), 1);
    EXPECT_EQ(c.numcells(), 33);
    EXPECT_NEAR(c.dz(32), 5.0 + 1e-5, 1e-9);
    EXPECT_NEAR(c->THETA[1][32] * c.dz(32), water, 1e-12);
    EXPECT_DOUBLE_EQ(c.dz(33), 5.0);
    EXPECT_DOUBLE_EQ(c->PHEAD[1][33], 2.5);
    EXPECT_NEAR(c->gw_trickery[1], 0.0, 1e-12);
  }
  {
    // The table rises 8 cm: node 32 drowns and node 31 keeps the 2 cm
    // above the table; the water of both below it joins the aquifer.
    table_column c(99.5);
    const double drowned = c->THETA[1][32] * c.dz(32) + c->THETA[1][31] * 3.0;
    c->elevgw[1] = 99.58;
    adjust_moisture_profile(view_of_groundwater(*c), 1);
    EXPECT_EQ(c.numcells(), 32);
    EXPECT_NEAR(c.dz(31), 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(c.dz(32), 5.0);
    EXPECT_DOUBLE_EQ(c->THETA[1][32], 0.35);
    EXPECT_NEAR(c->gw_trickery[1], drowned, 1e-12);
  }
  {
    // Channel cells (type 2) and fixed-head cells (type 5) keep their column.
    table_column c(99.5);
    c->gwbound[1] = 5;
    c->elevgw[1] = 99.58;
    c->gw_trickery[1] = 7.0;
    adjust_moisture_profile(view_of_groundwater(*c), 1);
    EXPECT_EQ(c.numcells(), 33);
    EXPECT_EQ(c->gw_trickery[1], 0.0);
  }
}

TEST(RichardsOnATable, ASaturatedRunAboveTheTableRaisesNoHeadThatSwitches) {
  // The last five unsaturated nodes (5 cm each) saturated by a wetting front,
  // or one of them a hair short of it: the rebuilt column is the same to a
  // hair, and the node under the table keeps the table's pressure (half its
  // thickness), not the weight of the run above it.
  struct row {
    const char* what;
    double short_of_saturation;
  } rows[] = {{"the run saturated", 0.0}, {"the last node a hair short of saturation", 1e-12}};
  double heads[2][34] = {};
  double water[2] = {};
  for (int r = 0; r < 2; ++r) {
    table_column c(99.5);
    for (int j = 28; j <= 32; ++j) {
      c->THETA[1][j] = c->THETAS[1][j];
      c->PHEAD[1][j] = 0.0;
    }
    c->THETA[1][32] -= rows[r].short_of_saturation;
    adjust_moisture_profile(view_of_groundwater(*c), 1);
    ASSERT_EQ(c.numcells(), 33) << rows[r].what;
    EXPECT_DOUBLE_EQ(c->PHEAD[1][33], 2.5) << rows[r].what;
    for (int j = 1; j <= 33; ++j) heads[r][j] = c->PHEAD[1][j];
    water[r] = c->gw_trickery[1];
  }
  // Near saturation the head goes as the root of the missing content: 1e-12
  // of it is some 1e-4 cm of head.
  for (int j = 1; j <= 33; ++j) EXPECT_NEAR(heads[1][j], heads[0][j], 1e-3) << "node " << j;
  EXPECT_NEAR(water[1], water[0], 1e-9);
}

}  // namespace
