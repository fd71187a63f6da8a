// What event control reads of the channel network.
#include "channel/channel_steps.h"

#include "channel/ex_section.h"
#include "run/model_state.h"

namespace {

bool has_nodes(const model_state& ms) { return ms.num_links > 0 && ms.yp && ms.qp && ms.bel; }

}  // namespace

bool chan_lake_above_min(const model_state& ms) {
  if (!ms.chan_lakes_on || !ms.lake_elev || !ms.lakes.minwse) return false;
  for (int k = 1; k <= ms.lakes.num_lakes; ++k)
    if (ms.lake_elev[k] > ms.lakes.minwse[k]) return true;
  return false;
}

chan_extremes chan_flow_extremes(const model_state& ms) {
  chan_extremes e;
  if (!has_nodes(ms)) return e;
  for (int j = 1; j <= ms.num_links; ++j)
    for (int i = 1; i <= ms.nx[j]; ++i) {
      const double d = ms.yp[i][j] - ms.bel[i][j], q = ms.qp[i][j];
      if (d > e.max_depth) e.max_depth = d, e.max_depth_node = i, e.max_depth_link = j;
      if (d < e.min_depth) e.min_depth = d, e.min_depth_node = i, e.min_depth_link = j;
      if (q > e.max_q) e.max_q = q, e.max_q_node = i, e.max_q_link = j;
      if (q < e.min_q) e.min_q = q, e.min_q_node = i, e.min_q_link = j;
    }
  return e;
}

double chan_node_discharge(const model_state& ms, int link, int node) {
  if (!has_nodes(ms) || !ms.holds_link(link) || node < 1 || node > ms.nx[link]) return 0.0;
  return ms.qp[node][link];
}

bool chan_flow_above(const model_state& ms, double q) {
  if (!has_nodes(ms)) return false;
  for (int j = 1; j <= ms.num_links; ++j)
    for (int i = 1; i <= ms.nx[j]; ++i)
      if (ms.qp[i][j] > q) return true;
  return false;
}

double chan_storage_volume(const model_state& ms) {
  if (!ms.chan_explicit || !ms.area || ms.num_links < 1) return 0.0;
  double v = 0.0;
  for (int j = 1; j <= ms.num_links; ++j) {
    if (!is_routed_link(ms.ltype[j])) continue;
    for (int i = 1; i <= ms.nx[j]; ++i) v += ms.area[i][j] * ms.chan_dx[j];
  }
  return v;
}

double chan_lake_volume_total(const model_state& ms) {
  if (!ms.chan_lakes_on || !ms.lake_volume) return 0.0;
  double v = 0.0;
  for (int k = 1; k <= ms.lakes.num_lakes; ++k) v += ms.lake_volume[k];
  return v;
}

bool reset_channel_flow(model_state& ms) {
  if (!has_nodes(ms) || !ms.area || !ms.chan_depth) return true;
  for (int j = 1; j <= ms.num_links; ++j) {
    if (!is_routed_link(ms.ltype[j])) continue;
    for (int i = 1; i <= ms.nx[j]; ++i) {
      ms.qp[i][j] = 0.0;
      ms.yp[i][j] = ms.bel[i][j];
      ms.chan_depth[i][j] = 0.0;
      if (ms.qlat) ms.qlat[i][j] = 0.0;
    }
  }
  if (ms.head_bound) {
    const int link = ms.num_links, node = ms.nx[link];
    ms.yp[node][link] = ms.bel[node][link] + ms.bound_depth;
    ms.chan_depth[node][link] = ms.bound_depth;
  }
  channel_network& net = ms;
  channel_state& st = ms;
  return ex_section(net, st, section_from_surface, st.area);
}
