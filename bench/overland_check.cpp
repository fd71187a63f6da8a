// Check and timing program for the explicit overland face scheme.
//
//   overland_check hash   routes a set of grids (the large Jacksboro
//                         catchment on its raw and filled DEM, a flat
//                         checkerboard, a mound, a tilted V-catchment and a
//                         grid with retention, dikes and wetland cells) for
//                         a few calls each and prints, per grid, a hash of
//                         every depth, face and face volume after every call
//                         with the sub-steps taken. A change to the scheme
//                         that must not change its numbers prints the same
//                         lines, at any thread count.
//   overland_check time [pairs]
//                         times one sub-step of the scheme against one
//                         sub-step of the plain face loop on the large
//                         Jacksboro catchment (filled DEM, 0.02 m then ten
//                         minutes of routing), interleaved in one process,
//                         each call from the same depths, and prints the
//                         minimum of each over the pairs (default 300) and
//                         their ratio.
#include <omp.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_grids.h"
#include "plain_face_step.h"
#include "surface/explicit_routing.h"

namespace {

using bench::bench_grid;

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
  return bench::build_grid(active, z, dx);
}

void with_volumes(bench_grid& g) {
  g.xvol.assign(g.depth.size(), 0.0);
  g.yvol.assign(g.depth.size(), 0.0);
}

// Routes `calls` calls of dt seconds, adding a little rain before each, and
// prints the hash of the state after every call.
void route_and_hash(const char* name, bench_grid& g, int calls, double dt, double rain) {
  explicit_grid view = g.view();
  overland_routing_state st;
  hasher total;
  long long substeps = 0;
  double out = 0.0, made = 0.0;
  for (int k = 0; k < calls; ++k) {
    for (int i = 1; i <= g.n; ++i) g.depth[i] += rain;
    start_interval_volumes(view);
    const routing_report r = route_explicit_faces(view, dt, st);
    finish_interval_discharges(view, dt);
    substeps += r.substeps;
    out += r.outlet_volume;
    made += r.created;
    hasher h;
    h.add(g.depth);
    h.add(g.qx);
    h.add(g.qy);
    h.add(g.xvol);
    h.add(g.yvol);
    h.add(&r.outlet_volume, sizeof r.outlet_volume);
    h.add(&r.created, sizeof r.created);
    h.add(&r.substeps, sizeof r.substeps);
    h.add(&r.too_small, sizeof r.too_small);
    total.add(&h.h, sizeof h.h);
  }
  std::printf("%-22s cells %7d substeps %8lld outlet %.17g made %.17g hash %016llx\n", name, g.n, substeps, out, made,
              static_cast<unsigned long long>(total.h));
}

int hash_all() {
  {
    bench_grid g = bench::jacksboro("large_mask.asc", "large_elev.asc");
    with_volumes(g);
    route_and_hash("jacksboro_raw", g, 20, 30.0, 0.0002);
  }
  {
    bench_grid g = bench::jacksboro("large_mask.asc", "large_elev_filled.asc");
    with_volumes(g);
    g.outlet = 1;
    g.outlet_slope = 0.01;
    route_and_hash("jacksboro_filled", g, 20, 30.0, 0.0002);
  }
  {
    bench_grid g = rectangle(20, 20, 10.0, [](int, int) { return 10.0; });
    for (int i = 1; i <= g.n; ++i) g.depth[i] = ((i + (i - 1) / 20) % 2) != 0 ? 0.05 : 0.09;
    with_volumes(g);
    route_and_hash("flat_checkerboard", g, 20, 60.0, 0.0);
  }
  {
    bench_grid g = rectangle(21, 21, 10.0, [](int, int) { return 10.0; });
    std::fill(g.depth.begin(), g.depth.end(), 0.0);
    g.depth[221] = 0.5;
    route_and_hash("mound", g, 20, 60.0, 0.0);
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
    with_volumes(g);
    g.outlet = g.n - 40;
    g.outlet_slope = 0.02;
    route_and_hash("v_catchment", g, 40, 30.0, 0.0009);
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
    with_volumes(g);
    g.outlet = g.n;
    g.outlet_slope = 0.01;
    route_and_hash("retention_dikes_wet", g, 20, 60.0, 0.0005);
  }
  return 0;
}

double micros_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

int time_pairs(int pairs) {
  bench_grid g = bench::jacksboro("large_mask.asc", "large_elev_filled.asc");
  explicit_grid view = g.view();
  overland_routing_state st;
  for (int k = 0; k < 20; ++k) route_explicit_faces(view, 30.0, st);
  const std::vector<double> start = g.depth;
  double best_plain = 1e300, best_controlled = 1e300;
  for (int k = 0; k < pairs; ++k) {
    std::copy(start.begin(), start.end(), g.depth.begin());
    auto t0 = std::chrono::steady_clock::now();
    bench::plain_face_step(view, 0.01);
    best_plain = std::min(best_plain, micros_since(t0));
    std::copy(start.begin(), start.end(), g.depth.begin());
    t0 = std::chrono::steady_clock::now();
    route_explicit_faces(view, 0.01, st);
    best_controlled = std::min(best_controlled, micros_since(t0));
  }
  std::printf("threads %d  plain %.0f us  controlled %.0f us  ratio %.2f\n", omp_get_max_threads(), best_plain,
              best_controlled, best_controlled / best_plain);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hash") return hash_all();
  if (mode == "time") return time_pairs(argc > 2 ? std::atoi(argv[2]) : 300);
  std::fprintf(stderr, "usage: overland_check hash | time [pairs]\n");
  return 2;
}
