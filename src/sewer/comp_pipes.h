// Computational pipes: the pipes of a superlink as the solver takes them.
// With SUPERLINK_C_OPT they are first cut into pieces of 10, 20, 50 and 100 m
// graded from both ends toward the middle, so that the solver works with
// short pipes next to the superjunctions; then, with or without it, every
// piece longer than a set length is cut into equal shorter ones.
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

// Longest computational pipe (m). A single computational pipe of a few
// hundred metres cannot carry a storm wave or the draw-down above a free
// outfall: it spreads the wave's peak and carries the outfall's depth up the
// whole pipe. Cut to this length, halving the pieces again moves a storm's
// outfall peak and the pipes' depths by under 1 % (ARCHITECTURE.md gives the
// study), so results no longer depend on how long the pipes were drawn.
inline constexpr double comp_pipe_longest = 25.0;

// The pieces with each one longer than `longest` cut into equal parts no
// longer than it, in order; where that would give more than `most` pieces the
// length grows until they fit, and pieces already beyond `most` stay as they
// are. A length of 0 or less cuts nothing.
std::vector<comp_piece> limit_piece_length(const std::vector<comp_piece>& pieces, double longest, int most);

// Cuts every superlink of net in place: with `graded` its pipes first take
// the graded pieces of cut_superlink, then every piece is limited to
// `longest` (0: no limit). Pipe and node tables are rewritten with the
// computational pipes and nodes (inner nodes on the straight line between
// the input nodes, without inlet, area or cell), dxc, superlink_cnodes,
// otc_node and otc_pipe filled, max_nnodes and max_dim raised; each piece
// keeps its input pipe's section, slope and roughness, so the superlink's
// length, fall and storage stay those of its pipes. The node tables grow to
// the rows the longest cut superlink needs. Returns false when memory for
// larger tables cannot be had (code 4000 stored).
bool cut_computational_pipes(superlink_network& net, bool graded, double longest);
