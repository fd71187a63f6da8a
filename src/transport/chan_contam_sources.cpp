// The channel constituent sources step: decay, the nutrient clock, the
// mass that left at the outlet, the exchange with groundwater and the rain
// on the lakes, each on its own clock, left pending for the transport step
// with the interval it covers.
#include <algorithm>
#include <cstdio>

#include "run/model_state.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

std::size_t flat(const model_state& ms, int link, int node) {
  return static_cast<std::size_t>(link) * static_cast<std::size_t>(ms.node_extent) + static_cast<std::size_t>(node);
}

int constituent_rows(const model_state& ms) { return static_cast<int>(ms.chan_step.size()) - 1; }

// The interval since the clock's last run (s); the clock moves to now.
double mark(process_clock& clock, double now, double next) {
  const double dt = (now - clock.last) * seconds_per_day;
  clock.last = now;
  clock.next = next;
  return dt;
}

bool has_lake_links(const model_state& ms) {
  if (ms.chan_lake_count < 1) return false;
  for (int i = 1; i <= ms.num_links; ++i)
    if (lake_like_link(ms.ltype[i])) return true;
  return false;
}

}  // namespace

void decay_chan_constituents(model_state& ms, int c, double dt) {
  const double* conc = ms.chan_conc.row(c);
  if (conc == nullptr) return;
  for (int i = ms.num_links; i >= 1; --i) {
    const int t = ms.ltype[i];
    if ((t & ltype_structure) && !lake_like_link(t)) continue;
    if (t & ltype_lake) {
      const int L = ms.lakes.lake2link ? ms.lakes.lake2link[i] : 0;
      if (L >= 1 && L <= ms.chan_lake_count)
        ms.lake_decay_mass[c][L] += ms.lake_conc[c][L] * ms.lake_volume[L] * ms.lake_decay_coef[c][L] * dt;
    }
    // Only the routed nodes hold mass of their own.
    if (!chan_contam_link(t)) continue;
    for (int k = ms.nx[i]; k >= 1; --k) {
      if (ms.area[k][i] < 0.0 || ms.area_old[k][i] < 0.0) std::printf("area negative");
      const double V = std::min(ms.area[k][i], ms.area_old[k][i]) * ms.chan_dx[i];
      const std::size_t e = flat(ms, i, k);
      if (V >= tiny) ms.chan_mass[c][e] += V * conc[e] * ms.node_decay_coef[c][e] * dt;
      if (ms.chan_mass[c][e] < 0.0) std::printf("decay negative");
    }
  }
}

void add_chan_lateral_mass(model_state& ms, int c, double dt) {
  const double* conc = ms.chan_conc.row(c);
  if (conc == nullptr) return;
  const grid_stream_tables& g = ms.gst;
  if (ms.water_table && g.gst_qriv_vol && g.num_stream_cells > 0) {
    // The exchanged volume of every grid-stream piece: the cell's
    // groundwater concentration into the stream, the node's out of it.
    for (int r = 1; r <= g.num_stream_cells; ++r)
      for (int k = 1; k <= g.gst_ncellsingrid[r]; ++k) {
        const int link = g.gst_link[r][k], node = g.gst_node[r][k], cell = g.gst_gnum[r][k];
        if (!ms.holds_link(link) || !chan_contam_link(ms.ltype[link]) || node < 1 || node > ms.nx[link]) continue;
        if (ms.gw_simulation && (!ms.gwbound || cell < 1 || ms.gwbound[cell] != 4)) continue;
        const double V = g.gst_qriv_vol[r][k];
        const std::size_t e = flat(ms, link, node);
        double from = conc[e];
        if (V >= 0.0) {
          const double* gw = ms.gw_conc.row(c);
          from = gw != nullptr && cell >= 1 && cell < ms.gw_conc.row_length(c) ? gw[cell] : 0.0;
        }
        ms.chan_gw_mass[c][e] += V * from;
      }
    return;
  }
  if (!ms.qriv) return;
  // The seepage rate is per metre of channel.
  for (int i = 1; i <= ms.num_links; ++i) {
    if (!chan_contam_link(ms.ltype[i])) continue;
    for (int k = 1; k <= ms.nx[i]; ++k) {
      const std::size_t e = flat(ms, i, k);
      ms.chan_gw_mass[c][e] += ms.qriv[k][i] * ms.chan_dx[i] * conc[e] * dt;
    }
  }
}

void lake_cell_mass_transfer(model_state& ms, int c) {
  if (ms.lake_cell_gw_volume.empty() || !ms.lakes.calc_loss || !ms.mask) return;
  const chan_lake_params& lakes = ms.lakes;
  const int lake_count = std::min(ms.chan_lake_count, lakes.num_lakes);
  const double* gw = ms.gw_conc.row(c);
  const int gw_length = gw != nullptr ? ms.gw_conc.row_length(c) : 0;
  const bool last = c == constituent_rows(ms);
  for (int L = 1; L <= lake_count; ++L) {
    if (!lakes.calc_loss[L]) continue;
    // Every cell the lake may cover, not only those it covers now: a cell
    // the lake gave up since the routing booked it still holds its volume.
    const int cells = std::min(lakes.numpts[L], static_cast<int>(lakes.lake_search.dim3()) - 1);
    for (int m = 1; m <= cells; ++m) {
      const int row = lakes.lake_search[L][1][m], col = lakes.lake_search[L][2][m];
      if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= ms.mask.rows() ||
          static_cast<std::size_t>(col) >= ms.mask.cols())
        continue;
      const int cell = ms.mask[row][col];
      if (cell < 1 || static_cast<std::size_t>(cell) >= ms.lake_cell_gw_volume.size()) continue;
      double& V = ms.lake_cell_gw_volume[static_cast<std::size_t>(cell)];
      if (V != 0.0) {
        // Water from the aquifer brings its groundwater concentration, water
        // to it takes the lake's.
        const double conc = V > 0.0 ? (cell < gw_length ? gw[cell] : 0.0) : ms.lake_conc[c][L];
        ms.lake_gw_mass[c][L] += V * conc;
      }
      if (last) V = 0.0;
    }
  }
}

void chan_contam_sources_step(model_state& ms) {
  if (!ms.chan_contam_ready) return;
  const double now = ms.current_time, tol = ms.time_tolerance;
  const int n = constituent_rows(ms);
  auto& clocks = ms.chan_contam_clocks;
  const double chan_next = ms.channel_clock.next;
  const double kinetics_next =
      now + std::max(ms.project.kinetics_timestep_factor, 0.0) * ms.channel_clock.interval_days;
  if (ms.chan_con_trans && ms.contam_table_read && clock_due(clocks[chan_contam_contaminants], now, tol)) {
    const double dt = mark(clocks[chan_contam_contaminants], now, kinetics_next);
    for (int c = 1; c <= n; ++c)
      if (chan_constituent_type(ms, c) == 1) decay_chan_constituents(ms, c, dt);
    ms.chan_decay_interval = dt;
  }
  if (ms.chan_con_trans && ms.nutrients && clock_due(clocks[chan_contam_nutrients], now, tol))
    ms.chan_vok_interval = mark(clocks[chan_contam_nutrients], now, kinetics_next);
  if (ms.chan_con_trans && clock_due(clocks[chan_contam_outlet], now, tol)) {
    const int last = ms.num_links;
    const std::size_t o = flat(ms, last, ms.nx[last]);
    if (ms.chan_outlet_volume > tiny)
      for (int c = 1; c <= n; ++c) {
        const int type = chan_constituent_type(ms, c);
        const double* conc = ms.chan_conc.row(c);
        if (type == 0 || type == 3 || conc == nullptr) continue;
        ms.chan_outlet_pending_mass[static_cast<std::size_t>(c)] += conc[o] * ms.chan_outlet_volume;
      }
    ms.chan_outlet_interval = mark(clocks[chan_contam_outlet], now, chan_next);
    ms.chan_outlet_volume = 0.0;
  }
  if ((ms.stream_loss || ms.lake_loss_on) && clock_due(clocks[chan_contam_stream_losses], now, tol)) {
    const double dt = (now - clocks[chan_contam_stream_losses].last) * seconds_per_day;
    for (int c = 1; c <= n; ++c) {
      if (ms.stream_loss) add_chan_lateral_mass(ms, c, dt);
      if (ms.lake_loss_on) lake_cell_mass_transfer(ms, c);
    }
    ms.chan_gw_interval = mark(clocks[chan_contam_stream_losses], now, chan_next);
  }
  if (has_lake_links(ms) && clock_due(clocks[chan_contam_transport], now, tol) &&
      ms.lake_rain_volume.size() > static_cast<std::size_t>(ms.chan_lake_count)) {
    for (int c = 1; c <= n; ++c) {
      const double pc = c <= ms.precip_conc.size ? ms.precip_conc[c] : 0.0;
      for (int L = 1; L <= ms.chan_lake_count; ++L)
        ms.lake_precip_mass[c][L] += ms.lake_rain_volume[static_cast<std::size_t>(L)] * pc;
    }
    std::fill(ms.lake_rain_volume.begin(), ms.lake_rain_volume.end(), 0.0);
  }
}
