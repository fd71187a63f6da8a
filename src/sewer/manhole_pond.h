// The pond of a surcharged manhole. With HIGH_HEAD_RELEASE the water that
// rises above the rim of an inlet junction, or above the ground of a
// superlink's inner node, spreads over its cell: above the rim the manhole
// stores over its plan area and the cell's together, and the water above
// the rim stands on the cell between updates. An update takes the cell's
// water of a manhole that stands at its rim into the manhole (one level for
// shaft and pond), solves the network with the pond's area, and puts the
// pond back on the cell; only the difference crosses the balance, as a
// capture or a release, so the pond returns to the pipes as the head falls
// without being taken in and given out again.
#pragma once

#include <cstddef>

#include "sewer/superlink_network.h"
#include "sewer/superlink_work.h"

// Water standing above the rim at a head (m3).
inline double pond_volume(double pond_area, double rim, double head) {
  return head > rim ? pond_area * (head - rim) : 0.0;
}

// Water a junction of plan area `plan` holds at head `head` above its
// bottom, with the pond above its rim (m3).
inline double shaft_and_pond_water(double plan, double pond_area, double bottom, double rim, double head) {
  return plan * (head > bottom ? head - bottom : 0.0) + pond_volume(pond_area, rim, head);
}

// The head at which that junction holds `water` m3: the inverse of
// shaft_and_pond_water, never below its bottom (its bottom when it has no
// area to hold water in).
double level_holding(double plan, double pond_area, double bottom, double rim, double water);

// Water superjunction j holds at head `head`, its pond (if it has one this
// update) included, and the head at which it holds `water` (m3).
double junction_water(const superlink_network& net, const superlink_work& w, int j, double head);
double junction_level_holding(const superlink_network& net, const superlink_work& w, int j, double water);

// Water the pond of inner node k of superlink l holds at depth y (m3; 0
// without a pond this update).
double node_pond_water(const superlink_network& net, int l, const superlink_state& s, std::size_t k, double y);

// The level at which a junction of plan area `plan` and head `head` (at or
// above its rim) stands once `water` m3 of its cell's water has joined it.
double pooled_level(double plan, double pond_area, double rim, double head, double water);

// Storage width of the junction between heads h0 and h1 (m2): the water
// it takes up between them per metre; without a second head, its width at
// h0 (the pond's area counts from the rim up).
double pond_store_width(double plan, double pond_area, double rim, double h0, double h1, bool between);

// The storage width of superjunction j in the system (m2): its plan area,
// with a pond its width between its head and the guess of its next head.
double junction_store_width(const superlink_network& net, const superlink_work& w, int j);

// The plan storage width of a ponded inner node k of superlink l: its plan
// area and its pond's width between its depth and the guess of its next
// depth.
double node_pond_store_width(const superlink_network& net, int l, const superlink_state& s, std::size_t k);

// The plan storage width of node k of superlink l in its continuity (m2):
// its plan area, with a pond node_pond_store_width (the pipes' half widths
// are added apart). Inline: the coefficients ask it of every node each solve.
inline double node_store_width(const superlink_network& net, int l, const superlink_state& s, std::size_t k) {
  if (k >= s.pond_area.size() || !(s.pond_area[k] > 0.0)) return net.As[k][static_cast<std::size_t>(l)];
  return node_pond_store_width(net, l, s, k);
}

// Ground of inner node k of superlink l as a depth above its invert (m).
double node_rim_depth(const superlink_network& net, int l, std::size_t k);
