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

#include "input/raster_map.h"
#include "run/file_handle.h"
#include "surface/explicit_routing.h"
#include "surface/overland_kernels.h"

namespace {

// A grid in the layout the face scheme works on: cells 1..N in row order,
// neighbour tables, bed slopes toward the right and lower neighbours.
struct bench_grid {
  int n = 0;
  double dx = 90.0;
  std::vector<int> right, below, left, above;
  std::vector<double> slope_x, slope_y, retention, roughness, depth, qx, qy;
  explicit_grid view() {
    explicit_grid g;
    g.cells = n;
    g.dx = dx;
    g.rightcon = right.data();
    g.belowcon = below.data();
    g.leftcon = left.data();
    g.abovecon = above.data();
    g.slope_x = slope_x.data();
    g.slope_y = slope_y.data();
    g.retention = retention.data();
    g.roughness = roughness.data();
    g.depth = depth.data();
    g.qx = qx.data();
    g.qy = qy.data();
    return g;
  }
};

// Builds the grid from a mask (rows+2 x cols+2, 1 = active) and cell
// elevations in row order.
bench_grid build_grid(const std::vector<std::vector<int>>& active, const std::vector<double>& elev_rowmajor,
                      double dx) {
  const int rows = static_cast<int>(active.size()) - 2;
  const int cols = static_cast<int>(active[0].size()) - 2;
  std::vector<std::vector<int>> num(rows + 2, std::vector<int>(cols + 2, 0));
  bench_grid g;
  g.dx = dx;
  std::vector<double> elev(1, 0.0);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if (active[r][c]) {
        num[r][c] = ++g.n;
        elev.push_back(elev_rowmajor[static_cast<std::size_t>(r - 1) * cols + (c - 1)]);
      }
  const std::size_t size = static_cast<std::size_t>(g.n) + 1;
  g.right.assign(size, 0);
  g.below.assign(size, 0);
  g.left.assign(size, 0);
  g.above.assign(size, 0);
  g.slope_x.assign(size, 0.0);
  g.slope_y.assign(size, 0.0);
  g.retention.assign(size, 0.0);
  g.roughness.assign(size, 0.08);
  g.depth.assign(size, 0.02);
  g.qx.assign(size, 0.0);
  g.qy.assign(size, 0.0);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const int i = num[r][c];
      if (i == 0) continue;
      g.right[i] = num[r][c + 1];
      g.left[i] = num[r][c - 1];
      g.below[i] = num[r + 1][c];
      g.above[i] = num[r - 1][c];
      if (g.right[i]) g.slope_x[i] = (elev[i] - elev[g.right[i]]) / dx;
      if (g.below[i]) g.slope_y[i] = (elev[i] - elev[g.below[i]]) / dx;
    }
  return g;
}

bench_grid synthetic_plane(int side) {
  std::vector<std::vector<int>> active(side + 2, std::vector<int>(side + 2, 0));
  std::vector<double> elev(static_cast<std::size_t>(side) * side);
  for (int r = 1; r <= side; ++r)
    for (int c = 1; c <= side; ++c) {
      active[r][c] = 1;
      elev[static_cast<std::size_t>(r - 1) * side + (c - 1)] = 1000.0 - 0.01 * 10.0 * (r + c);
    }
  return build_grid(active, elev, 10.0);
}

// Reads a mask and an elevation map of the Jacksboro data with the model's
// raster reader.
bench_grid jacksboro(const std::string& mask_name, const std::string& elev_name) {
  const std::string dir = TORVA_TERRAIN_DIR;
  auto header_size = [](const std::string& path, int& rows, int& cols) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    char label[64];
    double v;
    for (int k = 0; k < 6; ++k) {
      if (std::fscanf(f, "%63s %lf", label, &v) != 2) break;
      if (k == 4) rows = static_cast<int>(v);
      if (k == 5) cols = static_cast<int>(v);
    }
    std::fclose(f);
    return rows > 0 && cols > 0;
  };
  int rows = 0, cols = 0;
  if (!header_size(dir + "/" + mask_name, rows, cols)) {
    std::fprintf(stderr, "cannot read %s/%s\n", dir.c_str(), mask_name.c_str());
    std::exit(1);
  }
  array2d<int> mask;
  alloc_2d_int(mask, rows + 1, cols + 1, "mask");
  double north, south, east, west;
  int hr, hc;
  file_handle mf;
  open_file_handle(mf, dir + "/" + mask_name, "r");
  read_grid_map(mf, mask_name, map_kind_mask, north, south, east, west, hr, hc, mask, {}, {}, {}, rows, cols);
  close_file_handle(mf);
  // Read every elevation value: an all-active mask of the same size.
  array2d<int> all;
  alloc_2d_int(all, rows + 1, cols + 1, "all");
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) all[r][c] = 1;
  std::vector<double> elev(static_cast<std::size_t>(rows) * cols + 1, 0.0);
  file_handle ef;
  open_file_handle(ef, dir + "/" + elev_name, "r");
  read_grid_map(ef, elev_name, map_kind_real, north, south, east, west, hr, hc, all, elev, {}, {}, rows, cols);
  close_file_handle(ef);
  std::vector<std::vector<int>> active(rows + 2, std::vector<int>(cols + 2, 0));
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) active[r][c] = mask[r][c] != 0;
  return build_grid(active, std::vector<double>(elev.begin() + 1, elev.end()), 90.0);
}

void run_faces(benchmark::State& state, bench_grid& grid) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  explicit_grid view = grid.view();
  const std::vector<double> start_depth = grid.depth;
  std::int64_t updates = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid.depth = start_depth;
    overland_routing_state st;
    state.ResumeTiming();
    const routing_report r = route_explicit_faces(view, 1.0, st);
    updates += static_cast<std::int64_t>(grid.n) * std::max(r.substeps, 1);
  }
  state.counters["cell_updates_per_s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  state.counters["cells"] = grid.n;
}

// The plain face loop without the stability control, for comparison: every
// face by the Manning law from the depths at the start, then every cell's
// update, over one step of s seconds (no celerity, crossing or drain time,
// no limiter).
void plain_face_step(const explicit_grid& g, double s) {
  const int n = g.cells;
  const double inv_dx = 1.0 / g.dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    const double hi = g.depth[i];
    double qx = 0.0, qy = 0.0;
    if (hi >= g.retention[i]) {
      if (const int j = g.rightcon[i]; j != 0) {
        const double sf = overland::friction_slope(g.slope_x[i], hi, g.depth[j], inv_dx);
        qx = overland::plain_face_q(sf, hi, g.depth[j], g.retention[i], g.retention[j], g.roughness[i]);
      }
      if (const int j = g.belowcon[i]; j != 0) {
        const double sf = overland::friction_slope(g.slope_y[i], hi, g.depth[j], inv_dx);
        qy = overland::plain_face_q(sf, hi, g.depth[j], g.retention[i], g.retention[j], g.roughness[i]);
      }
    }
    g.qx[i] = qx;
    g.qy[i] = qy;
  }
  const double c = s * inv_dx;
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i)
    g.depth[i] += (g.qx[g.leftcon[i]] - g.qx[i] + g.qy[g.abovecon[i]] - g.qy[i]) * c;
}

// Cost of one sub-step: the controlled sub-step of the scheme (faces with
// their celerities and crossing times, drain times, limiter, update) or the
// plain face loop, one sub-step of 0.01 s per iteration.
void run_one_substep(benchmark::State& state, bench_grid& grid, bool controlled) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  explicit_grid view = grid.view();
  const std::vector<double> start_depth = grid.depth;
  overland_routing_state st;
  std::int64_t updates = 0;
  for (auto _ : state) {
    if (controlled) {
      const routing_report r = route_explicit_faces(view, 0.01, st);
      updates += static_cast<std::int64_t>(grid.n) * r.substeps;
    } else {
      plain_face_step(view, 0.01);
      updates += grid.n;
    }
  }
  grid.depth = start_depth;
  state.counters["cell_updates_per_s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
}

void BM_substep_controlled_jacksboro_large(benchmark::State& state) {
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

BENCHMARK(BM_explicit_jacksboro_large)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_explicit_synthetic_1M)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_substep_plain_jacksboro_large)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_substep_controlled_jacksboro_large)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_substep_plain_synthetic_1M)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_substep_controlled_synthetic_1M)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
