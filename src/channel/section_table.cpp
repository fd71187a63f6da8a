#include "channel/section_table.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_network.h"
#include "channel/ex_section.h"

namespace {

// Where the bed between points p - 1 and p meets level y; the point p itself
// on a flat stretch.
double crossing(const std::vector<double>& x, const std::vector<double>& z, int p, double y) {
  const double dz = z[p] - z[p - 1];
  if (dz == 0.0) return x[p];
  return x[p - 1] + (y - z[p - 1]) * (x[p] - x[p - 1]) / dz;
}

// Adds the water over the bed from (xa, za) to (xb, zb) under level y.
void add_piece(section_level& out, double y, double xa, double za, double xb, double zb) {
  out.area += 0.5 * ((y - za) + (y - zb)) * (xb - xa);
  out.perimeter += std::hypot(xb - xa, zb - za);
}

}  // namespace

bool section_at_level(const std::vector<double>& x, const std::vector<double>& z, int c, double y, double inv_n,
                      section_level& out) {
  out = section_level{};
  if (c < 1) return true;
  bool wet = false;
  int opening = 0;           // the point that opened the current stretch
  double start_x = 0.0;      // where the current stretch begins
  double prev_x = 0.0, prev_z = 0.0;  // last point of the bed followed so far
  if (y >= z[1]) {
    wet = true;
    opening = 1;
    out.islands = 1;
    start_x = prev_x = x[1];
    prev_z = z[1];
  }
  for (int p = 1; p <= c; ++p) {
    if (!wet) {
      if (z[p] > y) continue;
      // p >= 2 here: a first point at or below the level made the section wet above.
      if (++out.islands > max_section_islands) return false;
      wet = true;
      opening = p;
      start_x = crossing(x, z, p, y);
      add_piece(out, y, start_x, y, x[p], z[p]);
    } else if (p == opening) {
      continue;
    } else if (z[p] >= y) {
      const double end_x = crossing(x, z, p, y);
      add_piece(out, y, prev_x, prev_z, end_x, y);
      out.top_width += end_x - start_x;
      wet = false;
      continue;
    } else {
      add_piece(out, y, prev_x, prev_z, x[p], z[p]);
    }
    prev_x = x[p];
    prev_z = z[p];
  }
  if (wet) out.top_width += x[c] - start_x;
  out.conveyance = manning_conveyance(inv_n, out.area, out.perimeter);
  return true;
}

bool build_depth_table(const std::vector<double>& x, const std::vector<double>& z, int c, double dh, int m,
                       double inv_n, section_tables& tables, int t, bool mesh) {
  double zmin = z[1];
  for (int p = 2; p <= c; ++p) zmin = std::min(zmin, z[p]);
  for (int i = 1; i <= m; ++i) {
    section_level level;
    if (!section_at_level(x, z, c, zmin + i * dh, inv_n, level)) return false;
    tables.xarea[i][t] = level.area;
    tables.xtw[i][t] = level.top_width;
    tables.xp[i][t] = level.perimeter;
    tables.xk[i][t] = level.conveyance;
  }
  if (mesh) build_mesh_tables(tables, t, m, dh);
  return true;
}

void build_mesh_tables(section_tables& tables, int t, int m, double dh) {
  if (!tables.xi1 || !tables.xdkda || m < 1) return;
  tables.xi1[1][t] = dh * dh * tables.xtw[1][t] * 0.5;
  for (int j = 2; j <= m; ++j) {
    double sum = 0.0;
    for (int v = 1; v < j; ++v) sum += tables.xtw[v][t] * dh * (j - v) * dh;
    tables.xi1[j][t] = sum;
  }
  // One-sided quotient between levels a and b; 0 where the area does not change.
  auto quotient = [&](int a, int b) {
    const double da = tables.xarea[b][t] - tables.xarea[a][t];
    return da != 0.0 ? (tables.xk[b][t] - tables.xk[a][t]) / da : 0.0;
  };
  if (m == 1) {
    // A single level: the quotient from depth 0 (row 0 holds zeros).
    tables.xdkda[1][t] = quotient(0, 1);
    return;
  }
  tables.xdkda[1][t] = quotient(1, 2);
  tables.xdkda[m][t] = quotient(m - 1, m);
  for (int j = 2; j < m; ++j) tables.xdkda[j][t] = 0.5 * (quotient(j - 1, j) + quotient(j, j + 1));
}

double table_value_at_depth(const array2d<double>& column, int t, double h, int levels, double d) {
  if (levels < 1 || h <= 0.0) return 0.0;
  if (d > levels * h) return column[levels - 1][t] + (column[levels][t] - column[levels - 1][t]) * (d - (levels - 1) * h) / h;
  if (d >= h) {
    const int i = std::min(static_cast<int>(d / h), levels - 1);
    return column[i][t] + (column[i + 1][t] - column[i][t]) * (d - i * h) / h;
  }
  return column[1][t] * d / h;
}
