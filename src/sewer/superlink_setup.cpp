/*
 * Builds the storm-sewer tables from the network and grid-pipe files and ties the network to the
 * grid and the channels. init_superlink comes first: it reads both files, makes the arrays and
 * gives superjunctions and superlink nodes their cell numbers. superlink_chan_connect then works
 * from what that left in v.sewer and returns quietly where those tables are absent.
 * refuse_stream_outlets serves projects whose streams cannot take an outlet's water. The functions
 * return nothing, so a caller learns of failure from error_record.
 */
#include "sewer/superlink_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstddef>

#include "base/error_record.h"
#include "base/text_format.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "sewer/superlink_reader.h"
#include "sewer/sewer_view.h"

namespace {

// A code already in error_record is kept, since it may tell more than the general
// own_message_code. ok comes back unchanged, so a caller can test and leave in one line.
bool made(bool ok) {
  if (!ok && error_record.code == 0) error_record.set(own_message_code);
  return ok;
}

// The bounds are those of the mask table itself, not grid.rows and grid.cols. A position off the
// table gives 0, the same number as a cell outside the watershed, so callers cannot tell the two
// apart.
int mask_cell(const grid_record& grid, int row, int col) {
  if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= grid.mask.rows() ||
      static_cast<std::size_t>(col) >= grid.mask.cols())
    return 0;
  return grid.mask[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

// The cell of the grid-stream piece that holds the stream node of an
// outlet; the last match wins, 0 without one.
int stream_cell(const channel_record& channel, int link, int node) {
  const grid_stream_tables& t = channel.gst;
  int cell = 0;
  for (int c = 1; c <= t.num_stream_cells; ++c) {
    const auto C = static_cast<std::size_t>(c);
    // A table shorter than num_stream_cells, or one never made, ends the search here with whatever
    // was found so far.
    if (C >= t.gst_ncellsingrid.size()) break;
    for (int k = 1; k <= t.gst_ncellsingrid[C]; ++k)
      if (t.gst_link[C][k] == link && t.gst_node[C][k] == node) cell = t.gst_gnum[C][k];
  }
  return cell;
}

// Size limits of the solver, in the order their codes take precedence.
bool within_limits(const superlink_network& net) {
  // The limit itself is allowed: 1000 superjunctions pass, 1001 do not. Only the first excess is
  // stored, so 1200 superjunctions with 1500 superlinks give the superjunction code.
  if (net.n_sjunc > superlink_most_pipes) {
    error_record.set(err_too_many_superjunctions);
    return false;
  }
  if (net.max_nnodes > superlink_most_pipes) {
    error_record.set(err_too_many_link_nodes);
    return false;
  }
  if (net.n_slink > superlink_most_pipes) {
    error_record.set(err_too_many_superlinks);
    return false;
  }
  return true;
}

}  // namespace

void init_superlink(const sewer_view& v, file_handle& network_file, file_handle& pipe_file) {
  const project_cards& project = v.project;
  if (!project.storm_sewer_on) return;
  const std::string& name = project.storm_sewer;
  if (!open_file_handle(network_file, name, "r")) {
    error_record.set(err_file_open, "superlink input file", opened_name(network_file, name));
    return;
  }
  // A missing grid-pipe file is no error yet: only the reader learns whether a pipe leaks and so
  // needs it.
  if (project.grid_pipe.empty() || !open_file_handle(pipe_file, project.grid_pipe, "r"))
    output_printf("\n No grid pipe file found\n");

  sewer_record& s = v.sewer;
  // net is a view of the same record as s, so what the reader fills in is already in v.sewer.
  superlink_network& net = s;
  superlink_grid_view grid;
  grid.mask = &v.grid.mask;
  grid.rows = v.grid.rows;
  grid.cols = v.grid.cols;
  // Without explicit routing the view keeps 0 links and a null node table, which tells the reader
  // that there is no channel network.
  if (v.channel.chan_explicit) {
    grid.chan_links = v.channel.num_links;
    grid.link_nodes = &v.channel.nx;
  }
  const int read = read_superlink_file(network_file, pipe_file, net, grid, project.superlink_c_opt, project.grid_pipe);
  // Both files are closed before the result is looked at, so no return below leaves one open.
  close_file_handle(network_file);
  close_file_handle(pipe_file);
  // A refused line leaves the tables part-filled: nothing more is set up.
  if (read < 0 || error_record.code != 0) return;
  // A network beyond the reader's size made no tables: refused by its count.
  if (read == superlink_too_large) {
    // Called for the code it stores; the set-up ends here whatever it returns.
    within_limits(net);
    return;
  }

  // Nodes count from 1 and outnumber the pipes by one. With max_nnodes 5 the 7 rows hold indices
  // 0..6, enough for the 6 nodes of a superlink of 5 pipes.
  const int rows = net.max_nnodes + 2, links = net.n_slink + 1, cells = v.grid.num_cells;
  alloc_2d_double(rows, links, s.superlink_tile_flow, "superlink_tile_flow");
  alloc_2d_double(rows, links, s.indep, "indep");
  alloc_1d_double(s.Q_tile_grid, cells, "Q_tile_grid");
  alloc_1d_double(s.vol_tile_grid, cells, "vol_tile_grid");
  alloc_1d_double(s.tilerecharge_to_gw, cells, "tilerecharge_to_gw");
  if (!made(s.superlink_tile_flow && s.indep && (cells < 1 || (s.Q_tile_grid && s.vol_tile_grid))))
    return;

  if (run_record.msg_process == 0)
    output_printf("read superlink pipe file, %d junctions, %d links\n", net.n_sjunc, net.n_slink);
  // The reader takes counts up to 2000 but the solver only 1000, so a network of 1500 superlinks
  // is read in full and refused here.
  if (!within_limits(net)) return;
  // Leaky pipes drain the aquifer between the water table and its bottom;
  // without the bottom they would quietly take nothing.
  if (net.leaky_pipes && project.water_table_on && !v.groundwater.bottom_elev)
    output_printf("Warning: the leaky pipes of the storm-sewer network take no groundwater: the aquifer bottom is "
                  "read only with GW_SIMULATION or the Richards method.\n");

  // The outlet tables: the update adds to them whether or not a channel
  // network takes the stream outlets.
  if (net.n_sjunc > 0) {
    alloc_1d_double(s.superlink_outlet_vol, net.n_sjunc, "superlink_outlet_vol");
    alloc_1d_double(s.superlink_grid_return_vol, net.n_sjunc, "superlink_grid_return_vol");
    alloc_1d_int(s.superlink_junc_gnum, net.n_sjunc, "superlink_junc_gnum");
    if (!made(s.superlink_outlet_vol && s.superlink_grid_return_vol && s.superlink_junc_gnum)) return;
  }
  alloc_2d_int(s.superlink_node_gnum, rows, links, "superlink_node_gnum");
  // The second index has room for superjunction and superlink numbers alike: 12 superjunctions and
  // 9 superlinks give 13 columns.
  alloc_2d_double(rows, std::max(net.n_sjunc, net.n_slink) + 1, s.flow_to_superlink, "flow_to_superlink");
  if (!made(s.superlink_node_gnum && s.flow_to_superlink)) return;

  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    // For a stream outlet superjunct_i and superjunct_j hold a channel link and node, not a row
    // and column, so its cell must come from the stream tables; looking them up in the mask would
    // give an unrelated cell.
    s.superlink_junc_gnum[J] = net.inlet_type[0][J] == outlet_to_stream
                                   ? stream_cell(v.channel, net.superjunct_i[J], net.superjunct_j[J])
                                   : mask_cell(v.grid, net.superjunct_i[J], net.superjunct_j[J]);
  }
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    // One step beyond the pipe count, to take in the node at the downstream end.
    for (int k = 1; k <= net.superlink_cnodes[L] + 1; ++k) {
      const auto K = static_cast<std::size_t>(k);
      s.superlink_node_gnum[K][L] = mask_cell(v.grid, net.superlink_node_i[K][L], net.superlink_node_j[K][L]);
    }
  }
}

void superlink_chan_connect(const sewer_view& v) {
  if (!v.project.storm_sewer_on) return;
  sewer_record& s = v.sewer;
  const superlink_network& net = s;
  // The cell numbers are the last superjunction table init_superlink makes, so their absence means
  // that set-up stopped early or had no superjunctions.
  if (!net.us_sjunc || net.n_sjunc < 1 || !s.superlink_junc_gnum) return;
  alloc_1d_int(s.superlink_chan_con_node, net.n_sjunc, "superlink_chan_con_node");
  alloc_1d_int(s.superlink_chan_con_link, net.n_sjunc, "superlink_chan_con_link");
  if (!made(s.superlink_chan_con_node && s.superlink_chan_con_link)) return;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (net.inlet_type[0][J] != outlet_to_stream) continue;
    output_printf("superjunct_j %d\n", net.superjunct_j[J]);
    output_printf("n_sjunc %d\n", net.n_sjunc);
    output_printf("junc_coord %f\n", net.junc_coord ? net.junc_coord[1][J] : 0.0);
    output_printf("grateside %f\n", net.grate_sidelength_sjunc[J]);
    const int node = net.superjunct_j[J], link = net.superjunct_i[J];
    s.superlink_chan_con_node[J] = node;
    s.superlink_chan_con_link[J] = link;
    // Links and nodes count from 1, so 0 marks a missing one. Both messages are joined when both
    // are missing, and the first bad outlet ends the loop, leaving later superjunctions
    // unconnected.
    if (node == 0 || link == 0) {
      std::string text;
      if (node == 0) text += format_text("Superlink outlet channel node not found, at superjunction %d\n", j);
      if (link == 0) text += format_text("Superlink outlet channel link not found, at superjunction %d\n", j);
      refuse_with_message(text + "Check your superlink input file to insure that superlink outlets\n"
                                 "terminate on stream arcs.\n");
      return;
    }
  }
}

void refuse_stream_outlets(const sewer_view& v) {
  if (!v.project.storm_sewer_on) return;
  const superlink_network& net = v.sewer;
  // No inlet types means that no network was read, so there is nothing to refuse.
  if (!net.inlet_type) return;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    if (net.inlet_type[0][static_cast<std::size_t>(j)] != outlet_to_stream) continue;
    char line[400];
    // A very long file name cuts the message short at the buffer's size instead of running past
    // it.
    std::snprintf(line, sizeof line,
                  "Error: superjunction %d of the network file %s (card STORM_SEWER) is a stream outlet (type 999), "
                  "which needs explicit channel routing (card CHAN_EXPLIC) and a stream node to receive its water.\n",
                  j, v.project.storm_sewer.c_str());
    print_message(summary_log, line);
    // Unlike made(), this sets the code without looking at one stored before.
    error_record.set(own_message_code);
    return;
  }
}
