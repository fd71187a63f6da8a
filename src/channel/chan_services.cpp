// What event control reads of the channel network.
#include "channel/channel_steps.h"

#include "channel/channel_record.h"
#include "channel/ex_section.h"

namespace {

bool has_nodes(const channel_record& ch) { return ch.num_links > 0 && ch.yp && ch.qp && ch.bel; }

}  // namespace

// The test is strict, so a lake standing exactly at its minimum level does not count. A true
// result makes channel_clock_setup mark the channel as holding water and start its clock at once.
bool chan_lake_above_min(const channel_record& ch) {
  if (!ch.chan_lakes_on || !ch.lake_elev || !ch.lakes.minwse) return false;
  for (int k = 1; k <= ch.lakes.num_lakes; ++k)
    if (ch.lake_elev[k] > ch.lakes.minwse[k]) return true;
  return false;
}

chan_extremes chan_flow_extremes(const channel_record& ch) {
  chan_extremes e;
  if (!has_nodes(ch)) return e;
  for (int j = 1; j <= ch.num_links; ++j)
    for (int i = 1; i <= ch.nx[j]; ++i) {
      const double d = ch.yp[i][j] - ch.bel[i][j], q = ch.qp[i][j];
      // Strict comparisons keep the first node met, in link then node order, when several share an
      // extreme.
      if (d > e.max_depth) e.max_depth = d, e.max_depth_node = i, e.max_depth_link = j;
      if (d < e.min_depth) e.min_depth = d, e.min_depth_node = i, e.min_depth_link = j;
      if (q > e.max_q) e.max_q = q, e.max_q_node = i, e.max_q_link = j;
      if (q < e.min_q) e.min_q = q, e.min_q_node = i, e.min_q_link = j;
    }
  return e;
}

double chan_node_discharge(const channel_record& ch, int link, int node) {
  // holds_link comes before nx[link] is read, so a bad link number never indexes the array; the
  // 0.0 returned looks the same as a node without flow.
  if (!has_nodes(ch) || !ch.holds_link(link) || node < 1 || node > ch.nx[link]) return 0.0;
  return ch.qp[node][link];
}

bool chan_flow_above(const channel_record& ch, double q) {
  if (!has_nodes(ch)) return false;
  for (int j = 1; j <= ch.num_links; ++j)
    for (int i = 1; i <= ch.nx[j]; ++i)
      if (ch.qp[i][j] > q) return true;
  return false;
}

double chan_storage_volume(const channel_record& ch) {
  if (!ch.chan_explicit || !ch.area || ch.num_links < 1) return 0.0;
  double v = 0.0;
  for (int j = 1; j <= ch.num_links; ++j) {
    if (!is_routed_link(ch.ltype[j])) continue;
    // Each node carries a full chan_dx of its link: three nodes of area 2 at spacing 10 give 60.
    for (int i = 1; i <= ch.nx[j]; ++i) v += ch.area[i][j] * ch.chan_dx[j];
  }
  return v;
}

double chan_lake_volume_total(const channel_record& ch) {
  if (!ch.chan_lakes_on || !ch.lake_volume) return 0.0;
  double v = 0.0;
  for (int k = 1; k <= ch.lakes.num_lakes; ++k) v += ch.lake_volume[k];
  return v;
}

bool reset_channel_flow(channel_record& ch) {
  // Nothing to reset counts as success, because channel_start_event leaves before taking the
  // initial volumes on false.
  if (!has_nodes(ch) || !ch.area || !ch.chan_depth) return true;
  for (int j = 1; j <= ch.num_links; ++j) {
    if (!is_routed_link(ch.ltype[j])) continue;
    for (int i = 1; i <= ch.nx[j]; ++i) {
      ch.qp[i][j] = 0.0;
      ch.yp[i][j] = ch.bel[i][j];
      ch.chan_depth[i][j] = 0.0;
      if (ch.qlat) ch.qlat[i][j] = 0.0;
    }
  }
  // This must follow the loop, which may just have emptied the last node of the last link. With a
  // bed at 10 and bound_depth 0.5 the surface there becomes 10.5.
  if (ch.head_bound) {
    const int link = ch.num_links, node = ch.nx[link];
    ch.yp[node][link] = ch.bel[node][link] + ch.bound_depth;
    ch.chan_depth[node][link] = ch.bound_depth;
  }
  channel_network& net = ch;
  channel_state& st = ch;
  return ex_section(net, st, section_from_surface, st.area);
}
