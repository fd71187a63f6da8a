// Depth tables of one break-point link from its sections.
#include <algorithm>
#include <cstdio>

#include "channel/breakpoint_input.h"
#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "channel/section_table.h"
#include "input/mapping_table_file.h"

namespace {

struct extent {
  double xmin, xmax, zmin, zmax;
};

// Points are numbered from 1, so slot 0 is left out and the vectors need at least two entries.
// Since just the first c points count, pairs dropped from a longer section affect neither its
// width nor its relief.
extent extent_of(const std::vector<double>& x, const std::vector<double>& z, int c) {
  extent e{x[1], x[1], z[1], z[1]};
  for (int p = 2; p <= c; ++p) {
    e.xmin = std::min(e.xmin, x[p]);
    e.xmax = std::max(e.xmax, x[p]);
    e.zmin = std::min(e.zmin, z[p]);
    e.zmax = std::max(e.zmax, z[p]);
  }
  return e;
}


// The section's first c points resampled to c points equally spaced in x.
void resample(const bp_section& s, int c, const extent& e, std::vector<double>& x, std::vector<double>& z) {
  x.assign(static_cast<std::size_t>(c) + 1, 0.0);
  z.assign(static_cast<std::size_t>(c) + 1, 0.0);
  const int n = std::min(s.points(), c);
  for (int p = 1; p <= c; ++p) {
    // Dividing by c - 1 needs c of at least 2. That holds because build_link_tables first refuses
    // a section without width, and a single point has none. With c = 5 and x from 0 to 8 the
    // points fall at 0, 2, 4, 6 and 8.
    const double xp = e.xmin + (e.xmax - e.xmin) * (p - 1) / (c - 1);
    x[static_cast<std::size_t>(p)] = xp;
    int q = 1;
    while (q < n && s.x[static_cast<std::size_t>(q)] < xp) ++q;
    if (p == c) q = n;
    const double x0 = s.x[static_cast<std::size_t>(q - 1)], x1 = s.x[static_cast<std::size_t>(q)];
    const double z0 = s.z[static_cast<std::size_t>(q - 1)], z1 = s.z[static_cast<std::size_t>(q)];
    // At q = 1 the lower neighbour is the padding slot 0, and two points at the same x would
    // divide by zero. Both cases take the z of point q as it is, as do the two end points.
    if (p == 1 || p == c || q == 1 || x1 == x0)
      z[static_cast<std::size_t>(p)] = z1;
    else
      z[static_cast<std::size_t>(p)] = z0 + (z1 - z0) * (xp - x0) / (x1 - x0);
  }
}

void print_count_warnings(int link, const std::vector<bp_section>& sections, int pairs, int levels) {
  bool pairs_differ = false, levels_differ = false;
  for (const bp_section& s : sections) {
    pairs_differ = pairs_differ || s.npairs != pairs;
    levels_differ = levels_differ || s.ninterp != levels;
  }
  if (pairs_differ) {
    std::printf("\n\nWARNING!!!! When using two break-point cross-sections the number of pairs \n"
                "            must be equal, which they are not for link %d.\n\n", link);
    for (std::size_t k = 0; k < sections.size(); ++k) {
      // pairs is the smallest count of the link, so a section with just that many has nothing to
      // drop. Counts of 12 and 10 give one notice, for the last 2 pairs of the first section.
      const int extra = sections[k].npairs - pairs;
      if (extra <= 0) continue;
      if (k < 2)
        std::printf("  ---> Disregarding the last %d pairs of the %s cross-section. <---\n\n", extra,
                    k == 0 ? "first" : "second");
      else
        std::printf("  ---> Disregarding the last %d pairs of cross-section %zu. <---\n\n", extra, k + 1);
    }
  }
  if (levels_differ)
    std::printf("\nUsing the greater of the two number of interpolation points \n"
                "for both cross-section in link %d.\n", link);
}

// Tables of the nodes strictly between two sections of a non-erodible link.
void interpolate_tables(channel_network& net, int link, const std::vector<bp_section>& sections, int levels,
                        bool mesh) {
  section_tables& tab = net.tables;
  std::vector<array2d<double>*> columns = {&tab.xarea, &tab.xp, &tab.xtw, &tab.xk};
  if (mesh) {
    columns.push_back(&tab.xdkda);
    columns.push_back(&tab.xi1);
  }
  for (std::size_t k = 0; k + 1 < sections.size(); ++k) {
    const int K = sections[k].node, J = sections[k + 1].node;
    const int tK = net.table_num[static_cast<std::size_t>(K)][link], tJ = net.table_num[static_cast<std::size_t>(J)][link];
    // The section nodes already have their tables, and nodes beyond the end sections share an end
    // table through table_num, so just the nodes in between are filled.
    for (int M = K + 1; M < J; ++M) {
      const int tM = net.table_num[static_cast<std::size_t>(M)][link];
      const double dhK = tab.ht_spc[tK], dhJ = tab.ht_spc[tJ];
      const double dhM = dhK + (M - K) * (dhJ - dhK) / (J - K);
      tab.ht_spc[tM] = dhM;
      for (int c = 1; c <= levels; ++c) {
        // Each table has its own spacing, so the end tables are read at the depth d and not at row
        // c. With spacings 0.1 and 0.3 a node halfway gets 0.2, and its row 10 at depth 2.0 lies
        // above the 1.0 that ten rows of the first table reach.
        const double d = c * dhM;
        for (array2d<double>* col : columns) {
          // The values are weighted by node number. For K = 1, J = 5 and M = 2 the factor (M - J)
          // / (K - J) is 0.75, so the nearer section K counts three quarters.
          const double vJ = table_value_at_depth(*col, tJ, dhJ, levels, d);
          const double vK = table_value_at_depth(*col, tK, dhK, levels, d);
          (*col)[static_cast<std::size_t>(c)][tM] = vJ + (vK - vJ) * (M - J) / static_cast<double>(K - J);
        }
      }
    }
  }
}

}  // namespace

std::string jagged_message(int link, bool leading_newlines) {
  return std::string(leading_newlines ? "\n\n" : "") +
         "There is a serious problem with a channel cross-section in\n" +
         format_text("link %d.  The cross-section interpolation routine has found\n", link) +
         "that this cross-section is very jagged, with over 50 'islands'\n"
         "for certain depths.  Calculating cross-section properties in\n"
         "this case is very dubious.  Check your cross section, smooth\n"
         "it if necessary and try again.\n";
}

// Needs at least one section, and the sections in strictly ascending node order, because the
// numbering clamps between the first and last node and the interpolation divides by node
// differences. Table numbers are reserved first, then the sections are tabulated or resampled,
// then the nodes between them are filled. A refusal partway leaves the entries already written in
// net.
bool build_link_tables(channel_network& net, int link, const std::vector<bp_section>& sections, bool mesh) {
  section_tables& tab = net.tables;
  const std::string& file = net.file_name;
  const bool erodible = (net.ltype[link] & ltype_erodible) != 0;
  const int nodes = net.nx1[link];
  int pairs = sections[0].npairs, levels = sections[0].ninterp;
  for (const bp_section& s : sections) {
    // The smallest pair count is used because erodible sections are matched point by point. The
    // greatest level count keeps each section at least as finely divided as it asked for.
    pairs = std::min(pairs, s.npairs);
    levels = std::max(levels, s.ninterp);
  }
  if (sections.size() > 1) print_count_warnings(link, sections, pairs, levels);
  // Table numbering.
  const int t0 = tab.num_tables + 1;
  const int first = sections.front().node, last = sections.back().node;
  int used = 1;
  for (int node = 1; node <= nodes; ++node) {
    int t = t0;
    // An erodible link takes a table per node, a link with one section a single table, and other
    // links one per node from the first section to the last. With t0 = 4 and sections at nodes 2
    // and 5 of 7, nodes 1 and 2 use table 4, nodes 3 and 4 use tables 5 and 6, and nodes 5 to 7
    // use table 7.
    if (erodible)
      t = t0 + node - 1;
    else if (sections.size() > 1)
      t = t0 + std::clamp(node, first, last) - first;
    net.table_num[static_cast<std::size_t>(node)][link] = t;
    used = std::max(used, t - t0 + 1);
  }
  if (t0 + used - 1 > tab.bp_table_capacity)
    return chan_stop(file, format_text("Error in the channel input file %s: break-point link %d needs more tables "
                                          "than were counted.\n", file.c_str(), link));
  for (int t = t0; t < t0 + used; ++t) {
    tab.numpairs[t] = pairs;
    tab.numhts[t] = levels;
  }
  tab.num_tables = t0 + used - 1;
  // The tables were sized by the counting pass: a section with more levels
  // than it saw would write past them.
  if (levels > tab.max_num_interp)
    return chan_stop(file, format_text("Error in the channel input file %s: break-point link %d has NUM_INTERP %d, "
                                          "more than the %d levels counted.\n", file.c_str(), link, levels,
                                          tab.max_num_interp));
  if (levels < 1 || levels > max_table_levels)
    return chan_stop(file, format_text("\n\nError: The number of interpolation points [%d] for table %d in link %d is "
                                          "invalid. (Range is 1-30000.) \n", levels, 1, link));
  const double inv_n = net.inv_mannings_n[link];
  std::vector<std::vector<double>> node_x, node_z;  // erodible: the points of every node
  if (erodible) {
    node_x.assign(static_cast<std::size_t>(nodes) + 1, {});
    node_z.assign(static_cast<std::size_t>(nodes) + 1, {});
  }
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const bp_section& s = sections[k];
    const int t = net.table_num[static_cast<std::size_t>(s.node)][link];
    const extent e = extent_of(s.x, s.z, pairs);
    if (e.xmax <= e.xmin || e.zmax <= e.zmin)
      return chan_stop(file, format_text("Error in the channel input file %s: cross section %zu of link %d (node %d) "
                                            "has no %s.\n", file.c_str(), k + 1, link, s.node,
                                            e.xmax <= e.xmin ? "width" : "relief"));
    // An erodible section yields just its points here. Its table waits for the last loop, which
    // treats section nodes and interpolated nodes alike.
    if (erodible) {
      resample(s, pairs, e, node_x[static_cast<std::size_t>(s.node)], node_z[static_cast<std::size_t>(s.node)]);
      continue;
    }
    // Row c stands for the depth c * dh, so the last row reaches the section's highest point. A
    // relief of 5 over 100 levels gives 0.05 and passes, while over 4 levels it gives 1.25 and is
    // refused.
    const double dh = (e.zmax - e.zmin) / levels;
    tab.ht_spc[t] = dh;
    if (dh < 0.0001 || dh > 1.0)
      return chan_stop(file, format_text("\n\nError: The interpolation distance [%6.5lf] produced by the number of "
                                            "interpolation points [%d]\nfor table %zu in link %d is invalid. (Range "
                                            "is 0.0001 to 1.0)\n", dh, levels, k + 1, link));
    if (!build_depth_table(s.x, s.z, pairs, dh, levels, inv_n, tab, t, mesh))
      return chan_stop(file, jagged_message(link, true));
  }
  if (!erodible) {
    if (sections.size() > 1) interpolate_tables(net, link, sections, levels, mesh);
    return true;
  }
  // Erodible: every node gets points, copied beyond the end sections and
  // interpolated in node number between two sections.
  for (int node = 1; node <= nodes; ++node) {
    const std::size_t n = static_cast<std::size_t>(node);
    if (!node_x[n].empty()) continue;
    if (node <= first || node >= last) {
      const std::size_t from = static_cast<std::size_t>(node <= first ? first : last);
      node_x[n] = node_x[from];
      node_z[n] = node_z[from];
      continue;
    }
    // Here first < node < last, so there are at least two sections and the search ends at the last
    // one at the latest.
    std::size_t k = 0;
    while (sections[k + 1].node < node) ++k;
    const std::size_t K = static_cast<std::size_t>(sections[k].node), J = static_cast<std::size_t>(sections[k + 1].node);
    // f runs from 0 at K to 1 at J, so sections at nodes 2 and 6 give node 3 a factor of 0.25.
    // Point p of one section pairs with point p of the other, which works because resample gave
    // both the same number of points.
    const double f = static_cast<double>(node - static_cast<int>(K)) / static_cast<double>(J - K);
    node_x[n].assign(static_cast<std::size_t>(pairs) + 1, 0.0);
    node_z[n].assign(static_cast<std::size_t>(pairs) + 1, 0.0);
    for (int p = 1; p <= pairs; ++p) {
      const std::size_t q = static_cast<std::size_t>(p);
      node_x[n][q] = node_x[K][q] + f * (node_x[J][q] - node_x[K][q]);
      node_z[n][q] = node_z[K][q] + f * (node_z[J][q] - node_z[K][q]);
    }
  }
  const int b = net.bplink[link];
  for (int node = 1; node <= nodes; ++node) {
    const std::size_t n = static_cast<std::size_t>(node);
    const int t = net.table_num[n][link];
    // The relief is tested again because interpolation can flatten a node. Halfway between z
    // values 0, 1, 0 and 1, 0, 1 each point lies at 0.5, which would make dh zero.
    const extent e = extent_of(node_x[n], node_z[n], pairs);
    if (e.zmax <= e.zmin)
      return chan_stop(file, format_text("Error in the channel input file %s: node %d of erodible link %d has a "
                                            "cross section without relief.\n", file.c_str(), node, link));
    for (int p = 1; p <= pairs && net.xbp_lnn; ++p) {
      net.xbp_lnn[static_cast<std::size_t>(b)][n][p] = node_x[n][static_cast<std::size_t>(p)];
      net.ybp_lnn[static_cast<std::size_t>(b)][n][p] = node_z[n][static_cast<std::size_t>(p)];
    }
    const double dh = (e.zmax - e.zmin) / levels;
    tab.ht_spc[t] = dh;
    if (!build_depth_table(node_x[n], node_z[n], pairs, dh, levels, inv_n, tab, t, mesh))
      return chan_stop(file, jagged_message(link, false));
  }
  return true;
}
