// Throughput of the Richards column step: columns advanced per second over
// a ten-minute interval, for 60-node sand columns under rain below their
// conductivity (the wetting front moving down), under ponded water, and
// draining without rain; with the sub-steps per column-interval.
#include <benchmark/benchmark.h>

#include <vector>

#include "subsurface/richards_step.h"

namespace {

constexpr int nodes = 60;
constexpr int columns = 256;
constexpr double interval_h = 10.0 / 60.0;

struct sand {
  richards_column_store store{nodes + 2};
  richards_column col = store.view();
  richards_cell cell;

  explicit sand(double initial) {
    fill_brooks_column(col, nodes, {20.0, 0.40, 0.05, 0.6, -15.0, 1.0}, initial);
    cell.numcells = nodes;
    cell.dtr = 10.0 / 3600.0;
  }
};

// rain: surface water added per interval (m); initial: content of the sand.
void run_columns(benchmark::State& state, double rain, double initial, int upper_option) {
  std::vector<sand> cols;
  cols.reserve(columns);
  for (int i = 0; i < columns; ++i) cols.emplace_back(initial + 0.0001 * i);
  richards_settings s;
  s.upper_option = upper_option;
  richards_work w;
  long long substeps = 0, stepped = 0;
  for (auto _ : state) {
    for (sand& c : cols) {
      // A column whose front reached the bottom starts again.
      if (c.col.THETA[nodes - 2] > initial + 0.05) c = sand(initial);
      c.cell.depth += rain;
      const long long before = c.cell.substeps;
      benchmark::DoNotOptimize(richards_cell_step(c.col, c.cell, s, w, interval_h));
      substeps += c.cell.substeps - before;
    }
    stepped += columns;
  }
  state.counters["columns/s"] = benchmark::Counter(static_cast<double>(stepped), benchmark::Counter::kIsRate);
  state.counters["substeps/column"] = static_cast<double>(substeps) / static_cast<double>(stepped);
}

void BM_RichardsWettingFront(benchmark::State& state) { run_columns(state, 1.8 * interval_h / 100.0, 0.08, 1); }
void BM_RichardsPonded(benchmark::State& state) { run_columns(state, 0.05, 0.08, 2); }
void BM_RichardsDraining(benchmark::State& state) { run_columns(state, 0.0, 0.30, 1); }

BENCHMARK(BM_RichardsWettingFront)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichardsPonded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichardsDraining)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
