// Computational pipes: the pipes of a superlink cut into pieces of 10, 20,
// 50 and 100 m graded from both ends toward the middle, so that the solver
// works with short pipes next to the superjunctions.
#pragma once

#include <vector>

struct superlink_network;

// One computational pipe: its length and the input pipe (1-based) it lies in.
struct comp_piece {
  double length = 0.0;
  int pipe = 0;
};

// The computational pipes of a superlink whose input pipes have the given
// lengths (in order from the upstream end), listed from the upstream end.
// The pieces of every input pipe add up to its length.
std::vector<comp_piece> cut_superlink(const std::vector<double>& lengths);

// Cuts every superlink of net in place: pipe and node tables rewritten with
// the computational pipes and nodes (inner nodes on the straight line between
// the input nodes, without inlet, area or cell), dxc, superlink_cnodes,
// otc_node and otc_pipe filled, max_nnodes and max_dim raised. The node
// tables grow to the rows the longest cut superlink needs. Returns false
// when memory for larger tables cannot be had (code 4000 stored).
bool cut_computational_pipes(superlink_network& net);
