// The storm-sewer network's outputs: the superjunction and superlink-node
// flow series at listed locations and the three superlink link/node files
// (pipe flows, node heads, tile inflows).
//
// Values, per superlink l of n pipes (nodes 1..n + 1; with SUPERLINK_C_OPT the
// computational pipes and nodes):
//   flow of node k   the discharge leaving it: pipe k's (k <= n), or the
//                    discharge into the downstream superjunction (k = n + 1);
//   head of node k   its water surface: invert + depth (m);
//   tile flow        the groundwater inflow of pipe k (m3/s); with
//                    computational pipes an input pipe's inflow is shared
//                    among its pieces by length;
//   junction flow    the superjunction's exchange with the surface, its tile
//                    inflow and, at an outlet, minus its outflow (m3/s).
// Location flows follow QOUT_CFS; the link/node files stay in m3/s.
#pragma once

#include <cstdio>

struct output_view;

// Set-up step after the network's set-up: reads the superjunction and node
// lists that the run opened, each checked against the network (`own_message_code`,
// naming the list, the location and the value). Without a network the lists
// are not read and a warning says the flow files carry the time alone.
void read_superlink_locations(const output_view& v);

// Hydrograph time: one line per location file (time, then "%12.6lf " per
// location).
void write_superlink_locations(const output_view& v);

// Hydrograph time: one block in each superlink link/node file the run opened
// (the tile file only when the network has leaky pipes).
void write_superlink_blocks(const output_view& v);

// The value of a superlink node or pipe, by the kinds above.
enum class superlink_quantity { flow, head, tile };
double superlink_value(const output_view& v, superlink_quantity q, int link, int node);

// One block: "TS    block", per superlink a line "%d   " with its node count
// + 1 and a field "1  %6.5lf   " per node (flow and tile: nodes 1..n, then
// the missing field "0  -999.999   " for node n + 1, so every line holds the
// count it gives; head: nodes 1..n + 1), then an empty line.
void write_superlink_ts(std::FILE* file, const output_view& v, superlink_quantity q, int block);
