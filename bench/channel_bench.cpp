// Throughput of the explicit channel routing: one routing call over a model
// time step of 30 s, on the synthetic binary-tree network (4,095 links made
// by tools/make_stream tree) and on the example catchment's stream, at 1, 2,
// 4 and 8 threads. Every node receives a steady lateral inflow (1 mm/h of
// runoff from the whole grid, shared over the channel length); two hours of
// routing before the timing fill the network, and every timed call starts
// from that water again.
//
// Counters: nodes, node_steps_per_s (nodes x routing calls per second of
// wall time), and, when the routing reports its sub-steps, sub_steps (per
// call) and node_updates_per_s (nodes x sub-steps per second).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "channel/ex_flow_route.h"
#include "channel/ex_section.h"
#include "base/error_record.h"
#include "run/channel_view_of.h"
#include "run/model_state.h"

namespace {

constexpr double model_step = 30.0;        // s
constexpr double warm_up = 2.0 * 3600.0;   // s
constexpr double runoff = 1.0 / 3600000.0; // 1 mm/h in m/s

// Sub-steps of one routing call, when the routing's result carries them.
template <class R>
long sub_steps_of(const R& r) {
  if constexpr (requires { r.substeps; })
    return static_cast<long>(r.substeps);
  else if constexpr (requires { r.sub_steps; })
    return static_cast<long>(r.sub_steps);
  else
    return -1;
}

struct network_run {
  std::unique_ptr<model_state> ms;
  array2d<int> mask;
  array1d<double> elevation;
  int nodes = 0;
  std::string failure;  // why the network cannot be timed
  std::vector<double> saved;  // the warmed-up water, put back before every timed call

  std::vector<array2d<double>*> water() {
    return {&ms->yp, &ms->qp, &ms->area, &ms->chan_depth, &ms->conv, &ms->area_old};
  }
  void save() {
    saved.clear();
    for (array2d<double>* a : water())
      for (int l = 1; l <= ms->num_links; ++l)
        for (int i = 1; i <= ms->nx[l]; ++i) saved.push_back((*a)[i][l]);
  }
  void restore() {
    std::size_t k = 0;
    for (array2d<double>* a : water())
      for (int l = 1; l <= ms->num_links; ++l)
        for (int i = 1; i <= ms->nx[l]; ++i) (*a)[i][l] = saved[k++];
  }
};

// The grid of a folder's mask.asc and elevation.asc, cells numbered row by
// row from the north-west.
bool read_grid(const std::string& folder, network_run& run, chan_grid_view& grid) {
  auto read = [](const std::string& path, int& rows, int& cols, double& size, std::vector<double>& values) {
    std::ifstream in(path);
    std::map<std::string, double> header;
    std::string line;
    for (int i = 0; i < 6 && std::getline(in, line); ++i) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) header[line.substr(0, colon)] = std::atof(line.c_str() + colon + 1);
    }
    rows = static_cast<int>(header["rows"]);
    cols = static_cast<int>(header["cols"]);
    size = cols > 0 ? (header["east"] - header["west"]) / cols : 0.0;
    double v = 0.0;
    while (in >> v) values.push_back(v);
    return rows > 0 && cols > 0 && values.size() == static_cast<std::size_t>(rows) * cols;
  };
  int rows = 0, cols = 0, erows = 0, ecols = 0;
  double size = 0.0, esize = 0.0;
  std::vector<double> mask, elev;
  if (!read(folder + "/mask.asc", rows, cols, size, mask) || !read(folder + "/elevation.asc", erows, ecols, esize, elev) ||
      rows != erows || cols != ecols)
    return false;
  run.mask = new_2d_int(rows + 1, cols + 1);
  std::vector<double> cells{0.0};
  for (int r = 0; r <= rows + 1; ++r)
    for (int c = 0; c <= cols + 1; ++c) {
      run.mask[r][c] = 0;
      if (r < 1 || r > rows || c < 1 || c > cols) continue;
      const std::size_t k = static_cast<std::size_t>(r - 1) * cols + (c - 1);
      if (mask[k] == 0.0) continue;
      cells.push_back(elev[k]);
      run.mask[r][c] = static_cast<int>(cells.size()) - 1;
    }
  const int n = static_cast<int>(cells.size()) - 1;
  alloc_1d_double(run.elevation, n, "elevation");
  for (int i = 1; i <= n; ++i) run.elevation[i] = cells[static_cast<std::size_t>(i)];
  grid = {rows, cols, &run.mask, &run.elevation, size, n, nullptr};
  return true;
}

// Reads the network, fills it 0.1 m deep, puts the lateral inflow on and
// routes the warm-up.
void prepare(network_run& run, const std::string& folder, const std::string& name) {
  chan_grid_view grid;
  if (!read_grid(folder, run, grid)) {
    run.failure = "cannot read the grid of " + folder;
    return;
  }
  run.ms = std::make_unique<model_state>();
  model_state& ms = *run.ms;
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = true;
  options.grid_stream_file = folder + "/" + name + ".gst";
  error_record.clear();
  if (!read_chan_input(folder + "/" + name + ".chan", options, grid, ms, ms)) {
    run.failure = "cannot read " + folder + "/" + name + ".chan";
    return;
  }
  ms.chan_explicit = 1;
  ms.grid_stream = 1;
  ms.chan_has_water = 1;
  ms.project.max_courant_number = 0.2;
  const int nodes = ms.node_extent, links = ms.link_extent;
  for (array2d<double>* a : {&ms.chan_depth, &ms.area, &ms.area_old, &ms.conv, &ms.qlat, &ms.yp_max_flood})
    alloc_2d_double(nodes, links, *a, "channel node array");
  alloc_2d_int(ms.con_vect, nodes, links, "con_vect");
  double length = 0.0;
  for (int l = 1; l <= ms.num_links; ++l) {
    if (!is_routed_link(ms.ltype[l])) continue;
    run.nodes += ms.nx[l];
    length += ms.nx[l] * ms.chan_dx[l];
  }
  const double qlat = runoff * grid.num_cells * grid.grid_size * grid.grid_size / length;
  for (int l = 1; l <= ms.num_links; ++l)
    for (int i = 1; i <= ms.nx[l]; ++i) {
      ms.yp[i][l] = ms.bel[i][l] + 0.1;
      ms.chan_depth[i][l] = 0.1;
      ms.qlat[i][l] = qlat;
    }
  if (!ex_section(ms, ms, section_from_surface, ms.area)) {
    run.failure = "the sections of " + name + " refuse the starting depth";
    return;
  }
  for (double t = 0.0; t < warm_up; t += model_step)
    if (ex_flow_route(view_of_channel(ms), model_step).qriv_state < 0) {
      run.failure = "the routing failed during the warm-up";
      return;
    }
  const int outlet = ms.num_links;
  if (!(ms.qp[ms.nx[outlet]][outlet] > 0.0)) run.failure = "no flow reaches the outlet: the routing is not built";
  run.save();
}

void route_calls(benchmark::State& state, network_run& run) {
  if (!run.failure.empty()) {
    state.SkipWithError(run.failure.c_str());
    return;
  }
  omp_set_num_threads(static_cast<int>(state.range(0)));
  model_state& ms = *run.ms;
  std::int64_t calls = 0, sub_steps = 0;
  bool counted = true;
  for (auto _ : state) {
    state.PauseTiming();
    run.restore();  // every call routes the same 30 s from the same water
    state.ResumeTiming();
    const route_result r = ex_flow_route(view_of_channel(ms), model_step);
    if (r.qriv_state < 0) {
      state.SkipWithError("the routing failed");
      return;
    }
    const long s = sub_steps_of(r);
    counted = counted && s >= 0;
    sub_steps += s;
    ++calls;
  }
  const double nodes = run.nodes;
  state.counters["nodes"] = nodes;
  state.counters["node_steps_per_s"] = benchmark::Counter(nodes * static_cast<double>(calls), benchmark::Counter::kIsRate);
  if (counted && calls > 0) {
    state.counters["sub_steps"] = static_cast<double>(sub_steps) / static_cast<double>(calls);
    state.counters["node_updates_per_s"] =
        benchmark::Counter(nodes * static_cast<double>(sub_steps), benchmark::Counter::kIsRate);
  }
  const int outlet = ms.num_links;
  state.counters["outlet_m3_s"] = ms.qp[ms.nx[outlet]][outlet];
}

// One network per folder, read and warmed up on its first use.
void BM_channel(benchmark::State& state, const char* folder, const char* name) {
  static std::map<std::string, network_run> runs;
  auto [it, added] = runs.try_emplace(folder);
  if (added) prepare(it->second, folder, name);
  route_calls(state, it->second);
}

}  // namespace

BENCHMARK_CAPTURE(BM_channel, tree, TORVA_TREE_DIR, "tree")
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_channel, example, TORVA_EXAMPLE_DIR, "stream")
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
