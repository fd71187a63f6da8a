// The grid's set-up step: the per-cell arrays and their conditions, and the
// whole step on a small watershed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/cell_arrays.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/grid_steps.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// ---- Per-cell arrays ----

class CellArrays : public ::testing::Test {
 protected:
  // error_record is shared by the whole program, so it is cleared before each test as well as
  // after. A stop code left by an earlier test would otherwise fail the checks on stop here.
  void SetUp() override {
    error_record.clear();
    ms_ = init_model_state();
    // Cells are numbered from 1, so an array by cell holds num_cells + 1 entries. With three cells
    // the tests below look for a size of 4, and slot 0 belongs to no cell.
    ms_->num_cells = 3;
  }
  void TearDown() override { error_record.clear(); }
  model_state& ms() { return *ms_; }
  std::unique_ptr<model_state> ms_;
};

// No switch is set beyond the cell count, so this pins down what a default state allocates. An
// array1d converts to false while it has no storage, which is how the optional arrays are shown to
// be absent.
TEST_F(CellArrays, PlainRunHasTheAlwaysArraysOnly) {
  alloc_cell_arrays(ms());
  EXPECT_EQ(error_record.stop, 0);
  for (const array1d<double>* a : {&ms().ov_depth, &ms().ov_depth_old, &ms().map_depth, &ms().rain_rate, &ms().ov_dh,
                                   &ms().slope_x, &ms().slope_y, &ms().ov_qx, &ms().ov_qy, &ms().ov_xvol,
                                   &ms().ov_yvol, &ms().ov_pred_depth, &ms().ov_pred_flux, &ms().retention_depth,
                                   &ms().roughness}) {
    // The size is asserted rather than expected because the loop below indexes up to 3 and must
    // not read an array that was never allocated.
    ASSERT_EQ(a->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*a)[i], 0.0);
  }
  for (const array1d<int>* a : {&ms().rightcon, &ms().leftcon, &ms().belowcon, &ms().abovecon, &ms().yes_exfil})
    EXPECT_EQ(a->size(), 4u);
  for (const array1d<double>* a : {&ms().max_depth, &ms().map_discharge, &ms().ksat, &ms().theta_init,
                                   &ms().net_rain, &ms().snow_swe, &ms().elevgw, &ms().gw_kx, &ms().A})
    EXPECT_FALSE(*a);
  EXPECT_FALSE(ms().oland_lake_mask);
  EXPECT_FALSE(ms().THETA_ML);
}

// The switches are set before the call because alloc_cell_arrays decides from them what to
// allocate. The arrays expected false at the end guard the other direction: turning on one option
// must not bring in the arrays of a related one.
TEST_F(CellArrays, CardsAndMethodsAddTheirArrays) {
  ms().project.flood_grid_on = 1;
  ms().project.discharge_on = 1;
  ms().interception = 1;
  ms().project.overland_lake_map_on = 1;
  ms().conductivity_map = 1;
  // The infiltration method is chosen by pointing infil at the entry that infil_method_of returns
  // for the type, not by setting a flag.
  ms().infil = &infil_method_of(infil_type::redist);
  ms().long_term = 1;
  alloc_cell_arrays(ms());
  EXPECT_EQ(error_record.stop, 0);
  for (const array1d<double>* a : {&ms().max_depth, &ms().map_discharge, &ms().net_rain, &ms().intercept_storage,
                                   &ms().ksat, &ms().theta_init, &ms().theta_wet, &ms().sm_store, &ms().snow_swe,
                                   &ms().root_depth})
    EXPECT_EQ(a->size(), 4u);
  EXPECT_EQ(ms().iter_pond_1.size(), 4u);
  EXPECT_EQ(ms().oland_lake_new.size(), 4u);
  EXPECT_FALSE(ms().cap_head);       // its switch is off
  EXPECT_FALSE(ms().et_veg_height);  // Penman-Monteith only
  EXPECT_FALSE(ms().soiltype);       // methods 3 and 4
  EXPECT_FALSE(ms().gw_inf_redist_theta);
}

TEST_F(CellArrays, RichardsSetsBoundaryTypeAndFixedCounters) {
  ms().infil = &infil_method_of(infil_type::richards);
  ms().water_table = 1;
  alloc_cell_arrays(ms());
  ASSERT_EQ(ms().bound_type.size(), 4u);
  EXPECT_EQ(ms().bound_type[0], 0);
  // Only the real cells 1 to 3 receive the type 1. Slot 0 keeps its zero, so a fill that started
  // at index 0 would fail the check above.
  for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(ms().bound_type[i], 1);
  // These two sizes do not follow the cell count: with three cells an array by cell would have 4
  // entries, not 152.
  EXPECT_EQ(ms().num1.size(), 152u);
  EXPECT_EQ(ms().num3.size(), 152u);
  EXPECT_EQ(ms().elevgw.size(), 4u);  // once, by the Richards rows
  EXPECT_EQ(ms().gwbound.size(), 4u);
  EXPECT_EQ(ms().ov_infil_volume.size(), 4u);
  EXPECT_EQ(ms().soiltype.size(), 4u);
  EXPECT_FALSE(ms().wetdep);
}

TEST_F(CellArrays, LayeredSoilHasTheLayerTable) {
  ms().infil = &infil_method_of(infil_type::layered);
  alloc_cell_arrays(ms());
  ASSERT_TRUE(ms().THETA_ML);
  // The table's first index is the cell, so its rows follow the same rule as the plain arrays: 3 +
  // 1 = 4.
  EXPECT_EQ(ms().THETA_ML.rows(), 4u);
  EXPECT_EQ(ms().THETA_ML.cols(), 5u);
  EXPECT_EQ(ms().wetdep.size(), 4u);
  EXPECT_EQ(ms().sm_depth.size(), 4u);
}

TEST_F(CellArrays, GroundwaterWithoutRichardsHasAquiferAndWorkArrays) {
  ms().gw_simulation = 1;
  ms().water_table = 1;
  ms().chan_explicit = 1;
  alloc_cell_arrays(ms());
  for (const array1d<double>* a : {&ms().gw_kx, &ms().gw_lateral_flux, &ms().bottom_elev, &ms().A, &ms().D,
                                   &ms().elevgw, &ms().gw_flux, &ms().gw_river_vol, &ms().gw_sink_volume})
    EXPECT_EQ(a->size(), 4u);
  EXPECT_EQ(ms().num_unsat_cells.size(), 4u);
}

TEST_F(CellArrays, NoCellsGiveNoArraysAndNoError) {
  // Zero cells is a case of its own. The usual num_cells + 1 would give arrays of one entry, but
  // here nothing may be allocated, printed or recorded as an error, even with an infiltration
  // method that has its own table.
  ms().num_cells = 0;
  ms().infil = &infil_method_of(infil_type::layered);
  stdout_capture cap;
  alloc_cell_arrays(ms());
  EXPECT_EQ(cap.finish(), "");
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_FALSE(ms().ov_depth);
  EXPECT_FALSE(ms().rightcon);
  EXPECT_FALSE(ms().THETA_ML);
}

TEST_F(CellArrays, ArrayThatCannotBeHadStopsTheRun) {
  // Even after adding the unused slot the size is negative: -7 + 1 = -6.
  ms().num_cells = -7;  // a size the allocation helpers cannot give
  stdout_capture cap;
  alloc_cell_arrays(ms());
  const std::string out = cap.finish();
  // The text is searched for, not compared whole, so further messages after the first failed array
  // do not matter.
  EXPECT_NE(out.find("Error allocating memory for variable ov_depth\n"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

// ---- The whole step on a small watershed ----

class GridSetup : public ::testing::Test {
 protected:
  // The files are named by relative paths and the step writes maskmap into the current directory,
  // so the test moves into its own temporary directory first. The old path has to be saved before
  // that move, and the maps can only be written after it.
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    reset_file_naming();
    error_record.clear();
    ms_ = init_model_state();
    // Three rows over 300 and two columns over 200 give cells of 100 each way, matching the
    // gridsize below. The ones, counted row by row, become cells 1 (row 1, column 1), 2 (row 1,
    // column 2), 3 (row 2, column 2) and 4 (row 3, column 1).
    write_file("mask.map", "north: 300\nsouth: 0\neast: 200\nwest: 0\nrows: 3\ncols: 2\n1 1\n0 1\n1 0\n");
    // Every cell inside the mask has a different elevation, so a value read into the wrong cell
    // shows up in the checks.
    write_file("elev.map", "north: 300\nsouth: 0\neast: 200\nwest: 0\nrows: 3\ncols: 2\n10 9\n0 8\n7 0\n");
    ms().project.watershed_mask = "mask.map";
    ms().project.elevation = "elev.map";
    ms().general.rows = 3;
    ms().general.cols = 2;
    ms().gridsize = 100.0;
    // Row and column count from 1, so this outlet is the mask's lower right one in row 2, which is
    // cell 3.
    ms().outlet_row = 2;
    ms().outlet_col = 2;
    ms().super_quiet = 1;
    ms().project.manning_n = 0.05;  // the roughness reader needs a roughness
    ms().project.manning_n_on = 1;
    ms().project.overtype = 1;  // explicit overland routing
    open_file_handle(ms().watershed_mask_file, "mask.map", "r");
    open_file_handle(ms().elevation_file, "elev.map", "r");
  }
  // The state goes first, while its directory is still current, so that any file it holds is
  // closed. The working directory is restored before dir_ is destroyed, which happens only after
  // TearDown has returned.
  void TearDown() override {
    ms_.reset();
    fs::current_path(saved_);
    reset_file_naming();
    error_record.clear();
  }
  model_state& ms() { return *ms_; }
  // The step reports failure through error_record, not a return value. The captured text is handed
  // back so that a failing check can print it.
  std::string run() {
    stdout_capture cap;
    init_model_inputs(ms());
    return cap.finish();
  }

  temp_dir dir_;
  fs::path saved_;
  std::unique_ptr<model_state> ms_;
};

TEST_F(GridSetup, NumbersCellsReadsElevationsAndFindsTheOutlet) {
  const std::string out = run();
  EXPECT_EQ(error_record.stop, 0) << out;
  EXPECT_EQ(ms().num_cells, 4);
  EXPECT_EQ(ms().outlet_cell, 3);
  // Four cells of 100 by 100 give 4 * 10000 = 40000.
  EXPECT_DOUBLE_EQ(ms().watershed_area, 40000.0);
  ASSERT_EQ(ms().elevation.size(), 5u);
  EXPECT_EQ(ms().elevation[1], 10.0);
  EXPECT_EQ(ms().elevation[2], 9.0);
  EXPECT_EQ(ms().elevation[3], 8.0);
  EXPECT_EQ(ms().elevation[4], 7.0);
  EXPECT_EQ(ms().exchange_map_buffer.size(), 5u);
  EXPECT_EQ(ms().data.rows(), 5u);
  EXPECT_EQ(ms().data.cols(), 4u);
  EXPECT_EQ(ms().rightcon.size(), 5u);
  // SetUp opened both map files, and the step is expected to close them once they are read.
  EXPECT_FALSE(ms().watershed_mask_file.is_open());
  EXPECT_FALSE(ms().elevation_file.is_open());
  // The step writes the mask back with the cell numbers in place of the ones, while cells outside
  // the watershed keep 0.
  EXPECT_EQ(read_file("maskmap"),
            "north:    300.00\nsouth:      0.00\neast:    200.00\nwest:      0.00\nrows:     3\ncols:     2\n"
            "1 2 \n0 3 \n4 0 \n");
}

// With explicit channel routing the outlet cards still name a cell of the
// mask: one outside it is refused as without channels. The two links' five
// computational nodes lie in cells 1 and 2 (the set-up refuses a node that
// lies in none).
void with_explicit_channels(model_state& ms, int outlet_row) {
  ms.outlet_row = outlet_row;
  // With column 1 fixed, the row alone decides the case: row 1 holds a 1 and is cell 1, row 2
  // holds a 0 and lies outside the mask.
  ms.outlet_col = 1;
  ms.chan_explicit = 1;
  ms.grid_stream = 1;
  ms.project.max_courant_number = 0.2;
  ms.project.channel_input = std::string(TORVA_TEST_DATA) + "/channel/two_trapezoids.chan";
  // Cell 1 takes the two nodes of link 1 and cell 2 the three nodes of link 2, which makes the
  // five nodes.
  write_file("streams.gst", "GRIDSTREAMFILE\nSTREAMCELLS 2\nCELLIJ 1 1\nNUMNODES 2\nLINKNODE 1 1 1.0\n"
                            "LINKNODE 1 2 1.0\nCELLIJ 1 2\nNUMNODES 3\nLINKNODE 2 1 1.0\nLINKNODE 2 2 1.0\n"
                            "LINKNODE 2 3 1.0\n");
  ms.project.stream_cell = "streams.gst";
  // SetUp silences the run, but the callers look for the outlet note on standard output, so the
  // notes are turned on again.
  ms.super_quiet = 0;
}

TEST_F(GridSetup, ExplicitChannelRoutingTakesAnOutletOfTheMask) {
  with_explicit_channels(ms(), 1);
  const std::string out = run();
  EXPECT_EQ(error_record.stop, 0) << out;
  EXPECT_EQ(ms().outlet_cell, 1);
  EXPECT_NE(out.find("outlet is in grid cell: 1\n"), std::string::npos);
  EXPECT_EQ(ms().PHEADOLD.size(), 5u);
}

TEST_F(GridSetup, ExplicitChannelRoutingRefusesAnOutletOutsideTheMask) {
  with_explicit_channels(ms(), 2);
  const std::string out = run();
  EXPECT_EQ(error_record.stop, 1) << out;
  EXPECT_NE(out.find("row 2, column 1 of the watershed mask mask.map holds 0"), std::string::npos) << out;
  // The refusal must come before the outlet is announced, so the note may not appear at all.
  EXPECT_EQ(out.find("outlet is in grid cell"), std::string::npos);
}

TEST_F(GridSetup, OutletBeyondTheGridIsOutsideTheMask) {
  // The grid has only three rows, so the row must be checked against the grid before the mask is
  // looked up.
  ms().outlet_row = 9;
  const std::string out = run();
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_NE(out.find("inside the watershed mask.  Check the outlet row and column again, and\n"), std::string::npos);
  EXPECT_FALSE(ms().ov_depth);  // nothing after the elevations runs
}

TEST_F(GridSetup, NotesGoToTheSummaryFileEvenWhenQuiet) {
  open_file_handle(ms().summary_file, "summary.txt", "w");
  run();
  // Closing flushes the buffered notes, so it has to come before the file is read back.
  close_file_handle(ms().summary_file);
  const std::string notes =
      "reading watershed mask from file: mask.map\nnumber of grid cells in watershed: 4\n"
      "reading elevation map from file: elev.map\noutlet is in grid cell: 3\n";
  // Only the start of the file is compared, since later set-up steps may add their own notes.
  EXPECT_EQ(read_file("summary.txt").substr(0, notes.size()), notes);
}

}  // namespace
