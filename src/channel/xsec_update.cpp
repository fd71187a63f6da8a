/*
 * Turns the sand each break-point node gained or lost into moved section points and a new bed
 * elevation, then fits the water state to the changed beds. channel_bed_update drives the work:
 * xsec_update visits the nodes, wet_stretches finds the points under the event's high water and
 * reshape_section shifts them. Point arrays count from 1. The high-water marks may be reset only
 * after the sections are done, because they set the depth used for reshaping.
 */
#include "channel/xsec_update.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "channel/breakpoint_input.h"
#include "channel/channel_record.h"
#include "channel/chan_input_detail.h"
#include "channel/ex_section.h"
#include "channel/section_table.h"
#include "base/error_record.h"

namespace {

std::string node_link(const char* format, int node, int link) {
  char text[200];
  std::snprintf(text, sizeof text, format, node, link);
  return text;
}

constexpr int bp_bits = ltype_breakpoint | ltype_erodible;

// One node of an erodible break-point link. False after a refusal.
bool update_node(channel_record& ms, const sediment_options& options, channel_sediment_state& cs, int link, int i) {
  const section_tables& tab = ms.tables;
  const int b = ms.bplink[link], t = ms.table_num[i][link];
  if (b < 1 || !cs.ch_sand_vol0 || t < 1 || t > tab.num_tables) return true;
  const double phi = cs.classes.porosity;
  // Dividing by the solid fraction turns sand into bulk bed volume, and a loss comes out positive:
  // 10 at the start, 4 now and a porosity of 0.4 give Y = 6 / 0.6 = 10.
  double Y = (cs.ch_sand_vol0[b][i] - cs.ch_sand_vol[i][link][0]) / (1.0 - phi);
  if (std::fabs(Y) <= 1e-16) return true;
  if (Y > 0.0 && cs.new_bel[i][link] <= cs.min_bel[i][link]) return true;
  const int count = tab.numpairs[t];
  std::vector<double> x(static_cast<std::size_t>(count) + 1, 0.0), z(x.size(), 0.0);
  for (int k = 1; k <= count; ++k) {
    x[static_cast<std::size_t>(k)] = ms.xbp_lnn[static_cast<std::size_t>(b)][i][k];
    z[static_cast<std::size_t>(k)] = ms.ybp_lnn[static_cast<std::size_t>(b)][i][k];
  }
  const double zb = *std::min_element(z.begin() + 1, z.end());
  const double D = ms.max_yp[b][i] - ms.bel[i][link];
  if (D < 0.0)
    return chan_stop(ms.file_name, std::string("In ex_section.c - 3\n") +
                  node_link("program stopped for negative depth, node %d, link %d\n", i, link));
  // Without water over the node in the event nothing can have reshaped it.
  if (D <= 1e-16) return true;
  const double dh = tab.ht_spc[t];
  // The depth is taken up to a row of the table, so that xp and the level zb + n * dh belong to
  // the same water line: D = 0.25 and dh = 0.1 give int(2.5) + 1 = 3.
  const int n = std::max(1, std::min(tab.numhts[t], static_cast<int>(D / dh) + 1));
  const double dx = ms.chan_dx[link];
  const double wet = tab.xp[n][t] * dx;
  if (wet <= 1e-16) return true;
  double a = Y / wet;
  if (std::fabs(a) > D) {
    std::printf("In xsec_update.c - 3\n");
    std::printf("It is impossible that change of stream bed elevation is greater than maximum channel depth\n");
    std::printf("Setting the change in stream bed elevation equal to the depth of the channel\n");
    // Y is cut along with a, or the passes would still seek the full volume: Y = 12, wet = 10 and
    // D = 1 give a = 1.2, cut to a = 1 and Y = 10.
    a = a < -1e-16 ? -D : D;
    Y = wet * a;
  }
  std::vector<bed_stretch> stretches;
  if (!wet_stretches(z, count, zb + n * dh, stretches)) return chan_stop(ms.file_name, jagged_message(link, false));
  std::vector<double> moved = z;
  if (reshape_section(x, moved, stretches, Y, a, D, dx) == 0)
    return chan_stop(ms.file_name, std::string("In xsec_update- \n") +
                  node_link("program stopped for difficulty in convergence, node %d, link %d\n", i, link));
  const double zn = *std::min_element(moved.begin() + 1, moved.end());
  cs.new_bel[i][link] = std::max(ms.bel[i][link] + (zn - zb), cs.min_bel[i][link]);
  // Without bed adjustment only new_bel carries the result; the starting sand stays, so a later
  // event counts from the same start.
  if (!options.adjust_channel_bed) return true;
  for (int k = 1; k <= count; ++k) ms.ybp_lnn[static_cast<std::size_t>(b)][i][k] = moved[static_cast<std::size_t>(k)];
  ms.bel[i][link] = cs.new_bel[i][link];
  // The new section holds the change: the next event counts from here.
  cs.ch_sand_vol0[b][i] = cs.ch_sand_vol[i][link][0];
  if (!build_depth_table(x, moved, count, dh, tab.numhts[t], ms.inv_mannings_n[link], ms.tables, t, ms.chan_mesh != 0))
    return chan_stop(ms.file_name, jagged_message(link, false));
  return true;
}

}  // namespace

bool wet_stretches(const std::vector<double>& z, int count, double y, std::vector<bed_stretch>& out) {
  out.clear();
  bool open = false;
  int opener = 0;
  bed_stretch s;
  for (int k = 1; k <= count; ++k) {
    const double zk = z[static_cast<std::size_t>(k)];
    if (!open && zk <= y) {
      // The stretch starts one point before the first wet one, so neighbours may share a peak:
      // elevations 5, 1, 5, 1, 5 at level 3 give stretches 1 to 3 and 3 to 5.
      s.start = std::max(k - 1, 1);
      // A point exactly at the level passes both tests, so the opener is remembered and cannot
      // close its own stretch.
      opener = k;
      open = true;
    } else if (open && k != opener && zk >= y) {
      s.end = k;
      out.push_back(s);
      open = false;
      if (out.size() > 49) return false;
    }
  }
  // A section whose last point lies under the level ends its last stretch there.
  if (open && count > s.start) {
    s.end = count;
    out.push_back(s);
  }
  return out.size() <= 49;
}

int reshape_section(const std::vector<double>& x, std::vector<double>& z, const std::vector<bed_stretch>& stretches,
                    double Y, double a, double D, double dx) {
  // Weights and moved volume are measured against the incoming section in each pass. Y and D are
  // divisors and must not be zero.
  const std::vector<double> z0 = z;
  double zb = z0.size() > 1 ? *std::min_element(z0.begin() + 1, z0.end()) : 0.0;
  for (int pass = 1; pass <= 500; ++pass) {
    double V = 0.0, P = 0.0;
    for (const bed_stretch& s : stretches) {
      for (int k = s.start + 1; k <= s.end; ++k) {
        const std::size_t u = static_cast<std::size_t>(k);
        const double f = std::min(1.0, (z0[u] - zb) / D);
        // The branch follows the sign of Y, since a correcting a may have the opposite sign. At f
        // = 0.25 erosion lowers the point by 0.75 a and deposition raises it by 0.5 |a|; at f = 1
        // it stays.
        z[u] -= Y >= 0.0 ? (1.0 - f) * a : (1.0 - std::sqrt(std::max(f, 0.0))) * a;
        V += ((z0[u] - z[u]) + (z0[u - 1] - z[u - 1])) * (x[u] - x[u - 1]) * 0.5 * dx;
        P += std::hypot(z[u] - z[u - 1], x[u] - x[u - 1]);
      }
    }
    if (std::fabs((V - Y) / Y) <= 1e-5) return pass;
    if (P * dx <= 1e-16) return 0;
    // The volume still missing, spread over the wetted bed, is the next pass's thickness.
    a = (Y - V) / (P * dx);
  }
  return 0;
}

bool xsec_update(channel_record& ms, const sediment_options& options, channel_sediment_state& cs) {
  if (!cs.allocated || !ms.max_yp || !ms.xbp_lnn) return true;
  // The erosion floor is set once; setting it again from a lowered bed would allow another
  // max_eros of digging.
  if (!cs.min_bel_set) {
    for (std::size_t k = 0; k < cs.min_bel.rows(); ++k)
      for (std::size_t j = 0; j < cs.min_bel.cols(); ++j) cs.min_bel[k][j] = ms.bel[k][j] - ms.max_eros[k][j];
    cs.min_bel_set = 1;
  }
  for (int link = 1; link <= ms.num_links; ++link) {
    if ((ms.ltype[link] & bp_bits) != bp_bits) continue;
    for (int i = 1; i <= ms.nx[link]; ++i)
      if (!update_node(ms, options, cs, link, i)) return false;
  }
  return true;
}

bool channel_bed_update(channel_record& ms, const sediment_options& options, channel_sediment_state& cs) {
  if (!cs.allocated) return true;
  if (ms.num_erode_bp_links > 0) {
    if (!xsec_update(ms, options, cs)) return false;
    // Runs after xsec_update to work on the rebuilt tables, and before the loop below copies yp
    // into max_yp.
    if (options.adjust_channel_bed && !ex_section(ms, ms, section_from_area, ms.area)) return false;
    // The highest water of the next event starts from the water of now.
    for (int link = 1; link <= ms.num_links; ++link) {
      if ((ms.ltype[link] & bp_bits) != bp_bits) continue;
      const int b = ms.bplink[link];
      for (int i = 1; i <= ms.nx[link]; ++i) ms.max_yp[b][i] = ms.yp[i][link];
    }
  }
  if (!options.adjust_channel_bed) return true;
  bool changed = false;
  for (int link = 1; link <= ms.num_links; ++link) {
    const int t = ms.ltype[link];
    if (!(t & ltype_trapezoid) || !(t & ltype_erodible)) continue;
    for (int i = 1; i <= ms.nx[link]; ++i) {
      // Compare before assigning, which makes the two equal. The depth is held, so the water
      // surface moves with the bed.
      if (ms.bel[i][link] != cs.new_bel[i][link]) changed = true;
      ms.bel[i][link] = cs.new_bel[i][link];
      ms.yp[i][link] = ms.chan_depth[i][link] + ms.bel[i][link];
    }
  }
  return !changed || ex_section(ms, ms, section_from_surface, ms.area);
}
