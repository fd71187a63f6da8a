// Throughput of the groundwater solver on a square aquifer of side x side
// cells with a pumped cell in the middle: line sweeps per second and cell
// updates per second of the sweeps alone, and groundwater steps per second
// (Picard iterations and sweeps until both settle) with the cell updates
// they make.
#include <benchmark/benchmark.h>

#include <memory>

#include "run/cell_arrays.h"
#include "input/connectivity.h"
#include "run/groundwater_view_of.h"
#include "run/model_state.h"
#include "subsurface/groundwater_solver.h"
#include "subsurface/groundwater_sweeps.h"

namespace {

// 50 m of saturated aquifer on 30 m cells, K = 1e-4 m/s, storage 0.2; the
// middle cell pumps 0.05 m3/s.
std::unique_ptr<model_state> square_aquifer(int side) {
  std::unique_ptr<model_state> ms = init_model_state();
  model_state& m = *ms;
  m.rows = m.cols = side;
  m.num_cells = side * side;
  m.gridsize = 30.0;
  m.water_table = m.gw_simulation = 1;
  m.infil = &infil_method_of(infil_type::green_ampt);
  alloc_cell_arrays(m);
  alloc_2d_int(m.mask, side + 1, side + 1, "mask");
  int cell = 0;
  for (int r = 1; r <= side; ++r)
    for (int c = 1; c <= side; ++c) m.mask[r][c] = ++cell;
  for (auto* a : {&m.rightcon, &m.leftcon, &m.belowcon, &m.abovecon}) alloc_1d_int(*a, m.num_cells, "neighbours");
  alloc_1d_double(m.elevation, m.num_cells, "elevation");
  build_neighbour_tables(side, side, {m.rightcon.data(), m.rightcon.size()}, {m.belowcon.data(), m.belowcon.size()},
                         {m.abovecon.data(), m.abovecon.size()}, {m.leftcon.data(), m.leftcon.size()}, m.mask);
  for (int i = 1; i <= m.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    m.gwbound[k] = 1;
    m.elevgw[k] = 50.0;
    m.elevation[k] = 80.0;
    m.gw_kx[k] = m.gw_ky[k] = 1e-4;
    m.gw_dx[k] = m.gw_dy[k] = m.gridsize;
    m.gw_storage[k] = m.gw_porosity[k] = 0.2;
  }
  m.gw_static_flux[static_cast<std::size_t>(m.mask[side / 2][side / 2])] = 0.05 / (m.gridsize * m.gridsize);
  m.project.gw_relax_coeff = 1.6;
  m.project.gw_lsor_con = 1e-5;
  m.lsor_order = 1;
  alloc_groundwater_solver(m, m);
  return ms;
}

std::span<double> cells(array1d<double>& a) { return {a.data(), a.size()}; }

// Sweeps alone over the equations of one step (ten per iteration, no early stop).
void BM_GroundwaterSweeps(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::unique_ptr<model_state> ms = square_aquifer(side);
  model_state& m = *ms;
  solve_groundwater(view_of_groundwater(m), 3600.0);  // fills the equations
  const gw_equations eq{cells(m.gw_coef_above), cells(m.gw_coef_left),  cells(m.gw_coef_diag),
                        cells(m.gw_coef_right), cells(m.gw_coef_below), cells(m.gw_rhs)};
  const gw_line_work work{cells(m.A), cells(m.B), cells(m.C), cells(m.D)};
  constexpr int sweeps = 10;
  for (auto _ : state) {
    const gw_sweep_result r =
        gw_lsor_sweeps(cells(m.elevgw), 1.6, side, side, eq, 0.0, work, 1, state.range(1), m.mask, sweeps);
    benchmark::DoNotOptimize(r.last_change);
  }
  state.counters["sweeps/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * sweeps,
                                                  benchmark::Counter::kIsRate);
  state.counters["cell_updates/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * sweeps * m.num_cells, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundwaterSweeps)
    ->ArgsProduct({{100, 300, 1000}, {0, 1}})
    ->ArgNames({"side", "rows"})
    ->Unit(benchmark::kMillisecond);

// Whole groundwater steps of an hour each.
void BM_GroundwaterStep(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::unique_ptr<model_state> ms = square_aquifer(side);
  for (auto _ : state) benchmark::DoNotOptimize(solve_groundwater(view_of_groundwater(*ms), 3600.0));
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * ms->num_cells,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundwaterStep)->Arg(100)->Arg(300)->ArgNames({"side"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
