// The grid-stream file: which pieces of which channel nodes lie in which
// grid cell.
//
//   GRIDSTREAMFILE
//   STREAMCELLS n
//   then n blocks:  CELLIJ row column / NUMNODES m / m lines LINKNODE link node share
#include <algorithm>
#include <cstdio>

#include "channel/chan_cards.h"
#include "channel/chan_input.h"
#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// Takes the index into `lines`, counted from 0, and names the line counted from 1. The result is
// passed on by the callers as their own failure.
bool refuse_gst(const std::string& path, std::size_t line_index, const std::string& text) {
  return chan_stop(path, format_text("Error in the grid-stream file %s, line %zu: ", path.c_str(), line_index + 1) +
                             text + "\n");
}

// The next value of a card on line i, read whole: a whole number (gst_whole)
// or a finite number (gst_real); anything else is refused naming the line, the
// field and the text found.
bool gst_whole(const std::string& path, std::size_t i, std::string& line, const char* field, int& value) {
  // next_whole takes the value off the front of `line`, so calls in a row on the same string read
  // the card's values from left to right. A result other than 1 is refused, and the token keeps
  // the text for the message.
  std::string token;
  if (next_whole(line, value, token) == 1) return true;
  return refuse_gst(path, i, std::string(field) + " " + quoted_value(token) + " " + number_fault(token, true) + ".");
}

bool gst_real(const std::string& path, std::size_t i, std::string& line, const char* field, double& value) {
  std::string token;
  if (next_real(line, value, token) == 1) return true;
  return refuse_gst(path, i, std::string(field) + " " + quoted_value(token) + " " + number_fault(token, false) + ".");
}

bool is_gst_card(int id) {
  return id == card_streamcells || id == card_cellij || id == card_numnodes || id == card_linknode;
}

// Every card of the file holds the values it takes, no more and no fewer: a
// share written "1,5" or "0 .01" is two values where LINKNODE takes one, and
// a value left out is missing, not 0. Other lines are passed over.
bool gst_fields(const std::string& path, const std::vector<std::string>& lines) {
  // Starts at the second line, as the caller has already checked the first. Each line is copied
  // because reading the card name and its values uses the string up, and later passes need it
  // whole.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    const int id = chan_card_id(line);
    if (!is_gst_card(id)) continue;
    if (const std::string fault = chan_card_fields_fault(id, chan_card_value_count(id), line); !fault.empty())
      return refuse_gst(path, i, fault);
  }
  return true;
}

// Rows are stream cells and columns the pieces of a cell, both counted from 1. At least one column
// is asked for, so a file whose cells all have NUMNODES 0 still gets its tables. The results are
// tested together once all the requests are made.
bool allocate_gst(grid_stream_tables& g, const std::string& path) {
  const int n = g.num_stream_cells, m = std::max(g.max_cell_nodes, 1);
  alloc_2d_int(g.gst_link, n, m, "gst_link");
  alloc_2d_int(g.gst_node, n, m, "gst_node");
  alloc_2d_int(g.gst_gnum, n, m, "gst_gnum");
  alloc_2d_double(n, m, g.gst_pct, "gst_pct");
  alloc_2d_double(n, m, g.gst_sac_weight, "gst_sac_weight");
  alloc_2d_double(n, m, g.gst_Vlat, "gst_Vlat");
  alloc_2d_double(n, m, g.gst_exchange_volume, "gst_exchange_volume");
  if (g.gst_link && g.gst_node && g.gst_gnum && g.gst_pct && g.gst_sac_weight && g.gst_Vlat && g.gst_exchange_volume)
    return true;
  return chan_stop(path, "Error in the grid-stream file " + path + ": not enough memory for its tables.\n");
}

}  // namespace

// Reads the file in passes over the same lines: the two opening cards, the value count of each
// card, the NUMNODES cards to size the tables, and last the CELLIJ and LINKNODE cards to fill
// them. The network's links and node counts must be in `net` beforehand, because pieces are
// checked against them. A refusal in a later pass leaves what was already stored in net.gst.
bool read_grid_stream(const std::string& path, const chan_grid_view& grid, channel_network& net, bool notices) {
  std::vector<std::string> lines;
  if (!load_card_lines(path, "grid-stream", lines)) return false;
  std::string first = lines.empty() ? std::string() : lines[0], token;
  next_token(first, token);
  // Only the first 14 characters are compared, so a longer word beginning with GRIDSTREAMFILE
  // passes. An empty file arrives here with an empty word and is refused.
  if (token.compare(0, 14, "GRIDSTREAMFILE") != 0)
    return refuse_gst(path, 0, "the first word is \"" + token + "\"; a grid-stream file begins with GRIDSTREAMFILE.");
  std::string second = lines.size() > 1 ? lines[1] : std::string();
  if (chan_card_id(second) != card_streamcells)
    return chan_stop(path, "The second card in the grid-stream file must be STREAMCELLS\n"
                           "File format error, program terminating.\n");
  // Runs before values are stored, so the passes below meet cards with the right number of values
  // and need only check the values themselves.
  if (!gst_fields(path, lines)) return false;
  grid_stream_tables& g = net.gst;
  if (!gst_whole(path, 1, second, "STREAMCELLS", g.num_stream_cells)) return false;
  if (g.num_stream_cells < 1)
    return chan_stop(path, "The number of STREAMCELLS in the grid-stream (.gst) file\n"
                           "must be greater than 0.  File format error, program terminating\n");
  // Bounds the count before memory is asked for: each cell needs lines of its own, so a count of
  // 50000 in a file of 300 lines cannot be right. The comparison with the grid is left out when
  // the grid has no cell count.
  if (static_cast<std::size_t>(g.num_stream_cells) > lines.size() ||
      (grid.num_cells > 0 && g.num_stream_cells > grid.num_cells))
    return refuse_gst(path, 1, format_text("STREAMCELLS %d exceeds the %d cells of the watershed.",
                                              g.num_stream_cells, grid.num_cells));
  alloc_1d_int(g.gst_ncellsingrid, g.num_stream_cells, "gst_ncellsingrid");
  if (!g.gst_ncellsingrid)
    return chan_stop(path, "Error in the grid-stream file " + path + ": not enough memory for its tables.\n");
  // The tables take a row per cell and a column per piece of the fullest
  // cell: the pieces are checked against the LINKNODE lines and the nodes of
  // the network before they are made.
  long long linknode_lines = 0, pieces = 0, nodes = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (chan_card_id(line) == card_linknode) ++linknode_lines;
  }
  // The node total of the network caps the pieces of one cell, and with it the number of table
  // columns.
  for (int link = 1; link <= net.num_links; ++link) nodes += net.nx[link];
  int counted = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (chan_card_id(line) != card_numnodes) continue;
    int m = 0;
    if (!gst_whole(path, i, line, "NUMNODES", m)) return false;
    // The sum is a long long, so large NUMNODES values cannot overflow it before the test below
    // refuses them.
    pieces += m;
    if (++counted > g.num_stream_cells)
      return refuse_gst(path, i, format_text("more NUMNODES cards than STREAMCELLS %d.", g.num_stream_cells));
    // Every piece takes a LINKNODE line of its own.
    if (m < 0 || pieces > linknode_lines)
      return refuse_gst(path, i, format_text("NUMNODES %d: the file has not that many LINKNODE lines.", m));
    if (m > nodes)
      return refuse_gst(path, i, format_text("NUMNODES %d: the channel network has only %lld nodes.", m, nodes));
    // Counts are stored in the order of the NUMNODES cards and later looked up by the number of
    // the CELLIJ block: the third NUMNODES card belongs to the third block. Cells with 2 and 3
    // pieces give tables of 2 rows and 3 columns, the last place of row 1 staying unused.
    g.gst_ncellsingrid[counted] = m;
    g.max_cell_nodes = std::max(g.max_cell_nodes, m);
  }
  if (!allocate_gst(g, path)) return false;
  int block = 0, piece = 0, cell = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    const int id = chan_card_id(line);
    if (id == card_cellij) {
      int row = 0, col = 0;
      if (!gst_whole(path, i, line, "CELLIJ row", row) || !gst_whole(path, i, line, "CELLIJ column", col))
        return false;
      // Must be refused before the block number is used, as it is the row index into tables that
      // have num_stream_cells rows.
      if (++block > g.num_stream_cells)
        return refuse_gst(path, i, format_text("more CELLIJ blocks than STREAMCELLS %d.", g.num_stream_cells));
      cell = grid.cell_at(row, col);
      if (cell < 1)
        return refuse_gst(path, i, format_text("CELLIJ %d %d lies outside the grid or the watershed.", row, col));
      // Pieces are numbered afresh in each block; `cell` is kept for the LINKNODE lines that
      // follow, up to the next CELLIJ.
      piece = 1;
      continue;
    }
    if (id != card_linknode) continue;
    // Without an open block the piece would be written to row 0 with no cell number.
    if (block == 0) return refuse_gst(path, i, "LINKNODE comes before any CELLIJ card.");
    // A block's count is at most max_cell_nodes, so this test also keeps the column inside the
    // tables.
    if (piece > g.gst_ncellsingrid[block])
      return refuse_gst(path, i, format_text("more LINKNODE cards than the %d of its NUMNODES card.",
                                                g.gst_ncellsingrid[block]));
    int link = 0, node = 0;
    double share = 0.0;
    if (!gst_whole(path, i, line, "LINKNODE link", link) || !gst_whole(path, i, line, "LINKNODE node", node) ||
        !gst_real(path, i, line, "LINKNODE share", share))
      return false;
    // The link is tested first because nx can only be looked up for a link the network holds.
    if (!net.holds_link(link) || node < 1 || node > net.nx[link])
      return refuse_gst(path, i, format_text("LINKNODE %d %d names no node of the channel network.", link, node));
    // The share is the part of the node's length lying in this cell: a node crossing two cells may
    // have 0.4 in one and 0.6 in the other. Lake capture adds up the shares in lake cells and
    // takes a node only when they come to about 1.
    if (share < 0.0 || share > 1.0)
      return refuse_gst(path, i, format_text("LINKNODE %d %d: the share %g of the node's length is not within 0 to 1.",
                                                link, node, share));
    const std::size_t b = static_cast<std::size_t>(block);
    g.gst_link[b][piece] = link;
    g.gst_node[b][piece] = node;
    g.gst_pct[b][piece] = share;
    // The cell number is repeated for each piece, so a later pass finds it from block and piece
    // alone.
    g.gst_gnum[b][piece] = cell;
    ++piece;
  }
  // Too many blocks were refused inside the loop, so only too few can arrive here.
  if (block != g.num_stream_cells)
    return refuse_gst(path, lines.size() - 1,
                      format_text("STREAMCELLS %d, but the file has %d CELLIJ blocks.", g.num_stream_cells, block));
  if (notices) std::fputs("Finished reading non-orthogonal channel information from gst file.\n", stdout);
  return true;
}
