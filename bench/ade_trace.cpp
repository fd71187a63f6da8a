// What sizes the sub-steps of the alternating-direction schemes on the grids
// of bench/whole_runs.py: the 20 m and 4 m V-catchments and the large
// Jacksboro catchment on its filled and its raw DEM, routed call by call
// (30 s, the rain of the whole runs added before each call) for three hours.
// For every sub-step it names what set its length:
//   local      a fine region sub-cycled inside a longer grid sub-step
//   emptied    the share of the sub-step halved after a depth emptied
//   restart    the celerity of a sub-step that outran, still easing off
//   outlet     the outlet's drain
//   courant    the fastest face's kinematic celerity
//   diffusion  the fastest face's diffusion rate (the steep faces' crossing
//              share, the bound that holds the schemes' accuracy)
//   pairing    the call's rest in an even count of equal sub-steps, far
//              under the stable sub-step
// and the cell and direction of the fastest face on the depths the sub-step
// started from (computed again one by one; the predictor-corrector's faces
// on its predicted depths are left out). Prints a table per grid and scheme;
// with a file name, also one line per sub-step there.
//
//   ade_trace [case ...] [schemes=ade,ade-pc] [hours=3] [log=FILE]
//   cases: vcat20 vcat4 jacksboro raw (all but vcat4 by default)
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ade_grids.h"
#include "bench_grids.h"
#include "surface/ade_routing.h"
#include "surface/ade_trace.h"

namespace {

using bench::bench_grid;

struct run_case {
  bench_grid grid;
  double rain_m_per_s = 0.0;
  double rain_seconds = 0.0;
};

// The tilted V-catchment of whole_runs.py at cell side dx.
run_case vcatchment(double dx) {
  const int nx = static_cast<int>(std::lround(800.0 / dx));
  const int cols = 2 * nx + 1, rows = static_cast<int>(std::lround(1000.0 / dx));
  std::vector<std::vector<int>> active(rows + 2, std::vector<int>(cols + 2, 0));
  std::vector<double> elev(static_cast<std::size_t>(rows) * cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      active[r][c] = 1;
      // The map holds three decimals.
      const double z = 100.0 + 0.05 * std::abs(c - nx - 1) * dx + 0.02 * (rows - r) * dx;
      elev[static_cast<std::size_t>(r - 1) * cols + (c - 1)] = std::round(z * 1000.0) / 1000.0;
    }
  run_case rc;
  rc.grid = bench::build_grid(active, elev, dx);
  bench_grid& g = rc.grid;
  std::fill(g.depth.begin(), g.depth.end(), 0.0);
  for (int r = 1, i = 0; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) g.roughness[++i] = c == nx + 1 ? 0.15 : 0.015;
  g.outlet = (rows - 1) * cols + nx + 1;
  g.outlet_slope = 0.02;
  rc.rain_m_per_s = 10.8 / 1000.0 / 3600.0;
  rc.rain_seconds = 90 * 60.0;
  return rc;
}

// The large Jacksboro catchment on `elevation`, its outlet the lowest cell
// on the mask's edge of the filled DEM (as whole_runs.py finds it).
run_case jacksboro(const char* elevation) {
  const bench_grid filled = bench::jacksboro("large_mask.asc", "large_elev_filled.asc");
  run_case rc;
  rc.grid = bench::jacksboro("large_mask.asc", elevation);
  bench_grid& g = rc.grid;
  std::fill(g.depth.begin(), g.depth.end(), 0.0);
  int best = 0;
  for (int i = 1; i <= filled.n; ++i) {
    const bool edge = filled.right[i] == 0 || filled.left[i] == 0 || filled.above[i] == 0 || filled.below[i] == 0;
    if (edge && (best == 0 || filled.elevation[i] < filled.elevation[best])) best = i;
  }
  g.outlet = best;
  g.outlet_slope = 0.02;
  rc.rain_m_per_s = 25.0 / 1000.0 / 3600.0;
  rc.rain_seconds = 60 * 60.0;
  return rc;
}

// The fastest face on the depths h, its celerity split into the kinematic
// part and the diffusion part.
struct fastest_face {
  double kinematic = 0.0, diffusion = 0.0;
  int cell = 0;
  char direction = '-';
};

fastest_face fastest_on(const ade_grid& g, const double* h) {
  fastest_face f;
  const int n = g.faces.cells;
  for (int i = 1; i <= n; ++i)
    for (int d = 0; d < 2; ++d) {
      const int e = d == 0 ? g.rightcon[i] : g.belowcon[i];
      if (ade_face_closed(g.faces, i, e, d == 0 ? 2 : 4)) continue;
      double with = 0.0, without = 0.0, cross = 0.0;
      ade_face(g.faces, i, e, h[i], h[e], with, cross, true);
      ade_face(g.faces, i, e, h[i], h[e], without, cross, false);
      if (with > f.kinematic + f.diffusion) {
        f.kinematic = without;
        f.diffusion = with - without;
        f.cell = i;
        f.direction = d == 0 ? 'x' : 'y';
      }
    }
  return f;
}

class tracer : public ade_substep_observer {
 public:
  double call_start = 0.0;
  std::FILE* log = nullptr;
  std::map<std::string, long long> by_criterion;
  std::map<int, long long> by_cell;  // the fastest face's cell, where faces set the sub-step
  long long kept = 0, again = 0;
  double kept_time = 0.0;

  void substep(const ade_grid& g, const ade_substep_note& note) override {
    const fastest_face f = fastest_on(g, note.start_depths);
    std::string why;
    const double sized = std::max({note.faces, note.restart, note.outlet});
    if (note.local)
      why = "local";
    else if (note.share < 1.0)
      why = "emptied";
    else if (note.restart > note.faces && note.restart >= note.outlet)
      why = "restart";
    else if (note.outlet >= note.faces && note.outlet > 0.0)
      why = "outlet";
    else if (note.tau < 0.75 * note.stable)
      why = "pairing";
    else
      why = f.diffusion > f.kinematic ? "diffusion" : "courant";
    if (note.again != 0) {
      again += 1;
      by_criterion[note.again == 1 ? "went again: outran" : "went again: emptied"] += 1;
    } else {
      kept += 1;
      kept_time += note.tau;
      by_criterion[why] += 1;
      if (why == "courant" || why == "diffusion") by_cell[f.cell] += 1;
    }
    if (log != nullptr)
      std::fprintf(log, "%.3f %.4f %.4f %s %s cell %d %c kin %.4g diff %.4g sized %.4g seen %.4g outlet %.4g fine %d\n",
                   call_start + note.start, note.tau, note.stable, why.c_str(),
                   note.again == 1 ? "outran" : (note.again == 2 ? "emptied" : "kept"), f.cell, f.direction,
                   f.kinematic, f.diffusion, sized, note.seen, note.outlet, note.fine_cells);
  }
};

void trace(const std::string& name, run_case rc, bool pc, double hours, std::FILE* log) {
  bench_grid& g = rc.grid;
  bench::ade_bench_grid a(g);
  const ade_grid view = a.view();
  overland_routing_state st;
  tracer t;
  t.log = log;
  st.ade_observer = &t;
  const double dt = 30.0;
  const int calls = static_cast<int>(std::lround(hours * 3600.0 / dt));
  double out = 0.0, peak = 0.0;
  if (log != nullptr) std::fprintf(log, "# %s %s\n", name.c_str(), pc ? "ade-pc" : "ade");
  for (int k = 0; k < calls; ++k) {
    t.call_start = k * dt;
    if (k * dt < rc.rain_seconds)
      for (int i = 1; i <= g.n; ++i) g.depth[i] += rc.rain_m_per_s * dt;
    const routing_report r = ade_route(view, dt, pc, nullptr, 1 + k % 2, st);
    out += r.outlet_volume;
    peak = std::max(peak, r.outlet_volume / dt);
  }
  std::printf("%s, %s: %d cells, %lld sub-steps kept (%.0f per hour), %lld went again, outlet peak %.3f m3/s\n",
              name.c_str(), pc ? "ADE-PC" : "ADE", g.n, t.kept, t.kept / hours, t.again, peak);
  std::printf("  cell updates %lld: fine regions %lld, of them in levels nested in a region %lld\n", st.cell_updates,
              st.ade_local.fine_updates, st.ade_local.nested_updates);
  for (const auto& [why, count] : t.by_criterion)
    std::printf("  %-22s %8lld  %5.1f %%\n", why.c_str(), count, 100.0 * count / std::max(1LL, t.kept));
  std::vector<std::pair<long long, int>> cells;
  for (const auto& [cell, count] : t.by_cell) cells.push_back({count, cell});
  std::sort(cells.rbegin(), cells.rend());
  std::printf("  cells whose faces set the sub-step most often:");
  for (std::size_t m = 0; m < cells.size() && m < 5; ++m) {
    const int c = cells[m].second;
    std::printf(" %d (%lld; depth-free ground %.2f m, n %.3f)", c, cells[m].first, g.elevation[c], g.roughness[c]);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> cases;
  std::string schemes = "ade,ade-pc", log_name;
  double hours = 3.0;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a.rfind("schemes=", 0) == 0)
      schemes = a.substr(8);
    else if (a.rfind("hours=", 0) == 0)
      hours = std::stod(a.substr(6));
    else if (a.rfind("log=", 0) == 0)
      log_name = a.substr(4);
    else
      cases.push_back(a);
  }
  if (cases.empty()) cases = {"vcat20", "jacksboro", "raw"};
  std::FILE* log = log_name.empty() ? nullptr : std::fopen(log_name.c_str(), "w");
  // The observer runs on the master while the team waits: one thread is as good.
  omp_set_num_threads(1);
  for (const std::string& c : cases)
    for (const bool pc : {false, true}) {
      if (("," + schemes + ",").find(pc ? ",ade-pc," : ",ade,") == std::string::npos) continue;
      run_case rc = c == "vcat20" ? vcatchment(20.0)
                    : c == "vcat4" ? vcatchment(4.0)
                    : c == "raw"   ? jacksboro("large_elev.asc")
                                   : jacksboro("large_elev_filled.asc");
      trace(c, rc, pc, hours, log);
    }
  if (log != nullptr) std::fclose(log);
  return 0;
}
