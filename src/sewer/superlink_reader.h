// Reader of the superlink network file and the grid-pipe file of leaky
// pipes (tile drains).
//
// Network file: one card a line, its first word decides its kind (compared
// whole, case-sensitively); other lines are ignored.
//   CONNECT l us ds
//   SJUNC j ground bottom area type row col grate_side grate_dia
//   SLINK l n, then its NODE k ... (k = 1..n + 1) and PIPE k ... (k = 1..n)
//     lines; the block ends with PIPE n
//   NODE k ground invert area type row col grate_side grate_dia
//   PIPE k section diameter width slope manning length conductivity spacing
// Grid-pipe file: "GRIDPIPEFILE", "PIPECELLS n", then per cell
// "CELLIJ row col", "NUMPIPES m" and m lines "SPIPE superlink pipe share".
//
// Every number is checked against the counts, the grid and the channel
// network while reading; a bad one is refused with a message naming the
// file and the line, and code 4000 in error_record.
#pragma once

#include <string>

#include "base/alloc.h"

struct file_handle;
struct superlink_network;

// What the reader checks cells and stream outlets against.
struct superlink_grid_view {
  // Cell numbers over [0..rows + 1][0..cols + 1]; 0 outside the watershed.
  const array2d<int>* mask = nullptr;
  int rows = 0, cols = 0;
  // The channel network: links 1..chan_links, node count of each link in
  // (*link_nodes)[link]. None when the project has no channel network.
  int chan_links = 0;
  const array1d<int>* link_nodes = nullptr;
};

// Results of read_superlink_file.
inline constexpr int superlink_read_done = 0;
inline constexpr int superlink_too_large = 9;        // nothing made
inline constexpr int superlink_bad_network = -1;     // code 4000 stored
inline constexpr int superlink_bad_grid_pipe = -9;   // code 4000 stored

// Largest network dimension the reader takes: the largest of the
// superjunction, superlink and pipe counts.
inline constexpr int superlink_max_count = 2000;

// Reads the network file (open for reading) and, when a pipe leaks, the
// grid-pipe file (may be closed; grid_pipe_card is its name for the
// missing-file message). With c_opt the pipes are cut into computational
// pipes. Fills net; returns one of the results above. A leaky network
// without a grid-pipe file stores error 4 and returns 0.
int read_superlink_file(file_handle& network, file_handle& grid_pipe, superlink_network& net,
                        const superlink_grid_view& grid, int c_opt, const std::string& grid_pipe_card = {});

// Keyword of a grid-pipe line: 0 PIPECELLS, 1 CELLIJ, 2 NUMPIPES, 3 SPIPE,
// 4 any other word or none (compared whole, ignoring case). Removes the
// leading white space and the word from line, so that the fields follow.
int gridpipe_card_id(std::string& line);
inline constexpr int gpi_pipecells = 0, gpi_cellij = 1, gpi_numpipes = 2, gpi_spipe = 3, gpi_other = 4;
