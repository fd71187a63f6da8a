// The exchange steps: what passes between two processes is moved by the
// driver, in rows of the time loop beside the steps of the processes, so
// that no process calls another. Each step names what it reads and what it
// writes; a step that finds nothing to pass does nothing.
#pragma once

struct model_state;

// Fills the exchange slots of the processes' records, for the exchanges a
// process makes inside its own sub-steps: the channel routing's
// stream-aquifer seepage rates (seepage_rates). Every model_state is made
// with them.
void install_exchange_slots(model_state& ms);

// Before the precipitation event step: tells the analyzers that an event
// starts in this pass (precip_event_due). Reads the event state of the
// precipitation record; writes the analyzers' reports.
void announce_event_start(model_state& ms);

// After the rain application: the snow of a long-term run melts into the
// surface water over the application's seconds when the weather hour is
// above freezing. Reads rain_applied_s (precipitation) and the weather
// hour; writes snow_swe and snow_present, and ov_depth (overland).
void melt_snow_into_rain(model_state& ms);

// Before the overland step, when it routes: the inset model's XY overland
// points take their series' depths. Reads the XY cards; writes ov_depth and
// the head-boundary volumes of the overland record.
void xy_overland_boundary(model_state& ms);

// After the overland step, when it routed (ov_routed): the volumes that
// crossed the channel lakes' borders (lake_in_dv, lake_out_dv) go to the
// lake exchange totals of the channel record (book_chan_lake_exchange).
void book_lake_border_volumes(model_state& ms);

// Before the groundwater step, when it runs: the inset model's XY
// groundwater points take their series' heads. Reads the XY cards and the
// aquifer porosity; writes elevgw and the XY gains and losses of the
// groundwater record.
void xy_groundwater_boundary(model_state& ms);

// Before the groundwater step, when it runs: the volumes the storm sewer's
// tile drains took from the aquifer since the last step (vol_tile_grid,
// sewer record) go to the groundwater record (gw_tile_volume), which the
// solver takes; the sewer's are cleared. Only with tile drains, whose
// volumes the groundwater set-up sized gw_tile_volume for.
void hand_over_tile_drain_volumes(model_state& ms);

// After the groundwater step, when it ran (gw_step_taken_s) and found the
// water table at the ground in some cell (gw_exfil_any), with no rain
// falling and exfiltration off: exfiltration starts (exfil_on), the
// overland, infiltration, overland constituent and storm-sewer clocks
// restart at the model time step, and the soil of methods 2 and 3 restarts
// from its zone (restart_soil_at_surface). Reads the groundwater record's
// marks and rain_falling; writes those clocks and the soil record.
void restart_surface_at_water_table(model_state& ms);

// After the groundwater step, when it ran (gw_step_taken_s): the
// stream-aquifer exchange of channels whose routing has not started.
// Reads the seepage switches and the aquifer; writes the channel areas,
// qriv, the lake volumes and border volumes, gw_river_vol and lake_source,
// and starts the channel clock when the aquifer feeds a stream.
void still_channel_step(model_state& ms);
// The exchange over dt seconds (still_channel_step's work, apart for tests).
void still_channel_exchange(model_state& ms, double dt);

// After the channel step, when no groundwater model takes them (stream
// losses, lake-bed losses or a water-table map): every cell's river and
// lake seepage volumes (gw_river_vol, lake_source) go to the event and run
// exchange totals of the groundwater record and are cleared.
void book_seepage_volumes(model_state& ms);
