/*
 * Converts between flow area, depth, water surface and conveyance at channel nodes. ex_section
 * walks the links and hands each one to a worker chosen by its type bits; the worker solves node
 * after node through the small trapezoid and table functions, which also serve the single-node
 * lookups of area and top width. The flow areas come in as an argument, but depth, surface and
 * conveyance go straight into the state, so a pass over trial areas overwrites them. A stop prints
 * and reports its message, then returns false up the chain, with the nodes before it already
 * updated.
 */
#include "channel/ex_section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "channel/channel_network.h"
#include "channel/section_powers.h"
#include "input/mapping_table_file.h"
#include "base/error_record.h"

// For b = 2, z = 1, a = 3 the root is sqrt(4 + 12) = 4 and the depth 6 / (4 + 2) = 1, which gives
// back the area (2 + 1) x 1 = 3.
double trapezoid_depth(double b, double z, double a) {
  if (a <= 0.0) return 0.0;
  // 2a / (sqrt(b^2 + 4 z a) + b) is the positive root without cancellation;
  // with z = 0 it is a / b.
  const double root = std::sqrt(b * b + 4.0 * z * a);
  // With b and z both 0 the section has no width and this sum is 0; the depth is then given as 0
  // instead of dividing by it.
  const double denominator = root + b;
  return denominator > 0.0 ? 2.0 * a / denominator : 0.0;
}

double trapezoid_area(double b, double z, double h) { return (b + z * h) * h; }

double trapezoid_perimeter(double b, double z, double h) { return b + 2.0 * h * std::sqrt(1.0 + z * z); }

// The energy slope is not part of the result. A rectangle 2 m wide and 1 m deep has A = 2, P = 4
// and radius 0.5, so inv_n = 50 gives about 50 x 2 x 0.63 = 63.
double manning_conveyance(double inv_n, double area, double perimeter) {
  if (area <= 0.0 || perimeter <= 0.0) return 0.0;
  return inv_n * area * section_powers::two_thirds(area / perimeter);
}

// Table arrays are indexed [level][table], level i lying at depth i x dh. The table must exist
// with at least one level and a positive spacing; the caller checks that with section_table_exists
// first.
table_point table_point_from_area(const section_tables& tables, int t, double a) {
  table_point out;
  out.area = a;
  if (a <= 0.0) return out;
  const int n = tables.numhts[t];
  const double dh = tables.ht_spc[t];
  const double a1 = tables.xarea[1][t];
  // With dh = 0.5, a first level of area 4 and conveyance 10, an area of 1 has share 0.25: depth
  // 0.5 x 0.25^0.6 = 0.22, conveyance 2.5.
  if (a < a1) {
    // Below the first level area and conveyance both grow with depth^(5/3),
    // so the conveyance keeps the first level's share of the area.
    const double share = a / a1;
    out.depth = dh * section_powers::three_fifths(share);
    out.conv = tables.xk[1][t] * share;
    return out;
  }
  const double top = tables.xarea[n][t];
  // Above the table the last interval is extended in a straight line: with three levels 1 m apart
  // and top areas 8 and 12, an area of 14 lies at 3 + 2 / 4 = 3.5 m. If the last two areas are
  // equal there is no slope to extend, and depth and conveyance stay at the top level.
  if (a > top) {
    const double step = top - tables.xarea[n - 1][t];
    out.depth = n * dh + (step > 0.0 ? (a - top) * dh / step : 0.0);
    out.conv = tables.xk[n][t] + (out.depth - n * dh) * (tables.xk[n][t] - tables.xk[n - 1][t]) / dh;
    out.beyond = true;
    return out;
  }
  // Area does not grow evenly with depth, so the interval is searched, not computed. Starting from
  // n - 1 covers an area equal to the top value, which the half-open test below never matches.
  int i = n - 1;
  for (int k = 1; k < n; ++k)
    if (tables.xarea[k][t] <= a && a < tables.xarea[k + 1][t]) {
      i = k;
      break;
    }
  // xarea[i + 1] > a >= xarea[i] here, or i = n - 1 at the top value.
  out.depth = i * dh + (a - tables.xarea[i][t]) * dh / (tables.xarea[i + 1][t] - tables.xarea[i][t]);
  out.conv = tables.xk[i][t] + (tables.xk[i + 1][t] - tables.xk[i][t]) * (out.depth - i * dh) / dh;
  return out;
}

// The inverse of table_point_from_area. Below the first level the 5/3 power undoes the 3/5 power
// used there: a depth of dh / 8 holds 1/32 of the first level's area and conveyance.
table_point table_point_from_depth(const section_tables& tables, int t, double h) {
  table_point out;
  out.depth = h;
  const int n = tables.numhts[t];
  const double dh = tables.ht_spc[t];
  if (h < dh) {
    const double r = overland::pow_five_thirds(h / dh);
    out.area = tables.xarea[1][t] * r;
    out.conv = tables.xk[1][t] * r;
    return out;
  }
  if (h > n * dh) {
    out.beyond = true;
    out.area = tables.xarea[n][t] + (h - n * dh) * (tables.xarea[n][t] - tables.xarea[n - 1][t]) / dh;
    out.conv = tables.xk[n][t] + (h - n * dh) * (tables.xk[n][t] - tables.xk[n - 1][t]) / dh;
    return out;
  }
  // At h = n x dh the quotient is n, and level n + 1 would be read past the table; the limit keeps
  // i at n - 1 and f becomes 1, which gives the top level itself.
  const int i = std::min(static_cast<int>(h / dh), n - 1);
  const double f = (h - i * dh) / dh;
  out.area = tables.xarea[i][t] + f * (tables.xarea[i + 1][t] - tables.xarea[i][t]);
  out.conv = tables.xk[i][t] + f * (tables.xk[i + 1][t] - tables.xk[i][t]);
  return out;
}

namespace {

bool stop_section(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
  return false;
}

// `where` ends in a line break of its own, so the message takes two lines.
bool stop_negative(const char* where, const char* what, int node, int link) {
  return stop_section(std::string(where) + format_text("program stopped for negative %s, node %d, link %d\n", what, node, link));
}


bool stop_bad_table() {
  std::fputs("Error in section: Request for table beyond max. table number.\n", stderr);
  error_record.set(own_message_code);
  report_error(error_record);
  return false;
}

}  // namespace

int section_geometry_link(const channel_network& net, int link) {
  return net.holds_link(net.ldex[link]) ? net.ldex[link] : link;
}

// The range of t is tested first because the level count and the spacing can only be looked up for
// a table number within it.
bool section_table_exists(const section_tables& tables, int t) {
  return t >= 1 && t <= tables.num_tables && tables.numhts[t] >= 1 && tables.ht_spc[t] > 0.0;
}

double node_area_at_depth(const channel_network& net, int link, int node, double h) {
  if ((net.ltype[link] & ltype_trapezoid) != 0) {
    const int geometry = section_geometry_link(net, link);
    return trapezoid_area(net.bottom[node][geometry], net.sslope[node][geometry], h);
  }
  const int t = net.table_num[node][link];
  return section_table_exists(net.tables, t) ? table_point_from_depth(net.tables, t, h).area : 0.0;
}

// A negative depth counts as 0, so a trapezoid gives its bottom width and a table its first
// level's width.
double node_top_width(const channel_network& net, int link, int node, double h) {
  h = std::max(h, 0.0);
  if ((net.ltype[link] & ltype_trapezoid) != 0) {
    const int geometry = section_geometry_link(net, link);
    return trapezoid_top_width(net.bottom[node][geometry], net.sslope[node][geometry], h);
  }
  const section_tables& tables = net.tables;
  const int t = net.table_num[node][link];
  if (!section_table_exists(tables, t)) return 0.0;
  const int n = tables.numhts[t];
  const double dh = tables.ht_spc[t];
  if (h <= dh || n < 2) return tables.xtw[h <= dh ? 1 : n][t];
  if (h >= n * dh) return tables.xtw[n][t];
  // With dh = 0.5, widths 6 at level 2 and 8 at level 3, a depth of 1.2 gives i = 2, f = 0.4 and a
  // width of 6.8.
  const int i = std::min(static_cast<int>(h / dh), n - 1);
  const double f = (h - i * dh) / dh;
  return tables.xtw[i][t] + f * (tables.xtw[i + 1][t] - tables.xtw[i][t]);
}

namespace {

// Mode 1 over the nodes of trapezoid link `link`.
bool trapezoid_from_area(const channel_network& net, channel_state& st, int link, int nodes, array2d<double>& area) {
  // Only bottom width and side slope come from the geometry link; bed level and roughness stay the
  // link's own.
  const int geometry = section_geometry_link(net, link);
  const double inv_n = net.inv_mannings_n[link];
  for (int node = 1; node <= nodes; ++node) {
    double& a = area[node][link];
    // A tiny deficit is set to 0 in the caller's array, since `a` is a reference into it.
    // Break-point links have no such tolerance: there a negative area of whatever size stops the
    // run.
    if (a < -1e-4) return stop_negative("In ex_section - 1\n", "area", node, link);
    if (a < 0.0) a = 0.0;
    const double b = net.bottom[node][geometry];
    const double z = net.sslope[node][geometry];
    const double h = trapezoid_depth(b, z, a);  // never negative for a >= 0
    st.chan_depth[node][link] = h;
    st.yp[node][link] = net.bel[node][link] + h;
    st.conv[node][link] = h > 0.0 ? manning_conveyance(inv_n, a, trapezoid_perimeter(b, z, h)) : 0.0;
  }
  return true;
}

// Mode 2 over the nodes of trapezoid link `link`.
bool trapezoid_from_surface(const channel_network& net, channel_state& st, int link, int nodes,
                            array2d<double>& area) {
  const int geometry = section_geometry_link(net, link);
  const double inv_n = net.inv_mannings_n[link];
  for (int node = 1; node <= nodes; ++node) {
    // This mode reads yp, so the caller must set it first; chan_depth is left as it was.
    const double h = st.yp[node][link] - net.bel[node][link];
    if (h < 0.0) return stop_negative("In ex_section - 1\n", "depth", node, link);
    const double b = net.bottom[node][geometry];
    const double z = net.sslope[node][geometry];
    const double a = trapezoid_area(b, z, h);
    area[node][link] = a;
    st.conv[node][link] = manning_conveyance(inv_n, a, trapezoid_perimeter(b, z, h));
  }
  return true;
}

// Mode 1 or 2 over the nodes of break-point link `link`.
bool table_section(const channel_network& net, channel_state& st, int mode, int link, int nodes,
                   array2d<double>& area) {
  for (int node = 1; node <= nodes; ++node) {
    double& a = area[node][link];
    const double bed = net.bel[node][link];
    const int t = net.table_num[node][link];
    table_point p;
    if (mode == section_from_area) {
      if (a < 0.0) return stop_negative("In ex_section - 4\n", "area", node, link);
      if (!section_table_exists(net.tables, t)) return stop_bad_table();
      p = table_point_from_area(net.tables, t, a);
      st.chan_depth[node][link] = p.depth;
      st.yp[node][link] = bed + p.depth;
    } else {
      const double h = st.yp[node][link] - bed;
      if (h < 0.0) return stop_negative("In ex_section - 3\n", "depth", node, link);
      if (!section_table_exists(net.tables, t)) return stop_bad_table();
      p = table_point_from_depth(net.tables, t, h);
      a = p.area;
    }
    st.conv[node][link] = p.conv;
    // The flag is only raised here, never lowered, so it stays set after the depth has come back
    // into the table.
    if (p.beyond) st.xsec_table_exceeded = 1;
  }
  return true;
}

}  // namespace

bool ex_section(const channel_network& net, channel_state& st, int mode, array2d<double>& area) {
  if (mode != section_from_area && mode != section_from_surface) return true;
  for (int link = 1; link <= net.num_links; ++link) {
    const int type = net.ltype[link];
    // nx is the present node count, which lake capture lowers, so nodes held by a lake are not
    // computed.
    const int nodes = std::min(net.nx[link], net.max_link_nodes);
    bool fine = true;
    if ((type & ltype_trapezoid) != 0)
      fine = mode == section_from_area ? trapezoid_from_area(net, st, link, nodes, area)
                                       : trapezoid_from_surface(net, st, link, nodes, area);
    else if ((type & ltype_breakpoint) != 0)
      fine = table_section(net, st, mode, link, nodes, area);
    if (!fine) return false;
  }
  return true;
}
