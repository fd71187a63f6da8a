// Grids for the overland benchmarks and the check program: cells 1..N in
// row order with the neighbour tables and bed slopes the face scheme works
// on, built from a mask and elevations (the Jacksboro data or a synthetic
// plane).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/raster_map.h"
#include "base/file_handle.h"
#include "surface/explicit_routing.h"

namespace bench {

// A grid in the layout the face scheme works on: cells 1..N in row order,
// neighbour tables, bed slopes toward the right and lower neighbours.
struct bench_grid {
  int n = 0;
  double dx = 90.0;
  std::vector<int> right, below, left, above;
  std::vector<double> slope_x, slope_y, retention, roughness, depth, qx, qy;
  std::vector<double> elevation;  // m, for the schemes that work on water surfaces
  // Optional: face volumes, dike sides and wetland cells with their laws
  // (1..count), and an outlet draining at normal depth.
  std::vector<double> xvol, yvol;
  std::vector<int> dike, wetland;
  std::vector<overland::wetland_law> laws;
  int outlet = 0;
  double outlet_slope = 0.0;
  explicit_grid view() {
    explicit_grid g;
    g.cells = n;
    g.dx = dx;
    g.rightcon = right.data();
    g.belowcon = below.data();
    g.leftcon = left.data();
    g.abovecon = above.data();
    g.slope_x = slope_x.data();
    g.slope_y = slope_y.data();
    g.retention = retention.data();
    g.roughness = roughness.data();
    g.depth = depth.data();
    g.qx = qx.data();
    g.qy = qy.data();
    if (!xvol.empty()) {
      g.xvol = xvol.data();
      g.yvol = yvol.data();
    }
    if (!dike.empty()) g.dike_mask = dike.data();
    if (!wetland.empty()) {
      g.wetland_mask = wetland.data();
      g.wetlands = laws.data();
      g.wetland_count = static_cast<int>(laws.size()) - 1;
    }
    g.outlet = outlet;
    g.outlet_slope = outlet_slope;
    return g;
  }
};

// Builds the grid from a mask (rows+2 x cols+2, 1 = active) and cell
// elevations in row order.
inline bench_grid build_grid(const std::vector<std::vector<int>>& active, const std::vector<double>& elev_rowmajor,
                      double dx) {
  const int rows = static_cast<int>(active.size()) - 2;
  const int cols = static_cast<int>(active[0].size()) - 2;
  std::vector<std::vector<int>> num(rows + 2, std::vector<int>(cols + 2, 0));
  bench_grid g;
  g.dx = dx;
  std::vector<double> elev(1, 0.0);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if (active[r][c]) {
        num[r][c] = ++g.n;
        elev.push_back(elev_rowmajor[static_cast<std::size_t>(r - 1) * cols + (c - 1)]);
      }
  const std::size_t size = static_cast<std::size_t>(g.n) + 1;
  g.right.assign(size, 0);
  g.below.assign(size, 0);
  g.left.assign(size, 0);
  g.above.assign(size, 0);
  g.slope_x.assign(size, 0.0);
  g.slope_y.assign(size, 0.0);
  g.retention.assign(size, 0.0);
  g.roughness.assign(size, 0.08);
  g.depth.assign(size, 0.02);
  g.qx.assign(size, 0.0);
  g.qy.assign(size, 0.0);
  g.elevation = elev;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const int i = num[r][c];
      if (i == 0) continue;
      g.right[i] = num[r][c + 1];
      g.left[i] = num[r][c - 1];
      g.below[i] = num[r + 1][c];
      g.above[i] = num[r - 1][c];
      if (g.right[i]) g.slope_x[i] = (elev[i] - elev[g.right[i]]) / dx;
      if (g.below[i]) g.slope_y[i] = (elev[i] - elev[g.below[i]]) / dx;
    }
  return g;
}

inline bench_grid synthetic_plane(int side) {
  std::vector<std::vector<int>> active(side + 2, std::vector<int>(side + 2, 0));
  std::vector<double> elev(static_cast<std::size_t>(side) * side);
  for (int r = 1; r <= side; ++r)
    for (int c = 1; c <= side; ++c) {
      active[r][c] = 1;
      elev[static_cast<std::size_t>(r - 1) * side + (c - 1)] = 1000.0 - 0.01 * 10.0 * (r + c);
    }
  return build_grid(active, elev, 10.0);
}

// Reads a mask and an elevation map of the Jacksboro data with the model's
// raster reader.
inline bench_grid jacksboro(const std::string& mask_name, const std::string& elev_name) {
  const std::string dir = TORVA_TERRAIN_DIR;
  auto header_size = [](const std::string& path, int& rows, int& cols) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    char label[64];
    double v;
    for (int k = 0; k < 6; ++k) {
      if (std::fscanf(f, "%63s %lf", label, &v) != 2) break;
      if (k == 4) rows = static_cast<int>(v);
      if (k == 5) cols = static_cast<int>(v);
    }
    std::fclose(f);
    return rows > 0 && cols > 0;
  };
  int rows = 0, cols = 0;
  if (!header_size(dir + "/" + mask_name, rows, cols)) {
    std::fprintf(stderr, "cannot read %s/%s\n", dir.c_str(), mask_name.c_str());
    std::exit(1);
  }
  array2d<int> mask;
  alloc_2d_int(mask, rows + 1, cols + 1, "mask");
  double north, south, east, west;
  int hr, hc;
  file_handle mf;
  open_file_handle(mf, dir + "/" + mask_name, "r");
  read_grid_map(mf, mask_name, map_kind_mask, north, south, east, west, hr, hc, mask, {}, {}, {}, rows, cols);
  close_file_handle(mf);
  // Read every elevation value: an all-active mask of the same size.
  array2d<int> all;
  alloc_2d_int(all, rows + 1, cols + 1, "all");
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) all[r][c] = 1;
  std::vector<double> elev(static_cast<std::size_t>(rows) * cols + 1, 0.0);
  file_handle ef;
  open_file_handle(ef, dir + "/" + elev_name, "r");
  read_grid_map(ef, elev_name, map_kind_real, north, south, east, west, hr, hc, all, elev, {}, {}, rows, cols);
  close_file_handle(ef);
  std::vector<std::vector<int>> active(rows + 2, std::vector<int>(cols + 2, 0));
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) active[r][c] = mask[r][c] != 0;
  return build_grid(active, std::vector<double>(elev.begin() + 1, elev.end()), 90.0);
}

}  // namespace bench
