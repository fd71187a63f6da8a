// Construction and destruction of the run's state record.
#include <gtest/gtest.h>

#include "base/error_record.h"
#include "run/model_state.h"
#include "run/run_simulation.h"
#include "test_support.h"

namespace {

// Called at the start of each pass below, so it checks a fresh record and also that nothing from
// the previous run has leaked into it.
void expect_initial_values(const model_state& ms) {
  EXPECT_EQ(ms.running, 0);
  EXPECT_DOUBLE_EQ(ms.cfs_factor, 35.314667);
  EXPECT_EQ(ms.ade_sweep, 1);
  EXPECT_EQ(ms.ov_sweep_order, 1);
  EXPECT_EQ(ms.lsor_order, 1);
  EXPECT_EQ(ms.chan_first_step, 1);
  EXPECT_EQ(ms.num_contam_table, -1);  // the contaminant table's count, not yet read
  EXPECT_EQ(ms.num_contaminants, 0);
  EXPECT_EQ(ms.num_constituents, 0);
  EXPECT_EQ(ms.soil_column.cell_count, -1);
  EXPECT_DOUBLE_EQ(ms.snow_latent_heat, 80.0);
  EXPECT_DOUBLE_EQ(ms.snow_longwave_offset, 27.0);
  EXPECT_EQ(ms.con_output_name, "con_output");
  EXPECT_EQ(ms.general.rows, 0);
  EXPECT_DOUBLE_EQ(ms.general.latitude, 0.0);
  EXPECT_EQ(ms.precip.precip_source, 0);
  // The large tables take memory only when their process runs.
  EXPECT_TRUE(ms.precip_dates.empty());
  EXPECT_TRUE(ms.soil_param_table.empty());
  EXPECT_FALSE(ms.summary_file.is_open());
  EXPECT_FALSE(ms.ov_sediment);
}

TEST(ModelState, TwoRunsInOneProcessStartFromTheInitialValues) {
  torva_test::temp_dir dir;
  // The second pass is the real test: the first changes the state, and a value kept outside the
  // record would make expect_initial_values fail.
  for (int run = 0; run < 2; ++run) {
    std::unique_ptr<model_state> ms = init_model_state();
    expect_initial_values(*ms);
    // What a run changes must not reach the next one.
    ms->running = 1;
    ms->ade_sweep = 2;
    ms->general.rows = 40;
    ms->precip_dates.assign(6, precip_stamp{});
    ms->precip_dates[5].year = 2001;
    ASSERT_TRUE(open_file_handle(ms->summary_file, (dir / "summary.txt").string(), "w"));
    // summary_log is a global that points into this record. It must be null once the record is
    // destroyed, or the next run would write through a dangling pointer.
    summary_log = &ms->summary_file;
    ms->ov_sediment = std::make_unique<ov_sed>();
    close_model_files(*ms);
    EXPECT_FALSE(ms->summary_file.is_open());
    ms.reset();
    EXPECT_EQ(summary_log, nullptr);
  }
}

TEST(ModelState, DestroyingOpenFilesClosesThemQuietly) {
  torva_test::temp_dir dir;
  torva_test::stdout_capture cap;
  {
    std::unique_ptr<model_state> ms = init_model_state();
    ASSERT_TRUE(open_file_handle(ms->evap_out_file, (dir / "evap_out").string(), "w"));
    // The text is still in the stream's buffer when the scope ends. Finding it in the file
    // afterwards shows that destroying the record flushed and closed the stream, and the capture
    // around the scope shows that this printed nothing.
    std::fputs("kept", ms->evap_out_file.stream);
  }
  EXPECT_EQ(cap.finish(), "");
  EXPECT_EQ(torva_test::read_file(dir / "evap_out"), "kept");
}

}  // namespace
