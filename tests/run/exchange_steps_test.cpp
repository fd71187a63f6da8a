// The driver's exchange steps: each passes on only what its producer left
// in this pass, books every volume once, and leaves nothing behind.
#include <gtest/gtest.h>

#include <memory>

#include "run/alloc.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"

namespace {

// Seepage volumes (positive from the aquifer) go to the gained or lost
// totals of the event and the run and are cleared; a groundwater model
// books them itself, so the step leaves them then.
TEST(ExchangeSteps, SeepageVolumesAreBookedOnceBySign) {
  struct seepage_case {
    const char* name;
    int gw_simulation;
    bool booked;
  };
  const seepage_case cases[] = {{"stream losses alone", 0, true}, {"with a groundwater model", 1, false}};
  for (const seepage_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = init_model_state();
    ms->num_cells = 3;
    ms->stream_loss = 1;
    ms->gw_simulation = c.gw_simulation;
    ms->chan_lakes_on = 1;
    alloc_1d_double(ms->gw_river_vol, 3, "gw_river_vol");
    alloc_1d_double(ms->lake_source, 3, "lake_source");
    ms->gw_river_vol[1] = 2.0;
    ms->gw_river_vol[2] = -0.5;
    ms->gw_river_vol[3] = -0.25;
    ms->lake_source[2] = 4.0;
    ms->lake_source[3] = -1.5;
    ms->gw_to_river_total = 10.0;  // from earlier events
    for (int pass = 0; pass < 2; ++pass) book_seepage_volumes(*ms);  // a second pass finds nothing more
    if (c.booked) {
      EXPECT_EQ(ms->vol_gw_to_chan, 2.0);
      EXPECT_EQ(ms->gw_to_river_total, 12.0);
      EXPECT_EQ(ms->vol_chan_to_gw, 0.75);
      EXPECT_EQ(ms->river_to_gw_total, 0.75);
      EXPECT_EQ(ms->vol_gw_to_lakes, 4.0);
      EXPECT_EQ(ms->lakes_to_gw_total, 1.5);
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(ms->gw_river_vol[i] + ms->lake_source[i], 0.0);
    } else {
      EXPECT_EQ(ms->vol_gw_to_chan, 0.0);
      EXPECT_EQ(ms->gw_river_vol[1], 2.0);
      EXPECT_EQ(ms->lake_source[2], 4.0);
    }
  }
}

// The snow melts only after a rain application of this pass, over its
// seconds, and above freezing; the step clears what the application left.
TEST(ExchangeSteps, SnowMeltsOnlyAfterAnApplicationAboveFreezing) {
  struct melt_case {
    const char* name;
    double applied_s;
    double air_temp;
    bool melts;
  };
  const melt_case cases[] = {
      {"application of 600 s at 5 C", 600.0, 5.0, true},
      {"no application in this pass", -1.0, 5.0, false},
      {"application below freezing", 600.0, -2.0, false},
  };
  for (const melt_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = init_model_state();
    ms->num_cells = 2;
    alloc_1d_double(ms->snow_swe, 2, "snow_swe");
    alloc_1d_double(ms->ov_depth, 2, "ov_depth");
    alloc_1d_double(ms->rain_rate, 2, "rain_rate");
    ms->snow_swe[1] = ms->snow_swe[2] = 0.05;
    ms->snow_present = 1;
    ms->hmet_values.air_temp = c.air_temp;
    ms->hmet_values.rel_humidity = 60.0;
    ms->hmet_values.air_pressure = 1000.0;
    ms->hmet_values.wind_speed = 2.0;
    ms->rain_applied_s = c.applied_s;
    melt_snow_into_rain(*ms);
    EXPECT_LT(ms->rain_applied_s, 0.0);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_DOUBLE_EQ(ms->snow_swe[i] + ms->ov_depth[i], 0.05);  // what melts stands on the cell
      EXPECT_EQ(ms->ov_depth[i] > 0.0, c.melts);
    }
    EXPECT_EQ(ms->snow_present, 1);  // 5 cm of snow outlast ten minutes
  }
}

// After the storm-sewer step: its copy of the cell depths goes back to the
// overland only when the step updated the network in this pass, and outlets
// that fed the cells or a stream wake the routing that takes the water; a
// second pass finds nothing left.
TEST(ExchangeSteps, SewerCellWaterPassesOnlyAfterAnUpdate) {
  struct sewer_case {
    const char* name;
    int taken, to_grid, to_stream;
    bool passed, overland_woken, channel_woken;
  };
  const sewer_case cases[] = {
      {"update that fed the cells", 1, 1, 0, true, true, false},
      {"update that fed a stream", 1, 0, 1, true, false, true},
      {"no update in this pass, flags of an earlier one", 0, 1, 1, false, false, false},
  };
  const double now = 2460000.5, interval = 60.0 / 86400.0;
  for (const sewer_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = init_model_state();
    alloc_1d_double(ms->ov_depth, 3, "ov_depth");
    ms->ov_depth[2] = 0.01;
    ms->ov_depth[3] = 0.02;
    ms->sl_cell_depth = {0.0, 0.0, 0.0, 0.07};
    ms->sl_exchange_cells = {3};
    ms->sl_cells_taken = c.taken;
    ms->sl_to_grid_flag = c.to_grid;
    ms->sl_to_stream_flag = c.to_stream;
    ms->current_time = now;
    ms->overland_clock.interval_days = ms->channel_clock.interval_days = interval;
    for (int pass = 0; pass < 2; ++pass) pass_sewer_cell_water(*ms);
    EXPECT_EQ(ms->sl_cells_taken, 0);
    EXPECT_EQ(ms->ov_depth[2], 0.01);  // not a cell of the network
    EXPECT_EQ(ms->ov_depth[3], c.passed ? 0.07 : 0.02);
    EXPECT_EQ(ms->ov_active, c.overland_woken ? 1 : 0);
    if (c.overland_woken) {
      EXPECT_EQ(ms->overland_clock.last, now);
      EXPECT_EQ(ms->overland_clock.next, now + interval);
    }
    EXPECT_EQ(ms->chan_has_water, c.channel_woken ? 1 : 0);
    if (c.channel_woken) {
      EXPECT_EQ(ms->channel_clock.next, now + interval);
    }
  }
}

}  // namespace
