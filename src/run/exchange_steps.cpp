// The exchange steps of the time loop (run/exchange_steps.h); the still
// channels' stream-aquifer exchange is in run/still_channel_exchange.cpp,
// the weather hour's in run/weather_exchange.cpp.
#include "run/exchange_steps.h"

#include <algorithm>

#include "calibration/analyzers.h"
#include "channel/chan_lakes.h"
#include "output/xy_records.h"
#include "run/channel_view_of.h"
#include "run/groundwater_view_of.h"
#include "run/model_state.h"
#include "run/stream_aquifer_view_of.h"
#include "run/rainfall_verbs.h"
#include "run/overland_verbs.h"
#include "subsurface/stream_aquifer.h"
#include "subsurface/subsurface_steps.h"
#include "surface/surface_steps.h"
#include "transport/chan_contam_steps.h"
#include "transport/transport_steps.h"

// Each slot holds a reference to this ms, not a copy of it, so the record must outlive its slots
// and stay at the same address. A slot copied into another model_state would still act on this
// one, which is why a new record needs its own call.
void install_exchange_slots(model_state& ms) {
  ms.seepage_rates = [&ms] { return calc_qriv(ms, seepage_sources_of(ms)); };
  ms.lake_depths = [&ms](array1d<double>& depths) {
    lake_depth_for_output(view_of_channel(ms), ms.chan_lakes_on != 0, depths);
  };
  ms.lake_level_now = [&ms](int lake) { return lake_level_of_volume(view_of_channel(ms), lake); };
  ms.lateral_sed_contam = [&ms](int cell, int link, int node, double share) {
    chan_lateral_sed_contam(ms, {ms, ms, ms, ms, ms, ms.project}, cell, link, node, share);
  };
}

void announce_event_start(model_state& ms) {
  if (precip_event_due(ms)) notify_analyzers(ms, analyzer_event_start);
}

void xy_overland_boundary(model_state& ms) {
  xy_input& xy = ms.project.xy_input;
  if (xy.ov_count <= 0 || !ms.project.ov_boundary || !overland_routes_now(ms)) return;
  double added = 0.0, removed = 0.0;
  apply_xy_ov_boundary(xy, ms.ov_depth.data(), ms.gridsize, ms.current_time, added, removed);
  ms.vol_head_bound_in += added;
  ms.vol_head_bound_out += removed;
}

void book_lake_border_volumes(model_state& ms) {
  // The mark is cleared whether or not anything was booked, so a second call in the same pass
  // books nothing. Rows that test ov_routed, such as the erosion and the dry-surface test, must
  // therefore run before this one.
  if (ms.ov_routed) book_chan_lake_exchange(ms);
  ms.ov_routed = 0;
}

void xy_groundwater_boundary(model_state& ms) {
  xy_input& xy = ms.project.xy_input;
  if (xy.gw_count <= 0 || !groundwater_due(view_of_groundwater(ms))) return;
  double gained = 0.0, lost = 0.0;
  apply_xy_gw_boundary(xy, ms.elevgw.data(), ms.gw_porosity.data(), ms.gridsize, ms.current_time, gained, lost);
  ms.gw_xy_gain += gained;
  ms.gw_xy_loss += lost;
  ms.gw_xy_gain_total += gained;
  ms.gw_xy_loss_total += lost;
}

void hand_over_tile_drain_volumes(model_state& ms) {
  if (!ms.gw_tile_volume || !groundwater_due(view_of_groundwater(ms))) return;
  // Cells count from 1 and element 0 is unused, so an array's last cell is its size less one. With
  // 100 cells and arrays of 101 and 81 elements, n is 80; an empty array gives -1 and the loop
  // does not run.
  const int n = std::min({ms.num_cells, static_cast<int>(ms.gw_tile_volume.size()) - 1,
                          static_cast<int>(ms.vol_tile_grid.size()) - 1});
  for (int cell = 1; cell <= n; ++cell) {
    // Added rather than assigned, so a volume the solver has not yet taken is kept. Clearing the
    // sewer's side keeps the same water from being handed over twice.
    ms.gw_tile_volume[cell] += ms.vol_tile_grid[cell];
    ms.vol_tile_grid[cell] = 0.0;
  }
}

void still_channel_step(model_state& ms) {
  // A negative value means that no groundwater step is waiting; zero still counts as one. The mark
  // is taken and reset before the exchange, so each step is exchanged once, and any row that also
  // tests it must come earlier.
  const double seconds = ms.gw_step_taken_s;
  ms.gw_step_taken_s = -1.0;
  if (seconds >= 0.0) still_channel_exchange(ms, seconds);
}

namespace {

// Moves one cell's exchange volume (positive from the aquifer) into the
// gained or lost totals of the event and the run, and clears it.
void book_exchange(double& v, double& gained_event, double& gained_run, double& lost_event, double& lost_run) {
  // Both totals grow as positive numbers: a volume of -3 adds 3 to each lost total. Zero takes the
  // second branch and changes nothing.
  if (v > 0.0) {
    gained_event += v;
    gained_run += v;
  } else {
    lost_event -= v;
    lost_run -= v;
  }
  v = 0.0;
}

}  // namespace

void book_seepage_volumes(model_state& ms) {
  // With a groundwater simulation the volumes stay on the cells, since booking them here would
  // clear them before that model could take them.
  if (!(ms.water_table || ms.stream_loss || ms.lake_loss_on) || ms.gw_simulation) return;
  if (ms.gw_river_vol) {
    const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.gw_river_vol.size()) - 1);
    for (int cell = 1; cell <= n; ++cell)
      book_exchange(ms.gw_river_vol[cell], ms.vol_gw_to_chan, ms.gw_to_river_total, ms.vol_chan_to_gw,
                    ms.river_to_gw_total);
  }
  // Every cell the routing booked, whether or not the lake still covers it:
  // a volume left on a cell the lake gave up would leave the balance.
  if (ms.chan_lakes_on && ms.lake_source) {
    const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.lake_source.size()) - 1);
    for (int cell = 1; cell <= n; ++cell)
      book_exchange(ms.lake_source[cell], ms.vol_gw_to_lakes, ms.gw_to_lakes_total, ms.vol_lakes_to_gw,
                    ms.lakes_to_gw_total);
  }
}
