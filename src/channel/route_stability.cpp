#include "channel/route_stability.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_network.h"
#include "channel/ex_section.h"
#include "channel/link_flows.h"
#include "surface/substep_control.h"

namespace channel_stability {

face_flow manning_face(double conv_up, double dH, double length) {
  face_flow f;
  if (!(length > 0.0) || !(conv_up > 0.0)) return f;
  const double drop = std::fabs(dH);
  f.q = conv_up * std::sqrt(drop / length);
  f.k = f.q / (2.0 * std::max(drop, flat_slope * length));
  return f;
}

double node_rate(double celerity, double k_sum, double top_width, double dx) {
  if (!(dx > 0.0)) return 0.0;
  const double levelling = top_width > 0.0 ? k_sum / top_width : 0.0;
  return (celerity + levelling) / dx;
}

int stable_divisions(double dt, double rate) {
  const double parts = dt * rate / stable_fraction;
  if (!(parts > 1.0)) return 1;
  // A part this small is refused by the sub-step clock anyway.
  if (!(parts < 2.0e9)) return 2000000000;
  return static_cast<int>(std::ceil(parts));
}

namespace {

using overland::kinematic_celerity;

// The face between node (j1, l1) upstream and node (j2, l2) downstream,
// `length` apart; `up_first` is set when the water runs from the first
// node to the second.
face_flow node_face(const channel_state& st, int j1, int l1, int j2, int l2,
                    double length, bool& up_first) {
  const double dH = st.yp[j1][l1] - st.yp[j2][l2];
  up_first = dH >= 0.0;
  return manning_face(up_first ? st.conv[j1][l1] : st.conv[j2][l2], dH, length);
}

// Celerity (m/s) of a face's flow q leaving node (j, link).
double celerity_from(const channel_state& st, double q, int j, int link) {
  const double a = st.area[j][link];
  return a > 1e-16 ? kinematic_celerity(q, a) : 0.0;
}

}  // namespace

double network_rate(const channel_network& net, const channel_state& st, bool head_bound) {
  double worst = 0.0;
  const int last = net.num_links;
  for (int link = 1; link <= net.num_links; ++link) {
    if (!is_routed_link(net.ltype[link])) continue;
    const int n = net.nx[link];
    if (n < 1) continue;
    const double dx = net.chan_dx[link];
    // The top width of a trapezoid node is worked out here, of a table node
    // by its section.
    const bool trapezoid = (net.ltype[link] & ltype_trapezoid) != 0;
    const int geometry = section_geometry_link(net, link);
    auto top_width = [&](int j, double depth) {
      return trapezoid ? trapezoid_top_width(net.bottom[j][geometry], net.sslope[j][geometry], depth)
                       : node_top_width(net, link, j, depth);
    };
    // Faces into node 1 from the links above it.
    double k_above = 0.0, c_next = 0.0;
    for (int u = 1; u <= net.ndep[link]; ++u) {
      const int m = net.uslinks[link][u];
      if (!net.holds_link(m) || !is_routed_link(net.ltype[m]) || net.nx[m] < 1) continue;
      bool down = true;
      const face_flow f = node_face(st, net.nx[m], m, 1, link, 0.5 * (net.chan_dx[m] + dx), down);
      k_above += f.k;
      if (!down) c_next = std::max(c_next, celerity_from(st, f.q, 1, link));
    }
    for (int j = 1; j <= n; ++j) {
      double c = c_next, k_below = 0.0;
      c_next = 0.0;
      const bool outlet = link == last && j == n;
      if (outlet && head_bound) break;  // the boundary holds the outlet node
      if (j < n) {
        bool down = true;
        const face_flow f = node_face(st, j, link, j + 1, link, dx, down);
        k_below = f.k;
        if (down)
          c = std::max(c, celerity_from(st, f.q, j, link));
        else
          c_next = celerity_from(st, f.q, j + 1, link);
      } else if (outlet) {
        // Normal-depth outflow: the wave leaves, nothing levels.
        const double S0 = n > 1 ? (net.bel[n - 1][link] - net.bel[n][link]) / dx : 0.0;
        if (S0 > 0.0) c = std::max(c, celerity_from(st, std::sqrt(S0) * st.conv[n][link], n, link));
      } else {
        const int d = net.dslink[link];
        double level = 0.0;
        if (net.holds_link(d) && is_routed_link(net.ltype[d]) && net.nx[d] >= 1) {
          bool down = true;
          const face_flow f = node_face(st, n, link, 1, d, 0.5 * (net.chan_dx[d] + dx), down);
          k_below = f.k;
          if (down) c = std::max(c, celerity_from(st, f.q, n, link));
        } else if (net.holds_link(d) && (net.ltype[d] & (ltype_lake | ltype_overtaken)) != 0 &&
                   link_lake_level(net, st, d, level) && st.yp[n][link] > level) {
          // Into a lake whose level the node does not move.
          const face_flow f = manning_face(st.conv[n][link], st.yp[n][link] - level, 2.0 * dx);
          k_below = f.k;
          c = std::max(c, celerity_from(st, f.q, n, link));
        }
        // A structure passes no more than the node holds over the sub-step.
      }
      const double depth = std::max(st.chan_depth[j][link], wet_depth);
      worst = std::max(worst, node_rate(c, k_above + k_below, top_width(j, depth), dx));
      k_above = k_below;
    }
  }
  return worst;
}

}  // namespace channel_stability
