/*
 * Checks that the channel network and the grid-stream tables fit together, then adds grid
 * positions to the tables. init_grid_stream runs the steps in order and stops at the first
 * refusal. It needs the network and the grid-stream file read and the cell mask numbered, since
 * the checks and the lookup work from those.
 */
#include "channel/grid_stream_setup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "channel/channel_network.h"
#include "channel/channel_view.h"
#include "base/error_record.h"
#include "base/text_format.h"

bool node_spacing_usable(const channel_network& net) {
  for (int j = 1; j <= net.num_links; ++j) {
    if ((net.ltype[j] & (ltype_structure | ltype_lake)) != 0) continue;
    // Written as a test for the good case, so a spacing that is not a number fails it and is
    // refused too.
    if (net.chan_dx[j] >= 1e-4) continue;
    return refuse_with_message(format_text("\nYour channel node spacing is %f in link %d\n"
                                           "You must specify a realistic value.  Program terminated.\n",
                                           net.chan_dx[j], j),
                               net.file_name);
  }
  return true;
}

// Marks the nodes that the pieces reach in a table by link and node, then looks for the first gap.
// One walk over the pieces is enough, whatever order the file lists them in.
node_place first_node_in_no_cell(const channel_network& net) {
  const grid_stream_tables& g = net.gst;
  std::vector<std::vector<char>> placed(static_cast<std::size_t>(std::max(net.num_links, 0)) + 1);
  for (int j = 1; j <= net.num_links; ++j) placed[static_cast<std::size_t>(j)].assign(static_cast<std::size_t>(std::max(net.nx[j], 0)) + 1, 0);
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s] && k <= g.max_cell_nodes; ++k) {
      const int link = g.gst_link[s][k], node = g.gst_node[s][k];
      // A piece with share 0 brings no water to its node and so does not count as placing it.
      if (!net.holds_link(link) || node < 1 || node > net.nx[link] || !(g.gst_pct[s][k] > 0.0)) continue;
      placed[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)] = 1;
    }
  for (int j = 1; j <= net.num_links; ++j) {
    if (!is_routed_link(net.ltype[j])) continue;
    for (int i = 1; i <= net.nx[j]; ++i)
      if (!placed[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]) return {j, i};
  }
  return {};
}

bool every_node_in_a_cell(const channel_network& net, const std::string& grid_stream_file) {
  const node_place p = first_node_in_no_cell(net);
  // Link numbers start at 1, so the default link 0 means that no gap was found.
  if (p.link == 0) return true;
  return refuse_with_message(
      format_text("\nError in the channel input file %s: node %d of link %d lies in no cell: no LINKNODE line of the "
                  "grid-stream file %s places it in a cell with a share above 0, so the water of the land would "
                  "never reach it.\n  Add a LINKNODE %d %d line to the block of the cell it lies in.\n",
                  net.file_name.c_str(), p.node, p.link, grid_stream_file.c_str(), p.link, p.node),
      net.file_name);
}

// Turns the mask round into a list by cell number, so each piece finds its place directly instead
// of searching the grid. With cell 7 at row 2, column 3, row_of[7] is 2 and col_of[7] is 3.
// Without stream cells there is nothing to build and the result is true.
bool build_grid_stream_rows(channel_network& net, const array2d<int>& mask, int rows, int cols) {
  grid_stream_tables& g = net.gst;
  const int n = g.num_stream_cells, m = g.max_cell_nodes;
  if (n < 1) return true;
  alloc_2d_int(g.gst_row, n, m, "gst_row");
  alloc_2d_int(g.gst_col, n, m, "gst_col");
  if (!g.gst_row || !g.gst_col) return false;
  // Where every cell number lies; numbers are unique, the search order of a
  // walk over the mask row by row would find the same place.
  int largest = 0;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) largest = std::max(largest, mask[r][c]);
  std::vector<int> row_of(static_cast<std::size_t>(largest) + 1, 0), col_of(row_of.size(), 0);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const int k = mask[r][c];
      if (k <= 0) continue;
      row_of[static_cast<std::size_t>(k)] = r;
      col_of[static_cast<std::size_t>(k)] = c;
    }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i] && k <= m; ++k) {
      const int cell = g.gst_gnum[i][k];
      // Numbers that the lists do not cover are passed over, leaving the row and column of that
      // piece unset by this loop.
      if (cell < 1 || cell > largest) continue;
      g.gst_row[i][k] = row_of[static_cast<std::size_t>(cell)];
      g.gst_col[i][k] = col_of[static_cast<std::size_t>(cell)];
    }
  return true;
}

bool init_grid_stream(const channel_view& v) {
  channel_network& net = v.channel;
  if (!node_spacing_usable(net) || !every_node_in_a_cell(net, v.project.stream_cell)) return false;
  if (build_grid_stream_rows(net, v.grid.mask, v.grid.rows, v.grid.cols)) return true;
  // The two checks print their own refusals, but the table building only returns false, so its
  // message is given here.
  return refuse_with_message("\nError: not enough memory for the grid-stream tables.  TORVA terminating.\n");
}
