#include "sewer/sewer_steps.h"

#include <cmath>
#include <cstddef>

#include "run/error_record.h"
#include "run/model_state.h"
#include "sewer/sewer_net.h"
#include "sewer/superlink_update.h"
#include "sewer/tile_drain.h"

namespace {

// Overland discharge magnitude at a cell (m3/s); 0 for no cell.
double cell_flow(const model_state& ms, int cell) {
  const auto c = static_cast<std::size_t>(cell);
  if (cell < 1 || c >= ms.ov_qx.size() || c >= ms.ov_qy.size()) return 0.0;
  return std::sqrt(ms.ov_qx[c] * ms.ov_qx[c] + ms.ov_qy[c] * ms.ov_qy[c]);
}

void inlet_flows(model_state& ms, const superlink_network& net) {
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int type = net.inlet_type[0][J];
    if (type >= 1 && type <= 9) ms.flow_to_superlink[0][J] = cell_flow(ms, ms.superlink_junc_gnum[J]);
  }
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    for (int k = 1; k <= net.superlink_cnodes[L]; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const int type = net.inlet_type[K][L];
      if (type >= 1 && type <= 9) ms.flow_to_superlink[K][L] = cell_flow(ms, ms.superlink_node_gnum[K][L]);
    }
  }
}

// Groundwater into the leaky pipes; the volumes wait in vol_tile_grid for
// the groundwater step.
void tile_drains(model_state& ms, const superlink_network& net, double dt) {
  for (int l = 1; l <= net.n_slink; ++l)
    for (int k = 1; k <= net.nnodes[static_cast<std::size_t>(l)]; ++k)
      ms.superlink_tile_flow[static_cast<std::size_t>(k)][l] = 0.0;
  if (!ms.water_table) return;
  tile_drain_gw_flux(ms);
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const double v = dt * ms.Q_tile_grid[I];
    ms.vol_tile_grid[I] += v;
    ms.vol_gw_to_tile += v;
    ms.gw_to_tile_total += v;
    ms.Q_tile_grid[I] = 0.0;
  }
}

// Books what the update passed on: stream outlets (the channel step clears
// their volumes) and water returned to the cells.
void book_outlets(model_state& ms, const superlink_network& net) {
  const bool all = ms.project.high_head_release != 0;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int type = net.inlet_type[0][J];
    if (all || type == outlet_to_stream) {
      ms.drains_to_chan_total += ms.superlink_outlet_vol[J];
      ms.vol_sewer_to_chan += ms.superlink_outlet_vol[J];
    }
    if (all || type == outlet_to_cell) {
      ms.vol_sewer_to_ov += ms.superlink_grid_return_vol[J];
      ms.drains_to_ov_total += ms.superlink_grid_return_vol[J];
      ms.superlink_grid_return_vol[J] = 0.0;
    }
  }
}

// Long-term runs: water put back on the cells wakes the overland routing
// (and the constituent clocks that follow it, where they run); water sent to
// a stream wakes the channel routing.
void wake_surface(model_state& ms) {
  const double now = ms.current_time;
  if (ms.sl_to_grid_flag && !ms.ov_active) {
    process_clock& ov = ms.overland_clock;
    ov.last = now;
    ms.ov_active = 1;
    ov.next = now + ov.interval_days;
    if (ms.infil_redist && !ms.redist_restart) ms.redist_restart = 1;
    if (ms.ov_con_trans) {
      for (int slot : {static_cast<int>(ov_contam_overland), static_cast<int>(ov_contam_soil),
                       ms.chan_explicit ? static_cast<int>(ov_contam_channel) : static_cast<int>(ov_contam_overland)})
        clock_set_times(ms.ov_contam_clocks[static_cast<std::size_t>(slot)], ov.last, ov.next);
      if (ms.nutrients)
        for (int slot : {ov_contam_nutrient_1, ov_contam_nutrient_2})
          clock_set_times(ms.ov_contam_clocks[static_cast<std::size_t>(slot)], ov.last, ov.next);
    }
  }
  if (ms.sl_to_stream_flag && !ms.chan_has_water) {
    ms.chan_has_water = 1;
    process_clock& ch = ms.channel_clock;
    ch.last = now;
    ch.next = now + ch.interval_days;
    ch.interval_days = ms.overland_clock.interval_days;
  }
}

// Between events of a long-term run an empty network without tile drains
// falls due with the overland clock.
void park(model_state& ms, const superlink_network& net) {
  if (!ms.long_term || ms.ov_active || ms.ov_water_present || ms.rain_falling || net.leaky_pipes) return;
  if (!(ms.rain_volume * 0.001 > ms.sl_storage || ms.rain_volume == 0.0)) return;
  ms.superlink_clock.interval_days = ms.overland_clock.interval_days;
  ms.superlink_clock.next = ms.overland_clock.next;
}

}  // namespace

void superlink_step(model_state& ms) {
  process_clock& clock = ms.superlink_clock;
  if (!ms.project.storm_sewer_on || !clock_due(clock, ms.current_time, ms.time_tolerance)) return;
  superlink_network& net = sewer_net(ms);
  if (!ms.superlink_junc_gnum && net.n_sjunc > 0) return;  // set-up did not finish
  const double now = ms.current_time;
  const double dt = (now - clock.last) * seconds_per_day;

  inlet_flows(ms, net);
  if (net.leaky_pipes) tile_drains(ms, net, dt);
  if (error_record.stop) return;
  for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[static_cast<std::size_t>(j)] = 0.0;
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    for (int k = 1; k <= net.superlink_cnodes[L]; ++k) net.Q_node[static_cast<std::size_t>(k)][L] = 0.0;
  }
  ms.sl_to_grid_flag = 0;
  ms.sl_to_stream_flag = 0;
  // The event balance starts from the water the network holds now.
  if (ms.superlink_event_start) {
    ms.superlink_init_volume = ms.sl_storage;
    ms.superlink_event_start = 0;
  }

  ms.sewer_ov_exchange = 0;
  double inlet = 0.0;
  const int r = superlink_update(ms.superlink_counter, dt, ms, inlet);
  ++ms.superlink_counter;
  if (r < 0) return;
  ms.ov_to_drains_total += inlet;
  ms.vol_ov_to_sewer += inlet;
  book_outlets(ms, net);

  clock.last = now;
  clock.next = now + clock.interval_days;
  wake_surface(ms);
  park(ms, net);
}
