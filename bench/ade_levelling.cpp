// Levelling of a checkerboard of water levels by the alternating-direction
// schemes: a closed flat grid whose cells alternate between two depths is
// routed call after call, and the spread of the levels (highest less lowest
// depth) is printed after the calls, with the sub-steps taken and the water
// kept. A sub-step past what the passes tolerate shows as a spread that
// stays or grows instead of falling.
//
//   ade_levelling   shallow: 20 x 20 cells of 10 m, 5 and 9 cm, 120 calls of 60 s
//                   deep:    20 x 20 cells of 10 m, 3.000 and 3.005 m, 20 calls of 60 s
//                   each with Manning n 0.03 and 0.08; "widest" is the largest
//                   spread after any call, "end" the spread after the last.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ade_grids.h"
#include "check_grids.h"
#include "surface/ade_routing.h"

namespace {

double spread(const bench::bench_grid& g) {
  double lo = 1e300, hi = -1e300;
  for (int i = 1; i <= g.n; ++i) {
    lo = std::min(lo, g.depth[i]);
    hi = std::max(hi, g.depth[i]);
  }
  return hi - lo;
}

double volume(const bench::bench_grid& g) {
  double v = 0.0;
  for (int i = 1; i <= g.n; ++i) v += g.depth[i];
  return v * g.dx * g.dx;
}

void level(const char* name, double low, double high, int calls, double dt, double n) {
  bench::bench_grid start = bench::rectangle(20, 20, 10.0, [](int, int) { return 10.0; });
  for (int i = 1; i <= start.n; ++i) {
    start.depth[i] = ((i + (i - 1) / 20) % 2) != 0 ? low : high;
    start.roughness[i] = n;
  }
  for (int pc = 0; pc < 2; ++pc) {
    bench::bench_grid g = start;
    bench::ade_bench_grid a(g);
    const ade_grid view = a.view();
    overland_routing_state st;
    const double v0 = volume(g);
    double widest = 0.0, lowest = 1e300;
    long long substeps = 0;
    bool stopped = false;
    for (int k = 0; k < calls; ++k) {
      const routing_report r = ade_route(view, dt, pc == 1, nullptr, 1 + k % 2, st);
      substeps += r.substeps;
      if (r.too_small) stopped = true;
      widest = std::max(widest, spread(g));
      for (int i = 1; i <= g.n; ++i) lowest = std::min(lowest, g.depth[i]);
      if (stopped) break;
    }
    std::printf("%-8s n %.2f %-6s substeps %8lld spread start %.4f widest %.4f end %.6f m lowest %.6f m volume %+.3e %s\n",
                name, n, pc == 1 ? "ade-pc" : "ade", substeps, high - low, widest, spread(g), lowest,
                (volume(g) - v0) / v0, stopped ? "(stopped: sub-step too small)" : "");
  }
}

}  // namespace

int main() {
  for (double n : {0.03, 0.08}) {
    level("shallow", 0.05, 0.09, 120, 60.0, n);
    level("deep", 3.0, 3.005, 20, 60.0, n);
  }
  return 0;
}
