// Throughput of the alternating-direction overland schemes: one call of 30 s
// (the plain scheme and the predictor-corrector) on the large Jacksboro
// catchment, filled DEM with an outlet, from the water of ten minutes of
// routing 0.02 m, at 1, 2, 4 and 8 threads. Reports cell updates (cells x
// sub-steps) per second of wall time and per second of the process's CPU
// time.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <ctime>
#include <vector>

#include "ade_grids.h"
#include "bench_grids.h"
#include "surface/ade_routing.h"

namespace {

using bench::bench_grid;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The catchment after ten minutes of routing 0.02 m, and the routing state
// then.
struct warmed {
  bench_grid grid = bench::jacksboro("large_mask.asc", "large_elev_filled.asc");
  std::vector<double> depth;
  overland_routing_state state;
  explicit warmed(bool pc) {
    grid.outlet = 1;
    grid.outlet_slope = 0.01;
    bench::ade_bench_grid a(grid);
    const ade_grid view = a.view();
    for (int k = 0; k < 20; ++k) ade_route(view, 30.0, pc, nullptr, 1 + k % 2, state);
    depth = grid.depth;
  }
};

void run_calls(benchmark::State& state, bool pc) {
  static warmed plain(false), corrected(true);
  warmed& w = pc ? corrected : plain;
  omp_set_num_threads(static_cast<int>(state.range(0)));
  bench_grid g = w.grid;
  bench::ade_bench_grid a(g);
  const ade_grid view = a.view();
  std::int64_t updates = 0;
  double cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    g.depth = w.depth;
    state.ResumeTiming();
    const double c0 = cpu_seconds();
    // The routing state goes on from the warmed one (it holds the team and
    // the sub-step history, which a call keeps, not a copy).
    const routing_report r = ade_route(view, 30.0, pc, nullptr, 1, w.state);
    cpu += cpu_seconds() - c0;
    updates += static_cast<std::int64_t>(g.n) * r.substeps;
  }
  state.counters["cell_updates_per_s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  state.counters["cell_updates_per_cpu_s"] = cpu > 0.0 ? static_cast<double>(updates) / cpu : 0.0;
  state.counters["substeps"] = static_cast<double>(updates) / static_cast<double>(g.n) /
                               static_cast<double>(state.iterations());
}

void BM_ade_jacksboro_large(benchmark::State& state) { run_calls(state, false); }
void BM_ade_pc_jacksboro_large(benchmark::State& state) { run_calls(state, true); }

}  // namespace

BENCHMARK(BM_ade_jacksboro_large)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ade_pc_jacksboro_large)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
