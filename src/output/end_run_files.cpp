#include "output/end_run_files.h"

#include <span>
#include <utility>

#include "output/grid_writers.h"
#include "output/kep_file.h"
#include "output/linknode_files.h"
#include "output/linknode_headers.h"
#include "output/map_datasets.h"
#include "output/output_services.h"
#include "output/output_view.h"
#include "output/sediment_end_files.h"
#include "output/summary_view.h"
#include "base/error_record.h"
#include "subsurface/soil_hot_state.h"

namespace {

// Prints the failure, stores and reports the error: the run ends non-zero
// once write_summary is done.
void open_failure(const char* format, const std::string& name) {
  char text[1200];
  std::snprintf(text, sizeof text, format, name.c_str());
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

// Prints a failure the run goes on after.
void open_notice(const char* format, const std::string& name) {
  char text[1200];
  std::snprintf(text, sizeof text, format, name.c_str());
  print_message(summary_log, text);
}

std::span<const double> cell_values(const array1d<double>& a) { return {a.data(), a.size()}; }

void write_optimisation_line(const summary_view& v) {
  if (!v.calibration.optimize || !v.files.optimize_file.is_open()) return;
  double volume = v.overland.tot_outlet_vol * (v.control.qout_cfs ? 35.32 : 1.0);
  if (v.calibration.optimize_sed) volume = v.sediment.event_washload_vol;
  std::fprintf(v.files.optimize_file.stream, "%d %13lf\n", v.event.event_number + 1, volume);
  std::fflush(v.files.optimize_file.stream);
  close_file_handle(v.files.optimize_file);
}

void write_flood_stream(const summary_view& v) {
  if (!v.project.flood_stream_on || !v.files.flood_stream_file.is_open()) return;
  write_linknode_ts(v.files.flood_stream_file.stream, channel_linknode_links(v.channel), 0,
                    {&v.channel.yp_max_flood, nullptr}, linknode_first);
}

// One map through write_grid_map into a file opened here; false when it
// could not be opened.
bool write_map_file(const std::string& name, const summary_view& v, const array1d<double>& values) {
  file_handle file;
  if (!open_file_handle(file, name, "w")) return false;
  write_grid_map(file, run_grid_geometry(v.grid), cell_values(values));
  close_file_handle(file);
  return true;
}

void write_groundwater_hotstart(const summary_view& v) {
  if (!v.groundwater.gw_simulation) return;
  const std::string name = "hotstart_file";
  if (!write_map_file(name, v, v.groundwater.elevgw))
    open_failure("Can't open gw hot start map for writing out hotstart info: %s\n", name);
}

void write_adjusted_elevation(const summary_view& v) {
  if (!v.project.adjust_elev_on) return;
  if (!write_map_file(v.project.adjust_elev, v, v.overland.elevation))
    open_failure("Can't open adjusted elevation map for writing: %s\n", v.project.adjust_elev);
}

// The cells whose water table stood at or above the surface: 1 there, 0
// elsewhere and outside the watershed.
void write_saturated_sources(const summary_view& v) {
  if (!v.groundwater.gw_at_surface) return;
  const std::string name = "satsource_file";
  file_handle file;
  if (!open_file_handle(file, name, "w")) {
    open_failure("Can't open map for writing out sat. source info: %s\n", name);
    return;
  }
  std::FILE* f = file.stream;
  std::fprintf(f, "north: %9.2lf\n", v.grid.map_header.north);
  std::fprintf(f, "south: %9.2lf\n", v.grid.map_header.south);
  std::fprintf(f, "east: %9.2lf\n", v.grid.map_header.east);
  std::fprintf(f, "west: %9.2lf\n", v.grid.map_header.west);
  std::fprintf(f, "rows: %5d\n", v.grid.rows);
  std::fprintf(f, "cols: %5d\n", v.grid.cols);
  int cell = 0;
  for (int r = 1; r <= v.grid.rows; ++r) {
    for (int c = 1; c <= v.grid.cols; ++c) {
      if (v.grid.mask[r][c] == 0) {
        std::fprintf(f, "0 ");
        continue;
      }
      ++cell;
      const int val = static_cast<std::size_t>(cell) < v.soil.yes_exfil.size() ? v.soil.yes_exfil[cell] : 0;
      std::fprintf(f, "%d ", val);
    }
    std::fprintf(f, "\n");
  }
  close_file_handle(file);
}

void write_chan_hotstart(const summary_view& v) {
  if (!v.channel.write_chan_hotstart || !v.channel.chan_explicit) return;
  file_handle& depth = v.files.chan_hotstart_out_file_1;
  file_handle& discharge = v.files.chan_hotstart_out_file_2;
  if (chan_hotstart_overwrites_input(v.channel)) {
    close_file_handle(v.files.chan_hotstart_in_file);
    close_file_handle(v.files.explic_hotstart_file);
    for (auto [handle, name] :
         {std::pair{&depth, &v.channel.hotstart_out_depth}, std::pair{&discharge, &v.channel.hotstart_out_q}})
      if (!handle->is_open() && !open_file_handle(*handle, *name, "w"))
        open_failure("Error: Can't open output file: %s\n", *name);
  }
  write_chan_hotstart_pair(depth.stream, discharge.stream, v.channel, v.channel);
}

void close_inputs(const summary_view& v) {
  if (v.project.q5_input_on && v.general.map_type != 4) close_q5_input_file();
  if (v.files.ov_init_depth_file.is_open()) close_file_handle(v.files.ov_init_depth_file);
  close_file_handle(v.files.read_sm_hotstart_file);
}

// How the run ended, for the next one: the event it was in, when, the
// clocks of the processes that go on, the passes it made from its origin
// and the surface it left.
hot_run_end run_end_of(const summary_view& v) {
  hot_run_end end;
  end.open_event = event_open_at_run_end(v.event);
  end.ended_at = v.clock.current_time;
  end.passes = {v.clock.origin.time, v.clock.origin.passes + v.clock.step_counter, v.clock.time_step};
  end.surface_depth = &v.overland.ov_depth;
  const auto at = [&end](carried_clock c) -> process_clock& { return end.clocks[static_cast<std::size_t>(c)]; };
  at(carried_clock::overland) = v.overland.overland_clock;
  at(carried_clock::infiltration) = v.soil.infiltration_clock;
  at(carried_clock::evapotranspiration) = v.soil.et_clock;
  at(carried_clock::groundwater) = v.groundwater.groundwater_clock;
  at(carried_clock::weather) = v.weather.hmet_clock;
  at(carried_clock::channel) = v.channel.channel_clock;
  return end;
}

// What the aquifer's exchanges hold for its next step, as the run's balance
// counts it in transit: the streams' seepage with channel routing, the
// channel lakes' seepage, the tile drains' water.
exchange_transit exchanges_in_transit(const summary_view& v) {
  exchange_transit x;
  if (v.channel.chan_explicit) x.streams = &v.groundwater.gw_river_vol;
  if (v.channel.chan_lakes_on && v.channel.lake_loss_on) x.lakes = &v.groundwater.lake_source;
  x.tiles_waiting = &v.sewer.vol_tile_grid;
  return x;
}

void write_surface_hotstarts(const summary_view& v) {
  const project_cards& p = v.project;
  if (p.write_ov_hotstart_on && !write_map_file(p.write_ov_hotstart, v, v.overland.ov_depth))
    open_notice("Can't open overland hotstart file for writing: %s\n", p.write_ov_hotstart);
  if (p.write_sm_hotstart_on && !write_map_file(p.write_sm_hotstart, v, v.soil.surf_theta))
    open_notice("Can't open soil moisture hotstart file for writing: %s\n", p.write_sm_hotstart);
  // Beside the map, what the method keeps that the map cannot describe.
  else if (p.write_sm_hotstart_on &&
           !write_soil_hot_state(p.write_sm_hotstart, v.soil, v.groundwater, v.grid, v.clock.gridsize,
                                run_end_of(v), exchanges_in_transit(v)))
    open_notice("Can't open the soil hot start's state file for writing: %s\n",
                soil_state_file_name(p.write_sm_hotstart));
}

}  // namespace

void write_chan_hotstart_pair(std::FILE* depth, std::FILE* discharge, const channel_network& net,
                              const channel_state& st) {
  for (int j = 1; j <= net.num_links; ++j) {
    const int t = net.ltype[j];
    if (t & ltype_structure) continue;
    if (net.chan_lakes_on) {
      if (t & ltype_lake) continue;
      if (lake_can_take_over(t) && (t & ltype_overtaken)) continue;
    }
    for (int i = 1; i <= net.nx[j]; ++i) {
      if (depth != nullptr) std::fprintf(depth, "%d %d %lf \n", i, j, st.yp[i][j]);
      if (discharge != nullptr) std::fprintf(discharge, "%d %d %lf\n", i, j, st.qp[i][j]);
    }
  }
  // Each channel lake after the nodes, in full precision so the next run
  // goes on from the same water: level, volume, the volume the level and
  // extent stand for (a change since the last extent update is still to
  // move the edge) and the cells it floods.
  if (depth == nullptr || !net.chan_lakes_on) return;
  for (int k = 1; k <= net.lakes.num_lakes; ++k)
    std::fprintf(depth, "lake %d %.17g %.17g %.17g %d\n", k, st.lake_elev[k], st.lake_volume[k],
                 st.prevlake_volume[k], st.lake_cells[k]);
}

bool chan_hotstart_overwrites_input(const channel_record& channel) {
  if (!channel.read_chan_hotstart) return false;
  for (const std::string* out : {&channel.hotstart_out_depth, &channel.hotstart_out_q})
    if (*out == channel.hotstart_in_depth || *out == channel.hotstart_in_q) return true;
  return false;
}

void write_end_run_files(const summary_view& v, const output_view& w) {
  // The bed elevation table comes first; a table that cannot be written
  // ends the run's files there.
  if (v.sediment.chan_sediment && v.sediment.chan_sed.allocated && !write_bed_elevations(v)) return;
  write_optimisation_line(v);
  if (v.project.flood_grid_on) write_flood_grid_final(w);
  write_flood_stream(v);
  restate_linknode_counts(w);
  end_map_datasets(w);
  write_chan_hotstart(v);
  write_groundwater_hotstart(v);
  write_adjusted_elevation(v);
  write_saturated_sources(v);
  if (v.project.kep_hydro_on) write_kep_step(w);
  close_inputs(v);
  write_surface_hotstarts(v);
  if (v.sediment.chan_sediment) write_fyssi_table(v);
}
