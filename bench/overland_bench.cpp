// Throughput of the explicit overland face scheme: cell updates per second
// on the large Jacksboro catchment and on a synthetic grid of one million
// cells, at 1, 2, 4 and 8 threads.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_grids.h"
#include "plain_face_step.h"
#include "surface/explicit_routing.h"
#include "surface/overland_kernels.h"

namespace {

using bench::bench_grid;
using bench::jacksboro;
using bench::synthetic_plane;

// Each iteration routes one second from the depths copied on entry, with a fresh routing state, so
// one iteration's result does not feed the next. The rate counts cells times the sub-steps the
// router reports, since a single call may take several.
void run_faces(benchmark::State& state, bench_grid& grid) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  explicit_grid view = grid.view();
  const std::vector<double> start_depth = grid.depth;
  std::int64_t updates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The view taken before the loop reaches this same depth storage, so the depths are put back
    // by an equal-sized copy into the existing vector. The pause keeps that copy out of the
    // measured time.
    grid.depth = start_depth;
    overland_routing_state st;
    state.ResumeTiming();
    const routing_report r = route_explicit_faces(view, 1.0, st);
    // The cast comes first so that the product is formed in 64 bits. A call on 1,000,000 cells
    // with 3 sub-steps adds 3,000,000, and one reporting none still counts as a single pass.
    updates += static_cast<std::int64_t>(grid.n) * std::max(r.substeps, 1);
  }
  state.counters["cell_updates_per_s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  state.counters["cells"] = grid.n;
}

// Cost of one sub-step: the controlled sub-step of the scheme (faces with
// their celerities and crossing times, drain times, limiter, update) or the
// plain face loop, one sub-step of 0.01 s per iteration.
void run_one_substep(benchmark::State& state, bench_grid& grid, bool controlled) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  explicit_grid view = grid.view();
  const std::vector<double> start_depth = grid.depth;
  // The state and the depths carry over from one iteration to the next here, which leaves no
  // copying or pausing inside so short a measurement.
  overland_routing_state st;
  std::int64_t updates = 0;
  for (auto _ : state) {
    if (controlled) {
      const routing_report r = route_explicit_faces(view, 0.01, st);
      updates += static_cast<std::int64_t>(grid.n) * r.substeps;
    } else {
      bench::plain_face_step(view, 0.01);
      updates += grid.n;
    }
  }
  // The callers keep their grid in a static, so the starting depths go back for the next run on
  // it, such as the one with another thread count.
  grid.depth = start_depth;
  state.counters["cell_updates_per_s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

void BM_substep_controlled_jacksboro_large(benchmark::State& state) {
  // Built on the first call only and outside the timed loop, then reused by later runs of this
  // benchmark.
  static bench_grid grid = jacksboro("large_mask.asc", "large_elev.asc");
  run_one_substep(state, grid, true);
}

void BM_substep_plain_jacksboro_large(benchmark::State& state) {
  static bench_grid grid = jacksboro("large_mask.asc", "large_elev.asc");
  run_one_substep(state, grid, false);
}

void BM_substep_controlled_synthetic_1M(benchmark::State& state) {
  static bench_grid grid = synthetic_plane(1000);
  run_one_substep(state, grid, true);
}

void BM_substep_plain_synthetic_1M(benchmark::State& state) {
  static bench_grid grid = synthetic_plane(1000);
  run_one_substep(state, grid, false);
}

void BM_explicit_jacksboro_large(benchmark::State& state) {
  static bench_grid grid = jacksboro("large_mask.asc", "large_elev.asc");
  run_faces(state, grid);
}

void BM_explicit_synthetic_1M(benchmark::State& state) {
  static bench_grid grid = synthetic_plane(1000);
  run_faces(state, grid);
}

}  // namespace

// The argument is the OpenMP thread count. Wall time is needed because the work is spread over a
// team, which the main thread's CPU time would not reflect, and the rate counters divide by the
// same time.
BENCHMARK(BM_explicit_jacksboro_large)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_explicit_synthetic_1M)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_substep_plain_jacksboro_large)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_substep_controlled_jacksboro_large)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_substep_plain_synthetic_1M)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_substep_controlled_synthetic_1M)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
