/*
 * Turns the water levels and conveyances of one routing pass into discharges, walking the links
 * from the highest number down to 1. link_flows checks the last link, skips links that stand in
 * lakes and hands the rest to channel_link or structure_link. The flow array is input as well as
 * output: a channel link reads the stored flow of a structure below it, and the outlet reads the
 * node above it. A failure is reported once where it is found and then travels up as false,
 * leaving the flows already stored in place.
 */
#include "channel/link_flows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "channel/channel_network.h"
#include "channel/structure_flows.h"
#include "input/mapping_table_file.h"
#include "input/time_series.h"
#include "base/error_record.h"

namespace {

// Prints the lines, stores code 4000 and reports it; false.
bool fail(const std::string& text) {
  print_message(summary_log, text);
  std::fflush(stdout);
  error_record.set(own_message_code);
  report_error(error_record);
  return false;
}

// A code of the culvert routines that the driver reports after the step.
void leave_pending(int code) {
  // Zero returns early, so a culvert without a code does not wipe out one left pending by an
  // earlier element.
  if (code == 0) return;
  error_record.set(code);
  error_record.stop = 1;
}

// Link types are bit flags and can combine, so an overtaken link may still pass this test;
// link_flows tests the lake bits first for that reason.
bool is_channel(int ltype) { return (ltype & (ltype_trapezoid | ltype_breakpoint)) != 0; }

// Lake links and links a channel lake has overtaken hold their water in a lake.
bool in_lake(int ltype) { return (ltype & (ltype_lake | ltype_overtaken)) != 0; }

bool no_lake(int link) {
  return fail(format_text("Error in link number %d: the link stands in a channel lake, but names no lake of the "
                             "network.\n",
                             link));
}

double surface(const channel_network& net, const channel_state& st, int node, int link) {
  return net.bel[node][link] + st.chan_depth[node][link];
}

// Flow of one structure element between the levels H1 and H2; false after a
// reported culvert failure.
bool element_flow(channel_network& net, const link_flow_inputs& in, int link, int i, double H1, double H2,
                  double& q) {
  // The reference is not const because the culvert case writes its working coefficient back into
  // the network.
  struct_elem_t& e = net.struct_elem[static_cast<std::size_t>(i)];
  switch (e.type) {
    case struct_weir:
      q = weir_flow(e, H1, H2);
      return true;
    case struct_sag_weir:
      q = sag_weir_flow(e, H1, H2);
      return true;
    case struct_round_culvert:
    case struct_oval_culvert:
    case struct_rect_culvert: {
      const culvert_coefficient c = culvert_working_coef(e);
      leave_pending(c.code);
      if (c.fault != culvert_fine) {
        fail(culvert_fault_lines(c.fault, i) +
             format_text(c.evaluation == 1 ? "Error in link number: %d " : "Error in link number %d: ", link));
        return false;
      }
      // Stored before the flow call, since culv_flow gets the coefficient only through the
      // element.
      e.culvert_coef = c.coef;
      const culvert_flow f = culv_flow(e, H1, H2);
      leave_pending(f.code);
      if (f.fault != culvert_fine) {
        fail(culvert_fault_lines(f.fault, i) + format_text("Error in link number %d: ", link));
        return false;
      }
      q = f.q;
      return true;
    }
    case struct_rating_curve:
      // Rating and rule curves depend on the upstream level alone; H2 has no influence on them.
      q = elev_series_value(H1, e.rating_series);
      return true;
    case struct_scheduled_release:
      q = time_series_value(in.now, e.release_series);
      return true;
    case struct_rule_curve:
      q = elev_series_step_value(H1, e.rating_series);
      return true;
    default:
      // An element of another type adds nothing and counts as success.
      q = 0.0;
      return true;
  }
}

// A structure link: the summed flow of its elements between the water on
// its upstream side and the water on its downstream side, no more than the
// node it draws from holds over dt, stored at every node of the link.
bool structure_link(channel_network& net, const channel_state& st, const link_flow_inputs& in,
                   const array2d<double>& area, double dt, int link, array2d<double>& flow) {
  const int u = net.ndep[link] >= 1 ? net.uslinks[link][1] : 0;
  const int d = net.dslink[link];
  if (!net.holds_link(u) || !net.holds_link(d))
    return fail(format_text("Error in link number %d: a structure link needs an upstream and a downstream "
                               "link.\n",
                               link));
  // Both levels are read from a channel node or a lake, so a structure has no level to offer its
  // neighbour.
  if ((net.ltype[u] & ltype_structure) || (net.ltype[d] & ltype_structure))
    return fail(format_text("Error in link number %d: a structure must lie between channel or lake links, not "
                               "next to structure link %d.\n",
                               link, (net.ltype[u] & ltype_structure) ? u : d));
  const bool u_lake = in_lake(net.ltype[u]), d_lake = in_lake(net.ltype[d]);
  double H1 = 0.0, H2 = 0.0;
  if (u_lake) {
    // The report names the neighbour link, because the missing lake number belongs to it and not
    // to the structure.
    if (!link_lake_level(net, st, u, H1)) return no_lake(u);
  } else {
    // Without this check a link without nodes would have its level read at index 0, outside the
    // nodes 1..nx.
    if (net.nx[u] < 1)
      return fail(format_text("Error in link number %d: its upstream link %d has no computational node.\n", link, u));
    H1 = st.yp[net.nx[u]][u];
  }
  if (d_lake) {
    if (!link_lake_level(net, st, d, H2)) return no_lake(d);
  } else {
    H2 = st.yp[1][d];
  }

  double Q = 0.0;
  // A structure link without an entry or with an empty element range keeps Q at 0, and that zero
  // is still stored.
  if (static_cast<std::size_t>(link) < net.link_structs.size()) {
    const link_struct& ls = net.link_structs[static_cast<std::size_t>(link)];
    const int last = std::min(ls.last_elem, static_cast<int>(net.struct_elem.size()) - 1);
    // Element numbers start at 1 and the last one is cut to the table's size, so a range reaching
    // beyond it is shortened, not read out of bounds.
    for (int i = std::max(ls.first_elem, 1); i <= last; ++i) {
      const std::string problem = structure_element_problem(net.struct_elem[static_cast<std::size_t>(i)]);
      if (!problem.empty())
        return fail(format_text("Error in link number %d: structure element %d: ", link, i) + problem + ".\n");
      double q = 0.0;
      if (!element_flow(net, in, link, i, H1, H2, q)) return false;
      Q += q;
    }
  }
  // A structure passes no more than the node it draws from holds.
  if (dt > 0.0 && Q > 1e-16 && !u_lake) {
    const int n = net.nx[u];
    Q = std::min(Q, std::max(0.0, area[n][u]) * net.chan_dx[u] / dt);
  }
  // Negative Q runs upstream, so it draws on the first node of the downstream link.
  if (dt > 0.0 && Q < -1e-16 && !d_lake) Q = std::max(Q, -std::max(0.0, area[1][d]) * net.chan_dx[d] / dt);
  // At least two nodes are filled even when the link has fewer, as far as the array has rows.
  const int top = std::min(std::max(2, net.nx[link]), static_cast<int>(flow.rows()) - 1);
  for (int k = 1; k <= top; ++k) flow[k][link] = Q;
  return true;
}

// Manning flow sqrt(S) x K, taking the conveyance of the node the water leaves.
double manning_flow(double S, double k_up, double k_down) {
  return S >= 0.0 ? std::sqrt(S) * k_up : -std::sqrt(-S) * k_down;
}

// Flow at the outlet node n of the last link L.
bool outlet_flow(const channel_network& net, const channel_state& st, const link_flow_inputs& in, array2d<double>& flow) {
  const int L = net.num_links, n = net.nx[L];
  if (in.head_bound) {
    // The boundary holds the outlet's depth: what reaches it leaves it.
    const array2d<double>* qlat = in.qlat ? in.qlat : (st.qlat ? &st.qlat : nullptr);
    // Needs the flow of node n - 1 from this pass, which channel_link computes before calling
    // here.
    double q = flow[n - 1][L];
    if (qlat) q += net.chan_dx[L] * (*qlat)[n][L];
    // Seepage losses are negative, so adding them lowers the outflow.
    if (in.qriv) q += net.chan_dx[L] * (*in.qriv)[n][L];
    if (in.point_flow) q += (*in.point_flow)[static_cast<std::size_t>(n) + static_cast<std::size_t>(L) * net.node_extent];
    flow[n][L] = q;
    return true;
  }
  // No node lies below the outlet, so the bed slope stands in for the water surface slope. Beds of
  // 10.0 and 9.9 m over 100 m give 0.001, and a conveyance of 200 then gives about 6.3 m3/s. A
  // level bed passes the check and gives zero flow.
  const double S0 = (net.bel[n - 1][L] - net.bel[n][L]) / net.chan_dx[L];
  if (S0 < 0.0)
    return fail(
        "The outlet slope is negative.  Make sure that the bed\n"
        "elevation of the most downstream node is lower than\n"
        "the bed elevation of the node just upstream from it.\n"
        "Program stopped.\n");
  flow[n][L] = std::sqrt(S0) * st.conv[n][L];
  return true;
}

// Flows of the nodes of channel link `link`.
bool channel_link(const channel_network& net, const channel_state& st, const link_flow_inputs& in, int link,
                 array2d<double>& flow) {
  const int n = net.nx[link];
  if (n < 1) return true;
  const bool outlet = link == net.num_links;
  if (!outlet) {
    const int d = net.dslink[link];
    if (!net.holds_link(d))
      return fail(format_text("Error in link number %d: the link has no downstream link; only the last link %d "
                                 "may end the network.\n",
                                 link, net.num_links));
    const int td = net.ltype[d];
    if (td & ltype_structure) {
      // Every node of a structure link holds the same flow, so node 1 serves as well as any other.
      flow[n][link] = flow[1][d];
    } else if (in_lake(td)) {
      double level = 0.0;
      if (!link_lake_level(net, st, d, level)) return no_lake(d);
      // The drop to the lake is spread over twice the node length: a surface 0.4 m above the lake
      // with 50 m nodes gives 0.4 / 100 = 0.004.
      const double S = (surface(net, st, n, link) - level) / (2.0 * net.chan_dx[link]);
      flow[n][link] = S > 0.0 ? std::sqrt(S) * st.conv[n][link] : 0.0;  // nothing flows back out of a lake
    } else {
      // Half of both node lengths is the distance between the two node centres across the
      // junction. A negative slope gives backflow, carried by the conveyance of the lower link's
      // first node.
      const double S = (surface(net, st, n, link) - surface(net, st, 1, d)) /
                       (0.5 * (net.chan_dx[d] + net.chan_dx[link]));
      flow[n][link] = manning_flow(S, st.conv[n][link], st.conv[1][d]);
    }
  }
  for (int k = n - 1; k >= 1; --k) {
    const double S = (surface(net, st, k, link) - surface(net, st, k + 1, link)) / net.chan_dx[link];
    flow[k][link] = manning_flow(S, st.conv[k][link], st.conv[k + 1][link]);
  }
  return outlet ? outlet_flow(net, st, in, flow) : true;
}

}  // namespace

bool link_lake_level(const channel_network& net, const channel_state& st, int link, double& level) {
  const array1d<int>& lake2link = net.lakes.lake2link;
  // A link beyond the table gets lake 0, which the range check below refuses; level is then left
  // untouched.
  const int lake = static_cast<std::size_t>(link) < lake2link.size() ? lake2link[link] : 0;
  if (lake < 1 || lake > net.lakes.num_lakes || static_cast<std::size_t>(lake) >= st.lake_elev.size()) return false;
  level = st.lake_elev[lake];
  return true;
}

bool link_flows(channel_network& net, const channel_state& st, const link_flow_inputs& in,
               const array2d<double>& area, double dt, array2d<double>& flow) {
  const int L = net.num_links;
  if (L < 1) return true;
  // The outlet's flow needs the node above it.
  if (!is_channel(net.ltype[L]) || (net.ltype[L] & ltype_overtaken) || net.nx[L] < 2)
    return fail(format_text("Error in link number %d: the last link must be a channel link with at least two "
                               "computational nodes; it has %d.\n",
                               L, net.nx[L]));
  for (int link = L; link >= 1; --link) {
    const int t = net.ltype[link];
    // The flow entries of skipped links are not written, so they keep what the caller's array
    // held.
    if (in_lake(t) || !(is_channel(t) || (t & ltype_structure))) continue;
    const bool passed = (t & ltype_structure) ? structure_link(net, st, in, area, dt, link, flow)
                                              : channel_link(net, st, in, link, flow);
    if (!passed) return false;
  }
  return true;
}
