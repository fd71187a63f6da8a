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

TEST_F(EndRunFiles, FailedOpenStoresTheErrorAndTheLaterFilesAreWritten) {
  std::unique_ptr<model_state> ms = small_run();
  ms->gw_simulation = 1;
  ms->gw_at_surface = 1;
  ms->project.adjust_elev_on = 1;
  ms->project.adjust_elev = "no_such_folder/adjusted.map";
  ms->project.write_ov_hotstart_on = 1;
  ms->project.write_ov_hotstart = "ov.hot";
  write_end_run_files(view_of_summary(*ms), view_of_output(*ms));
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_TRUE(fs::exists("hotstart_file"));
  EXPECT_FALSE(fs::exists("no_such_folder/adjusted.map"));
  // After the failure: the saturated-source map and the overland hot start.
  EXPECT_EQ(torva_test::read_file("satsource_file"),
            "north:    200.00\nsouth:      0.00\neast:    200.00\nwest:      0.00\nrows:     2\ncols:     2\n"
            "0 0 \n0 1 \n");
  EXPECT_TRUE(fs::exists("ov.hot"));
}

TEST_F(EndRunFiles, SurfaceHotStartThatCannotBeOpenedLetsTheRunEndNormally) {
  std::unique_ptr<model_state> ms = small_run();
  ms->project.write_sm_hotstart_on = 1;
  ms->project.write_sm_hotstart = "no_such_folder/sm.hot";
  alloc_1d_double(ms->surf_theta, 3, "surf_theta");
  write_end_run_files(view_of_summary(*ms), view_of_output(*ms));
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_FALSE(fs::exists("satsource_file"));
}

}  // namespace
