// The end-of-run files on a small run state: a failed open stores its error
// and the files after it are still written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "output/end_run_files.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/output_view_of.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs in a temporary folder: the groundwater hot start and the
// saturated-source map have fixed names.
class EndRunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
    error_record.clear();
  }
  void TearDown() override {
    fs::current_path(old_);
    error_record.clear();
  }
  torva_test::temp_dir dir_;
  fs::path old_;
};

// A 2 x 2 grid whose north-east cell lies outside: cells 1, 2 (row 1) and 3.
std::unique_ptr<model_state> small_run() {
  std::unique_ptr<model_state> ms = init_model_state();
  ms->rows = 2;
  ms->cols = 2;
  ms->map_header.north = 200.0;
  ms->map_header.east = 200.0;
  alloc_2d_int(ms->mask, 3, 3, "mask");
  ms->mask[1][1] = 1;
  ms->mask[2][1] = 2;
  ms->mask[2][2] = 3;
  ms->num_cells = 3;
  alloc_1d_double(ms->elevgw, 3, "elevgw");
  alloc_1d_double(ms->elevation, 3, "elevation");
  alloc_1d_double(ms->ov_depth, 3, "ov_depth");
  alloc_1d_int(ms->yes_exfil, 3, "yes_exfil");
  ms->yes_exfil[3] = 1;
  return ms;
}

// The files after a failure are written; the hot starts, one set, are not
// put in place after a failure of the run's end (none was there: none is),
// and nothing is left beside their names.
TEST_F(EndRunFiles, FailedOpenStoresTheErrorKeepsTheHotStartsOutAndTheLaterFilesAreWritten) {
  std::unique_ptr<model_state> ms = small_run();
  ms->gw_simulation = 1;
  ms->gw_at_surface = 1;
  ms->project.adjust_elev_on = 1;
  ms->project.adjust_elev = "no_such_folder/adjusted.map";
  ms->project.write_ov_hotstart_on = 1;
  ms->project.write_ov_hotstart = "ov.hot";
  write_end_run_files(view_of_summary(*ms), view_of_output(*ms));
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_FALSE(fs::exists("no_such_folder/adjusted.map"));
  // After the failure: the saturated-source map.
  EXPECT_EQ(torva_test::read_file("satsource_file"),
            "north:    200.00\nsouth:      0.00\neast:    200.00\nwest:      0.00\nrows:     2\ncols:     2\n"
            "0 0 \n0 1 \n");
  for (const char* f : {"hotstart_file", "ov.hot", "hotstart_file.writing", "ov.hot.writing"})
    EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(ms->hot_starts_in_place.empty());
  EXPECT_EQ(ms->hot_starts_kept.rfind("The run's set of hot starts hotstart_file and ov.hot was not written whole: "
                                      "nothing is written as hotstart_file and ov.hot",
                                      0),
            0u)
      << ms->hot_starts_kept;
}

// A hot start that cannot be opened ends the run non-zero; the set's other
// files are kept out with it.
TEST_F(EndRunFiles, SurfaceHotStartThatCannotBeOpenedEndsTheRunNonZero) {
  std::unique_ptr<model_state> ms = small_run();
  ms->gw_simulation = 1;
  ms->project.write_sm_hotstart_on = 1;
  ms->project.write_sm_hotstart = "no_such_folder/sm.hot";
  alloc_1d_double(ms->surf_theta, 3, "surf_theta");
  write_end_run_files(view_of_summary(*ms), view_of_output(*ms));
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_FALSE(fs::exists("satsource_file"));
  EXPECT_FALSE(fs::exists("hotstart_file"));
  EXPECT_NE(ms->hot_starts_kept.find("nothing is written as hotstart_file and no_such_folder/sm.hot"),
            std::string::npos)
      << ms->hot_starts_kept;
}

// Every file whole: the set in place, listed, nothing beside.
TEST_F(EndRunFiles, AWholeSetIsPutInPlaceAndListed) {
  std::unique_ptr<model_state> ms = small_run();
  ms->gw_simulation = 1;
  ms->project.write_ov_hotstart_on = 1;
  ms->project.write_ov_hotstart = "ov.hot";
  torva_test::write_file("ov.hot", "earlier");
  write_end_run_files(view_of_summary(*ms), view_of_output(*ms));
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_NE(torva_test::read_file("ov.hot"), "earlier");
  for (const char* f : {"hotstart_file.writing", "ov.hot.writing"}) EXPECT_FALSE(fs::exists(f)) << f;
  ASSERT_EQ(ms->hot_starts_in_place.size(), 2u);
  EXPECT_EQ(ms->hot_starts_in_place[0].first, "hotstart_file");
  EXPECT_EQ(ms->hot_starts_in_place[1].first, "ov.hot");
  EXPECT_TRUE(ms->hot_starts_kept.empty());
}

}  // namespace
