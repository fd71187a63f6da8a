#include "sewer/sewer_steps.h"

#include <cmath>
#include <cstddef>

#include "base/error_record.h"
#include "sewer/sewer_view.h"
#include "sewer/superlink_update.h"
#include "sewer/tile_drain.h"

namespace {

// Overland discharge magnitude at a cell (m3/s); 0 for no cell.
double cell_flow(const overland_record& ov, int cell) {
  const auto c = static_cast<std::size_t>(cell);
  if (cell < 1 || c >= ov.ov_qx.size() || c >= ov.ov_qy.size()) return 0.0;
  return std::sqrt(ov.ov_qx[c] * ov.ov_qx[c] + ov.ov_qy[c] * ov.ov_qy[c]);
}

void inlet_flows(const sewer_view& v, const superlink_network& net) {
  sewer_record& s = v.sewer;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int type = net.inlet_type[0][J];
    if (type >= 1 && type <= 9) s.flow_to_superlink[0][J] = cell_flow(v.overland, s.superlink_junc_gnum[J]);
  }
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    for (int k = 1; k <= net.superlink_cnodes[L]; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const int type = net.inlet_type[K][L];
      if (type >= 1 && type <= 9) s.flow_to_superlink[K][L] = cell_flow(v.overland, s.superlink_node_gnum[K][L]);
    }
  }
}

// Groundwater into the leaky pipes; the volumes wait in vol_tile_grid for
// the groundwater step.
void tile_drains(const sewer_view& v, const superlink_network& net, double dt) {
  sewer_record& s = v.sewer;
  for (int l = 1; l <= net.n_slink; ++l)
    for (int k = 1; k <= net.nnodes[static_cast<std::size_t>(l)]; ++k)
      s.superlink_tile_flow[static_cast<std::size_t>(k)][l] = 0.0;
  if (!v.groundwater.water_table) return;
  tile_drain_gw_flux(v);
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const double vol = dt * s.Q_tile_grid[I];
    s.vol_tile_grid[I] += vol;
    s.vol_gw_to_tile += vol;
    s.gw_to_tile_total += vol;
    s.Q_tile_grid[I] = 0.0;
  }
}

// The water the stream outlets hold for the channel step (m3), which takes
// it at its own step and clears it: what the updates since then handed on.
double stream_outlet_water(const sewer_view& v, const superlink_network& net) {
  const bool all = v.project.high_head_release != 0;
  double held = 0.0;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (all || net.inlet_type[0][J] == outlet_to_stream) held += v.sewer.superlink_outlet_vol[J];
  }
  return held;
}

// Books what the update passed on: to the stream outlets, what they hold
// beyond `stream_before`, the water they held before it (several updates
// may hand water on before the channel step takes it), and water returned
// to the cells.
void book_outlets(const sewer_view& v, const superlink_network& net, double stream_before) {
  sewer_record& s = v.sewer;
  const bool all = v.project.high_head_release != 0;
  const double to_streams = stream_outlet_water(v, net) - stream_before;
  s.drains_to_chan_total += to_streams;
  s.vol_sewer_to_chan += to_streams;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int type = net.inlet_type[0][J];
    if (all || type == outlet_to_cell) {
      s.vol_sewer_to_ov += s.superlink_grid_return_vol[J];
      s.drains_to_ov_total += s.superlink_grid_return_vol[J];
      s.superlink_grid_return_vol[J] = 0.0;
    }
  }
}

// Between events of a long-term run an empty network without tile drains
// falls due with the overland clock; not when the update put water on the
// cells, which wakes the overland routing (the driver's exchange after this
// step).
void park(const sewer_view& v, const superlink_network& net) {
  sewer_record& s = v.sewer;
  const overland_record& ov = v.overland;
  const bool overland_awake = ov.ov_active || s.sl_to_grid_flag;
  if (!v.control.long_term || overland_awake || ov.ov_water_present || v.event.rain_falling || net.leaky_pipes) return;
  const double rain = v.rainfall.rain_volume;
  if (!(rain * 0.001 > s.sl_storage || rain == 0.0)) return;
  s.superlink_clock.interval_days = ov.overland_clock.interval_days;
  s.superlink_clock.next = ov.overland_clock.next;
}

}  // namespace

void superlink_step(const sewer_view& v) {
  sewer_record& s = v.sewer;
  process_clock& clock = s.superlink_clock;
  if (!v.project.storm_sewer_on || !clock_due(clock, v.clock.current_time, v.clock.time_tolerance)) return;
  superlink_network& net = s;
  if (!s.superlink_junc_gnum && net.n_sjunc > 0) return;  // set-up did not finish
  const double now = v.clock.current_time;
  const double dt = (now - clock.last) * seconds_per_day;

  inlet_flows(v, net);
  if (net.leaky_pipes) tile_drains(v, net, dt);
  if (error_record.stop) return;
  for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[static_cast<std::size_t>(j)] = 0.0;
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    for (int k = 1; k <= net.superlink_cnodes[L]; ++k) net.Q_node[static_cast<std::size_t>(k)][L] = 0.0;
  }
  s.sl_to_grid_flag = 0;
  s.sl_to_stream_flag = 0;
  // The event balance starts from the water the network holds now (at the
  // run's first update, the film its state starts with).
  if (!open_superlink_work(v)) return;
  if (s.superlink_event_start) {
    s.superlink_init_volume = s.sl_storage;
    s.superlink_event_start = 0;
  }

  s.sewer_ov_exchange = 0;
  const double stream_before = stream_outlet_water(v, net);
  double inlet = 0.0;
  const bool updated = superlink_update(s.superlink_counter, dt, v, inlet);
  ++s.superlink_counter;
  if (!updated) return;
  s.ov_to_drains_total += inlet;
  s.vol_ov_to_sewer += inlet;
  book_outlets(v, net, stream_before);

  clock.last = now;
  clock.next = now + clock.interval_days;
  park(v, net);
}
