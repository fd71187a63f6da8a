// The alternating-direction schemes' view of a benchmark grid: the grid's
// arrays with the work arrays the schemes write besides them.
#pragma once

#include <vector>

#include "bench_grids.h"
#include "surface/ade_routing.h"

namespace bench {

// Borrows the grid and owns only the work arrays, so both the grid and this object must outlive
// every view taken from them.
struct ade_bench_grid {
  explicit ade_bench_grid(bench_grid& grid) : base(&grid) {
    const std::size_t size = grid.depth.size();
    // Cells count from 1, so the arrays take the length of depth, n + 1: 400 cells need 401
    // entries.
    for (auto* a : {&dh, &pred_depth, &pred_flux, &xvol, &yvol}) a->assign(size, 0.0);
  }
  bench_grid* base;
  std::vector<double> dh, pred_depth, pred_flux, xvol, yvol;
  // Copies pointers, not values: routing through the view changes the grid's own depths, and
  // resizing a vector afterwards leaves the view dangling.
  ade_grid view() {
    bench_grid& b = *base;
    ade_grid g;
    g.faces.cells = b.n;
    g.faces.dx = b.dx;
    g.faces.elevation = b.elevation.data();
    g.faces.retention = b.retention.data();
    g.faces.roughness = b.roughness.data();
    if (!b.dike.empty()) g.faces.dike_mask = b.dike.data();
    if (!b.wetland.empty()) {
      g.faces.wetland_mask = b.wetland.data();
      g.faces.wetlands = b.laws.data();
      // Laws are numbered from 1 and entry 0 is a filler, so three entries give a count of 2.
      g.faces.wetland_count = static_cast<int>(b.laws.size()) - 1;
    }
    g.rightcon = b.right.data();
    g.belowcon = b.below.data();
    g.leftcon = b.left.data();
    g.abovecon = b.above.data();
    g.depth = b.depth.data();
    g.dh = dh.data();
    g.qx = b.qx.data();
    g.qy = b.qy.data();
    // Face volumes go to this object's arrays, not to the grid's optional ones of the same name.
    g.xvol = xvol.data();
    g.yvol = yvol.data();
    g.pred_depth = pred_depth.data();
    g.pred_flux = pred_flux.data();
    g.outlet = b.outlet;
    g.outlet_slope = b.outlet_slope;
    // Cell 0 does not exist, so outlet 0 means a closed grid.
    g.drain_outlet = b.outlet != 0;
    return g;
  }
};

}  // namespace bench
