#include "channel/link_area_update.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_network.h"
#include "input/time_series.h"

namespace {

// Inflow from the links upstream of `link` over their last nodes, m3/s.
double upstream_inflow(const channel_network& net, const array2d<double>& flow, int link) {
  double q = 0.0;
  for (int k = 1; k <= net.ndep[link]; ++k) {
    const int m = net.uslinks[link][k];
    if (!net.holds_link(m) || net.nx[m] < 1) continue;  // an overtaken link passes nothing here
    q += flow[net.nx[m]][m];
  }
  return q;
}

}  // namespace

double link_area_update(const channel_network& net, const area_inputs& in, const array2d<double>& flow,
                        array2d<double>& area, double dt, double step_dt) {
  double sewer_added = 0.0;
  const int last = net.num_links;
  // Outlets whose volume and receiving node are all given.
  int sewer_count = 0;
  if (in.sewer.outflow_vol && in.sewer.node && in.sewer.link) {
    const std::size_t held =
        std::min({in.sewer.outflow_vol->size(), in.sewer.node->size(), in.sewer.link->size()});
    sewer_count = held > 0 ? std::min(in.sewer.count, static_cast<int>(held) - 1) : 0;
  }
  for (int link = 1; link <= net.num_links; ++link) {
    if (!is_routed_link(net.ltype[link])) continue;
    const double dx = net.chan_dx[link];
    for (int j = 1; j <= net.nx[link]; ++j) {
      if (in.head_bound && link == last && j == net.nx[link]) continue;  // the boundary holds the outlet
      const double v0 = dx * area[j][link];
      const double qlat = in.qlat ? (*in.qlat)[j][link] : 0.0;
      double w;
      if (j > 1)
        w = dt * (flow[j - 1][link] - flow[j][link] + dx * qlat);
      else if (net.ndep[link] > 0)
        w = dt * (upstream_inflow(net, flow, link) + dx * qlat - flow[1][link]);
      else
        w = dt * (dx * qlat - flow[1][link] + in.first_order_chan_q);
      const std::size_t slot = static_cast<std::size_t>(j + link * net.node_extent);
      if (in.point_flow && slot < in.point_flow->size()) w += dt * (*in.point_flow)[slot];
      if (sewer_count > 0 && step_dt > 0.0)
        for (int s = 1; s <= sewer_count; ++s) {
          const double vol = (*in.sewer.outflow_vol)[s];
          if ((*in.sewer.node)[s] != j || (*in.sewer.link)[s] != link || std::fabs(vol) <= 1e-16) continue;
          w += dt * vol / step_dt;
          sewer_added += dt * vol / step_dt;
        }
      if (net.stream_pointsource) {
        const time_series* series = net.stream_pointsource[j][link];
        if (series) w += dt * time_series_value(in.now, series);
      }
      if (in.qriv) {
        double& s = (*in.qriv)[j][link];
        if (s < 0.0 && s * dt * dx + w + v0 < 0.0) {
          // The node loses what it holds after the flows, and no more: when the
          // flows alone empty it the seepage stops (never turned into a gain).
          const double held = w < 0.0 ? w + v0 : v0;
          s = held > 0.0 ? -held / (dx * dt) : 0.0;
        }
        area[j][link] = (w + dt * s * dx + v0) / dx;
      } else {
        area[j][link] = (w + v0) / dx;
      }
    }
  }
  return sewer_added;
}
