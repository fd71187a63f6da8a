// The alternating-direction schemes beside the channel lakes (a lake gives
// at most its volume), the lake view of the run and the booking of the lake
// exchange volumes.
#include "surface/chan_lake_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/mapping_tables.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "surface/explicit_routing.h"
#include "surface/overland_dispatch.h"

bool chan_lake_view_of(model_state& ms, chan_lake_view& v) {
  const int count = ms.lakes.num_lakes;
  const std::size_t lakes = static_cast<std::size_t>(std::max(count, 0)) + 1;
  auto per_lake = [lakes](const array1d<double>& a) { return a && a.size() >= lakes; };
  const bool ok = count >= 1 && ms.lake_mask && ms.lake_mask.size() >= static_cast<std::size_t>(ms.num_cells) + 1 &&
                  per_lake(ms.lake_elev) && per_lake(ms.lake_volume) && per_lake(ms.lake_in_dv) &&
                  per_lake(ms.lake_out_dv);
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
  v.count = count;
  v.lake_of_cell = ms.lake_mask.data();
  v.elev = ms.lake_elev.data();
  v.volume = ms.lake_volume.data();
  v.in_dv = ms.lake_in_dv.data();
  v.out_dv = ms.lake_out_dv.data();
  return true;
}

double route_ade_channel_lakes(model_state& ms, double dt) {
  chan_lake_view v;
  if (!chan_lake_view_of(ms, v)) return -1.0;
  for (int l = 1; l <= v.count; ++l) v.in_dv[l] = v.out_dv[l] = 0.0;
  const std::vector<overland::wetland_law> laws = run_wetland_laws(ms);
  ade_grid g = run_ade_grid(ms, laws);
  g.drain_outlet = false;  // the outlet water leaves through the channel network
  g.faces.lake_of_cell = v.lake_of_cell;
  g.faces.lake_wse = v.elev;
  g.faces.lake_count = v.count;
  g.faces.lake_depth_rule = true;

  ade_lake_set lakes;
  lakes.count = v.count;
  lakes.lake_of_cell = v.lake_of_cell;
  lakes.budget = v.volume;
  lakes.volume = v.volume;
  lakes.in_dv = v.in_dv;
  lakes.out_dv = v.out_dv;
  const double volume = take_routing_report(
      ms, ade_route(g, dt, overland_scheme_of(ms) == overland_scheme::ade_pc, &lakes, ms.ade_sweep, ms.ov_routing));
  return volume < 0.0 ? -1.0 : 0.0;
}
