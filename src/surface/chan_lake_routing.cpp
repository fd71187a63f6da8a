// The alternating-direction schemes beside the channel lakes (a lake gives
// at most its volume), the lake view of the run and the booking of the lake
// exchange volumes.
#include "surface/chan_lake_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/mapping_tables.h"
#include "base/error_record.h"
#include "surface/overland_view.h"
#include "surface/explicit_routing.h"
#include "surface/overland_dispatch.h"

// The view is filled only after every check has passed, so on failure the caller's `out` stays as
// it was.
bool chan_lake_view_of(const overland_view& v, chan_lake_view& out) {
  const int count = v.channel.lakes.num_lakes;
  // Entry 0 is unused, so 3 lakes need arrays of 4 entries. Clamping at 0 keeps a negative count
  // from wrapping to a huge unsigned size.
  const std::size_t lakes = static_cast<std::size_t>(std::max(count, 0)) + 1;
  auto per_lake = [lakes](const array1d<double>& a) { return a && a.size() >= lakes; };
  // A count of 0 fails here as well, so this is to be called only when the network has lakes.
  const bool ok = count >= 1 && v.channel.lake_mask && v.channel.lake_mask.size() >= static_cast<std::size_t>(v.grid.num_cells) + 1 &&
                  per_lake(v.channel.lake_elev) && per_lake(v.channel.lake_volume) && per_lake(v.channel.lake_in_dv) &&
                  per_lake(v.channel.lake_out_dv);
  if (!ok) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "Error: the channel network has lakes (count %d) but the lake arrays (lake_mask, lake_elev,\n"
                  "lake_volume, lake_in_dv, lake_out_dv) are missing or too short.  Program terminated.\n",
                  count);
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  // The view borrows the run's arrays without copying, so it holds only while they are neither
  // resized nor freed.
  out.count = count;
  out.lake_of_cell = v.channel.lake_mask.data();
  out.elev = v.channel.lake_elev.data();
  out.volume = v.lake_volume.data();
  out.in_dv = v.lake_in_dv.data();
  out.out_dv = v.lake_out_dv.data();
  return true;
}

double route_ade_channel_lakes(const overland_view& v, double dt) {
  chan_lake_view cl;
  if (!chan_lake_view_of(v, cl)) return -1.0;
  // The totals cover one call, so they restart at zero before any border flow is booked.
  for (int l = 1; l <= cl.count; ++l) cl.in_dv[l] = cl.out_dv[l] = 0.0;
  const std::vector<overland::wetland_law> laws = run_wetland_laws(v.overland);
  ade_grid g = run_ade_grid(v, laws);
  g.drain_outlet = false;  // the outlet water leaves through the channel network
  g.faces.lake_of_cell = cl.lake_of_cell;
  g.faces.lake_wse = cl.elev;
  g.faces.lake_count = cl.count;
  g.faces.lake_depth_rule = true;

  ade_lake_set lakes;
  lakes.count = cl.count;
  lakes.lake_of_cell = cl.lake_of_cell;
  // Budget and volume are the same array, so a change booked to a lake's volume also changes its
  // budget.
  lakes.budget = cl.volume;
  lakes.volume = cl.volume;
  lakes.in_dv = cl.in_dv;
  lakes.out_dv = cl.out_dv;
  const double volume = take_routing_report(
      v.overland, ade_route(g, dt, overland_scheme_of(v) == overland_scheme::ade_pc, &lakes, v.overland.ade_sweep, v.overland.ov_routing));
  // A successful step returns 0, not the routed volume, because the outlet drain is off; any
  // negative result becomes -1.
  return volume < 0.0 ? -1.0 : 0.0;
}
