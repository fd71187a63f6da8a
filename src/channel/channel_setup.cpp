#include "channel/channel_setup.h"

#include <algorithm>
#include <limits>
#include <cstdio>
#include <string>

#include "channel/chan_hotstart.h"
#include "channel/chan_input.h"
#include "channel/chan_point_sources.h"
#include "channel/channel_steps.h"
#include "channel/channel_view.h"
#include "channel/ex_section.h"
#include "channel/structure_flows.h"
#include "input/mapping_table_file.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"

namespace {

bool stop_with(const char* text) { return refuse_with_message(text); }

// The structure elements are read once and never change: one that no flow
// formula can take (a sag weir whose crest does not rise on both sides, a
// culvert without size) is refused here, at set-up, naming the file.
bool check_structure_elements(const channel_network& net) {
  for (int link = 1; link <= net.num_links && link < static_cast<int>(net.link_structs.size()); ++link) {
    const link_struct& ls = net.link_structs[static_cast<std::size_t>(link)];
    const int last = std::min(ls.last_elem, static_cast<int>(net.struct_elem.size()) - 1);
    for (int i = std::max(ls.first_elem, 1); i <= last; ++i) {
      const std::string problem = structure_element_problem(net.struct_elem[static_cast<std::size_t>(i)]);
      if (problem.empty()) continue;
      const std::string text = format_text("\nError in the channel input file %s: link %d, structure element %d: ",
                                              net.file_name.c_str(), link, i) + problem + ".\n";
      return stop_with(text.c_str());
    }
  }
  return true;
}

chan_grid_view grid_view(const channel_view& v) {
  chan_grid_view g;
  g.rows = v.grid.rows;
  g.cols = v.grid.cols;
  g.mask = &v.grid.mask;
  g.elevation = &v.overland.elevation;
  g.grid_size = v.clock.gridsize;
  g.num_cells = v.grid.num_cells;
  g.gwbound = v.groundwater.gw_simulation && v.gwbound ? &v.gwbound : nullptr;
  return g;
}

bool read_network(const channel_view& v, const std::string& input_file, const std::string& grid_stream_file) {
  channel_record& ch = v.channel;
  chan_input_options o;
  o.notices = !v.control.super_quiet && run_record.msg_process == 0;
  o.read_grid_stream = ch.grid_stream != 0;
  o.grid_stream_file = grid_stream_file;
  o.stream_loss = ch.stream_loss != 0;
  o.gw_simulation = v.groundwater.gw_simulation != 0;
  o.chan_mesh = ch.chan_mesh != 0;
  o.k_river = ch.k_river;
  o.m_river = ch.m_river;
  channel_network& net = ch;
  channel_state& st = ch;
  return read_chan_input(input_file, o, grid_view(v), net, st);
}

bool allocate_working_arrays(channel_record& ms, bool constituents) {
  const int nodes = ms.node_extent, links = ms.link_extent;
  array2d<double>* arrays[] = {&ms.yp_max_flood, &ms.chan_depth, &ms.area, &ms.area_old, &ms.conv, &ms.qlat};
  for (array2d<double>* a : arrays) alloc_2d_double(nodes, links, *a, "channel node array");
  bool ok = true;
  for (array2d<double>* a : arrays) ok = ok && static_cast<bool>(*a);
  if (ms.stream_loss || constituents) {
    alloc_2d_double(nodes, links, ms.qriv, "qriv");
    ok = ok && ms.qriv;
  }
  alloc_2d_int(ms.con_vect, nodes, links, "con_vect");
  ok = ok && ms.con_vect;
  if (ok) return true;
  return stop_with("\nError: not enough memory for the working arrays of the channel network.  TORVA terminating.\n");
}

// The head boundary's series, looked up by name; code 127 when missing.
bool find_head_bound_series(channel_record& ms, const project_cards& project) {
  ms.head_bound_series = nullptr;
  if (!ms.bound_ts) return true;
  ms.head_bound_series = find_time_series(project.bound_ts);
  if (ms.head_bound_series != nullptr) return true;
  error_record.set(err_head_bound_series, project.bound_ts);
  return false;
}

// The channel point-source file: a file that does not open leaves the
// channel without point sources; a head cut short stops the run.
bool open_point_sources(const channel_view& v, file_handle& file) {
  channel_record& ms = v.channel;
  const std::string& name = v.project.chan_point_input;
  if (name.empty()) return true;
  if (!open_file_handle(file, name, "r")) {
    std::printf("Can't open %s to read channel point source input file \n", name.c_str());
    std::printf("There will be no point inputs to the channel file \n");
    return true;
  }
  const std::string path = file.name;
  close_file_handle(file);
  const channel_network& net = ms;
  // Each point gives a value for every constituent the channel carries.
  const constituents_record& cr = v.constituents;
  const int constituents = cr.chan_con_trans ? std::min(cr.num_constituents, cr.constituent_type.size) : 0;
  if (!open_chan_point_sources(path, net, std::max(constituents, 0), ms.chan_points)) return false;
  ms.chan_has_water = 1;
  return true;
}

int count_head_links(const channel_network& net) {
  int n = 0;
  for (int j = 1; j <= net.num_links; ++j)
    if (net.ndep[j] == 0) ++n;
  return n;
}

}  // namespace

bool read_channel_network(const channel_view& v, const std::string& input_file, const std::string& grid_stream_file) {
  if (!read_network(v, input_file, grid_stream_file) || error_record.code != 0 || error_record.stop) return false;
  return check_structure_elements(v.channel);
}

bool prepare_channel_network(const channel_view& v, file_handle& hotstart_file) {
  channel_record& ms = v.channel;
  if (!allocate_working_arrays(ms, v.constituents.chan_con_trans != 0)) return false;
  lake_grid grid{v.grid.mask, v.clock.gridsize * v.clock.gridsize};
  const array1d<double>& ground = v.overland.elevation;
  if (ground && ground.size() > static_cast<std::size_t>(v.grid.num_cells) && v.grid.num_cells > 0) {
    grid.ground = &ground;
    grid.highest_ground = ground[1];
    for (int c = 2; c <= v.grid.num_cells; ++c) grid.highest_ground = std::max(grid.highest_ground, ground[c]);
  }
  // A head boundary holds the outlet at its depth, which may stand above
  // the watershed; a series of depths is found later: no bound then.
  const int outlet = ms.num_links >= 1 ? ms.nx[ms.num_links] : 0;
  if (ms.head_bound && ms.bound_ts) grid.highest_ground = std::numeric_limits<double>::infinity();
  if (ms.head_bound && !ms.bound_ts && outlet >= 1)
    grid.highest_ground = std::max(grid.highest_ground, ms.bel[outlet][ms.num_links] + ms.bound_depth);
  if (!load_chan_hotstart(ms, hotstart_file, grid)) return false;
  // The lakes' water at the start: the channel file's levels, or the hot
  // start's where it gives them.
  if (ms.chan_lakes_on) {
    ms.init_lake_volume = 0.0;
    for (int k = 1; k <= ms.lakes.num_lakes; ++k) ms.init_lake_volume += ms.lake_volume[k];
  }
  ms.head_links = count_head_links(ms);
  return true;
}

int set_head_bound(channel_record& ms, double now) {
  if (ms.bound_ts && ms.head_bound_series != nullptr)
    ms.bound_depth = time_series_value(now, ms.head_bound_series);
  const int link = ms.num_links;
  if (link < 1 || !ms.yp || !ms.chan_depth) return 0;
  const int node = ms.nx[link];
  ms.yp[node][link] = ms.bel[node][link] + ms.bound_depth;
  ms.chan_depth[node][link] = ms.bound_depth;
  return 0;
}

void init_chan_inputs(const channel_view& v, file_handle& point_file) {
  channel_record& ms = v.channel;
  ms.chan_has_water = 0;
  if (!ms.chan_explicit || ms.num_links < 1) return;
  if (ms.head_bound) {
    if (!find_head_bound_series(ms, v.project)) return;
    set_head_bound(ms, v.clock.current_time);
    ms.chan_has_water = 1;
  }
  channel_network& net = ms;
  channel_state& st = ms;
  // A hot start in full gives the areas the writing run routed: the
  // sections follow from them as they did there. Otherwise (and at a held
  // outlet) the areas follow from the surfaces.
  const bool from_areas = ms.read_chan_hotstart && ms.hotstart_in_full && !ms.head_bound;
  if (!ex_section(net, st, from_areas ? section_from_area : section_from_surface, st.area)) return;
  ms.init_chan_volume = chan_storage_volume(ms);
  // Water a hot start put in the channel must be routed from the first step.
  if (ms.read_chan_hotstart && channel_holds_water(net, st)) ms.chan_has_water = 1;
  open_point_sources(v, point_file);
}
