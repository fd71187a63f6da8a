// Shared parts of the superlink network and grid-pipe readers: the table
// maker, the checks of cells, stream outlets and sizes, and the grid-pipe
// reader that read_superlink_file calls last.
#pragma once

#include <string>

struct file_handle;
struct superlink_network;
struct superlink_grid_view;

// Inlet type of an outlet into a stream node.
inline constexpr int superlink_stream_outlet = 999;

// Makes the [node][superlink] tables over [0..rows][0..cols] (the node and
// pipe tables, dxc and inlet_type), replacing any made before. False when
// one cannot be had (its name has been printed).
bool make_node_tables(superlink_network& net, int rows, int cols);

// Each gives an empty text when the values are sound, else why not.
// Row and column of a cell inside the grid and the watershed.
std::string cell_problem(const superlink_grid_view& grid, int row, int col);
// Stream link and node of an outlet: a node of the channel network, or 0
// (left for the channel connection, which names it).
std::string stream_outlet_problem(const superlink_grid_view& grid, int link, int node);
// Plan area and grate sizes: none negative, the area at most
// most_sewer_plan_area_m2.
std::string negative_size(double area, double grate_side, double grate_dia);
// Section sizes, wall conductivity and drain spacing of a pipe.
std::string pipe_size_problem(int type, double dia, double width, double conductivity, double spacing);
// Longest pipe the network file may give (m).
inline constexpr double superlink_longest_pipe = 100000.0;
// Length, slope and roughness of a pipe of the given diameter: a length
// from its diameter up to superlink_longest_pipe, a slope of at most 1 either
// way, a Manning roughness of at most 1.
std::string pipe_shape_problem(double dia, double slope, double roughness, double length);
// The slope field of a pipe of the given length against the fall of its
// two nodes' inverts: within the rounding of the written values.
std::string pipe_slope_problem(double slope, double up_invert, double down_invert, double length);
// How far a pipe end's invert may stand below the bottom of the junction it
// joins (m): a millimetre of the file's rounding.
inline constexpr double superlink_end_below_bottom = 0.001;

// Reads the grid-pipe file of a network with leaky pipes (one step of
// read_superlink_file); returns its result.
int read_grid_pipe_file(file_handle& file, superlink_network& net, const superlink_grid_view& grid,
                        const std::string& card_name);
