// Reader of the channel input file: the link/node network with its
// trapezoid and break-point sections, structures, channel lakes, point
// sources and pumps, and (when asked) the grid-stream file that ties the
// nodes to grid cells.
//
// File: first token TORVA_CHAN, then one card per line (keywords in
// chan_cards.h). The five parameter cards (ALPHA, BETA, THETA, LINKS,
// MAXNODES) come first; the counting cards (link types, DX, NODES,
// MANNINGS_N, river-bed cards, LAKE, MLAKE, STRUCTURE, NUMSTRUCTS, NPAIRS,
// NUM_INTERP, NUMPTS) anywhere after them; one CONNECT card per link; the
// node, section, structure, point-source and pump cards after the last
// CONNECT card.
#pragma once

#include <string>

#include "base/alloc.h"

struct channel_network;
struct channel_state;

// The grid the lakes and the grid-stream file refer to.
struct chan_grid_view {
  int rows = 0;
  int cols = 0;
  const array2d<int>* mask = nullptr;          // cell numbers over [0..rows + 1][0..cols + 1], 0 outside
  const array1d<double>* elevation = nullptr;  // surface elevation of cells 1..N, m
  double grid_size = 0.0;                      // cell side, m
  int num_cells = 0;                           // N
  // Groundwater boundary types per cell: cells a loss-simulating lake floods
  // become type 7 when groundwater simulation is on. May be none.
  array1d<int>* gwbound = nullptr;

  // The cell at (row, col), or 0 outside the grid or the watershed (or
  // beyond N when N is set).
  int cell_at(int row, int col) const;
};

struct chan_input_options {
  bool notices = true;           // set-up notices on the console (super_quiet off, process 0)
  bool read_grid_stream = true;  // the non-orthogonal channel option: read the grid-stream file
  std::string grid_stream_file;
  bool stream_loss = false;      // river-bed values for every node
  bool gw_simulation = false;
  bool chan_mesh = false;        // mesh tables of the break-point sections
  double k_river = 0.0;          // river-bed values of links without their own
  double m_river = 1.0;
};

// Reads the channel input file at `path` into the network and the initial
// water of the lakes and links (water surfaces at the beds, no flow). Every
// refusal prints its explanation naming the file and the card or value,
// stores `own_message_code` and reports it; the structure series codes 85 to 90 are
// stored and left pending. Returns false after any of them.
bool read_chan_input(const std::string& path, const chan_input_options& options, const chan_grid_view& grid,
                     channel_network& net, channel_state& state);

// Reads the grid-stream file at `path` into net.gst, checking its cells
// against the grid and its links and nodes against the network. Returns
// false after a refusal (`own_message_code`, reported).
bool read_grid_stream(const std::string& path, const chan_grid_view& grid, channel_network& net, bool notices);
