// The levels nested in the fine region of the alternating-direction schemes'
// local sub-steps (see ade_local_steps.h, nest_levels): which cells sub-cycle
// at which pace.
#include <algorithm>
#include <cmath>

#include "surface/ade_local_steps.h"
#include "surface/local_work.h"

namespace ade_local {
namespace {

// Pace bins below the fastest pace c_top: bin j holds the paces in
// (c_top / 2^(j+1), c_top / 2^j], the last bin also every slower one.
constexpr int bins = local_steps::max_level + 1;
// The price of a nested level, in cell updates at its outer level's pace:
// per sub-step of that level (the border settled, the cycle started), and
// per nested cell (its sources and dues set up, its faces folded back).
constexpr double nest_price = 16.0;
constexpr double nest_cell_price = 2.0;
// A nesting is taken only where it costs at most this share of the region
// cycling as one.
constexpr double nest_worth = 0.6;

}  // namespace

void nest_levels(const ade_grid& g, ade_local_work& lw, double c_scheme) {
  fine_level& top = lw.nest[0];
  top.depth = 1;
  top.celerity = c_scheme;
  const int m = static_cast<int>(top.cells.size());
  int depths = 1;
  int pace_bin[bins + 1] = {};  // the bin each level's pace starts at, per depth (1..)
  std::vector<int>& bin = lw.nest_bin;
  bin.assign(static_cast<std::size_t>(m), bins - 1);
  double c_top = 0.0;
  if (lw.depths > 1 && m > 1 && c_scheme > 0.0) {
    const double* px = lw.pace_x.data();
    const double* py = lw.pace_y.data();
    const double* mx = lw.met_x.data();
    const double* my = lw.met_y.data();
    std::vector<double>& pace = lw.nest_pace;
    pace.resize(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
      const int i = top.cells[k];
      const int l = g.leftcon[i], a = g.abovecon[i];
      pace[k] = std::max({px[i], py[i], px[l], py[a], mx[i], my[i], mx[l], my[a]});
      c_top = std::max(c_top, pace[k]);
    }
    // below[a]: the cells of bins below a, whose pace exceeds c_top / 2^a.
    int below[bins + 1] = {};
    if (c_top > 0.0)
      for (int k = 0; k < m; ++k) {
        int j = 0;
        while (j < bins - 1 && !(pace[k] > std::ldexp(c_top, -(j + 1)))) ++j;
        bin[k] = j;
        below[j + 1] += 1;
      }
    for (int a = 1; a <= bins; ++a) below[a] += below[a - 1];
    // cost[a]: the least cost of cycling the cells of bins below a as a level
    // at the pace of bin `pick[a]`, those of the bins below that nested in it
    // (cell updates per sub-step at c_top).
    double cost[bins + 1] = {};
    int pick[bins + 1] = {};
    for (int a = 1; a <= bins; ++a) {
      cost[a] = below[a];
      for (int j = 1; j < a && below[a] > 0; ++j) {
        const double step = std::ldexp(1.0, -j);
        const double nested = below[j] > 0 ? (nest_price + nest_cell_price * below[j]) * step + cost[j] : 0.0;
        const double c = below[a] * step + nested;
        if (c < cost[a]) {
          cost[a] = c;
          pick[a] = j;
        }
      }
    }
    if (c_top > 0.0 && pick[bins] > 0 && cost[bins] <= nest_worth * m) {
      for (int a = bins; pick[a] > 0 && depths < lw.depths; a = pick[a]) pace_bin[depths++] = pick[a];
      // The deepest level cycles at the fastest pace.
      pace_bin[depths] = 0;
    }
  }
  const double c_first = std::ldexp(c_top, -pace_bin[1]);
  lw.nest.resize(static_cast<std::size_t>(depths));  // `top` no longer holds
  unsigned char* fine = lw.fine.data();
  if (depths > 1) {
    const std::vector<int>& region = lw.nest[0].cells;
    // A cell's level: one more for every level whose pace it outruns.
    for (int k = 0; k < m; ++k) {
      int d = 1;
      while (d < depths && bin[k] < pace_bin[d]) ++d;
      fine[region[k]] = static_cast<unsigned char>(d);
    }
    lw.nest[0].celerity = c_first;
    for (int d = 2; d <= depths; ++d) {
      const fine_level& outer = lw.nest[d - 2];
      fine_level& L = lw.nest[d - 1];
      L.depth = d;
      L.celerity = std::ldexp(c_top, -pace_bin[d]);
      L.cells.clear();
      L.parent.clear();
      L.outlet_k = -1;
      for (int k = 0; k < static_cast<int>(outer.cells.size()); ++k) {
        const int i = outer.cells[k];
        if (fine[i] < d) continue;
        if (i == g.outlet) L.outlet_k = static_cast<int>(L.cells.size());
        L.cells.push_back(i);
        L.parent.push_back(k);
      }
    }
  }
  size_cycle(lw);
  for (int d = 2; d <= depths; ++d) {
    fine_level& L = lw.nest[d - 1];
    level_inputs(g, L, fine, 0, static_cast<int>(L.cells.size()));
  }
}

}  // namespace ade_local
