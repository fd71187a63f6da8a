#include "output/end_run_files.h"

#include <span>
#include <utility>

#include "output/grid_writers.h"
#include "output/kep_file.h"
#include "output/linknode_files.h"
#include "output/linknode_headers.h"
#include "output/map_datasets.h"
#include "output/output_services.h"
#include "output/sediment_end_files.h"
#include "run/error_record.h"
#include "run/model_state.h"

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

void write_optimisation_line(model_state& ms) {
  if (!ms.optimize || !ms.optimize_file.is_open()) return;
  double volume = ms.tot_outlet_vol * (ms.qout_cfs ? 35.32 : 1.0);
  if (ms.optimize_sed) volume = ms.event_washload_vol;
  std::fprintf(ms.optimize_file.stream, "%d %13lf\n", ms.event_number + 1, volume);
  std::fflush(ms.optimize_file.stream);
  close_file_handle(ms.optimize_file);
}

void write_flood_stream(model_state& ms) {
  if (!ms.project.flood_stream_on || !ms.flood_stream_file.is_open()) return;
  write_linknode_ts(ms.flood_stream_file.stream, channel_linknode_links(ms), 0, {&ms.yp_max_flood, nullptr},
                    linknode_first);
}

// One map through write_grid_map into a file opened here; false when it
// could not be opened.
bool write_map_file(const std::string& name, const model_state& ms, const array1d<double>& values) {
  file_handle file;
  if (!open_file_handle(file, name, "w")) return false;
  write_grid_map(file, run_grid_geometry(ms), cell_values(values));
  close_file_handle(file);
  return true;
}

void write_groundwater_hotstart(model_state& ms) {
  if (!ms.gw_simulation) return;
  const std::string name = "hotstart_file";
  if (!write_map_file(name, ms, ms.elevgw))
    open_failure("Can't open gw hot start map for writing out hotstart info: %s\n", name);
}

void write_adjusted_elevation(model_state& ms) {
  if (!ms.project.adjust_elev_on) return;
  if (!write_map_file(ms.project.adjust_elev, ms, ms.elevation))
    open_failure("Can't open adjusted elevation map for writing: %s\n", ms.project.adjust_elev);
}

// The cells whose water table stood at or above the surface: 1 there, 0
// elsewhere and outside the watershed.
void write_saturated_sources(model_state& ms) {
  if (!ms.gw_at_surface) return;
  const std::string name = "satsource_file";
  file_handle file;
  if (!open_file_handle(file, name, "w")) {
    open_failure("Can't open map for writing out sat. source info: %s\n", name);
    return;
  }
  std::FILE* f = file.stream;
  std::fprintf(f, "north: %9.2lf\n", ms.north);
  std::fprintf(f, "south: %9.2lf\n", ms.south);
  std::fprintf(f, "east: %9.2lf\n", ms.east);
  std::fprintf(f, "west: %9.2lf\n", ms.west);
  std::fprintf(f, "rows: %5d\n", ms.rows);
  std::fprintf(f, "cols: %5d\n", ms.cols);
  int cell = 0;
  for (int r = 1; r <= ms.rows; ++r) {
    for (int c = 1; c <= ms.cols; ++c) {
      if (ms.mask[r][c] == 0) {
        std::fprintf(f, "0 ");
        continue;
      }
      ++cell;
      const int v = static_cast<std::size_t>(cell) < ms.yes_exfil.size() ? ms.yes_exfil[cell] : 0;
      std::fprintf(f, "%d ", v);
    }
    std::fprintf(f, "\n");
  }
  close_file_handle(file);
}

void write_chan_hotstart(model_state& ms) {
  if (!ms.write_chan_hotstart || !ms.chan_explicit) return;
  file_handle& depth = ms.chan_hotstart_out_file_1;
  file_handle& discharge = ms.chan_hotstart_out_file_2;
  if (chan_hotstart_overwrites_input(ms)) {
    close_file_handle(ms.chan_hotstart_in_file);
    close_file_handle(ms.explic_hotstart_file);
    for (auto [handle, name] : {std::pair{&depth, &ms.hotstart_out_depth}, std::pair{&discharge, &ms.hotstart_out_q}})
      if (!handle->is_open() && !open_file_handle(*handle, *name, "w"))
        open_failure("Error: Can't open output file: %s\n", *name);
  }
  write_chan_hotstart_pair(depth.stream, discharge.stream, ms, ms);
}

void close_inputs(model_state& ms) {
  if (ms.project.q5_input_on && ms.general.map_type != 4) close_q5_input_file();
  if (ms.ov_init_depth_file.is_open()) close_file_handle(ms.ov_init_depth_file);
  close_file_handle(ms.read_sm_hotstart_file);
}

void write_surface_hotstarts(model_state& ms) {
  const project_cards& p = ms.project;
  if (p.write_ov_hotstart_on && !write_map_file(p.write_ov_hotstart, ms, ms.ov_depth))
    open_notice("Can't open overland hotstart file for writing: %s\n", p.write_ov_hotstart);
  if (p.write_sm_hotstart_on && !write_map_file(p.write_sm_hotstart, ms, ms.surf_theta))
    open_notice("Can't open soil moisture hotstart file for writing: %s\n", p.write_sm_hotstart);
}

}  // namespace

void write_chan_hotstart_pair(std::FILE* depth, std::FILE* discharge, const channel_network& net,
                              const channel_state& st) {
  for (int j = 1; j <= net.num_links; ++j) {
    const int t = net.ltype[j];
    if (t & ltype_structure) continue;
    if (net.chan_lakes_on) {
      if (t & ltype_lake) continue;
      if ((t & (ltype_trapezoid | ltype_breakpoint | 16)) && (t & ltype_overtaken)) continue;
    }
    for (int i = 1; i <= net.nx[j]; ++i) {
      if (depth != nullptr) std::fprintf(depth, "%d %d %lf \n", i, j, st.yp[i][j]);
      if (discharge != nullptr) std::fprintf(discharge, "%d %d %lf\n", i, j, st.qp[i][j]);
    }
  }
}

bool chan_hotstart_overwrites_input(const model_state& ms) {
  if (!ms.read_chan_hotstart) return false;
  for (const std::string* out : {&ms.hotstart_out_depth, &ms.hotstart_out_q})
    if (*out == ms.hotstart_in_depth || *out == ms.hotstart_in_q) return true;
  return false;
}

void write_end_run_files(model_state& ms) {
  // The bed elevation table comes first; a table that cannot be written
  // ends the run's files there.
  if (ms.chan_sediment && ms.chan_sed.allocated && !write_bed_elevations(ms)) return;
  write_optimisation_line(ms);
  if (ms.project.flood_grid_on) write_flood_grid_final(ms);
  write_flood_stream(ms);
  restate_linknode_counts(ms);
  end_map_datasets(ms);
  write_chan_hotstart(ms);
  write_groundwater_hotstart(ms);
  write_adjusted_elevation(ms);
  write_saturated_sources(ms);
  if (ms.project.kep_hydro_on) write_kep_step(ms);
  close_inputs(ms);
  write_surface_hotstarts(ms);
  if (ms.chan_sediment) write_fyssi_table(ms);
}
