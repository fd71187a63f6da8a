/*
 * Hands channel nodes over to a lake that floods them and takes them back when the lake has
 * withdrawn, moving their water with them. Each call first sums how much of every node lies in
 * lake cells, then captures from the downstream end upward, then releases from the upstream end
 * downward. status_node is 1 for a node held by a lake, and nx shrinks and grows so that the live
 * nodes of a link stay 1..nx. Lake volumes are booked here, while lake_elev is only read.
 */
#include "channel/lake_capture.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "channel/ex_section.h"
#include "input/mapping_table_file.h"

namespace {

bool is_lake_or_structure(int type) { return (type & (ltype_lake | ltype_structure)) != 0; }

bool is_overtaken(int type) {
  return (type & ltype_overtaken) != 0 && (type & (ltype_trapezoid | ltype_breakpoint)) != 0;
}

// The lake that takes or gives the water of a node of `link`: the lake of
// the downstream link, or, for an overtaken link whose downstream link has
// come back already, its own lake. 0 when there is none.
int lake_of(const channel_network& net, int link) {
  const int num_lakes = net.lakes.num_lakes;
  const int ds = net.dslink[link];
  int lake = net.holds_link(ds) ? net.lakes.lake2link[ds] : 0;
  if ((lake < 1 || lake > num_lakes) && is_overtaken(net.ltype[link])) lake = net.lakes.lake2link[link];
  return lake >= 1 && lake <= num_lakes ? lake : 0;
}

bool fail(const std::string& text) { return chan_stop({}, text); }

// Going from high link numbers to low lets a taken link open the way for an upstream link with a
// lower number in the same call. Within a link only an unbroken run from the downstream end can be
// taken: one node that stays blocks those above it.
void capture(channel_network& net, channel_state& st) {
  for (int link = net.num_links - 1; link >= 1; --link) {
    if (!is_routed_link(net.ltype[link])) continue;
    const int ds = net.dslink[link];
    const bool ds_taken = net.holds_link(ds) && (st.status_node[1][ds] == 1 || is_overtaken(net.ltype[ds]) ||
                                                 (net.ltype[ds] & ltype_lake) != 0);
    for (int node = net.nx[link]; node >= 1; --node) {
      const double share = st.pct_flooded[node][link];
      // The window around 1 allows for rounded shares in the file, such as three pieces of 0.3333
      // adding up to 0.9999.
      if (!(share > 0.999 && share < 1.001) || st.status_node[node][link] != 0) continue;
      const bool below_taken = node == net.nx[link] ? ds_taken : st.status_node[node + 1][link] == 1;
      if (!below_taken) continue;
      const int lake = lake_of(net, link);
      if (lake == 0) continue;  // no lake to take the water: the node stays
      st.status_node[node][link] = 1;
      // The volume must be taken before the area is cleared below: 50 m of channel with 4 m2 of
      // flow gives the lake 200 m3.
      const double volume = net.chan_dx[link] * st.area[node][link];
      st.lake_volume[lake] += volume;
      st.lake_in_dv[lake] += volume;
      st.area[node][link] = st.qp[node][link] = st.yp[node][link] = st.chan_depth[node][link] = 0.0;
      --net.nx[link];
      std::printf("node taken: [%d][%d] lake_elev: %7.2lf, dslink:%d nx: %d\n", node, link, st.lake_elev[lake], ds,
                  net.nx[link]);
      if (net.nx[link] == 0) {
        std::printf("***TORVA  has overtaken link: %d***\n", link);
        net.ltype[link] |= ltype_overtaken;
        // The lake is remembered on the link itself, because the downstream link may be released
        // first and then no longer leads to it.
        net.lakes.lake2link[link] = lake;
      }
    }
  }
}

// A node needs a flooded share of 0 to be released but about 1 to be captured, so a partly flooded
// node keeps its present state and does not switch back and forth.
bool release(channel_network& net, channel_state& st) {
  for (int link = 1; link <= net.num_links - 1; ++link) {
    const int type = net.ltype[link];
    if (is_lake_or_structure(type)) continue;
    if (is_overtaken(type) && st.pct_flooded[1][link] > 1e-16) continue;
    const int first = net.nx[link] + 1;
    for (int node = first; node <= net.og_nx1[link]; ++node) {
      if (st.status_node[node][link] != 1 || st.pct_flooded[node][link] != 0.0) continue;
      // The node above must already be back in the stream; as the loop runs downstream, one
      // release can let the next node follow at once.
      if (node > 1 && st.status_node[node - 1][link] != 0) continue;
      const int lake = lake_of(net, link);
      if (lake == 0) continue;  // no lake to give the water back: the node waits
      st.status_node[node][link] = 0;
      // The first node to return makes the link a stream again. The lake was looked up above,
      // before this entry is cleared.
      if (net.nx[link] == 0) {
        net.ltype[link] &= ~ltype_overtaken;
        net.lakes.lake2link[link] = 0;
      }
      if (net.nx[link] < net.og_nx1[link]) ++net.nx[link];
      const double bed = net.bel[node][link];
      double depth = st.lake_elev[lake] - bed;
      // The lake level sets the depth while it is above the bed. Otherwise the surface of the node
      // above is carried over, with 0.01 as fallback: bed 100.0, lake 99.8 and upstream surface
      // 100.3 give a depth of 0.3.
      if (depth < 0.0) {
        depth = node == 1 ? 0.01 : st.yp[node - 1][link] - bed;
        if (depth < 0.0) depth = 0.01;
      }
      if (std::isnan(depth))
        return fail(format_text("In ex_flow_route A:  Channel depth is not a number at link %d node %d\n", link,
                                   node));
      st.yp[node][link] = bed + depth;
      // Computes the node's area from the yp just set. nx must already count the node, or the
      // section pass would leave it out and the volume below would be wrong. The pass covers all
      // links with a section, not just this node.
      if (!ex_section(net, st, section_from_surface, st.area)) return false;
      const double volume = net.chan_dx[link] * st.area[node][link];
      st.lake_volume[lake] -= volume;
      st.lake_out_dv[lake] += volume;
      std::printf("node released:[%d][%d], elev:%.1lf, depth:%.3lf, lakeelev:%.1lf, dslink:%d,nx: %d, nx1_og: %d\n",
                  net.nx[link], link, bed, depth, st.lake_elev[lake], net.dslink[link], net.nx[link],
                  net.og_nx1[link]);
    }
  }
  return true;
}

}  // namespace

void flooded_shares(const channel_network& net, channel_state& st) {
  for (int link = 1; link <= net.num_links; ++link) {
    if (is_lake_or_structure(net.ltype[link])) continue;
    // Clears up to the full node count and not just nx, because release needs fresh shares for the
    // nodes a lake holds.
    for (int node = 1; node <= net.og_nx1[link] && node < net.node_extent; ++node) st.pct_flooded[node][link] = 0.0;
  }
  const grid_stream_tables& g = net.gst;
  const int cells = static_cast<int>(st.lake_mask.size()) - 1;
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      if (!net.holds_link(link) || is_lake_or_structure(net.ltype[link])) continue;
      if (cell < 1 || cell > cells || st.lake_mask[cell] <= 0) continue;
      double& share = st.pct_flooded[node][link];
      share += g.gst_pct[i][k];
      // Too large a sum is only reported; the node then lies outside the capture window and is not
      // taken.
      if (share > 1.001)
        std::printf("Problem with the stream capturing routine, verify channel setup [%d][%d]:%.10lf\n", node, link,
                    share);
    }
}

// The shares must come first, as both steps decide by them. A node captured here has a share near
// 1, so the release that follows does not give it straight back.
bool lake_capture_release(channel_network& net, channel_state& st) {
  flooded_shares(net, st);
  capture(net, st);
  return release(net, st);
}
