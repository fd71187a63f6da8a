#include "channel/channel_setup.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "channel/chan_diagnostics.h"
#include "channel/chan_hotstart.h"
#include "channel/chan_input.h"
#include "channel/chan_point_sources.h"
#include "channel/channel_steps.h"
#include "channel/ex_flow_route.h"
#include "channel/ex_section.h"
#include "channel/grid_stream_setup.h"
#include "channel/structure_flows.h"
#include "input/mapping_table_file.h"
#include "input/setup_notice.h"
#include "input/time_series.h"
#include "output/location_lists.h"
#include "output/xy_stream_points.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "subsurface/sac_weights.h"
#include "subsurface/stream_aquifer.h"
#include "transport/chan_sed_setup.h"

namespace {

bool stop_with(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  error_record.set(own_message_code);
  report_error(error_record);
  return false;
}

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

chan_grid_view grid_view(model_state& ms) {
  chan_grid_view g;
  g.rows = ms.rows;
  g.cols = ms.cols;
  g.mask = &ms.mask;
  g.elevation = &ms.elevation;
  g.grid_size = ms.gridsize;
  g.num_cells = ms.num_cells;
  g.gwbound = ms.gw_simulation && ms.gwbound ? &ms.gwbound : nullptr;
  return g;
}

bool read_network(model_state& ms) {
  chan_input_options o;
  o.notices = !ms.super_quiet && run_record.msg_process == 0;
  o.read_grid_stream = ms.grid_stream != 0;
  o.grid_stream_file = opened_name(ms.stream_cell_file, ms.project.stream_cell);
  o.stream_loss = ms.stream_loss != 0;
  o.gw_simulation = ms.gw_simulation != 0;
  o.chan_mesh = ms.chan_mesh != 0;
  o.k_river = ms.k_river;
  o.m_river = ms.m_river;
  channel_network& net = ms;
  channel_state& st = ms;
  return read_chan_input(opened_name(ms.channel_input_file, ms.project.channel_input), o, grid_view(ms), net, st);
}

bool allocate_working_arrays(model_state& ms) {
  const int nodes = ms.node_extent, links = ms.link_extent;
  array2d<double>* arrays[] = {&ms.yp_max_flood, &ms.chan_depth, &ms.area, &ms.area_old, &ms.conv, &ms.qlat};
  for (array2d<double>* a : arrays) alloc_2d_double(nodes, links, *a, "channel node array");
  bool ok = true;
  for (array2d<double>* a : arrays) ok = ok && static_cast<bool>(*a);
  if (ms.stream_loss || ms.chan_con_trans) {
    alloc_2d_double(nodes, links, ms.qriv, "qriv");
    ok = ok && ms.qriv;
  }
  alloc_2d_int(ms.con_vect, nodes, links, "con_vect");
  ok = ok && ms.con_vect;
  if (ok) return true;
  return stop_with("\nError: not enough memory for the working arrays of the channel network.  TORVA terminating.\n");
}

// The output location lists, in their fixed order; each read only when its
// card names a list.
bool read_location_lists(model_state& ms) {
  const project_cards& p = ms.project;
  const channel_network& net = ms;
  if (p.in_hyd_location_on &&
      !read_link_node_locations(opened_name(ms.in_hyd_location_file, p.in_hyd_location), net, ms.nhyd, ms.hlink,
                                ms.hnode, "hlink", "hnode"))
    return false;
  if (p.in_gwflux_location_on &&
      !read_link_node_locations(opened_name(ms.in_gwflux_location_file, p.in_gwflux_location), net, ms.ngwflux,
                                ms.glink, ms.gnode, "glink", "gnode"))
    return false;
  if (p.in_sed_loc_on &&
      !read_link_node_locations(p.in_sed_loc, net, ms.nsedloc, ms.slink, ms.snode, "slink", "snode"))
    return false;
  // The superlink junction and node lists follow the storm-sewer network's
  // set-up, which they are checked against (output/sewer_outputs.h).
  return true;
}

// The head boundary's series, looked up by name; code 127 when missing.
bool find_head_bound_series(model_state& ms) {
  ms.head_bound_series = nullptr;
  if (!ms.bound_ts) return true;
  ms.head_bound_series = find_time_series(ms.project.bound_ts);
  if (ms.head_bound_series != nullptr) return true;
  error_record.set(err_head_bound_series, ms.project.bound_ts);
  return false;
}

// The channel point-source file: a file that does not open leaves the
// channel without point sources; a head cut short stops the run.
bool open_point_sources(model_state& ms) {
  const std::string& name = ms.project.chan_point_input;
  if (name.empty()) return true;
  file_handle& file = ms.chan_point_input_file;
  if (!open_file_handle(file, name, "r")) {
    std::printf("Can't open %s to read channel point source input file \n", name.c_str());
    std::printf("There will be no point inputs to the channel file \n");
    return true;
  }
  const std::string path = file.name;
  close_file_handle(file);
  const channel_network& net = ms;
  // Each point gives a value for every constituent the channel carries.
  const int constituents = ms.chan_con_trans ? std::min(ms.num_constituents, ms.constituent_type.size) : 0;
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

void init_channel(model_state& ms) {
  if (!ms.chan_explicit) return;
  if (!check_max_courant_number(ms.project.max_courant_number, ms.project_file_path)) return;
  setup_notice(ms, "reading channel input data from file %s\n", ms.project.channel_input.c_str());
  if (!read_network(ms) || error_record.code != 0 || error_record.stop) return;
  if (!check_structure_elements(ms)) return;
  init_channel_sediment(ms);
  if (error_record.stop) return;
  if (ms.chan_lakes_on) {
    ms.init_lake_volume = 0.0;
    for (int k = 1; k <= ms.lakes.num_lakes; ++k) ms.init_lake_volume += ms.lake_volume[k];
  }
  if (!allocate_working_arrays(ms)) return;
  if (!load_chan_hotstart(ms)) return;
  if (!attach_xy_stream_points(ms)) return;
  if (!read_location_lists(ms)) return;
  ms.head_links = count_head_links(ms);
  console_notice(ms, "Setting up the grid-stream data... ");
  if (!init_grid_stream(ms)) return;
  console_notice(ms, "done.\n");
  if (!init_stream_aquifer(ms)) return;
  calc_sac_weights(ms);
  if (!write_short_links(ms) || !write_bad_thalweg(ms)) return;
}

int set_head_bound(model_state& ms) {
  if (ms.bound_ts && ms.head_bound_series != nullptr)
    ms.bound_depth = time_series_value(ms.current_time, ms.head_bound_series);
  const int link = ms.num_links;
  if (link < 1 || !ms.yp || !ms.chan_depth) return 0;
  const int node = ms.nx[link];
  ms.yp[node][link] = ms.bel[node][link] + ms.bound_depth;
  ms.chan_depth[node][link] = ms.bound_depth;
  return 0;
}

void init_chan_inputs(model_state& ms) {
  ms.chan_has_water = 0;
  if (!ms.chan_explicit || ms.num_links < 1) return;
  if (ms.head_bound) {
    if (!find_head_bound_series(ms)) return;
    set_head_bound(ms);
    ms.chan_has_water = 1;
  }
  channel_network& net = ms;
  channel_state& st = ms;
  if (!ex_section(net, st, section_from_surface, st.area)) return;
  ms.init_chan_volume = chan_storage_volume(ms);
  // Water a hot start put in the channel must be routed from the first step.
  if (ms.read_chan_hotstart && channel_holds_water(net, st)) ms.chan_has_water = 1;
  open_point_sources(ms);
}
