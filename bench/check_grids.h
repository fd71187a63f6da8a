// The grids the check programs route, and the hash of what they leave: the
// large Jacksboro catchment on its raw and (with an outlet) its filled DEM,
// a flat checkerboard, a mound on one cell, a tilted V-catchment and a grid
// with retention, dikes and wetland cells.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_grids.h"
#include "surface/routing_state.h"

namespace bench {

struct hasher {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* p, std::size_t bytes) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t k = 0; k < bytes; ++k) {
      h ^= c[k];
      h *= 1099511628211ull;
    }
  }
  void add(const std::vector<double>& v) {
    if (!v.empty()) add(v.data(), v.size() * sizeof(double));
  }
  // What a routing call reports besides the arrays.
  void add(const routing_report& r) {
    add(&r.outlet_volume, sizeof r.outlet_volume);
    add(&r.created, sizeof r.created);
    add(&r.substeps, sizeof r.substeps);
    add(&r.too_small, sizeof r.too_small);
  }
};

// A rectangular grid of active cells with elevations from `elev(r, c)`.
template <class Elev>
bench_grid rectangle(int rows, int cols, double dx, Elev elev) {
  std::vector<std::vector<int>> active(rows + 2, std::vector<int>(cols + 2, 0));
  std::vector<double> z(static_cast<std::size_t>(rows) * cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      active[r][c] = 1;
      z[static_cast<std::size_t>(r - 1) * cols + (c - 1)] = elev(r, c);
    }
  return build_grid(active, z, dx);
}

// A grid to check, with the calls of dt seconds to route and the rain (m)
// added before each.
struct check_case {
  const char* name;
  bench_grid grid;
  int calls;
  double dt;
  double rain;
  bool volumes;  // the face volumes are kept
};

inline std::vector<check_case> check_cases() {
  std::vector<check_case> cases;
  cases.push_back({"jacksboro_raw", jacksboro("large_mask.asc", "large_elev.asc"), 20, 30.0, 0.0002, true});
  {
    bench_grid g = jacksboro("large_mask.asc", "large_elev_filled.asc");
    g.outlet = 1;
    g.outlet_slope = 0.01;
    cases.push_back({"jacksboro_filled", g, 20, 30.0, 0.0002, true});
  }
  {
    bench_grid g = rectangle(20, 20, 10.0, [](int, int) { return 10.0; });
    for (int i = 1; i <= g.n; ++i) g.depth[i] = ((i + (i - 1) / 20) % 2) != 0 ? 0.05 : 0.09;
    cases.push_back({"flat_checkerboard", g, 20, 60.0, 0.0, true});
  }
  {
    bench_grid g = rectangle(21, 21, 10.0, [](int, int) { return 10.0; });
    std::fill(g.depth.begin(), g.depth.end(), 0.0);
    g.depth[221] = 0.5;
    cases.push_back({"mound", g, 20, 60.0, 0.0, false});
  }
  {
    // Two hillslopes of 0.05 on a channel column falling at 0.02.
    const int cols = 81, rows = 50;
    bench_grid g = rectangle(rows, cols, 20.0, [&](int r, int c) {
      const int side = c < 41 ? 41 - c : c - 41;
      return 100.0 + 0.05 * 20.0 * side + 0.02 * 20.0 * (rows - r);
    });
    std::fill(g.depth.begin(), g.depth.end(), 0.0);
    for (int i = 1; i <= g.n; ++i) g.roughness[i] = (i - 1) % cols == 40 ? 0.15 : 0.015;
    g.outlet = g.n - 40;
    g.outlet_slope = 0.02;
    cases.push_back({"v_catchment", g, 40, 30.0, 0.0009, true});
  }
  {
    // A 60 x 60 plane with retention, dikes and two wetland laws.
    bench_grid g = rectangle(60, 60, 30.0, [](int r, int c) { return 50.0 - 0.01 * 30.0 * (r + c) + 0.2 * ((r * c) % 5); });
    g.dike.assign(g.depth.size(), 0);
    g.wetland.assign(g.depth.size(), 0);
    g.laws.resize(3);
    g.laws[1] = overland::wetland_law{0.05, 0.002, 0.2, 0.001, 0.1};
    g.laws[2] = overland::wetland_law{0.02, 0.01, 0.1, 0.005, 0.2};
    for (int i = 1; i <= g.n; ++i) {
      g.depth[i] = 0.01 * (i % 7);
      g.retention[i] = 0.005 * (i % 3);
      if (i % 11 == 0) g.dike[i] = 2;
      if (i % 13 == 0) g.dike[i] = 4;
      if (i % 17 == 0) g.wetland[i] = 1;
      if (i % 19 == 0) g.wetland[i] = 2;
    }
    g.outlet = g.n;
    g.outlet_slope = 0.01;
    cases.push_back({"retention_dikes_wet", g, 20, 60.0, 0.0005, true});
  }
  return cases;
}

}  // namespace bench
