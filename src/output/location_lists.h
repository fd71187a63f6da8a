// The output location lists: the channel nodes, superlink junctions and
// nodes, and grid cells whose values the location outputs write.
//
// File formats (numbers separated by blanks and line ends):
//   link/node lists (hydrograph, groundwater flux, sediment): the count,
//     then per location a link and a node;
//   superlink junctions: the count, then one junction per location;
//   superlink nodes: the count, then two numbers per location;
//   soil-moisture cells: the count, then per location a row and a column;
//   in Richards runs the count and the largest entry count, then per
//     location a row, a column, its entry count n and n column node indexes.
// Each reader refuses, with `own_message_code` reported, a list that ends early
// ("End of file reached in file %s, exiting"), a non-numeric item, and a
// reference outside the network or the grid.
#pragma once

#include <cstdio>
#include <string>

#include "output/output_parts.h"
#include "base/alloc.h"

struct channel_network;

// A link/node list; every link must lie in 1..num_links and every node in
// 1..nx of its link. The names are those the allocation messages print.
bool read_link_node_locations(const std::string& path, const channel_network& net, int& count, array1d<int>& links,
                              array1d<int>& nodes, const char* link_name, const char* node_name);
// Superjunctions of a network of `junctions`: every number in 1..junctions.
bool read_superlink_junc_locations(const std::string& path, int junctions, int& count, array1d<int>& sjunc);
// Superlink nodes as read (superlink, node): the superlink in 1..superlinks,
// the node in 1..pipes[superlink] + 1, pipes being the input pipe counts.
bool read_superlink_node_locations(const std::string& path, int superlinks, const array1d<int>& pipes, int& count,
                                   array1d<int>& sl_link, array1d<int>& sl_node);
// Soil-moisture cells: the row and column become the cell number of the
// mask ([0..rows + 1][0..cols + 1], 0 outside the watershed). With `columns`
// (a method that keeps a column of nodes per cell) every location also takes
// its n node indexes (0 <= n <= the largest entry count, every index at least 1).
bool read_theta_locations(const std::string& path, const array2d<int>& mask, int rows, int cols, bool columns,
                          output_locations& out);

// The header of the sediment location output: the count, then "%4d %4d"
// per location.
void write_sed_location_header(std::FILE* file, const output_locations& out);
