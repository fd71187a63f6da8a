// Check program for the alternating-direction overland schemes.
//
//   ade_check   routes a set of grids (the large Jacksboro catchment on its
//               raw and, with an outlet, its filled DEM, a flat
//               checkerboard, a mound, a tilted V-catchment and a grid with
//               retention, dikes and wetland cells) with the plain and the
//               predictor-corrector scheme for a few calls each and prints,
//               per grid and scheme, the sub-steps, the outlet volume and a
//               hash of every depth, face and face volume after every call.
//               A change that must keep the numbers prints the same lines,
//               at any thread count.
#include <cstdio>
#include <vector>

#include "ade_grids.h"
#include "bench_grids.h"
#include "check_grids.h"
#include "surface/ade_routing.h"

namespace {

using bench::bench_grid;

// Routes `calls` calls of dt seconds with both schemes from the same start,
// adding `rain` m before each call, and prints a line per scheme.
void route_and_hash(const char* name, const bench_grid& start, int calls, double dt, double rain) {
  for (int pc = 0; pc < 2; ++pc) {
    bench_grid g = start;
    bench::ade_bench_grid a(g);
    const ade_grid view = a.view();
    overland_routing_state st;
    bench::hasher total;
    long long substeps = 0;
    double out = 0.0, made = 0.0;
    for (int k = 0; k < calls; ++k) {
      for (int i = 1; i <= g.n; ++i) g.depth[i] += rain;
      const routing_report r = ade_route(view, dt, pc == 1, nullptr, 1 + k % 2, st);
      substeps += r.substeps;
      out += r.outlet_volume;
      made += r.created;
      bench::hasher h;
      h.add(g.depth);
      h.add(g.qx);
      h.add(g.qy);
      h.add(a.xvol);
      h.add(a.yvol);
      h.add(r);
      total.add(&h.h, sizeof h.h);
    }
    std::printf("%-22s %-6s cells %7d substeps %8lld outlet %.17g made %.17g hash %016llx\n", name,
                pc == 1 ? "ade-pc" : "ade", g.n, substeps, out, made, static_cast<unsigned long long>(total.h));
  }
}

}  // namespace

int main() {
  for (const bench::check_case& c : bench::check_cases()) route_and_hash(c.name, c.grid, c.calls, c.dt, c.rain);
  return 0;
}
