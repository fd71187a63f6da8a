// A small tilted V-catchment for the local sub-step tests: 4 m cells, `half`
// cells a side and `rows` long, two hillslopes at 0.05 (n 0.015) falling to
// a one-cell channel at 0.02 (n 0.15) that drains over its last cell at
// normal depth. Its channel needs far shorter sub-steps than its
// hillslopes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "surface/routing_state.h"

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

// What a run of rain and recession on the V-catchment gives.
struct vrun {
  std::vector<double> outflow;  // m3/s, mean of each pass
  std::vector<double> depth;
  double rain = 0.0, out = 0.0, left = 0.0, created = 0.0;
  long long cell_updates = 0;
  long long grid_updates = 0;  // sub-steps of the grid x cells
  long long fine_updates = 0;
  long long nested_updates = 0;  // those of levels nested in a fine region
};

// Rain of `mm_h` for rain_s seconds on v, then a recession until total_s,
// in passes of 30 s, each routed by route(dt, pass) (a routing_report);
// the caller fills the update counts from its routing state.
template <class Route>
vrun rain_on(bench::bench_grid& v, double mm_h, double rain_s, double total_s, Route route) {
  const double dt = 30.0;
  const double area = v.dx * v.dx;
  const double rate = mm_h / 1000.0 / 3600.0;
  vrun r;
  int pass = 0;
  for (double t = 0.0; t < total_s - 1e-9; t += dt, ++pass) {
    if (t < rain_s) {
      for (int i = 1; i <= v.n; ++i) v.depth[i] += rate * dt;
      r.rain += rate * dt * area * v.n;
    }
    const routing_report rep = route(dt, pass);
    EXPECT_FALSE(rep.too_small);
    r.out += rep.outlet_volume;
    r.created += rep.created;
    r.outflow.push_back(rep.outlet_volume / dt);
  }
  for (int i = 1; i <= v.n; ++i) {
    r.left += v.depth[i] * area;
    r.depth.push_back(v.depth[i]);
  }
  return r;
}

}  // namespace torva_test
