// The map step and the map writer: map times, the numbered grid files and
// their names, the prepared values, data-set set-up and end records, and the
// refusal of a grid file that cannot be opened.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "output/map_datasets.h"
#include "output/map_quantity.h"
#include "output/map_writer.h"
#include "output/output_steps.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/output_verbs.h"
#include "run/output_view_of.h"
#include "base/run_record.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// A 2 x 2 grid of 10 m cells whose north-eastern position is outside; a 30 s
// step and a map every 4 passes.
class MapStep : public ::testing::Test {
 protected:
  void SetUp() override {
    // File naming, the error record and the rank are global and are reset before each test; rank 0
    // is the one that writes maps.
    reset_file_naming();
    error_record.clear();
    run_record.partition_rank = 0;
    ms_ = init_model_state();
    model_state& ms = *ms_;
    ms.rows = ms.cols = 2;
    ms.map_header.north = ms.map_header.east = 20.0;
    ms.gridsize = 10.0;
    // Indexes run from 1, so size 3 covers rows and columns 1 and 2. Row 1 column 2 gets no cell
    // number, which marks it as outside.
    alloc_2d_int(ms.mask, 3, 3, "mask");
    ms.mask[1][1] = 1;
    ms.mask[2][1] = 2;
    ms.mask[2][2] = 3;
    ms.num_cells = 3;
    // These arrays hold one value per cell, indexed by the cell number 1 to 3 and not by grid
    // position.
    for (array1d<double>* a : {&ms.ov_depth, &ms.map_depth, &ms.ov_qx, &ms.ov_qy, &ms.map_discharge, &ms.rain_rate,
                               &ms.surf_theta, &ms.cum_gw_recharge, &ms.cum_gw_recharge_prev})
      alloc_1d_double(*a, 3, "cells");
    // Cell 1 stands above cell 2, which stands left of cell 3.
    alloc_1d_int(ms.leftcon, 3, "leftcon");
    alloc_1d_int(ms.abovecon, 3, "abovecon");
    ms.leftcon[3] = 2;
    ms.abovecon[2] = 1;
    ms.time_step = 30.0;
    // Four passes of 30 s put the maps two minutes apart, at step counters 1, 5, 9 and so on.
    ms.map_steps = 4;
    ms.grid_maps = 1;
  }
  void TearDown() override {
    error_record.clear();
    reset_file_naming();
  }
  model_state& ms() { return *ms_; }
  // Switches an output on the way a project file would: the card's text and its "given" flag are
  // two separate members, named here by member pointers, and have to be set together.
  void ask(std::string project_cards::*card, int project_cards::*given, const std::string& value) {
    ms().project.*card = value;
    ms().project.*given = 1;
  }
  std::string at(const std::string& name) { return (dir_ / name).string(); }

  std::unique_ptr<model_state> ms_;
  temp_dir dir_;
};

// A quantity written at map times, as a data set or as grids, has the
// function that gives its values.
TEST(MapQuantityRows, EveryQuantityWrittenAtMapTimesHasItsValues) {
  // Walks the whole quantity table, so a new row with a place among the data sets or grids but
  // without a values function fails here under its card name.
  for (const map_quantity_row& r : map_quantity_rows)
    if (r.places.write != no_place || r.places.grid != no_place) {
      EXPECT_NE(r.values, nullptr) << r.card;
    }
}

TEST_F(MapStep, MapTimesFollowTheStepCounterOneAfterEachInterval) {
  struct row { int interval; int counter; bool writes; };
  // For intervals above 1 the counter must be one past a multiple of the interval: with 4,
  // counters 1, 5 and 9 write while 0 and 4 do not.
  const row rows[] = {
      {4, 0, false}, {4, 1, true}, {4, 2, false}, {4, 4, false}, {4, 5, true}, {4, 9, true},
      {1, 0, true},  {1, 1, true}, {1, 7, true},                  // every pass, the first included
      {0, 0, true},  {0, 3, true},                                // an interval below one pass is one pass
  };
  for (const row& r : rows) {
    ms().map_steps = r.interval;
    ms().step_counter = r.counter;
    EXPECT_EQ(is_map_time(view_of_output(ms())), r.writes) << r.interval << " " << r.counter;
  }
}

TEST_F(MapStep, GridFilesOfOneMapTimeShareTheirNumber) {
  fs::create_directories(dir_ / "maps");
  // The trailing backslash is deliberate: the name printed for this folder must still come out as
  // maps/depth.0001.asc, with a single forward slash.
  ask(&project_cards::depth, &project_cards::depth_on, at("maps") + "\\");
  ask(&project_cards::discharge, &project_cards::discharge_on, at("maps"));
  ask(&project_cards::surf_moist, &project_cards::surf_moist_on, at("maps"));
  ms().ov_depth[1] = 0.25;
  ms().ov_qy[1] = 0.4;   // cell 1 drains down into cell 2
  // The flow between cells 2 and 3 is stored at the left cell, 2. Its minus sign means leftwards,
  // so the water is counted as leaving cell 3.
  ms().ov_qx[2] = -0.3;  // cell 3 drains left into cell 2
  ms().outlet_cell = 2;
  ms().outlet_discharge = 0.7;
  ms().surf_theta[2] = 0.35;
  // Counters 1 and 5 are map times and 2 is not, so three calls give two maps of each quantity.
  for (int counter : {1, 2, 5}) {
    ms().step_counter = counter;
    stdout_capture out;
    write_maps(view_of_output(ms()));
    const std::string printed = out.finish();
    if (counter == 1) {
      EXPECT_NE(printed.find("opening file " + at("maps") + "/depth.0001.asc\n"), std::string::npos);
    }
  }
  // The number rises once per map time and not once per file, which is why all three quantities
  // share 0001 and then 0002.
  EXPECT_EQ(ms().map_step_counter, 2);
  for (const char* name : {"depth.0001.asc", "discharge.0001.asc", "smoist.0001.asc", "depth.0002.asc",
                           "discharge.0002.asc", "smoist.0002.asc"})
    EXPECT_TRUE(fs::exists(dir_ / "maps" / name)) << name;
  EXPECT_FALSE(fs::exists(dir_ / "maps" / "depth.0003.asc"));
  const std::string depth = read_file(dir_ / "maps" / "depth.0001.asc");
  // Rows run from north to south: cell 1 and the outside position first, then cells 2 and 3. The
  // outside position gets the no-data value, while a dry cell gets 0.
  EXPECT_NE(depth.find("\n0.2500 -9999.9900 \n0.0000 0.0000 \n"), std::string::npos) << depth;
  // The water leaving each cell in m3/s, whatever the grid size: 0.4 down
  // from cell 1, 0.3 left from cell 3, and the outlet discharge from the
  // outlet cell 2, which gathers both.
  const std::string discharge = read_file(dir_ / "maps" / "discharge.0002.asc");
  EXPECT_NE(discharge.find("\n0.4000 -9999.9900 \n0.7000 0.3000 \n"), std::string::npos) << discharge;

  // A folder ending in a separator names the surface moisture "surf".
  ask(&project_cards::surf_moist, &project_cards::surf_moist_on, at("maps") + "/");
  // Counter 9 is the third map time, hence the number 0003 in the file name.
  ms().step_counter = 9;
  stdout_capture out;
  write_maps(view_of_output(ms()));
  out.finish();
  EXPECT_TRUE(fs::exists(dir_ / "maps" / "surf.0003.asc"));
}

TEST_F(MapStep, NothingIsWrittenOffRankZeroOrBetweenMapTimes) {
  ask(&project_cards::depth, &project_cards::depth_on, dir_.path().string());
  // Counter 5 is a map time, so the rank alone holds the write back. Further down the rank is 0
  // again and counter 4 is what stops it, so each condition is tested by itself.
  ms().step_counter = 5;
  run_record.partition_rank = 1;
  write_maps(view_of_output(ms()));
  run_record.partition_rank = 0;
  ms().step_counter = 4;
  write_maps(view_of_output(ms()));
  // A skipped call must not use up a map number either.
  EXPECT_EQ(ms().map_step_counter, 0);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// The totals are set once and stay the same. The first map shows them in full, 2.0 - 0 = 2.0, and
// the second shows 2.0 - 2.0 = 0, which holds only if the first map time saved the totals as the
// new starting point.
TEST_F(MapStep, IncrementalRechargeIsTheChangeSinceTheLastMapTime) {
  ask(&project_cards::gw_recharge_inc, &project_cards::gw_recharge_inc_on, dir_.path().string());
  ms().cum_gw_recharge[1] = 2.0;
  ms().cum_gw_recharge[3] = 0.5;
  stdout_capture out;
  ms().step_counter = 1;
  write_maps(view_of_output(ms()));
  ms().step_counter = 5;
  write_maps(view_of_output(ms()));
  out.finish();
  EXPECT_NE(read_file(dir_ / "gwrechargeinc.0001.asc").find("\n2.0000 -9999.9900 \n0.0000 0.5000 \n"),
            std::string::npos);
  EXPECT_NE(read_file(dir_ / "gwrechargeinc.0002.asc").find("\n0.0000 -9999.9900 \n0.0000 0.0000 \n"),
            std::string::npos);
}

TEST_F(MapStep, AGridFileThatCannotBeOpenedStopsTheRunNamingIt) {
  // Depth points at a folder that does not exist while discharge has a good one. Depth is written
  // first, so its failure has to keep discharge from being written.
  ask(&project_cards::depth, &project_cards::depth_on, at("missing"));
  ask(&project_cards::discharge, &project_cards::discharge_on, dir_.path().string());
  ms().step_counter = 1;
  stdout_capture out;
  write_maps(view_of_output(ms()));
  const std::string printed = out.finish();
  EXPECT_NE(printed.find("Can't open depth map for writing: " + at("missing") + "/depth.0001.asc\n"),
            std::string::npos)
      << printed;
  // The failure does not end the program on the spot; it sets the stop request and the failed mark
  // for the run to act on.
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(error_record.failed, 1);
  EXPECT_FALSE(fs::exists(dir_ / "discharge.0001.asc"));  // the later quantities of that map time
}

TEST_F(MapStep, DataSetsGetHeadersStepsAtTheElapsedMinutesAndEndRecords) {
  // With grid_maps off and dataset_maps on, each quantity goes into one file that grows by a time
  // step at every map time, and the card names that file rather than a folder.
  ms().grid_maps = 0;
  ms().dataset_maps = 1;
  ask(&project_cards::depth, &project_cards::depth_on, at("depth.dat"));
  ask(&project_cards::dis_rain, &project_cards::dis_rain_on, at("rain.dat"));
  ask(&project_cards::flood_grid, &project_cards::flood_grid_on, at("flood.dat"));
  // The fixture does not allocate the maximum depths, so a test that asks for the flood grid has
  // to do so before set-up.
  alloc_1d_double(ms().max_depth, 3, "max_depth");
  ms().max_depth[2] = 1.5;
  ms().rain_rate[1] = 36.0;
  // Opens the data sets and writes their headers, so it has to come before the first write_maps
  // call.
  setup_map_outputs(view_of_output(ms()));
  ms().step_counter = 1;
  write_maps(view_of_output(ms()));
  ms().step_counter = 2;  // not a map time
  write_maps(view_of_output(ms()));
  ms().step_counter = 5;
  write_maps(view_of_output(ms()));
  // Counter 7 is no map time, yet the flood grid is still written, because it is one final record
  // and not part of the map steps.
  ms().step_counter = 7;
  write_flood_grid_final(view_of_output(ms()));
  end_map_datasets(view_of_output(ms()));
  // The exact file texts below would show a second ENDDS if this call wrote one.
  end_map_datasets(view_of_output(ms()));  // a second call finds every data set closed
  const std::string header = "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 1012\nND 4\nNC 4\nNAME rain\n";
  // Four flags, one per grid position, come first: 1 inside and 0 outside. Four values follow in
  // the same order, with 0 at the outside position. The times are in minutes: counter 1 x 30 s is
  // 0.5, and 5 x 30 s is 2.5.
  const std::string block = "1\n0\n1\n1\n36.000000\n0.000000\n0.000000\n0.000000\n";
  EXPECT_EQ(read_file(dir_ / "rain.dat"), header + "TS 1 0.500000\n" + block + "TS 1 2.500000\n" + block + "ENDDS\n");
  // The time is 7 x 30 s = 210 s, or 3.5 minutes. Cell 2 is the third grid position, so its 1.5 is
  // the third value.
  EXPECT_EQ(read_file(dir_ / "flood.dat"),
            "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 1021\nND 4\nNC 4\nNAME flood_grid\n"
            "TS 1 3.500000\n1\n0\n1\n1\n0.000000\n0.000000\n1.500000\n0.000000\nENDDS\n");
  const std::string depth = read_file(dir_ / "depth.dat");
  EXPECT_EQ(depth.substr(depth.size() - 6), "ENDDS\n");
}

TEST_F(MapStep, AnUnknownMapTypeKeepsItsTextHeadersWithoutStepsAndStillEndsThem) {
  // Both map flags are now off, so set-up still writes the header and the end call still closes
  // it, but the map time in between adds no TS record.
  ms().grid_maps = 0;  // map_type 3: neither grids nor data-set steps
  ask(&project_cards::depth, &project_cards::depth_on, at("depth.dat"));
  setup_map_outputs(view_of_output(ms()));
  ms().step_counter = 1;
  write_maps(view_of_output(ms()));
  end_map_datasets(view_of_output(ms()));
  EXPECT_EQ(read_file(dir_ / "depth.dat"),
            "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 1010\nND 4\nNC 4\nNAME depth\nENDDS\n");
}

TEST_F(MapStep, ADataSetThatCannotBeOpenedIsNamedAndTheOthersAreStillSetUp) {
  ms().grid_maps = 0;
  ms().dataset_maps = 1;
  // The first data set fails to open and the second is fine. Unlike a failed grid file at a map
  // time, this does not cut the loop short: set-up goes on to the rest and leaves the stop request
  // in the error record.
  ask(&project_cards::depth, &project_cards::depth_on, at("no/such/depth.dat"));
  ask(&project_cards::dis_rain, &project_cards::dis_rain_on, at("rain.dat"));
  stdout_capture out;
  setup_map_outputs(view_of_output(ms()));
  out.finish();
  EXPECT_EQ(error_record.code, err_output_file_open);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(error_record.text2, at("no/such/depth.dat"));
  EXPECT_EQ(error_message(error_record), "Error: Can't open output file: " + at("no/such/depth.dat") + "\n");
  EXPECT_TRUE(fs::exists(dir_ / "rain.dat"));
}

TEST_F(MapStep, SeparateGridRunsWriteTheFloodGridAsOneAsciiGrid) {
  // For the flood grid the card is the file name itself, even in separate-grid mode, so the file
  // carries no folder part or map number.
  ask(&project_cards::flood_grid, &project_cards::flood_grid_on, at("flood.asc"));
  alloc_1d_double(ms().max_depth, 3, "max_depth");
  ms().max_depth[3] = 0.75;
  setup_map_outputs(view_of_output(ms()));
  EXPECT_TRUE(fs::is_empty(dir_.path()));  // separate-grid set-up opens nothing
  write_flood_grid_final(view_of_output(ms()));
  // The lower left centre is at 5.00, half a 10 m cell. Cell 3 is the south-eastern position, so
  // 0.75 ends the last row.
  EXPECT_EQ(read_file(dir_ / "flood.asc"),
            "ncols \t2\nnrows \t2\nxllcenter      5.00\nyllcenter      5.00\ncellsize     10.00\n"
            "NODATA_value -9999.99\n0.0000 -9999.9900 \n0.0000 0.7500 \n");
}

TEST(MapWriter, GridFileNamesFollowTheFolderDataSetNameAndCounter) {
  struct row { const char* folder; int number; const char* name; };
  // A separator is added if the folder lacks one, backslashes become forward slashes, an empty
  // folder adds no leading slash, and the number is padded to four digits.
  const row rows[] = {
      {"out", 1, "out/conc_01.conc.0001.asc"},
      {"out\\", 2, "out/conc_01.conc.0002.asc"},
      {"out/", 1, "out/conc_01.conc.0001.asc"},
      {"", 1, "conc_01.conc.0001.asc"},
      {"a\\b", 12, "a/b/conc_01.conc.0012.asc"},
  };
  for (const row& r : rows) EXPECT_EQ(map_grid_file_name(r.folder, "conc_01.conc", r.number, ".asc"), r.name);
}

TEST(MapWriter, ReleaseEndsAnOpenDataSetAndGridModeWritesNoEndCard) {
  temp_dir dir;
  reset_file_naming();
  auto ms = init_model_state();
  ms->rows = 1;
  ms->cols = 2;
  ms->gridsize = 10.0;
  alloc_2d_int(ms->mask, 2, 3, "mask");
  // The only active cell is the eastern one of a 1 x 2 grid, so the western position shows how an
  // outside cell is written in each format.
  ms->mask[1][2] = 1;
  array1d<double> conc;
  alloc_1d_double(conc, 1, "conc");
  conc[1] = 4.0;
  {
    // The writer lives in its own block and is never closed by hand: leaving the block has to
    // write ENDDS and finish the file before it is read.
    map_writer w;
    ASSERT_TRUE(
        open_map_writer(w, map_format_of_type(1), (dir / "c").string(), ".conc", 5000, "conc_01", view_of_output(*ms)));
    // The writer holds a pointer to the values, so the array must outlive it and its current
    // contents are what each step writes.
    w.values = &conc;
    write_map_step(w, 1.5);
  }
  EXPECT_EQ(read_file(dir / "c.conc"),
            "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 5000\nND 2\nNC 2\nNAME conc_01\n"
            "TS 1 1.500000\n0\n1\n0.000000\n4.000000\nENDDS\n");

  // Switches to separate grids, where the path given is a folder and each file is named after the
  // data set, conc_01, with its number.
  ms->grid_maps = 1;
  map_writer g;
  ASSERT_TRUE(
      open_map_writer(g, map_format_of_type(0), dir.path().string(), ".conc", 5000, "conc_01", view_of_output(*ms)));
  g.values = &conc;
  stdout_capture out;
  write_map_step(g, 1.5);
  write_map_step(g, 3.0);
  out.finish();
  // The counter holds the number of the next file: it starts at 1 and stands at 3 after two steps.
  EXPECT_EQ(g.counter, 3);
  close_map_writer(g);
  // The second step's file is a complete grid with its own header and no ENDDS; the time 3.0
  // appears nowhere in it.
  EXPECT_EQ(read_file(dir / "conc_01.conc.0002.asc"),
            "ncols \t2\nnrows \t1\nxllcenter      5.00\nyllcenter      5.00\ncellsize     10.00\n"
            "NODATA_value -9999.99\n-9999.9900 4.0000 \n");
  EXPECT_FALSE(fs::exists(dir / "c.conc.0003.asc"));
}

}  // namespace
}  // namespace torva_test
