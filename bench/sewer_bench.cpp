// Throughput of the storm-sewer solver: hydraulic updates per second of a
// chain of n superlinks (three 50 m pipes each) between n + 1
// superjunctions, the last a fixed-head outfall, with inflow at every
// junction; and the superjunction solve alone. Both grow linearly with the
// junction count: the superlink recurrences by their pipes, the sparse
// superjunction solve because a chain brings no fill. Besides, the circular
// sections' arccosine against the C library's, side by side in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "base/alloc.h"
#include "sewer/arc_cosine.h"
#include "surface/overland_kernels.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_solve.h"
#include "sewer/superlink_update.h"
#include "sewer/superlink_work.h"

namespace {

constexpr int pipes = 3;
constexpr double dt = 10.0;

void make_chain(superlink_network& net, int links) {
  const int J = links + 1, D = std::max(J, pipes) + 2;
  net.n_sjunc = J;
  net.n_slink = links;
  net.max_nnodes = pipes;
  net.max_dim = net.node_dim = D;
  for (array1d<double>* a : {&net.ground_elev, &net.junc_bottom, &net.As_sjunc, &net.sjunc_head, &net.Q_junc,
                             &net.us_Zinv, &net.ds_Zinv})
    alloc_1d_double(*a, D, "bench");
  for (array1d<int>* a : {&net.bound, &net.us_sjunc, &net.ds_sjunc, &net.nnodes, &net.superlink_cnodes})
    alloc_1d_int(*a, D, "bench");
  alloc_2d_int(net.inlet_type, pipes + 2, D, "bench");
  alloc_2d_int(net.sec_type, pipes + 2, D, "bench");
  for (array2d<double>* a : {&net.slink_node_Zinv, &net.As, &net.slink_node_depth, &net.Q_node, &net.diameter,
                             &net.width, &net.S0, &net.M_n, &net.dxc, &net.dx})
    alloc_2d_double(pipes + 2, D, *a, "bench");
  // Each superlink falls 1.5 m; junction bottoms sit at its upstream invert.
  for (int j = 1; j <= J; ++j) {
    net.junc_bottom[j] = 1000.0 - 1.5 * (j - 1);
    net.As_sjunc[j] = 4.0;
  }
  net.bound[J] = 1;
  net.inlet_type[0][J] = 500;
  net.junc_bottom[J] -= 1.0;
  for (int l = 1; l <= links; ++l) {
    net.us_sjunc[l] = l;
    net.ds_sjunc[l] = l + 1;
    net.nnodes[l] = net.superlink_cnodes[l] = pipes;
    for (int k = 1; k <= pipes + 1; ++k) {
      net.slink_node_Zinv[k][l] = 1000.0 - 1.5 * (l - 1) - 0.5 * (k - 1);
      net.As[k][l] = 0.5;
      if (k > pipes) continue;
      net.sec_type[k][l] = 1;
      net.diameter[k][l] = 1.0;
      net.S0[k][l] = 0.01;
      net.M_n[k][l] = 0.013;
      net.dx[k][l] = 50.0;
    }
  }
}

void inflow(superlink_network& net) {
  for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[j] = net.bound[j] ? 0.0 : 0.01;
}

// A chain of range(0) superlinks with its solver work; false (and the
// benchmark skipped) when the work cannot be made.
bool start_chain(benchmark::State& state, superlink_network& net, superlink_work& w) {
  make_chain(net, static_cast<int>(state.range(0)));
  if (start_superlink_work(net, w, 0)) return true;
  state.SkipWithError("no memory");
  return false;
}

void BM_SuperlinkUpdate(benchmark::State& state) {
  superlink_network net;
  superlink_work w;
  if (!start_chain(state, net, w)) return;
  for (auto _ : state) {
    inflow(net);
    if (!superlink_hydraulics(net, w, dt)) {
      state.SkipWithError("solver failed");
      return;
    }
    benchmark::DoNotOptimize(net.sjunc_head[1]);
  }
  state.counters["updates/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SuperlinkUpdate)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_SuperjunctionSolve(benchmark::State& state) {
  superlink_network net;
  superlink_work w;
  if (!start_chain(state, net, w)) return;
  inflow(net);
  superlink_hydraulics(net, w, dt);
  for (auto _ : state) {
    inflow(net);
    if (!solve_superjunctions(net, w, dt)) {
      state.SkipWithError("singular");
      return;
    }
    benchmark::DoNotOptimize(net.sjunc_head[1]);
  }
  state.counters["junctions"] = static_cast<double>(net.n_sjunc);
}
BENCHMARK(BM_SuperjunctionSolve)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(999)->Unit(benchmark::kMillisecond);

// 4,096 arguments drawn evenly from [lo, hi] in a fixed random order.
std::vector<double> spread(double lo, double hi) {
  std::vector<double> v(4096);
  std::mt19937_64 gen(1);
  std::uniform_real_distribution<double> any(lo, hi);
  for (double& x : v) x = any(gen);
  return v;
}
const std::vector<double>& cosines() {
  static const std::vector<double> x = spread(-1.0, 1.0);
  return x;
}
// Hydraulic radii of part-full pipes, 0.1 mm to 0.5 m.
const std::vector<double>& radii() {
  static const std::vector<double> x = spread(1e-4, 0.5);
  return x;
}

// One kernel over its arguments: calls that do not wait for each other
// (throughput) and a chain in which each argument waits for the last result
// (latency: 0 times a finite value still orders the calls).
template <double (*kernel)(double), const std::vector<double>& (*arguments)()>
void BM_Kernel(benchmark::State& state) {
  const std::vector<double>& x = arguments();
  const bool chained = state.range(0) != 0;
  for (auto _ : state) {
    double sum = 0.0, last = 0.0;
    for (const double c : x) {
      last = kernel(chained ? c + 0.0 * last : c);
      sum += last;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * x.size()));
}
double library_acos(double x) { return std::acos(x); }
double own_acos(double x) { return arc_cosine(x); }
BENCHMARK(BM_Kernel<library_acos, cosines>)->Name("BM_AcosLibrary")->ArgName("chained")->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel<own_acos, cosines>)->Name("BM_AcosOwn")->ArgName("chained")->Arg(0)->Arg(1);

// The friction's R^(4/3) three ways.
double library_pow(double r) { return std::pow(r, 4.0 / 3.0); }
double library_cbrt(double r) { return r * std::cbrt(r); }
double own_cube_root(double r) { return r * overland::cube_root(r); }
BENCHMARK(BM_Kernel<library_pow, radii>)->Name("BM_CubeRootLibraryPow")->ArgName("chained")->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel<library_cbrt, radii>)->Name("BM_CubeRootLibrary")->ArgName("chained")->Arg(0)->Arg(1);
BENCHMARK(BM_Kernel<own_cube_root, radii>)->Name("BM_CubeRootOwn")->ArgName("chained")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
