// The exchange steps: what passes between two processes is moved by the
// driver, in rows of the time loop beside the steps of the processes, so
// that no process calls another. Each step names what it reads and what it
// writes; a step that finds nothing to pass does nothing.
#pragma once

struct model_state;

// Fills the exchange slots of the processes' records, for the exchanges a
// process makes inside its own sub-steps: the channel routing's
// stream-aquifer seepage rates (seepage_rates), the depth maps' water
// depths with the channel lakes' levels (lake_depths), the lake output's
// level of the volume a lake holds now (lake_level_now) and the channel
// sediment's hand-over of the sediment-bound constituents of the overland
// sediment a stream node takes (lateral_sed_contam). Every model_state is
// made with them.
void install_exchange_slots(model_state& ms);

// At the end of an event (exchange_due): the coupling maps and day file of a
// VIRN run pass to and from the outer model, a RUX event run ends, the
// channel beds take the event's sand balance, and the event is handed to the
// event end (event_ended). Reads the cards and the channel sediment; writes
// the soil and overland maps the outer model gives, running, the channel
// bed, exchange_due and event_ended.
void event_exchange(model_state& ms);

// Before the precipitation event step: tells the analyzers that an event
// starts in this pass (precip_event_due). Reads the event state of the
// precipitation record; writes the analyzers' reports.
void announce_event_start(model_state& ms);

// After the rain application: the snow of a long-term run melts into the
// surface water over the application's seconds when the weather hour is
// above freezing. Reads rain_applied_s (precipitation) and the weather
// hour; writes snow_swe and snow_present, and ov_depth (overland).
void melt_snow_into_rain(model_state& ms);

// After the overland point sources, when they added water in this pass
// (point_source_wake_time): the infiltration runs again by that time, and
// when its clock was moved the redistribution method restarts its moisture
// profile (redist_restart, restart_redistribution_moisture). Reads the
// overland record's mark and clears it; writes the infiltration clock and
// the soil record.
void wake_infiltration_for_point_sources(model_state& ms);

// After the weather step, when it read a new hour (hmet_hour_read): the
// channel lakes lose the hour's evaporation, never more than they hold, and
// their extents follow. Reads the weather hour; writes the lake volumes,
// extents and evaporation totals (channel record).
void evaporate_chan_lakes(model_state& ms);

// After the frozen ground step, between events, when the weather step's
// clock was due (hmet_step_taken_s): the snow melts into the surface water
// over the weather step's seconds, without the heat of rain. Reads the
// weather hour; writes snow_swe and snow_present, and ov_depth (overland).
void melt_snow_between_events(model_state& ms);

// Before the overland step, when it routes: the inset model's XY overland
// points take their series' depths. Reads the XY cards; writes ov_depth and
// the head-boundary volumes of the overland record.
void xy_overland_boundary(model_state& ms);

// Before the rain application, when the surface and the storm-sewer network
// take this step in slices (a network runs, both fall due now after the same
// last run, the step is longer than superlink_coupling_s): the overland
// depths at the step's start are kept. Reads the overland and superlink
// clocks; writes sl_depth_at_step_start and sl_depths_kept (sewer record).
void keep_depths_for_sewer_slices(model_state& ms);

// In the overland step's row: a step that the surface and the storm-sewer
// network take in slices (as above) is cut into slices of at most
// superlink_coupling_s; the water the step's rows put on each cell since its
// start (ov_depth less the kept depths, where it gained) comes on in even
// shares, one before each slice, and each slice routes the surface
// (overland_step), updates the network (storm_sewer_step) and hands its
// cells' water back (pass_sewer_cell_water), with the run's clock at the
// slice's end; so the inlets take the water the cells hold at each slice.
// The erosion step after it takes the slices' seconds (erosion_step_s) and
// ov_routed says whether one routed. Any other step runs the overland step
// alone, and the network's own rows follow. Reads and writes what those
// three steps do, and the kept depths.
void route_surface_and_sewer(model_state& ms);

// After the overland step, when it routed (ov_routed): the outlet's sediment
// of the step cleared, and when the step left its seconds (erosion_step_s,
// a step whose flow reached the cells with soil erosion on) the erosion step
// runs over them; the sediment it moved is booked to the cells' sediment
// (ov_qsvol, and the net change the sediment-bound constituents have not
// taken, ov_sed_net_booked) and, with adjust_elev, to the ground elevation.
void erode_routed_surface(model_state& ms);

// After the erosion, when the overland step routed and no rain falls: the
// surface scanned again (rescan_surface); a single event with channel
// routing whose surface is dry ends when the channels hold almost nothing of
// its rain (chan_storage, the event's end marks, running); a long-term run
// whose surface is dry or still, with the water table below the ground, no
// overbank flow and no storm-sewer exchange, moves the overland clock to the
// next event's start and the infiltration, evapotranspiration, groundwater
// and constituent clocks with it (ov_active, outlet_discharge cleared).
void settle_dry_surface(model_state& ms);

// After the overland step, when it routed (ov_routed): the volumes that
// crossed the channel lakes' borders (lake_in_dv, lake_out_dv) go to the
// lake exchange totals of the channel record (book_chan_lake_exchange).
void book_lake_border_volumes(model_state& ms);

// After the storm-sewer step, when it updated the network (sl_cells_taken):
// the network's copy of its cells' depths (sl_cell_depth), which its inlets
// took from and its releases and outlets added to, goes back to ov_depth.
// An outlet that fed the cells (sl_to_grid_flag) wakes the overland routing,
// its constituent clocks and the soil's redistribution restart; one that fed
// a stream (sl_to_stream_flag) wakes the channel routing, unless its clock
// falls due at the step's end anyway. The sewer step leaves nothing else for
// the surface; this row follows it directly.
void pass_sewer_cell_water(model_state& ms);
// The same in a slice of a step that ends at `step_end` (Julian days): a
// sleeping channel woken by the slice's water takes it at the step's end.
void pass_sewer_cell_water(model_state& ms, double step_end);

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

// After the weather step and at an event's end, where the channel lakes may
// have moved their edges: the overland sediment of every cell a lake took
// (lake_cells_taken, in the order taken) joins the lake, its sand stays as
// deposit; the list is cleared.
void lake_cells_to_sediment(model_state& ms);

// After the channel step: the cells its lakes took hand over their sediment
// (lake_cells_to_sediment), then, when the step left its seconds
// (sediment_step_s), the channel sediment step runs over them. Reads the
// network's discharges and volumes; writes the sediment record.
void channel_sediment_exchange(model_state& ms);

// After the channel step, when no groundwater model takes them (stream
// losses, lake-bed losses or a water-table map): every cell's river and
// lake seepage volumes (gw_river_vol, lake_source) go to the event and run
// exchange totals of the groundwater record and are cleared.
void book_seepage_volumes(model_state& ms);
