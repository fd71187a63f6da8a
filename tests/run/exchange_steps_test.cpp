// The driver's exchange steps: each passes on only what its producer left
// in this pass, books every volume once, and leaves nothing behind.
#include <gtest/gtest.h>

#include <memory>

#include "base/alloc.h"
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

// The erosion row takes the seconds the overland step left, once and only
// after a routed step: the sediment moved goes to the ground (adjust_elev)
// and is cleared; a later pass finds no seconds to take.
TEST(ExchangeSteps, ErosionTakesTheRoutedStepsSecondsOnce) {
  std::unique_ptr<model_state> ms = init_model_state();
  ms->num_cells = 2;
  ms->gridsize = 10.0;
  ms->project.adjust_elev_on = 1;
  alloc_1d_double(ms->elevation, 2, "elevation");
  alloc_2d_double(2, 1, ms->ov_sed_vol_eroded, "ov_sed_vol_eroded");
  alloc_2d_double(2, 1, ms->ov_sed_vol_deposited, "ov_sed_vol_deposited");
  ms->ov_sed_vol_deposited[1][0] = 5.0;
  ms->erosion_step_s = 30.0;
  erode_routed_surface(*ms);  // the step did not route in this pass
  EXPECT_EQ(ms->erosion_step_s, 30.0);
  EXPECT_EQ(ms->elevation[1], 0.0);
  ms->ov_routed = 1;
  erode_routed_surface(*ms);
  EXPECT_EQ(ms->erosion_step_s, -1.0);
  EXPECT_DOUBLE_EQ(ms->elevation[1], 0.05);
  EXPECT_EQ(ms->ov_sed_vol_deposited[1][0], 0.0);
  ms->ov_sed_vol_deposited[1][0] = 5.0;
  erode_routed_surface(*ms);
  EXPECT_DOUBLE_EQ(ms->elevation[1], 0.05);
  EXPECT_EQ(ms->ov_sed_vol_deposited[1][0], 5.0);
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
    ms->channel_clock.next = now + 10.0 * interval;  // a sleeping channel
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

// Water an update sends a stream: a channel whose clock falls due at the
// step's end (a run's first step) keeps it and takes the water then; a
// sleeping one woken in a slice of a longer step takes it at that step's
// end, and one woken at the step's end at the next step's end.
TEST(ExchangeSteps, SewerWaterForAStreamReachesTheChannelAtTheStepsEnd) {
  const double now = 2460000.5, interval = 60.0 / 86400.0, step = 300.0 / 86400.0;
  struct channel_case {
    const char* name;
    double next, step_end;       // the channel clock's next run; the step's end
    double want_last, want_next;
  };
  const channel_case cases[] = {
      {"due at the step's end", now, now, now - interval, now},
      {"due at a sliced step's end", now + step, now + step, now - interval, now + step},
      {"asleep, woken in a slice", now + 100.0 * step, now + step, now, now + step},
      {"asleep, woken at the step's end", now + 100.0 * step, now, now, now + interval},
  };
  for (const channel_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = init_model_state();
    alloc_1d_double(ms->ov_depth, 3, "ov_depth");
    ms->sl_cell_depth = {0.0, 0.0, 0.0, 0.0};
    ms->sl_exchange_cells = {3};
    ms->sl_cells_taken = 1;
    ms->sl_to_stream_flag = 1;
    ms->current_time = now;
    ms->overland_clock.interval_days = ms->channel_clock.interval_days = interval;
    ms->channel_clock.last = now - interval;
    ms->channel_clock.next = c.next;
    pass_sewer_cell_water(*ms, c.step_end);
    EXPECT_EQ(ms->chan_has_water, 1);
    EXPECT_EQ(ms->channel_clock.last, c.want_last);
    EXPECT_EQ(ms->channel_clock.next, c.want_next);
  }
}

// The surface restarts after a groundwater step of this pass that found the
// table at the ground, when no rain falls and exfiltration is off: the
// overland and infiltration clocks at the model time step, evaporation
// with infiltration, and the redistribution soil from its zone.
TEST(ExchangeSteps, SurfaceRestartsOnlyAfterTheTableReachedTheGround) {
  struct restart_case {
    const char* name;
    double step_taken_s;
    int table_at_ground, rain_falling, exfil_on;
    bool restarts;
  };
  const restart_case cases[] = {
      {"table at the ground after this pass's step", 60.0, 1, 0, 0, true},
      {"no groundwater step in this pass", -1.0, 1, 0, 0, false},
      {"table below the ground", 60.0, 0, 0, 0, false},
      {"rain falling", 60.0, 1, 1, 0, false},
      {"exfiltration already on", 60.0, 1, 0, 1, false},
  };
  const double now = 2451000.0, step = 30.0;
  for (const restart_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = init_model_state();
    ms->num_cells = 1;
    ms->current_time = now;
    ms->time_step = step;
    ms->gw_step_taken_s = c.step_taken_s;
    ms->gw_exfil_any = c.table_at_ground;
    ms->rain_falling = c.rain_falling;
    ms->exfil_on = c.exfil_on;
    ms->infil = &infil_method_of(infil_type::redist);
    ms->top_layer_depth = 10.0;
    for (array1d<double>* a : {&ms->sm_depth, &ms->sm_top_store, &ms->soil_porosity, &ms->resid_sat, &ms->theta_init,
                               &ms->pulse_inf, &ms->cum_inf, &ms->cum_inf_old, &ms->theta_wet, &ms->theta_top})
      alloc_1d_double(*a, 1, "soil");
    for (array1d<int>* a : {&ms->iter_pond_1, &ms->iter_n, &ms->no_wat_prof, &ms->iter_i_less_k})
      alloc_1d_int(*a, 1, "soil");
    ms->sm_depth[1] = 20.0;
    ms->sm_top_store[1] = 3.0;  // 0.3 over the top layer's 10 cm
    ms->soil_porosity[1] = 0.45;
    ms->resid_sat[1] = 0.05;
    ms->cum_inf[1] = 0.02;
    restart_surface_at_water_table(*ms);
    EXPECT_EQ(ms->exfil_on, c.restarts || c.exfil_on ? 1 : 0);
    EXPECT_EQ(ms->overland_clock.interval_s == step, c.restarts);
    if (!c.restarts) {
      EXPECT_EQ(ms->cum_inf[1], 0.02);
      continue;
    }
    EXPECT_DOUBLE_EQ(ms->infiltration_clock.next, now + step / seconds_per_day);
    EXPECT_EQ(ms->et_clock.next, ms->infiltration_clock.next);
    EXPECT_EQ(ms->redist_restart, 1);
    EXPECT_DOUBLE_EQ(ms->theta_init[1], 0.3);
    EXPECT_DOUBLE_EQ(ms->theta_wet[1], 0.3);
    EXPECT_EQ(ms->cum_inf[1], 0.0);
  }
}

// The tile drains' volumes go to the aquifer only in a pass whose
// groundwater step runs, added to what it has not yet taken; the sewer's
// are cleared.
TEST(ExchangeSteps, TileDrainVolumesGoToTheAquiferWhenItSteps) {
  const double now = 2451000.0;
  for (const bool due : {true, false}) {
    SCOPED_TRACE(due ? "groundwater step due" : "groundwater step not due");
    std::unique_ptr<model_state> ms = init_model_state();
    ms->num_cells = 2;
    ms->gw_simulation = 1;
    ms->current_time = now;
    ms->time_tolerance = clock_tolerance_days;
    clock_set_interval(ms->groundwater_clock, 3600.0);
    clock_set_times(ms->groundwater_clock, now - 1.0 / 24.0, due ? now : now + 1.0 / 24.0);
    alloc_1d_double(ms->vol_tile_grid, 2, "vol_tile_grid");
    alloc_1d_double(ms->gw_tile_volume, 2, "gw_tile_volume");
    ms->vol_tile_grid[1] = 3.0;
    ms->vol_tile_grid[2] = 0.5;
    ms->gw_tile_volume[2] = 1.0;  // not taken by a step that solved nothing
    hand_over_tile_drain_volumes(*ms);
    EXPECT_EQ(ms->gw_tile_volume[1], due ? 3.0 : 0.0);
    EXPECT_EQ(ms->gw_tile_volume[2], due ? 1.5 : 1.0);
    EXPECT_EQ(ms->vol_tile_grid[1] + ms->vol_tile_grid[2], due ? 0.0 : 3.5);
  }
}

// The infiltration wakes only for point-source water left in this pass, by
// the time the sources asked for, once; the redistribution restarts only
// when its clock was moved.
TEST(ExchangeSteps, InfiltrationWakesOnceForPointSourceWater) {
  struct wake_case {
    const char* name;
    double wake_time;       // left by the point sources; negative when none
    double infiltration_next;
    double expected_next;
    int expected_restart;
  };
  const double now = 2451000.0;
  const double t = now + 30.0 / 86400.0;
  const wake_case cases[] = {
      {"nothing left", -1.0, now + 1.0, now + 1.0, 0},
      {"later clock pulled back", t, now + 1.0, t, 1},
      {"earlier clock kept", t, now, now, 0},
  };
  for (const wake_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<model_state> ms = init_model_state();
    ms->num_cells = 2;
    ms->current_time = now;
    ms->infil = &infil_method_of(infil_type::redist);
    ms->point_source_wake_time = c.wake_time;
    clock_set_times(ms->infiltration_clock, now + 0.5, c.infiltration_next);
    wake_infiltration_for_point_sources(*ms);
    EXPECT_EQ(ms->infiltration_clock.next, c.expected_next);
    EXPECT_EQ(ms->infiltration_clock.last, c.expected_restart ? now : now + 0.5);
    EXPECT_EQ(ms->redist_restart, c.expected_restart);
    EXPECT_LT(ms->point_source_wake_time, 0.0);
    // Taken once: a second pass without new water moves nothing.
    ms->infiltration_clock.next = now + 1.0;
    wake_infiltration_for_point_sources(*ms);
    EXPECT_EQ(ms->infiltration_clock.next, now + 1.0);
  }
}

}  // namespace
