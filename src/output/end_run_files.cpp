#include "output/end_run_files.h"

#include <cmath>
#include <filesystem>
#include <span>
#include <vector>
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
#include "base/fixed_files.h"
#include "base/error_record.h"
#include "base/file_replace.h"
#include "base/hot_start_moment.h"
#include "channel/chan_hotstart.h"
#include "subsurface/soil_hot_state.h"
#include "transport/constituent_hot_start.h"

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
// could not be opened. `whole`, when given, tells whether every write and
// the close succeeded.
bool write_map_file(const std::string& name, const summary_view& v, const array1d<double>& values,
                    bool* whole = nullptr) {
  file_handle file;
  if (!open_file_handle(file, name, "w")) return false;
  write_grid_map(file, run_grid_geometry(v.grid), cell_values(values));
  const bool closed = close_file_handle(file);
  if (whole != nullptr) *whole = closed;
  return true;
}

// The run's hot starts, each written beside its name as the run's end
// comes to it; put in place together once every one is whole
// (place_hot_starts).
struct hot_start_set {
  std::vector<replacing_file> files;
  std::vector<std::string> holds;  // what each file holds, for the summary's list
  // A file that will be written as `name`, first as `written`.
  replacing_file& add(const std::string& written, const std::string& name, const std::string& what) {
    holds.push_back(what);
    return files.emplace_back(replacing_file{written, name, false});
  }
};

// A hot-start map of the set; false (said as `failure` names it, the run
// then ends non-zero) when it could not be opened.
void write_hotstart_map(hot_start_set& set, const std::string& name, const summary_view& v,
                        const array1d<double>& values, const std::string& what, const char* failure) {
  replacing_file& map = set.add(beside_name(name), name, what);
  if (!write_map_file(map.written, v, values, &map.whole)) open_failure(failure, name);
}

void write_groundwater_hotstart(const summary_view& v, hot_start_set& set) {
  if (!v.groundwater.gw_simulation) return;
  write_hotstart_map(set, fixed_file_name(fixed_file::gw_hotstart), v, v.groundwater.elevgw,
                     "groundwater hot start: water-table elevation",
                     "Can't open gw hot start map for writing out hotstart info: %s\n");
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
  const std::string name = fixed_file_name(fixed_file::satsource);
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

// The channel hot-start pair in the form the channel set-up reads
// (channel/chan_hotstart.h): its first line, which ends with the moment
// the run ended; "node link surface area" and
// "node link discharge" in full for every node of the listed links (without
// channel lakes the links without a structure; with lakes those a channel
// volume counts); the lakes' lines after the nodes of the depth file; the
// last line.
void write_chan_hotstart_pair(std::FILE* depth, std::FILE* discharge, const channel_network& net,
                              const channel_state& st, double ended_at) {
  const std::string moment = hot_start_moment_words(ended_at);
  if (depth != nullptr) std::fprintf(depth, "%s %s\n", chan_hotstart_depth_first_line, moment.c_str());
  if (discharge != nullptr) std::fprintf(discharge, "%s %s\n", chan_hotstart_discharge_first_line, moment.c_str());
  for (int j = 1; j <= net.num_links; ++j) {
    const int t = net.ltype[j];
    if (t & ltype_structure) continue;
    if (net.chan_lakes_on) {
      if (t & ltype_lake) continue;
      if (lake_can_take_over(t) && (t & ltype_overtaken)) continue;
    }
    // In full: the next run starts from these very values.
    for (int i = 1; i <= net.nx[j]; ++i) {
      if (depth != nullptr) std::fprintf(depth, "%d %d %.17g %.17g\n", i, j, st.yp[i][j], st.area[i][j]);
      if (discharge != nullptr) std::fprintf(discharge, "%d %d %.17g\n", i, j, st.qp[i][j]);
    }
  }
  // Each channel lake after the nodes: level, volume, the volume the level
  // and extent stand for (a change since the last extent update is still to
  // move the edge) and the cells it floods.
  if (depth != nullptr && net.chan_lakes_on)
    for (int k = 1; k <= net.lakes.num_lakes; ++k)
      std::fprintf(depth, "lake %d %.17g %.17g %.17g %d\n", k, st.lake_elev[k], st.lake_volume[k],
                   st.prevlake_volume[k], st.lake_cells[k]);
  if (depth != nullptr) std::fprintf(depth, "%s\n", chan_hotstart_last_line);
  if (discharge != nullptr) std::fprintf(discharge, "%s\n", chan_hotstart_last_line);
}

// The pair, written beside its names into the set.
void write_chan_hotstart(const summary_view& v, hot_start_set& set) {
  if (!v.channel.write_chan_hotstart || !v.channel.chan_explicit) return;
  file_handle& depth = v.files.chan_hotstart_out_file_1;
  file_handle& discharge = v.files.chan_hotstart_out_file_2;
  set.add(beside_name(v.channel.hotstart_out_depth), v.channel.hotstart_out_depth,
          "channel hot start: water-surface elevation of every node");
  set.add(beside_name(v.channel.hotstart_out_q), v.channel.hotstart_out_q, "channel hot start: discharge of every node");
  replacing_file* pair[] = {&set.files[set.files.size() - 2], &set.files.back()};
  bool opened = true;
  for (auto [handle, file] : {std::pair{&depth, pair[0]}, std::pair{&discharge, pair[1]}})
    if (!open_file_handle(*handle, file->written, "w")) {
      open_failure("Error: Can't open output file: %s\n", file->name);
      opened = false;
    }
  if (opened) write_chan_hotstart_pair(depth.stream, discharge.stream, v.channel, v.channel, v.clock.current_time);
  pair[0]->whole = opened && close_file_handle(depth);
  pair[1]->whole = opened && close_file_handle(discharge);
  free_file_handle(depth);
  free_file_handle(discharge);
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

// The soil-moisture map and its state file, written beside their names
// into the set.
void write_soil_hotstart(const summary_view& v, hot_start_set& set) {
  const std::string& name = v.project.write_sm_hotstart;
  replacing_file& map = set.add(beside_name(name), name, "soil-moisture hot start: water content of every cell");
  const std::string map_written = map.written;
  if (!write_map_file(map_written, v, v.soil.surf_theta, &map.whole))
    open_failure("Can't open soil moisture hotstart file for writing: %s\n", name);
  // Beside the map, what the method keeps that the map cannot describe.
  if (!soil_hot_state_written(v.soil, v.groundwater)) return;
  replacing_file& state = set.add(soil_state_file_name(map_written), soil_state_file_name(name),
                                  "soil-moisture hot start's state: what the infiltration method keeps beside the "
                                  "map");
  state.whole = write_soil_hot_state(map_written, v.soil, v.groundwater, v.grid, v.clock.gridsize, run_end_of(v),
                                     exchanges_in_transit(v));
  if (!state.whole && !std::filesystem::exists(planned_file_name(state.written, true)))
    open_failure("Can't open the soil hot start's state file for writing: %s\n", state.name);
}

void write_surface_hotstarts(const summary_view& v, hot_start_set& set) {
  const project_cards& p = v.project;
  if (p.write_ov_hotstart_on)
    write_hotstart_map(set, p.write_ov_hotstart, v, v.overland.ov_depth, "overland hot start: depth of every cell",
                       "Can't open overland hotstart file for writing: %s\n");
  if (p.write_sm_hotstart_on) write_soil_hotstart(v, set);
}

// Whether a face of the surface outside the channel lakes carries water (the
// overland step's test before it erodes).
bool surface_flowing(const summary_view& v) {
  const int n = v.grid.num_cells;
  const array1d<double>& qx = v.overland.ov_qx;
  const array1d<double>& qy = v.overland.ov_qy;
  if (qx.size() <= static_cast<std::size_t>(n) || qy.size() <= static_cast<std::size_t>(n)) return false;
  const bool lakes = v.channel.chan_lakes_on && v.channel.lake_mask.size() > static_cast<std::size_t>(n);
  for (int i = 1; i <= n; ++i) {
    const std::size_t c = static_cast<std::size_t>(i);
    if (lakes && v.channel.lake_mask[c] > 0) continue;
    if (std::fabs(qx[c]) > 1e-16 || std::fabs(qy[c]) > 1e-16) return true;
  }
  return false;
}

// Beside the hot starts, the contaminant and sediment they do not carry.
void write_constituent_hotstart(const summary_view& v, hot_start_set& set) {
  if (!holds_carried_constituents(v.constituents, v.project)) return;
  const constituent_state_place place = constituent_state_written(v.project);
  if (place.name.empty()) return;
  replacing_file& state =
      set.add(beside_name(place.name), place.name,
              "constituent state beside the hot starts: the contaminant of the surface, soil, channels and lakes, "
              "the nutrient species on the surface and in the channels and the sediment of the surface and "
              "channels");
  state.whole = write_constituent_state(state.written, {v.constituents, v.channel, v.sediment, v.project,
                                                         v.grid.num_cells, surface_flowing(v)},
                                        v.clock.current_time);
  if (!state.whole && !std::filesystem::exists(planned_file_name(state.written, true)))
    open_failure("Can't open the constituent state beside the hot starts for writing: %s\n", place.name);
}

// The set in place once every file is whole and the run's end stored no
// failure since `failed_before`; otherwise every earlier file of it is kept
// as it was, said on the console and kept for the summary's warnings, and
// the run ends non-zero. The summary lists the files put in place.
void place_hot_starts(const summary_view& v, const hot_start_set& set, int failed_before) {
  if (set.files.empty()) return;
  std::vector<std::string> names;
  for (const replacing_file& f : set.files) names.push_back(f.name);
  std::string what = "run's set of hot starts ";
  for (std::size_t k = 0; k < names.size(); ++k)
    what += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  const bool go_on = error_record.failed == failed_before &&
                     (error_record.code == 0 || is_warning_code(error_record.code));
  std::string kept;
  if (put_in_place(set.files, what, go_on, kept)) {
    for (std::size_t k = 0; k < set.files.size(); ++k) v.output.hot_starts_in_place.push_back({names[k], set.holds[k]});
    return;
  }
  print_message(summary_log, "Error: " + kept + "\n");
  v.output.hot_starts_kept = kept;
  if (error_record.code == 0 || is_warning_code(error_record.code)) {
    error_record.set(own_message_code);
    report_error(error_record);
  }
}

}  // namespace

void write_end_run_files(const summary_view& v, const output_view& w) {
  // The bed elevation table comes first; a table that cannot be written
  // ends the run's files there.
  if (v.sediment.chan_sediment && v.sediment.chan_sed.allocated && !write_bed_elevations(v)) return;
  const int failed_before = error_record.failed;
  hot_start_set hot_starts;
  write_optimisation_line(v);
  if (v.project.flood_grid_on) write_flood_grid_final(w);
  write_flood_stream(v);
  restate_linknode_counts(w);
  end_map_datasets(w);
  write_chan_hotstart(v, hot_starts);
  write_groundwater_hotstart(v, hot_starts);
  write_adjusted_elevation(v);
  write_saturated_sources(v);
  if (v.project.kep_hydro_on) write_kep_step(w);
  close_inputs(v);
  write_surface_hotstarts(v, hot_starts);
  write_constituent_hotstart(v, hot_starts);
  if (v.sediment.chan_sediment) write_fyssi_table(v);
  place_hot_starts(v, hot_starts, failed_before);
}
