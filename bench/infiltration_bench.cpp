// Throughput of the infiltration step's three Green-Ampt methods: cell
// updates per second on the large Jacksboro catchment and on a synthetic
// grid of one million cells, at 1 to 8 threads, with the Newton iterations
// per cell update of methods 1 and 3.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "run/cell_arrays.h"
#include "input/raster_map.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "run/soil_view_of.h"
#include "subsurface/infiltration_methods.h"

namespace {

// The large catchment of the Jacksboro data (its README gives the size).
constexpr int jacksboro_rows = 251, jacksboro_cols = 226;

// Elevations of the active cells of the large Jacksboro catchment, cell 1 first.
std::vector<double> jacksboro_elevations() {
  const std::string dir = TORVA_TERRAIN_DIR;
  array2d<int> mask;
  alloc_2d_int(mask, jacksboro_rows + 1, jacksboro_cols + 1, "mask");
  double north, south, east, west;
  int hr, hc;
  file_handle mf, ef;
  if (!open_file_handle(mf, dir + "/large_mask.asc", "r") || !open_file_handle(ef, dir + "/large_elev.asc", "r")) {
    std::fprintf(stderr, "cannot open the Jacksboro maps in %s\n", dir.c_str());
    std::exit(1);
  }
  read_grid_map(mf, "large_mask.asc", map_kind_mask, north, south, east, west, hr, hc, mask, {}, {}, {},
                jacksboro_rows, jacksboro_cols);
  int n = 0;
  for (int r = 1; r <= jacksboro_rows; ++r)
    for (int c = 1; c <= jacksboro_cols; ++c)
      if (mask[r][c] != 0) mask[r][c] = ++n;
  std::vector<double> elev(static_cast<std::size_t>(n) + 1, 0.0);
  read_grid_map(ef, "large_elev.asc", map_kind_real, north, south, east, west, hr, hc, mask, elev, {}, {},
                jacksboro_rows, jacksboro_cols);
  close_file_handle(mf);
  close_file_handle(ef);
  return elev;
}

// A plane of side x side cells whose "elevation" varies along the rows and columns.
std::vector<double> synthetic_elevations(int side) {
  std::vector<double> elev(static_cast<std::size_t>(side) * side + 1, 0.0);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) elev[static_cast<std::size_t>(r) * side + c + 1] = 1000.0 - 0.1 * (r + c);
  return elev;
}

// A run of the method over the cells, its soils varying with the elevation:
// conductivity 0.2 to 2 cm/h, initial moisture 0.10 to 0.30, two soil types
// of three layers. Every cell is ponded with 1 m of water, so each call
// works at the capacity.
std::unique_ptr<model_state> soil_run(int method, const std::vector<double>& elev) {
  std::unique_ptr<model_state> ms = init_model_state();
  model_state& m = *ms;
  const int n = static_cast<int>(elev.size()) - 1;
  m.num_cells = n;
  m.gridsize = 90.0;
  m.infil = &infil_method_of(method);
  m.conductivity_map = m.capillary_map = m.porosity_map = m.pore_index_map = m.residual_sat_map = method != 3;
  alloc_cell_arrays(m);
  m.soil_param_table.assign(max_soil_types, soil_params{});
  for (int type = 1; type <= 2; ++type) {
    auto& v = m.soil_param_table[static_cast<std::size_t>(type)].values;
    for (int j = 0; j < 3; ++j) {
      v[static_cast<std::size_t>(j)] = 8.0 + 4.0 * type + j;          // capillary head, cm
      v[static_cast<std::size_t>(4 + j)] = 0.4 * type / (1 + j);      // conductivity, cm/h
      v[static_cast<std::size_t>(7 + j)] = 0.45 - 0.03 * j;           // porosity
      v[static_cast<std::size_t>(10 + j)] = 0.12 + 0.02 * type;       // initial content
    }
    v[22] = 10.0;
    v[23] = 20.0;
  }
  m.event_infil_steps = 1;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double s = static_cast<double>(static_cast<long long>(elev[k] * 10.0) % 100) / 100.0;
    m.ov_depth[k] = 1.0;
    if (method == 3) {
      m.soiltype[k] = 1 + i % 2;
      for (int j = 1; j <= 3; ++j) m.THETA_ML[k][j] = m.soil_param_table[1 + k % 2].values[static_cast<std::size_t>(9 + j)];
      continue;
    }
    m.ksat[k] = (0.2 + 1.8 * s) / 360000.0;
    m.cap_head[k] = 0.1;
    m.soil_porosity[k] = 0.45;
    m.theta_init[k] = 0.10 + 0.20 * s;
    m.pore_dist_index[k] = 0.3;
    m.resid_sat[k] = 0.05;
    if (method == 2) m.theta_wet[k] = m.theta_top[k] = m.theta_init[k];
  }
  return ms;
}

void run_method(benchmark::State& state, const std::vector<double>& elev, int method) {
  omp_set_num_threads(static_cast<int>(state.range(0)));
  std::unique_ptr<model_state> ms = soil_run(method, elev);
  model_state& m = *ms;
  const int n = m.num_cells;
  long long updates = 0, iterations = 0;
  for (auto _ : state) {
    infiltration_sweep sweep;
    if (method == 1) sweep = green_ampt_all(view_of_soil(m), 10.0);
    if (method == 2) sweep = green_ampt_redist_all(view_of_soil(m), 10.0);
    if (method == 3) sweep = green_ampt_multilayer_all(view_of_soil(m), 10.0);
    m.event_infil_steps += 1;
    updates += n;
    iterations += sweep.iterations;
  }
  state.counters["cell_updates_per_s"] = benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kIsRate);
  state.counters["newton_per_cell"] = updates > 0 ? static_cast<double>(iterations) / static_cast<double>(updates) : 0.0;
  state.counters["cells"] = n;
}

const std::vector<double>& jacksboro_cells() {
  static const std::vector<double> elev = jacksboro_elevations();
  return elev;
}
const std::vector<double>& million_cells() {
  static const std::vector<double> elev = synthetic_elevations(1000);
  return elev;
}

void BM_green_ampt_jacksboro_large(benchmark::State& s) { run_method(s, jacksboro_cells(), 1); }
void BM_redistribution_jacksboro_large(benchmark::State& s) { run_method(s, jacksboro_cells(), 2); }
void BM_layered_jacksboro_large(benchmark::State& s) { run_method(s, jacksboro_cells(), 3); }
void BM_green_ampt_synthetic_1M(benchmark::State& s) { run_method(s, million_cells(), 1); }
void BM_redistribution_synthetic_1M(benchmark::State& s) { run_method(s, million_cells(), 2); }
void BM_layered_synthetic_1M(benchmark::State& s) { run_method(s, million_cells(), 3); }

}  // namespace

BENCHMARK(BM_green_ampt_jacksboro_large)->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_redistribution_jacksboro_large)->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_layered_jacksboro_large)->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_green_ampt_synthetic_1M)->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_redistribution_synthetic_1M)->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_layered_synthetic_1M)->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
