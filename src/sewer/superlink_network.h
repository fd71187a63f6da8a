// superlink_network: the storm-sewer and tile-drain network as read from the
// network file (card storm_sewer) and the grid-pipe file (card grid_pipe),
// with its computational pipes. Filled once per run by read_superlink_file;
// the solver reads it and writes only the members marked "solver".
//
// Every table is used from index 1 (index 0 carries no value) unless noted.
// "[k][l]" is node or pipe k of superlink l. inlet_type holds superjunction
// values in row 0 and node values in rows 1 and up. Elevations, lengths and
// depths in m, areas in m2.
#pragma once

#include "base/alloc.h"

// Inlet types of the outlets: onto their own cell, into a stream node.
inline constexpr int outlet_to_cell = 888, outlet_to_stream = 999;

struct superlink_network {
  // ---- Counts ----
  int n_sjunc = 0;       // superjunctions: SJUNC lines
  int n_slink = 0;       // superlinks: CONNECT lines
  int max_nnodes = 0;    // largest pipe count of a superlink (computational with superlink_c_opt)
  int max_dim = 0;       // network dimension: exceeds every count and pipe count by at least 2
  int node_dim = 0;      // [node][superlink] tables hold rows 0..node_dim: the largest pipe count + 2
  int leaky_pipes = 0;   // 1 when a pipe has a wall conductivity above 0
  int n_pipecells = 0;   // PIPECELLS of the grid-pipe file
  int max_numpipes = 0;  // largest NUMPIPES of the grid-pipe file

  // ---- Per superjunction j = 1..n_sjunc ----
  array1d<double> ground_elev, junc_bottom, As_sjunc;
  array1d<double> grate_sidelength_sjunc, grate_dia_sjunc;
  // Grid row and column of its cell; for an outlet of type 999 the stream
  // link (superjunct_i) and stream node (superjunct_j) that receive it.
  array1d<int> superjunct_i, superjunct_j;
  array1d<int> bound;  // 1 for a fixed-head boundary (inlet type 11 or more)
  array1d<double> sjunc_head, Q_junc;  // solver: head (m) and surface exchange (m3/s)

  // ---- Per superlink l = 1..n_slink ----
  array1d<int> us_sjunc, ds_sjunc;
  array1d<int> nnodes;            // pipes as read; nodes 1..nnodes + 1
  array1d<int> superlink_cnodes;  // computational pipes (nnodes without superlink_c_opt)
  array1d<double> us_Zinv, ds_Zinv;  // solver: end inverts

  // ---- Per node [k][l], k = 1..superlink_cnodes + 1 ----
  array2d<int> inlet_type;  // [0][j]: kind of superjunction j; [k][l]: grate count of a node inlet
  array2d<int> superlink_node_i, superlink_node_j;  // grid row and column
  array2d<double> node_ground_elev, slink_node_Zinv, As;
  array2d<double> grate_sidelength_node, grate_dia_node;
  array2d<double> slink_node_depth, Q_node;  // solver: depth above the invert (m), inlet exchange (m3/s)

  // ---- Per pipe [k][l], k = 1..superlink_cnodes ----
  array2d<int> sec_type;  // 1 circular, 2 arch, 3 box
  array2d<double> diameter, width, S0, M_n;
  array2d<double> superlink_pipe_conductivity;  // wall conductivity of a leaky pipe, cm/h
  array2d<double> drain_spacing;                // spacing of parallel tile drains, m
  array2d<double> dxc;                          // computational pipe lengths

  // ---- Input pipes and nodes [p][l] ----
  array2d<double> dx;  // input pipe lengths, kept as read
  // With superlink_c_opt: the computational node at which input node p lies,
  // and the first computational pipe of input pipe p.
  array2d<int> otc_node, otc_pipe;
  array2d<double> junc_coord, node_xcoord, node_ycoord;  // made, never filled

  // ---- Grid-pipe tables: cell c = 1..n_pipecells, entry k = 1..gpi_ncellsingrid[c] ----
  array1d<int> gpi_ncellsingrid;
  array2d<int> gpi_link, gpi_node;  // superlink and input pipe of the entry
  array2d<int> gpi_gnum;            // cell number of the pipe cell
  array2d<double> gpi_pct;          // share of the pipe's length inside the cell (1 = whole pipe)
};
