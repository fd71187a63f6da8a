/*
 * Converts between head and stored water for manholes whose shaft and pond fill together, and
 * gives the solver a storage width that agrees with that storage. The general formulas take plain
 * areas and levels; the junction and node functions fetch these from the network and the work
 * state and pass them on. A pond area that is missing or not positive means no pond. Junctions
 * work in heads, inner nodes in depths above their invert.
 */
#include "sewer/manhole_pond.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "sewer/superlink_network.h"
#include "sewer/superlink_work.h"

double pooled_level(double plan, double pond_area, double rim, double head, double water) {
  const double width = plan + pond_area;
  // The negated test also catches a width that is not a number; the head is then returned
  // unchanged.
  if (!(width > 0.0)) return head;
  // plan (L - head) + pond (L - rim) = water
  return (water + plan * head + pond_area * rim) / width;
}

double level_holding(double plan, double pond_area, double bottom, double rim, double water) {
  if (!(water > 0.0)) return bottom;
  // Storage is linear between the lower and the higher of bottom and rim,
  // and linear again above both.
  const double low = std::min(bottom, rim), high = std::max(bottom, rim);
  const double first = bottom <= rim ? plan : pond_area;
  const double at_high = shaft_and_pond_water(plan, pond_area, bottom, rim, high);
  // With plan 2, pond 100, bottom 0 and rim 3, at_high is 6: 4 m3 stand at 4 / 2 = 2, and 106 m3
  // at 3 + 100 / 102, about 3.98. A zero area below skips this division.
  if (water <= at_high && first > 0.0) return low + water / first;
  const double width = plan + pond_area;
  if (!(width > 0.0)) return bottom;
  return high + (water - at_high) / width;
}

double junction_water(const superlink_network& net, const superlink_work& w, int j, double head) {
  const auto J = static_cast<std::size_t>(j);
  const double pond = J < w.pond_area.size() ? w.pond_area[J] : 0.0;
  return shaft_and_pond_water(net.As_sjunc[J], pond, net.junc_bottom[J], net.ground_elev[J], head);
}

double junction_level_holding(const superlink_network& net, const superlink_work& w, int j, double water) {
  const auto J = static_cast<std::size_t>(j);
  const double pond = J < w.pond_area.size() ? w.pond_area[J] : 0.0;
  return level_holding(net.As_sjunc[J], pond, net.junc_bottom[J], net.ground_elev[J], water);
}

double node_pond_water(const superlink_network& net, int l, const superlink_state& s, std::size_t k, double y) {
  if (k >= s.pond_area.size() || !(s.pond_area[k] > 0.0)) return 0.0;
  return pond_volume(s.pond_area[k], node_rim_depth(net, l, k), y);
}

double pond_store_width(double plan, double pond_area, double rim, double h0, double h1, bool between) {
  // This width times the head change equals the water taken up. With plan 2, pond 100 and rim 3,
  // going from 2.9 to 3.1 gives 2 + 10 / 0.2 = 52. Nearly equal heads would divide by almost zero,
  // so they use the width at h0.
  if (between && std::fabs(h1 - h0) > 1e-9)
    return plan + (pond_volume(pond_area, rim, h1) - pond_volume(pond_area, rim, h0)) / (h1 - h0);
  return h0 >= rim ? plan + pond_area : plan;
}

double junction_store_width(const superlink_network& net, const superlink_work& w, int j) {
  const auto J = static_cast<std::size_t>(j);
  const double plan = net.As_sjunc[J];
  if (J >= w.pond_area.size() || !(w.pond_area[J] > 0.0)) return plan;
  return pond_store_width(plan, w.pond_area[J], net.ground_elev[J], net.sjunc_head[J], w.head_guess[J], w.head_secant);
}

double node_rim_depth(const superlink_network& net, int l, std::size_t k) {
  const auto L = static_cast<std::size_t>(l);
  return net.node_ground_elev[k][L] - net.slink_node_Zinv[k][L];
}

double node_pond_store_width(const superlink_network& net, int l, const superlink_state& s, std::size_t k) {
  const auto L = static_cast<std::size_t>(l);
  return pond_store_width(net.As[k][L], s.pond_area[k], node_rim_depth(net, l, k), net.slink_node_depth[k][L],
                          s.y_guess[k], s.secant);
}
