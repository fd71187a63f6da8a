// The channel constituent sources step: the decay and nutrient clocks, the
// mass that left at the outlet, the exchange with groundwater and the rain
// on the lakes, each on its own clock, left pending for the transport step
// with the interval it covers.
#include <algorithm>
#include <cstdio>

#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/constituents_view.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

std::size_t flat(const channel_record& ch, int link, int node) {
  return static_cast<std::size_t>(link) * static_cast<std::size_t>(ch.node_extent) + static_cast<std::size_t>(node);
}

int constituent_rows(const constituents_view& v) { return static_cast<int>(v.constituents.chan_step.size()) - 1; }

// The interval since the clock's last run (s); the clock moves to now.
double mark(process_clock& clock, double now, double next) {
  const double dt = (now - clock.last) * seconds_per_day;
  clock.last = now;
  clock.next = next;
  return dt;
}

bool has_lake_links(const constituents_view& v) {
  if (v.constituents.chan_lake_count < 1) return false;
  for (int i = 1; i <= v.channel.num_links; ++i)
    if (lake_like_link(v.channel.ltype[i])) return true;
  return false;
}

}  // namespace

void add_chan_lateral_mass(const constituents_view& v, int c, double dt) {
  const double* conc = v.constituents.chan_conc.row(c);
  if (conc == nullptr) return;
  const grid_stream_tables& g = v.channel.gst;
  if (v.groundwater.water_table && g.gst_qriv_vol && g.num_stream_cells > 0) {
    // The exchanged volume of every grid-stream piece: the cell's
    // groundwater concentration into the stream, the node's out of it.
    for (int r = 1; r <= g.num_stream_cells; ++r)
      for (int k = 1; k <= g.gst_ncellsingrid[r]; ++k) {
        const int link = g.gst_link[r][k], node = g.gst_node[r][k], cell = g.gst_gnum[r][k];
        if (!v.channel.holds_link(link) || !chan_contam_link(v.channel.ltype[link]) || node < 1 ||
            node > v.channel.nx[link])
          continue;
        if (v.groundwater.gw_simulation && (!v.groundwater.gwbound || cell < 1 || v.groundwater.gwbound[cell] != 4))
          continue;
        const double V = g.gst_qriv_vol[r][k];
        const std::size_t e = flat(v.channel, link, node);
        double from = conc[e];
        if (V >= 0.0) {
          const double* gw = v.constituents.gw_conc.row(c);
          from = gw != nullptr && cell >= 1 && cell < v.constituents.gw_conc.row_length(c) ? gw[cell] : 0.0;
        }
        v.constituents.chan_gw_mass[c][e] += V * from;
      }
    return;
  }
  if (!v.channel.qriv) return;
  // The seepage rate is per metre of channel.
  for (int i = 1; i <= v.channel.num_links; ++i) {
    if (!chan_contam_link(v.channel.ltype[i])) continue;
    for (int k = 1; k <= v.channel.nx[i]; ++k) {
      const std::size_t e = flat(v.channel, i, k);
      v.constituents.chan_gw_mass[c][e] += v.channel.qriv[k][i] * v.channel.chan_dx[i] * conc[e] * dt;
    }
  }
}

void lake_cell_mass_transfer(const constituents_view& v, int c) {
  if (v.constituents.lake_cell_gw_volume.empty() || !v.channel.lakes.calc_loss || !v.grid.mask) return;
  const chan_lake_params& lakes = v.channel.lakes;
  const int lake_count = std::min(v.constituents.chan_lake_count, lakes.num_lakes);
  const double* gw = v.constituents.gw_conc.row(c);
  const int gw_length = gw != nullptr ? v.constituents.gw_conc.row_length(c) : 0;
  const bool last = c == constituent_rows(v);
  for (int L = 1; L <= lake_count; ++L) {
    if (!lakes.calc_loss[L]) continue;
    // Every cell the lake may cover, not only those it covers now: a cell
    // the lake gave up since the routing booked it still holds its volume.
    const int cells = std::min(lakes.numpts[L], static_cast<int>(lakes.lake_search.dim3()) - 1);
    for (int m = 1; m <= cells; ++m) {
      const int row = lakes.lake_search[L][1][m], col = lakes.lake_search[L][2][m];
      if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= v.grid.mask.rows() ||
          static_cast<std::size_t>(col) >= v.grid.mask.cols())
        continue;
      const int cell = v.grid.mask[row][col];
      if (cell < 1 || static_cast<std::size_t>(cell) >= v.constituents.lake_cell_gw_volume.size()) continue;
      double& V = v.constituents.lake_cell_gw_volume[static_cast<std::size_t>(cell)];
      if (V != 0.0) {
        // Water from the aquifer brings its groundwater concentration, water
        // to it takes the lake's.
        const double conc = V > 0.0 ? (cell < gw_length ? gw[cell] : 0.0) : v.constituents.lake_conc[c][L];
        v.constituents.lake_gw_mass[c][L] += V * conc;
      }
      if (last) V = 0.0;
    }
  }
}

void chan_contam_sources_step(const constituents_view& v) {
  if (!v.constituents.chan_contam_ready) return;
  const double now = v.clock.current_time, tol = v.clock.time_tolerance;
  const int n = constituent_rows(v);
  auto& clocks = v.constituents.chan_contam_clocks;
  const double chan_next = v.channel.channel_clock.next;
  const double kinetics_next =
      now + std::max(v.project.kinetics_timestep_factor, 0.0) * v.channel.channel_clock.interval_days;
  if (v.constituents.chan_con_trans && v.constituents.contam_table_read &&
      clock_due(clocks[chan_contam_contaminants], now, tol)) {
    // Decay itself is taken in the routing, from what each store holds.
    v.constituents.chan_decay_interval = mark(clocks[chan_contam_contaminants], now, kinetics_next);
  }
  if (v.constituents.chan_con_trans && v.constituents.nutrients && clock_due(clocks[chan_contam_nutrients], now, tol))
    v.constituents.chan_vok_interval = mark(clocks[chan_contam_nutrients], now, kinetics_next);
  if (v.constituents.chan_con_trans && clock_due(clocks[chan_contam_outlet], now, tol)) {
    const int last = v.channel.num_links;
    const std::size_t o = flat(v.channel, last, v.channel.nx[last]);
    if (v.constituents.chan_outlet_volume > tiny)
      for (int c = 1; c <= n; ++c) {
        const int type = chan_constituent_type(v, c);
        const double* conc = v.constituents.chan_conc.row(c);
        if (type == 0 || type == 3 || conc == nullptr) continue;
        v.constituents.chan_outlet_pending_mass[static_cast<std::size_t>(c)] +=
            conc[o] * v.constituents.chan_outlet_volume;
      }
    v.constituents.chan_outlet_interval = mark(clocks[chan_contam_outlet], now, chan_next);
    v.constituents.chan_outlet_volume = 0.0;
  }
  if ((v.channel.stream_loss || v.channel.lake_loss_on) && clock_due(clocks[chan_contam_stream_losses], now, tol)) {
    const double dt = (now - clocks[chan_contam_stream_losses].last) * seconds_per_day;
    for (int c = 1; c <= n; ++c) {
      if (v.channel.stream_loss) add_chan_lateral_mass(v, c, dt);
      if (v.channel.lake_loss_on) lake_cell_mass_transfer(v, c);
    }
    v.constituents.chan_gw_interval = mark(clocks[chan_contam_stream_losses], now, chan_next);
  }
  if (has_lake_links(v) && clock_due(clocks[chan_contam_transport], now, tol) &&
      v.constituents.lake_rain_volume.size() > static_cast<std::size_t>(v.constituents.chan_lake_count)) {
    for (int c = 1; c <= n; ++c) {
      const double pc = c <= v.constituents.precip_conc.size ? v.constituents.precip_conc[c] : 0.0;
      for (int L = 1; L <= v.constituents.chan_lake_count; ++L)
        v.constituents.lake_precip_mass[c][L] += v.constituents.lake_rain_volume[static_cast<std::size_t>(L)] * pc;
    }
    std::fill(v.constituents.lake_rain_volume.begin(), v.constituents.lake_rain_volume.end(), 0.0);
  }
}
