// Rising and falling overland lakes.
//
// A rising lake of Z cells at level Y with pending volume t first fills up
// to the surface of its lowest open neighbour, then, with that neighbour's
// cell in it, to the next one, and so on; neighbours whose surfaces lie
// within 1e-4 m of each other are taken as one group. A falling lake gives
// back its gained cells from the highest down in the same way.
#include "surface/olake_extent.h"
#include "input/grid_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "base/error_record.h"
#include "surface/overland_view.h"

namespace {

// Sides of a cell: 1 top, 2 right, 4 bottom, 8 left.
constexpr int side_codes[] = {1, 2, 4, 8};

int neighbour(const olake_grid& g, int cell, int side) {
  switch (side) {
    case 1: return g.abovecon[cell];
    case 2: return g.rightcon[cell];
    case 4: return g.belowcon[cell];
    default: return g.leftcon[cell];
  }
}

// Starts (0-based positions into the sorted list) of the groups of keys[1..n]:
// a group takes every following key within 1e-4 of its first key.
void form_groups(const std::vector<double>& keys, int n, std::vector<int>& starts) {
  starts.clear();
  for (int k = 1; k <= n; ++k)
    if (starts.empty() || std::fabs(keys[k] - keys[starts.back()]) >= 1e-4) starts.push_back(k);
}

// Rise of lake h by t (> 0) over its current level; returns the water of
// the joined cells.
void rise(const olake_grid& g, int h, olake_data& lake, double t, double A, double& inflow_total,
          olake_workspace& w) {
  const int n_cells = g.cells;
  const double area = g.dx * g.dx;
  const double Y = lake.wse;
  const double Z = lake.cell_count;
  // Candidates: open neighbours of the lake's cells whose surface lies below A.
  w.keys.assign(1, 0.0);
  w.ids.assign(1, 0);
  for (int k = 1; k <= n_cells; ++k) {
    if (g.lake_new[k] != h) continue;
    const int dikes = g.dike_mask != nullptr && g.dike_mask[k] >= 1 && g.dike_mask[k] <= 15 ? g.dike_mask[k] : 0;
    for (int side : side_codes) {
      const int j = neighbour(g, k, side);
      if (j < 1 || j > n_cells || g.lake_new[j] != 0 || (dikes & side) != 0) continue;
      const double s = g.elevation[j] + g.depth[j];
      if (s < A) {
        w.keys.push_back(s);
        w.ids.push_back(j);
      }
    }
  }
  int n = static_cast<int>(w.keys.size()) - 1;
  if (n >= 2) {
    sort2(n, w.keys.data(), w.ids.data());
    // A cell found from several lake cells is one candidate.
    w.marks.assign(static_cast<std::size_t>(n_cells) + 1, 0);
    int kept = 0;
    for (int k = 1; k <= n; ++k) {
      const int j = w.ids[k];
      if (w.marks[j]) continue;
      w.marks[j] = 1;
      ++kept;
      w.keys[kept] = w.keys[k];
      w.ids[kept] = j;
    }
    n = kept;
  }
  if (n == 0) {
    lake.wse = A;
    inflow_total += t;
    return;
  }
  if (n == 1) {
    const int j = w.ids[1];
    const double s = w.keys[1];
    lake.wse = (s / Z + A) / (1.0 / Z + 1.0);
    const double v = area * g.depth[j];
    g.lake_new[j] = h;
    lake.cell_count += 1;
    g.depth[j] = 0.0;
    inflow_total += t + v;
    return;
  }
  form_groups(w.keys, n, w.group_start);
  const int m = static_cast<int>(w.group_start.size());
  auto key = [&](int group) { return w.keys[w.group_start[group - 1]]; };
  // Candidates in groups 1..g.
  auto through = [&](int group) { return group < m ? w.group_start[group] - 1 : n; };
  double M_prev = Z * (key(1) - Y) * area;
  int G = m;
  for (int grp = 1; grp <= m - 1; ++grp) {
    const double M = M_prev + (Z + through(grp)) * (key(grp + 1) - key(grp)) * area;
    if (M > t) {
      G = grp;
      break;
    }
    M_prev = M;
  }
  const double level = key(G) + (t - M_prev) / ((Z + through(G)) * area);
  // The candidates of the groups the new level has passed join the lake with
  // their water; those of higher groups keep theirs (their surface stands
  // above the new level) and may flow in later.
  double joined = 0.0;
  for (int k = 1; k <= through(G); ++k) {
    const int j = w.ids[k];
    if (!(g.elevation[j] < level)) continue;
    g.lake_new[j] = h;
    lake.cell_count += 1;
    joined += area * g.depth[j];
    g.depth[j] = 0.0;
  }
  lake.wse = level;
  inflow_total += t + joined;
}

// Fall of lake h by t (< 0). Returns false when the lake cannot give t.
bool fall(const olake_grid& g, int h, olake_data& lake, double t, double A, olake_workspace& w) {
  const int n_cells = g.cells;
  const double area = g.dx * g.dx;
  const double Y = lake.wse;
  const double Z = lake.cell_count;
  bool above = false;
  w.keys.assign(1, 0.0);
  w.ids.assign(1, 0);
  for (int k = 1; k <= n_cells; ++k) {
    if (g.lake_new[k] != h) continue;
    if (g.elevation[k] > A) above = true;
    if (g.lake_mask[k] <= 0) {
      w.keys.push_back(A - g.elevation[k]);
      w.ids.push_back(k);
    }
  }
  const int n = static_cast<int>(w.keys.size()) - 1;
  // A lake that gained no cells, or none that the new level uncovers, keeps
  // its cells and takes the new level.
  if (n == 0 || !above) {
    lake.wse = A;
    return true;
  }
  sort2(n, w.keys.data(), w.ids.data());
  // Group by elevation, highest first.
  std::vector<double>& elev = w.keys;  // reuse: keys become the elevations of the sorted cells
  for (int k = 1; k <= n; ++k) elev[k] = g.elevation[w.ids[k]];
  form_groups(elev, n, w.group_start);
  const int J = static_cast<int>(w.group_start.size());
  auto key = [&](int group) { return elev[w.group_start[group - 1]]; };
  auto through = [&](int group) { return group < J ? w.group_start[group] - 1 : n; };
  double Q_prev = Z * (Y - key(1)) * area;
  int G = J;
  for (int grp = 1; grp <= J - 1; ++grp) {
    const double Q = Q_prev + (Z - through(grp)) * (key(grp) - key(grp + 1)) * area;
    if (Q + t > 0.0) {
      G = grp;
      break;
    }
    Q_prev = Q;
  }
  const double remaining = Z - through(G);
  if (Q_prev < 0.0 || !(remaining > 0.0)) return false;
  const double level = key(G) + (Q_prev + t) / (remaining * area);
  for (int k = 1; k <= n; ++k) {
    const int j = w.ids[k];
    if (g.elevation[j] > level) {
      g.lake_new[j] = 0;
      lake.cell_count -= 1;
    }
  }
  lake.wse = level;
  return true;
}

}  // namespace

void sort2(int n, double* keys, int* ids) {
  if (n < 2) return;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  std::vector<double> k(order.size());
  std::vector<int> id(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    k[p] = keys[order[p]];
    id[p] = ids[order[p]];
  }
  for (std::size_t p = 0; p < order.size(); ++p) {
    keys[p + 1] = k[p];
    ids[p + 1] = id[p];
  }
}

olake_result olake_extent(const olake_grid& g, std::vector<olake_data>& lakes, double& inflow_total,
                          double& outflow_total, olake_workspace& work) {
  olake_result result;
  const double area = g.dx * g.dx;
  const int count = static_cast<int>(lakes.size()) - 1;
  for (int h = 1; h <= count; ++h) {
    olake_data& lake = lakes[static_cast<std::size_t>(h)];
    const double t = lake.pending_change;
    // A lake without cells (a number the map skips) holds no water.
    if (lake.cell_count < 1 || !(area > 0.0)) continue;
    const double w = t / (lake.cell_count * area);
    const double A = lake.wse + w;
    if (std::fabs(w) < 1e-10) continue;
    // The routing never takes a lake below its starting level; a fall that
    // does (or a lake already spread below it over lower cells) keeps the
    // volume change whole on its cells: holding the level up would make
    // water.
    if (w < 0.0 && (lake.min_wse > A || lake.wse < lake.min_wse)) {
      outflow_total -= t;
      lake.wse = A;
      continue;
    }
    if (w > 0.0) {
      if (g.cells < 1) {
        lake.wse = A;
        inflow_total += t;
      } else {
        rise(g, h, lake, t, A, inflow_total, work);
      }
      continue;
    }
    outflow_total -= t;
    if (!fall(g, h, lake, t, A, work)) {
      result.fault = olake_fault::not_enough_volume;
      result.lake = h;
      return result;
    }
  }
  return result;
}

void olake_step(const overland_view& v) {
  if (!v.project.overland_lake_map_on || !v.olake.olake_step_needed) return;
  const int n = v.grid.num_cells;
  const bool arrays = v.overland.elevation && v.overland.ov_depth && v.grid.abovecon && v.grid.rightcon && v.grid.belowcon && v.grid.leftcon &&
                      v.olake.oland_lake_mask && v.olake.oland_lake_new;
  if (n >= 1 && arrays && v.olake.olakes.size() > 1) {
    olake_grid g;
    g.cells = n;
    g.dx = v.clock.gridsize;
    g.elevation = v.overland.elevation.data();
    g.depth = v.overland.ov_depth.data();
    static_cast<grid_neighbours&>(g) = neighbours_of(v.grid);
    g.lake_mask = v.olake.oland_lake_mask.data();
    g.lake_new = v.oland_lake_new.data();
    g.dike_mask = v.project.dike_map_on && v.overland.dike_mask ? v.overland.dike_mask.data() : nullptr;
    const olake_result r =
        olake_extent(g, v.olakes, v.olake_inflow_total, v.olake_outflow_total, v.overland.ov_routing.lake_work);
    if (r.fault == olake_fault::not_enough_volume) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "Not enough volume in lake %d to satisfy drainage demand.\nProgram stopped in olake_extent\n",
                    r.lake);
      print_message(summary_log, text);
      error_record.set(own_message_code);
      report_error(error_record);
    }
  }
  for (olake_data& lake : v.olakes) lake.pending_change = 0.0;
  v.olake_step_needed = 0;
}
