// A small tilted V-catchment for the local sub-step tests: 4 m cells, `half`
// cells a side and `rows` long, two hillslopes at 0.05 (n 0.015) falling to
// a one-cell channel at 0.02 (n 0.15) that drains over its last cell at
// normal depth. Its channel needs far shorter sub-steps than its
// hillslopes.
#pragma once

#include <cmath>
#include <vector>

// The grid builder of the benchmarks; its Jacksboro readers are not used here.
#ifndef TORVA_TERRAIN_DIR
#define TORVA_TERRAIN_DIR ""
#endif
#include "../../bench/bench_grids.h"

namespace torva_test {

inline bench::bench_grid vcatchment(int half, int rows) {
  const int cols = 2 * half + 1;
  const double dx = 4.0;
  std::vector<std::vector<int>> active(rows + 2, std::vector<int>(cols + 2, 0));
  std::vector<double> elev;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      active[r][c] = 1;
      elev.push_back(100.0 + 0.05 * std::abs(c - half - 1) * dx + 0.02 * (rows - r) * dx);
    }
  bench::bench_grid g = bench::build_grid(active, elev, dx);
  for (int i = 1; i <= g.n; ++i) {
    g.roughness[i] = (i - 1) % cols == half ? 0.15 : 0.015;
    g.depth[i] = 0.0;
    if (g.below[i] == 0) g.slope_y[i] = 0.02;
  }
  g.xvol.assign(g.qx.size(), 0.0);
  g.yvol.assign(g.qy.size(), 0.0);
  g.outlet = (rows - 1) * cols + half + 1;
  g.outlet_slope = 0.02;
  return g;
}

}  // namespace torva_test
