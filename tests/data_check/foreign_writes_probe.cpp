// Probes of the data check: each case is a step of a process folder writing
// one member through its view. The "refused" cases write a member of another
// process that the view does not name and must not compile; the "declared"
// cases write the members the views name and must compile, so that a refusal
// is seen to come from the view, not from the probe. tests/CMakeLists.txt
// compiles each case against the data check's include root (src/ without
// run/model_state.h and the view builders) and expects the compiler's word.
#include "calibration/analyzer_view.h"
#include "calibration/calibration_view.h"
#include "channel/channel_view.h"
#include "output/output_view.h"
#include "output/summary_view.h"
#include "sewer/sewer_view.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_setup_view.h"
#include "surface/overland_setup_view.h"
#include "surface/overland_view.h"
#include "surface/rainfall_view.h"
#include "transport/constituents_setup_view.h"
#include "transport/constituents_view.h"
#include "transport/sediment_view.h"
#include "weather/weather_view.h"

#if defined(PROBE_DECLARED)
// The view arrives by const reference, yet these writes must compile: a plain member such as
// sac_routed_volume stays assignable through a const view when it is a reference to non-const
// data. The process's own record is reached as v.channel, and members of other processes are named
// singly on the view, as ov_depth is here.
void channel_step_probe(const channel_view& v) {
  v.channel.qp[1][1] = 0.0;
  v.ov_depth[1] = 0.0;
  v.gw_river_vol[1] += 1.0;
  v.sac_routed_volume += 1.0;
}
void rain_probe(const rainfall_view& v) {
  v.rainfall.rain_rate[1] = 0.0;
  v.ov_depth[1] += 0.001;
  // The increment needs a modifiable scalar, so a view holding a copy or a const reference of
  // record_index would fail here.
  ++v.record_index;
}
void overland_setup_probe(const overland_setup_view& v) {
  v.overland.roughness[1] = 0.05;
  v.snow_swe[1] = 0.0;
  v.map_header.north = 0.0;
  v.time_series_index_loaded = 1;
  // tables_of derives a second view from this one; the write through its result shows that the map
  // header stays writable after that step.
  tables_of(v).map_header.rows = 0;
}
void subsurface_setup_probe(const subsurface_setup_view& v) {
  v.soil.ksat[1] = 1e-6;
  v.map_header.cols = 0;
  v.data[1][1] = 0;
  // clear() is a non-const call, so this tests write access to the container itself and not just
  // to its elements.
  v.time_series_index.clear();
  v.conductivity_file.stream = nullptr;
}
void constituents_setup_probe(const constituents_setup_view& v) {
  v.top_layer_depth = 0.1;
  v.map_header.west = 0.0;
  v.time_series_index_loaded = 0;
}
void constituents_probe(const constituents_view& v) {
  v.contam_out_vol = 0.0;
  v.THETA[1][1] = 0.3;
}
void erosion_probe(const sediment_view& v) {
  v.sediment.ov_sed_vol_eroded[1][1] = 0.0;
  v.ov_sed_vol_qsx[1][1] += 1.0;
}
void weather_probe(const weather_view& v) {
  v.weather.hmet_first_step = 0;
  v.pet_rate[1] = 0.0;
  v.running = 0;
}
void output_probe(const output_view& v) {
  v.output.nhyd = 0;
  v.map_header.south = 0.0;
  // ksat is named directly on the output view and is writable there, while a write through v.soil
  // is refused in PROBE_OUTPUT_WRITES_SOIL. Moving ksat behind v.soil would break one of the two
  // cases.
  v.ksat[1] = 1e-6;
  v.cum_gw_recharge_prev[1] = 0.0;
}
void summary_probe(const summary_view& v) {
  v.output.nhyd = 0;
  v.gw_init_volume = 0.0;
  v.olake_final_volume = 0.0;
  v.GLOBAL_MASS_FINAL[1] = 0.0;
  v.con_event_errors.clear();
}
void overland_probe(const overland_view& v) {
  v.overland.ov_depth[1] = 0.0;
  v.lake_in_dv[1] += 1.0;
  v.olakes[1].pending_change = 0.0;
  v.olake_step_needed = 1;
}
// A separate name is needed because overland_setup_probe with the same parameter is already
// defined in this branch, and a second body would be a redefinition error.
void overland_setup_probe_lakes(const overland_setup_view& v) {
  v.oland_lake_mask[1] = 0;
  v.olake_init_volume = 0.0;
}
void sewer_probe(const sewer_view& v) {
  v.sewer.sl_cells_taken = 1;
  v.sewer.vol_tile_grid[1] = 0.0;
}
void calibration_probe(const calibration_view& v) { v.calibration.optim_location_peak[1] = 0.0; }
void analyzer_probe(const analyzer_view& v) { v.calibration.analyzers = 0; }
void groundwater_probe(const groundwater_view& v) {
  v.groundwater.elevgw[1] = 0.0;
  v.soil.gw_recharge[1] = 0.0;
}
void infiltration_probe(const soil_view& v) {
  v.soil.inf_rate[1] = 0.0;
  v.ov_depth[1] = 0.0;
}
#elif defined(PROBE_CHANNEL_WRITES_SOIL)
// A refused case holds a single write, so that write is what the compiler rejects. A renamed or
// misspelt member would be rejected too, so keep these names in step with the records; the
// declared cases write soil.ksat through the subsurface set-up view, which shows that the member
// exists.
void channel_step_probe(const channel_view& v) { v.soil.ksat[1] = 0.0; }
#elif defined(PROBE_CHANNEL_WRITES_GROUNDWATER)
void channel_step_probe(const channel_view& v) { v.groundwater.elevgw[1] = 0.0; }
#elif defined(PROBE_RAIN_WRITES_EVENT)
void rain_probe(const rainfall_view& v) { v.event.peak_q = 0.0; }
#elif defined(PROBE_OVERLAND_SETUP_WRITES_SOIL)
void overland_setup_probe(const overland_setup_view& v) { v.soil.ksat[1] = 0.0; }
#elif defined(PROBE_OVERLAND_SETUP_WRITES_GRID)
void overland_setup_probe(const overland_setup_view& v) { v.grid.num_cells = 0; }
#elif defined(PROBE_OVERLAND_SETUP_WRITES_INPUT)
void overland_setup_probe(const overland_setup_view& v) { v.input.mapping_table_presence[1] = 0; }
#elif defined(PROBE_SETUP_TABLES_WRITE_GRID)
// The derived view must not open a way round the first one: map_header is writable through
// tables_of, grid is not.
void overland_setup_probe(const overland_setup_view& v) { tables_of(v).grid.outlet_cell = 0; }
#elif defined(PROBE_SUBSURFACE_SETUP_WRITES_GRID)
// The write goes to a single cell. Const on a record that held bare pointers would still let their
// elements be changed, so the protection has to reach the element.
void subsurface_setup_probe(const subsurface_setup_view& v) { v.grid.mask[1][1] = 0; }
#elif defined(PROBE_SUBSURFACE_SETUP_WRITES_INPUT)
void subsurface_setup_probe(const subsurface_setup_view& v) { v.input.stream_table_presence[1] = 0; }
#elif defined(PROBE_SUBSURFACE_SETUP_WRITES_FILES)
// The same view may reset conductivity_file.stream, which it names itself; a file reached through
// v.files stays read-only.
void subsurface_setup_probe(const subsurface_setup_view& v) { v.files.hmet_file.stream = nullptr; }
#elif defined(PROBE_CONSTITUENTS_SETUP_WRITES_GRID)
void constituents_setup_probe(const constituents_setup_view& v) { v.grid.rows = 0; }
#elif defined(PROBE_CONSTITUENTS_SETUP_WRITES_INPUT)
void constituents_setup_probe(const constituents_setup_view& v) { v.input.mapping_table_presence[1] = 0; }
#elif defined(PROBE_CONSTITUENTS_WRITES_OVERLAND)
void constituents_probe(const constituents_view& v) { v.overland.ov_depth[1] = 0.0; }
#elif defined(PROBE_EROSION_WRITES_CONSTITUENTS)
// The sediment view names ov_sed_vol_qsx singly for writing, and that must not make the rest of
// the constituents record writable.
void erosion_probe(const sediment_view& v) { v.constituents.ov_sed_vol_susp[1][1] = 0.0; }
#elif defined(PROBE_WEATHER_WRITES_SOIL)
void weather_probe(const weather_view& v) { v.soil.inf_rate[1] = 0.0; }
#elif defined(PROBE_OUTPUT_WRITES_SOIL)
// The counterpart cum_gw_recharge_prev is writable on this view; the running cum_gw_recharge in
// the soil record is not.
void output_probe(const output_view& v) { v.soil.cum_gw_recharge[1] = 0.0; }
#elif defined(PROBE_OUTPUT_WRITES_GRID)
void output_probe(const output_view& v) { v.grid.watershed_area = 0.0; }
#elif defined(PROBE_OUTPUT_WRITES_CARDS)
void output_probe(const output_view& v) { v.project.flush_buffer = 0; }
#elif defined(PROBE_SUMMARY_WRITES_SOIL)
void summary_probe(const summary_view& v) { v.soil.run_recharge_vol = 0.0; }
#elif defined(PROBE_SUMMARY_WRITES_CONSTITUENTS)
void summary_probe(const summary_view& v) { v.constituents.OV_INFIL_MASS[1] = 0.0; }
#elif defined(PROBE_OVERLAND_WRITES_CHANNEL)
void overland_probe(const overland_view& v) { v.channel.lake_elev[1] = 0.0; }
#elif defined(PROBE_OVERLAND_WRITES_LAKE_VOLUMES)
// The set-up view may write olake_init_volume, as overland_setup_probe_lakes does, but the
// overland view may not.
void overland_probe(const overland_view& v) { v.olake.olake_init_volume = 0.0; }
#elif defined(PROBE_OVERLAND_SETUP_WRITES_LAKE_TOTALS)
// Write access to olake_init_volume is given member by member, so the inflow total in the same
// group stays refused to the set-up.
void overland_setup_probe(const overland_setup_view& v) { v.olake.olake_inflow_total = 0.0; }
#elif defined(PROBE_SEWER_WRITES_OVERLAND)
void sewer_probe(const sewer_view& v) { v.overland.ov_depth[1] = 0.0; }
#elif defined(PROBE_SEWER_WRITES_GROUNDWATER)
void sewer_probe(const sewer_view& v) { v.groundwater.elevgw[1] = 0.0; }
#elif defined(PROBE_CALIBRATION_WRITES_EVENT)
void calibration_probe(const calibration_view& v) { v.event.peak_q = 0.0; }
#elif defined(PROBE_ANALYZER_WRITES_CHANNEL)
void analyzer_probe(const analyzer_view& v) { v.channel.qp[1][1] = 0.0; }
#elif defined(PROBE_GROUNDWATER_WRITES_OVERLAND)
void groundwater_probe(const groundwater_view& v) { v.overland.ov_depth[1] = 0.0; }
#elif defined(PROBE_GROUNDWATER_WRITES_CHANNEL)
void groundwater_probe(const groundwater_view& v) { v.channel.lake_elev[1] = 0.0; }
#elif defined(PROBE_INFILTRATION_WRITES_OVERLAND)
// The soil view may change ov_depth, which it names itself, but not roughness, which the overland
// set-up writes. A macro that matches no branch leaves just the includes, which compile, so a new
// case needs the same macro name here and in the build.
void infiltration_probe(const soil_view& v) { v.overland.roughness[1] = 0.0; }
#endif
