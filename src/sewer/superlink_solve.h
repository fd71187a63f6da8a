// Hydraulics of one superlink update: every superlink is reduced, by a
// recurrence from each end over its linearised pipe momentum and node
// continuity equations, to two relations that give its end discharges from
// the heads of its two superjunctions; the continuity of the superjunctions
// then forms a sparse system in the heads; the node depths and pipe
// discharges inside every superlink follow from the new heads.
#pragma once

#include <cstddef>

#include "sewer/superlink_work.h"

struct superlink_network;

inline constexpr double sl_gravity = 9.81;

// Works out the section of pipe p of superlink l at depth y and keeps it in
// m in place of the oldest one kept.
const end_section& keep_pipe_end_section(const superlink_network& net, int l, std::size_t p, section_memo& m,
                                           double y);

// Section (slot included) of pipe p of superlink l at depth y of its node k,
// p or p + 1; kept in s.sections for the next solves at the same depth.
inline const end_section& pipe_end_section(const superlink_network& net, int l, const superlink_state& s,
                                             std::size_t p, std::size_t k, double y) {
  section_memo* m = s.sections + (2 * (p - 1) + (k == p ? 0 : 1));
  m -= m->share;
  for (int i = 0; i < section_memo::size; ++i)
    if (m->y[i] == y) return m->at[i];
  return keep_pipe_end_section(net, l, p, *m, y);
}

// Pipes k - 1 and k of a superlink have one section at node k (2..n): the
// same section routine's answer at every depth, kept once.
inline bool node_section_shared(const superlink_state& s, std::size_t k) { return s.sections[2 * (k - 1)].share != 0; }

// Lets the pipes of superlink l that meet at a node with one section keep
// their sections there once (section_memo::share); once per run, after the
// state's sections are placed.
void share_node_sections(const superlink_network& net, int l, superlink_state& s);

// Pipe geometry, momentum and continuity coefficients and both recurrences of
// superlink l (s.n pipes) over a step of dt seconds, from the node depths and
// inflows of the network and the discharges s.Q of the previous update.
// The sections of nodes drier than 0.0001 m are taken at that depth; their
// water is not raised to it.
void superlink_coefficients(superlink_network& net, int l, superlink_state& s, double dt);

// End relations and end-discharge relations of superlink l from the heads of
// its superjunctions and the end discharges of the previous update. False
// when a control-depth routine failed (its lines printed; code 4000 stored).
bool superlink_end_relations(const superlink_network& net, int l, superlink_state& s);

// The storage of an end node of a superlink per metre of depth (m2), as its
// continuity counts it: the end pipe's top width times half its length, and
// the node's plan area.
double end_storage_width(const superlink_state& s, bool upstream);

// The end nodes of a superlink belong to its superjunctions: the water they
// take up as the end depths change, those depths following the
// heads and end discharges by the end relations, enters the continuity of
// every superjunction that is not a fixed head.
void add_end_storage(const superlink_network& net, superlink_work& w, int l, double dt);

// Analyses the pattern of the superjunction system (one row per
// superjunction, entries between the two superjunctions of every superlink)
// and finds each superlink's entries in it; once per run. False when a
// superlink names a superjunction outside the network.
bool prepare_superjunction_system(const superlink_network& net, superlink_work& w);

// Assembles and solves the superjunction heads; false with code 134 stored
// for a singular system. Heads more than 1 mm below a junction bottom are
// raised to it.
bool solve_superjunctions(superlink_network& net, superlink_work& w, double dt);

// End discharges, node depths and pipe discharges of superlink l from the
// new heads.
void superlink_back_substitute(superlink_network& net, int l, superlink_state& s);

// The whole hydraulics of one update; false after a failure (code stored).
bool superlink_hydraulics(superlink_network& net, superlink_work& w, double dt);
