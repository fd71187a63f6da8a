// The alternating-direction schemes beside the overland lakes. Lake cells
// keep their depths; water crossing a lake's border is booked as the lake's
// pending change, which the lake step turns into a new level and extent. A
// lake gives its neighbours at most the water it holds above its lowest
// level.
#include <algorithm>
#include <vector>

#include "surface/overland_view.h"
#include "surface/ade_routing.h"
#include "surface/explicit_lakes.h"
#include "surface/explicit_routing.h"
#include "surface/overland_dispatch.h"
#include "surface/wetland_laws.h"

double route_ade_overland_lakes(const overland_view& v, double dt) {
  const int n = v.grid.num_cells;
  if (n < 1 || !(dt > 0.0) || !(v.clock.gridsize > 0.0)) return 0.0;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  if (!v.olake.oland_lake_new || v.olake.oland_lake_new.size() < size || v.olake.olakes.size() < 2) return 0.0;

  const int lake_count = static_cast<int>(v.olake.olakes.size()) - 1;
  const double area = v.clock.gridsize * v.clock.gridsize;
  std::vector<double> wse(static_cast<std::size_t>(lake_count) + 1, 0.0);
  std::vector<double> budget(wse.size(), 0.0);
  std::vector<double> pending(wse.size(), 0.0);
  for (int k = 1; k <= lake_count; ++k) {
    wse[k] = v.olake.olakes[k].wse;
    budget[k] = olake_water_above_lowest(v.olake.olakes[k], area);
  }

  const std::vector<overland::wetland_law> laws = run_wetland_laws(v.overland);
  ade_grid g = run_ade_grid(v, laws);
  g.faces.lake_of_cell = v.oland_lake_new.data();
  g.faces.lake_wse = wse.data();
  g.faces.lake_count = lake_count;

  ade_lake_set lakes;
  lakes.count = lake_count;
  lakes.lake_of_cell = v.oland_lake_new.data();
  lakes.budget = budget.data();
  lakes.pending = pending.data();
  const double volume = take_routing_report(
      v.overland, ade_route(g, dt, overland_scheme_of(v) == overland_scheme::ade_pc, &lakes, v.overland.ade_sweep, v.overland.ov_routing));
  if (volume < 0.0) return -1.0;
  for (int k = 1; k <= lake_count; ++k) v.olakes[k].pending_change += pending[k];
  return volume;
}
