#include "output/linknode_headers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "output/linknode_files.h"
#include "output/output_view.h"
#include "base/clock.h"
#include "base/error_codes.h"
#include "base/error_record.h"

namespace {

// A channel or superlink file of the run with its kind and link count.
struct run_linknode_file {
  file_handle* file;
  int kind;
  int links;
  const int* blocks;  // the blocks written so far, or nullptr for a file of one block
  const int* less = nullptr;  // blocks counted in `blocks` that another file took
};

// The files the hydrograph step writes (the flood stream gets its one block
// at the end of the run), each only when its header is due.
std::vector<run_linknode_file> run_linknode_files(const output_view& v) {
  const project_cards& p = v.project;
  std::vector<run_linknode_file> files;
  if (v.channel.chan_explicit) {
    if (p.chan_depth_on)
      files.push_back({&v.files.chan_depth_file, linknode_stream_depth, v.channel.num_links,
                       &v.output.linknode_depth_block, &v.output.linknode_sed_flux_blocks});
    if (p.chan_sed_flux_on)
      files.push_back({&v.files.chan_sed_flux_file, linknode_stream_sed_flux, v.channel.num_links,
                       &v.output.linknode_sed_flux_blocks});
    if (p.chan_discharge_on)
      files.push_back({&v.files.chan_discharge_file, linknode_stream_flow, v.channel.num_links,
                       &v.output.linknode_discharge_block});
    if (p.chan_stage_on)
      files.push_back({&v.files.chan_stage_file, linknode_stream_stage, v.channel.num_links,
                       &v.output.linknode_stage_block});
    if (p.chan_velocity_on)
      files.push_back({&v.files.chan_velocity_file, linknode_stream_velocity, v.channel.num_links,
                       &v.output.linknode_velocity_block});
  }
  if (p.flood_stream_on)
    files.push_back({&v.files.flood_stream_file, linknode_flood_stream_stage, v.channel.num_links, nullptr});
  if (p.storm_sewer_on) {
    if (p.pipe_flow_on) files.push_back({&v.files.pipe_flow_file, linknode_superlink_flow, v.sewer.n_slink, &v.output.pipe_flow_block});
    if (p.pipe_head_on) files.push_back({&v.files.pipe_head_file, linknode_superlink_head, v.sewer.n_slink, &v.output.pipe_head_block});
    if (p.pipe_tile_on) files.push_back({&v.files.pipe_tile_file, linknode_superlink_tile_flow, v.sewer.n_slink, &v.output.pipe_tile_block});
  }
  std::erase_if(files, [](const run_linknode_file& f) { return !f.file->is_open(); });
  return files;
}

// The writers stepped at the hydrograph times (contaminants) and at the map
// times (nutrients).
std::vector<linknode_writer*> hydrograph_writers(const output_view& v) {
  std::vector<linknode_writer*> out;
  for (std::size_t c = 1; c < v.output.contam_chan_writers.size(); ++c)
    for (std::size_t k : {1u, 2u}) out.push_back(&v.output.contam_chan_writers[c][k]);
  return out;
}

std::vector<linknode_writer*> map_writers(const output_view& v) {
  std::vector<linknode_writer*> out;
  if (!v.output.vok_writers) return out;
  vok_output_writers& w = *v.output.vok_writers;
  for (linknode_writer* t : {&w.total_n, &w.total_kn, &w.total_p}) out.push_back(t);
  for (auto& species : w.chan)
    for (std::size_t k : {1u, 2u}) out.push_back(&species[k]);
  return out;
}

bool any_open(const std::vector<linknode_writer*>& writers) {
  for (const linknode_writer* w : writers)
    if (w->file.is_open()) return true;
  return false;
}

// Stores the refusal of an interval that whole minutes cannot state.
void refuse_interval(const char* card, int steps, double dt) {
  char minutes[64];
  std::snprintf(minutes, sizeof minutes, "%.6g", steps * dt / 60.0);
  error_record.set(err_linknode_interval, card, minutes);
  error_record.stop = 1;
}

}  // namespace

int whole_minutes(int steps, double dt) {
  const double minutes = steps * dt / 60.0;
  const double whole = std::round(minutes);
  if (!(whole >= 1.0) || whole > 2.0e9 || std::fabs(minutes - whole) > 1e-9 * whole) return 0;
  return static_cast<int>(whole);
}

int expected_output_times(const output_view& v, int steps, int first) {
  if (v.control.long_term || v.project.rux || v.clock.end_time_set || !(v.clock.time_step > 0.0) || steps < 1) return 0;
  // The last pass is the first whose time reaches the duration, within the
  // clock's tolerance; a run without a duration stops after its first pass.
  const double tolerance_s = clock_tolerance_days * 86400.0;
  const double last =
      v.clock.tot_time > 0 ? std::ceil((v.clock.tot_time * 60.0 - tolerance_s) / v.clock.time_step - 1e-9) : 0.0;
  if (!(last >= 0.0) || last > 2.0e9) return 0;
  const int passes = static_cast<int>(last);
  // With an interval of one pass the map times take pass 0 as well.
  if (first == 0 || steps == 1) return passes / steps + 1;
  return passes >= first ? (passes - first) / steps + 1 : 0;
}

void write_linknode_headers(const output_view& v, double start) {
  const std::vector<run_linknode_file> files = run_linknode_files(v);
  const std::vector<linknode_writer*> at_hydrographs = hydrograph_writers(v);
  const std::vector<linknode_writer*> at_maps = map_writers(v);
  const int hyd_minutes = whole_minutes(v.clock.hyd_steps, v.clock.time_step);
  const int map_minutes = whole_minutes(v.clock.map_steps, v.clock.time_step);
  if ((!files.empty() || any_open(at_hydrographs)) && hyd_minutes == 0) {
    refuse_interval("HYD_FREQ", v.clock.hyd_steps, v.clock.time_step);
    return;
  }
  if (any_open(at_maps) && map_minutes == 0) {
    refuse_interval("MAP_FREQ", v.clock.map_steps, v.clock.time_step);
    return;
  }
  const calendar_fields d = calendar_date(start);
  linknode_timing t{0, 0, d.day, d.month, d.year, d.hour, d.minute};
  t.time_step = hyd_minutes;
  t.count = expected_output_times(v, v.clock.hyd_steps, 0);
  for (const run_linknode_file& f : files) {
    linknode_timing own = t;
    if (f.kind == linknode_flood_stream_stage) own.count = 1;
    write_linknode_header(f.file->stream, f.kind, f.links, own);
  }
  for (linknode_writer* w : at_hydrographs) write_linknode_writer_header(*w, t);
  t.time_step = map_minutes;
  t.count = expected_output_times(v, v.clock.map_steps, 1);
  for (linknode_writer* w : at_maps) write_linknode_writer_header(*w, t);
}

void restate_linknode_counts(const output_view& v) {
  // Each file counts the blocks it was given: a run stopped inside a step
  // has advanced its clock past a hydrograph time whose blocks were never
  // written, so the count is never derived from the clock.
  const int minutes = whole_minutes(v.clock.hyd_steps, v.clock.time_step);
  for (const run_linknode_file& f : run_linknode_files(v)) {
    const int count = f.blocks == nullptr ? 1 : *f.blocks - (f.less != nullptr ? *f.less : 0);
    restate_linknode_count(f.file->stream, f.kind, f.links, minutes, count);
  }
  for (linknode_writer* w : hydrograph_writers(v)) restate_linknode_writer_count(*w);
  for (linknode_writer* w : map_writers(v)) restate_linknode_writer_count(*w);
}
