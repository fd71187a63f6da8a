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
#include "check_grids.h"
#include "plain_face_step.h"
#include "surface/explicit_routing.h"

namespace {

using bench::bench_grid;
using bench::hasher;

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
    h.add(r);
    total.add(&h.h, sizeof h.h);
  }
  std::printf("%-22s cells %7d substeps %8lld outlet %.17g made %.17g hash %016llx\n", name, g.n, substeps, out, made,
              static_cast<unsigned long long>(total.h));
}

int hash_all() {
  for (bench::check_case& c : bench::check_cases()) {
    if (c.volumes) with_volumes(c.grid);
    route_and_hash(c.name, c.grid, c.calls, c.dt, c.rain);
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
