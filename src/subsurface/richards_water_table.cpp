#include "subsurface/richards_water_table.h"

#include <algorithm>
#include <cmath>

#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/richards_curves.h"
#include "subsurface/richards_events.h"

namespace {

struct soil_layers {
  double T[3], s[3], phi[3];
};

soil_layers layers_of(const groundwater_view& v, int cell) {
  const auto& val =
      v.soil.soil_param_table[static_cast<std::size_t>(v.soil.soiltype[static_cast<std::size_t>(cell)])].values;
  return {{val[22], val[23], val[24]}, {val[31], val[32], val[33]}, {val[7], val[8], val[9]}};
}

// Highest node index the column arrays hold.
int last_node(const groundwater_view& v) { return static_cast<int>(v.soil.DZ.cols()) - 1; }

}  // namespace

void value_at_water_table(const groundwater_view& v, int cell, double new_head, double start_head) {
  const auto k = static_cast<std::size_t>(cell);
  if (!v.soil.DZ || !v.groundwater.gw_storage || k >= v.groundwater.gw_storage.size()) return;
  const soil_layers s = layers_of(v, cell);
  const double z = v.overland.elevation[k];
  const double h = new_head;
  const int n = v.soil.numcells[k];
  const double* DZ = v.soil.DZ[k];
  const double* TS = v.soil.THETAS[k];
  const int top = last_node(v);
  double r = (h - start_head) * 100.0;
  const int below = std::clamp(n - 1, 0, top);
  double E = v.project.aquifer_delta_z * 100.0;
  if (h > z)
    E = s.T[0];
  else if (h > z - s.T[0] / 100.0)
    E = s.s[0];
  else if (h > z - (s.T[0] + s.T[1]) / 100.0)
    E = s.s[1];
  else if (h > z - (s.T[0] + s.T[1] + s.T[2]) / 100.0)
    E = s.s[2];
  double storage = TS[below];
  if (h > z) {
    storage = TS[1];
  } else if (r > 0.0) {
    double sum_t = 0.0, sum_ct = 0.0;
    bool above_node_1 = false;
    for (int j = n - 1; r > 0.0; --j) {
      double t = j <= 0 ? DZ[0] : DZ[j];
      const double c = j <= 0 ? 1.0 : TS[j];
      if (j < 1) above_node_1 = true;
      if (!(t > 0.0)) break;
      r -= t;
      if (r < 0.0) t += r;
      sum_t += t;
      sum_ct += c * t;
    }
    if (sum_t > 0.0 && (above_node_1 || sum_t > DZ[below])) storage = sum_ct / sum_t;
  } else if (r < 0.0) {
    double sum_t = 0.0, sum_ct = 0.0;
    for (int j = n; r < 0.0; ++j) {
      const int node = std::min(j, top);
      double t = DZ[node] > 0.0 ? DZ[node] : v.project.aquifer_delta_z * 100.0;
      const double c = TS[node] > 0.0 ? TS[node] : TS[below];
      if (!(t > 0.0)) break;
      r += t;
      if (r > 0.0) t -= r;
      sum_t += t;
      sum_ct += c * t;
    }
    if (sum_t > 0.0 && sum_t + DZ[below] > 1.5 * E) storage = sum_ct / sum_t;
  }
  v.groundwater.gw_storage[k] = storage;
}

namespace {

// The column of `cell` rebuilt for the table at elevgw[cell].
void rebuild_column(const groundwater_view& v, int cell) {
  const auto k = static_cast<std::size_t>(cell);
  const int curve = v.project.richards_c_option;
  richards_column col = column_of(v.soil, cell);
  const soil_layers s = layers_of(v, cell);
  const int t = v.soil.soiltype[k];
  const int top_node = last_node(v);
  const double z = v.overland.elevation[k];
  const double h = v.groundwater.elevgw[k];
  const double adz = v.project.aquifer_delta_z;
  const int count = v.soil.numcells[k];
  int& nc = v.soil.numcells[k];
  richards_work& w = v.soil.richards_scratch;
  w.grow(static_cast<std::size_t>(top_node) + 2);

  // 1. The old column.
  double old_depth = 0.0;
  for (int j = 0; j <= count; ++j) {
    w.old_dz[j] = col.DZ[j];
    w.old_theta[j] = col.THETA[j];
    if (j >= 1 && j <= count - 1) old_depth += col.DZ[j];
  }
  const double old_level = z - old_depth / 100.0;
  v.soil.yes_exfil[k] = 0;

  // The column as one saturated node at the surface.
  auto one_node = [&]() {
    v.soil.yes_exfil[k] = 1;
    nc = 1;
    col.DZ[1] = s.s[0];
    col.PHEAD[1] = (h - z) * 100.0 + s.s[0] / 2.0;
    col.THETA[1] = col.THETAS[1];
    col.DZ[0] = col.DZ[1];
  };

  // 2. A table at or above the ground.
  if (h >= z) {
    one_node();
    return;
  }

  // 3. The fixed nodes above the layer that holds the table.
  const double T1 = s.T[0], T2 = s.T[1], T3 = s.T[2];
  int fixed = 0;
  double f = s.s[0], top = z, L = s.phi[0];
  bool below_soil = false;
  if (h > z - T1 / 100.0) {
    fixed = 0;
  } else if (h > z - (T1 + T2) / 100.0) {
    fixed = v.soil.num1[static_cast<std::size_t>(t)];
    f = s.s[1];
    top = z - T1 / 100.0;
    L = s.phi[1];
  } else if (h > z - (T1 + T2 + T3) / 100.0) {
    fixed = v.soil.num2[static_cast<std::size_t>(t)];
    f = s.s[2];
    top = z - (T1 + T2) / 100.0;
    L = s.phi[2];
  } else {
    fixed = v.soil.num3[static_cast<std::size_t>(t)];
    f = adz * 100.0;
    top = z - (T1 + T2 + T3) / 100.0;
    L = s.phi[2];
    below_soil = true;
  }
  fixed = std::min(fixed, top_node - 1);
  for (int j = 1; j <= fixed; ++j)
    col.DZ[j] = j <= v.soil.num1[static_cast<std::size_t>(t)]   ? s.s[0]
                : j <= v.soil.num2[static_cast<std::size_t>(t)] ? s.s[1]
                                                                : s.s[2];
  double K = f / 2.0;
  if (below_soil && h < v.groundwater.bottom_elev[k]) K = (v.groundwater.bottom_elev[k] - adz / 2.0 - h) * 100.0;

  // 4. Nodes of thickness f down to the table.
  nc = fixed;
  while (top > h && top > v.groundwater.bottom_elev[k] && nc < top_node - 1) {
    ++nc;
    col.DZ[nc] = f;
    const double upper = top;
    top -= f / 100.0;
    if (h - 1e-16 > top) {
      const double part = (upper - h) * 100.0;
      col.DZ[nc] = part;
      if (part < f / 10000.0 && nc > 1) {
        col.DZ[nc - 1] += part;
        --nc;
      }
    }
  }

  // 5. The saturated node below the table.
  ++nc;
  col.DZ[nc] = f;
  col.PHEAD[nc] = K;
  col.THETA[nc] = L;
  const int m = nc;

  // A node's head follows its content, up to 0 at saturation. The node under
  // the table keeps the table's pressure whatever the nodes above it hold: a
  // head raised for a run of saturated nodes would switch on and off as the
  // content of one of them crossed saturation by a hair.
  auto head_of = [&](int j) { head_from_theta(col, j, curve); };
  // The last unsaturated node j merged into the node above it, the
  // saturated node moving up in its place.
  auto merge_last = [&](int j, double water) {
    col.DZ[j - 1] += col.DZ[j];
    col.THETA[j - 1] = water / col.DZ[j - 1];
    nc = j;
    col.DZ[nc] = f;
    head_of(j - 1);
  };

  // 6. The water of the re-sized or swallowed nodes.
  if (m == count && m >= 2) {
    const int j = m - 1;
    if (col.DZ[j] > 0.0) col.THETA[j] = w.old_dz[j] * w.old_theta[j] / col.DZ[j];
    head_of(j);
  }

  // 7. The table fell.
  if (m > count) {
    if (m == 2) {
      if (s.s[0] > col.DZ[1]) {
        one_node();
        return;
      }
      if (count <= 1) {
        col.PHEAD[1] = col.PHEAD[2] - col.DZ[2] / 2.0 - col.DZ[1] / 2.0;
        theta_from_head(col, 1, curve);
      }
    } else if (col.DZ[m - 1] < col.DZ[m - 2] / 2.0) {
      merge_last(m - 1, w.old_dz[m - 2] * w.old_theta[m - 2]);
    } else {
      const int from = std::max(count - 1, 1);
      const double stretched = w.old_dz[from] - (h - old_level) * 100.0;
      const double c = stretched > 0.0 ? w.old_dz[from] * w.old_theta[from] / stretched : w.old_theta[from];
      for (int j = from; j <= m - 1; ++j) {
        col.THETA[j] = c;
        head_of(j);
      }
      const int j = m - 1;
      if (col.THETA[j] < 0.75 * col.THETAS[j]) {
        col.PHEAD[j] = std::max(col.PHEAD[j], col.PHEAD[j + 1] - col.DZ[j + 1] / 2.0 - col.DZ[j]);
        theta_from_head(col, j, curve);
      }
    }
  }

  // 8. A thin last unsaturated node, or a table within the first node.
  {
    const int j = nc - 1;
    if (j > 1 && col.DZ[j] < col.DZ[j - 1] / 2.0) {
      merge_last(j, col.THETA[j - 1] * col.DZ[j - 1] + col.THETA[j] * col.DZ[j]);
    } else if (s.s[0] > col.DZ[1]) {
      one_node();
      return;
    }
  }

  // 9. Saturated nodes above the table give up their excess; their heads stay
  // those the column step gave them.
  for (int q = nc - 1; q >= 1 && col.THETA[q] >= col.THETAS[q]; --q) col.THETA[q] = col.THETAS[q];

  // 10. The saturated node.
  col.DZ[nc] = f;
  col.PHEAD[nc] = K;
  col.THETA[nc] = L;
  col.DZ[0] = col.DZ[1];
}

}  // namespace

int adjust_moisture_profile(const groundwater_view& v, int cell) {
  const auto k = static_cast<std::size_t>(cell);
  if (!v.soil.DZ || !v.groundwater.gw_trickery || k >= v.groundwater.gw_trickery.size()) return 0;
  double& trickery = v.groundwater.gw_trickery[k];
  if (v.groundwater.gwbound && (v.groundwater.gwbound[k] == 2 || v.groundwater.gwbound[k] == 5)) {
    trickery = 0.0;
    return 0;
  }
  // The rebuild moves water between the column and the aquifer in many
  // ways (swallowed nodes, stretched ones, heads raised near the table,
  // excess above saturation, the whole column when the table reaches the
  // ground); the aquifer takes what the column's water changed by, measured.
  const double before = richards_column_water(v.soil, cell);
  rebuild_column(v, cell);
  trickery = before - richards_column_water(v.soil, cell);
  return 0;
}

namespace {

bool free_cell(const groundwater_record& gw, std::size_t k) {
  return !(gw.gwbound && k < gw.gwbound.size() && (gw.gwbound[k] == 2 || gw.gwbound[k] == 5));
}

// Water (m) of the aquifer and the column of cell k together.
double cell_water(const soil_record& soil, const groundwater_record& gw, double ground, std::size_t k) {
  return water_held(aquifer_profile_of(soil, gw, ground, k), gw.elevgw[k]) +
         richards_column_water(soil, static_cast<int>(k)) / 100.0;
}

}  // namespace

void keep_richards_start(const groundwater_view& v) {
  groundwater_record& gw = v.groundwater;
  if (v.soil.infil->type != infil_type::richards || !v.soil.THETA || !gw.gw_simulation) return;
  const int n = v.grid.num_cells;
  gw.richards_start_head.assign(static_cast<std::size_t>(n) + 1, 0.0);
  gw.richards_start_water.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    gw.richards_start_head[k] = gw.elevgw[k];
    gw.richards_start_water[k] = cell_water(v.soil, gw, v.overland.elevation[k], k);
  }
}

richards_yield richards_yield_of(const soil_record& soil, const groundwater_record& gw, const double* ground, int n) {
  richards_yield y;
  if (soil.infil->type != infil_type::richards || !soil.THETA || !gw.elevgw) return y;
  const bool started = gw.richards_start_head.size() > static_cast<std::size_t>(n);
  double coefficients = 0.0, given = 0.0, fall = 0.0;
  int free_cells = 0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!free_cell(gw, k)) continue;
    coefficients += storage_at(aquifer_profile_of(soil, gw, ground[k], k), gw.elevgw[k]);
    ++free_cells;
    if (!started) continue;
    const double fell = gw.richards_start_head[k] - gw.elevgw[k];
    if (!(fell > 0.0)) continue;
    fall += fell;
    given += gw.richards_start_water[k] - cell_water(soil, gw, ground[k], k);
  }
  if (free_cells > 0) y.coefficient = coefficients / free_cells;
  if (fall > 0.0) y.net_yield = given / fall;
  return y;
}
