// What a parallel region and a wait of the team cost on this machine: an
// empty region of 2, 4 and 8 threads, the same region after one of another
// size, a light cell loop (one add a cell, as the rain's) on 1 to 8 threads,
// and the team barrier's wait between passes of a region.
//
// The runtime reads how its idle threads wait once, at its start-up: run
// this once with OMP_WAIT_POLICY=passive (the threads sleep at once, close
// to how the program's threads wait between regions) and once with
// OMP_WAIT_POLICY=active (they spin), and set the lines side by side.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <vector>

#include "base/team_barrier.h"

namespace {

int threads_of(const benchmark::State& state) {
  const int asked = static_cast<int>(state.range(0));
  return asked < omp_get_num_procs() ? asked : omp_get_num_procs();
}

void BM_empty_region(benchmark::State& state) {
  const int threads = threads_of(state);
  for (auto _ : state) {
#pragma omp parallel num_threads(threads)
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_empty_region)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// The region of range(0) threads, each after a region of range(1) threads:
// the runtime takes threads out of its pool and puts them back.
void BM_region_after_other_size(benchmark::State& state) {
  const int threads = threads_of(state);
  const int other = static_cast<int>(state.range(1));
  double measured = 0.0;
  for (auto _ : state) {
#pragma omp parallel num_threads(other)
    benchmark::ClobberMemory();
    const double start = omp_get_wtime();
#pragma omp parallel num_threads(threads)
    benchmark::ClobberMemory();
    measured += omp_get_wtime() - start;
  }
  state.counters["region_us"] = measured * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_region_after_other_size)->Args({8, 8})->Args({8, 6})->Args({8, 1})->UseRealTime();

// A light loop over range(1) cells on range(0) threads.
void BM_light_loop(benchmark::State& state) {
  const int threads = threads_of(state);
  const int cells = static_cast<int>(state.range(1));
  std::vector<double> depth(static_cast<std::size_t>(cells) + 1, 0.0);
  std::vector<double> rate(static_cast<std::size_t>(cells) + 1, 1e-6);
  double* h = depth.data();
  const double* r = rate.data();
  for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 1; i <= cells; ++i) h[i] += 30.0 * r[i];
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(cells) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_light_loop)
    ->ArgsProduct({{1, 2, 4, 8}, {42103, 1000000}})
    ->UseRealTime();

// One wait of the team barrier: every thread of a region of range(0)
// threads waits 1,000 times in a row; the time is per wait.
void BM_team_wait(benchmark::State& state) {
  const int threads = threads_of(state);
  constexpr int waits = 1000;
  for (auto _ : state) {
    team_barrier barrier(threads);
#pragma omp parallel num_threads(threads)
    for (int k = 0; k < waits; ++k) barrier.wait();
  }
  state.SetItemsProcessed(state.iterations() * waits);
}
BENCHMARK(BM_team_wait)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
