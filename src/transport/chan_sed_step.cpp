// The sediment part of the channel step: overland sediment into the stream
// nodes, the sand and wash-load routines, the totals; and the event's
// channel sediment figures.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/error_record.h"
#include "run/model_state.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/sed_location_calib.h"

namespace {

double stored_sand(const model_state& ms) {
  const channel_sediment_state& cs = ms.chan_sed;
  double v = 0.0;
  for (int i = 1; i <= ms.num_links; ++i)
    for (int k = 1; k <= ms.nx[i]; ++k)
      for (int s = 1; s <= cs.classes.nsand + 1; ++s) v += cs.ch_sand_vol[k][i][s];
  return v;
}

double at(const std::vector<double>& v, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0.0;
}

double lake_total(const array2d<double>& a, int lakes) {
  double v = 0.0;
  for (int L = 1; L <= lakes && a; ++L) v += a[L][0];
  return v;
}

}  // namespace

double channel_sand_stored(const model_state& ms) { return ms.chan_sed.allocated ? stored_sand(ms) : 0.0; }

double channel_wash_stored(const model_state& ms) {
  const channel_sediment_state& cs = ms.chan_sed;
  if (!cs.allocated) return 0.0;
  double v = 0.0;
  for (int i = 1; i <= ms.num_links; ++i) {
    if (!sediment_link(ms.ltype[i])) continue;
    for (int k = 1; k <= ms.nx[i]; ++k)
      for (int m = 1; m <= cs.classes.nfine; ++m) v += cs.ch_wash_vol[k][i][m];
  }
  return v;
}

bool chan_lateral_sediment(model_state& ms) {
  channel_sediment_state& cs = ms.chan_sed;
  const int n = cs.classes.n;
  for (int i = 1; i <= ms.num_links; ++i)
    for (int k = 1; k <= ms.nx[i]; ++k)
      for (int j = 1; j <= n; ++j) cs.qlat_sed[k][i][j] = 0.0;
  ov_sed* ov = ms.ov_sediment.get();
  if (ov == nullptr || !ov->vol_sed || ov->vol_sed.dim3() <= 3) return true;
  const grid_stream_tables& g = ms.gst;
  for (int row = 1; row <= g.num_stream_cells; ++row) {
    for (int e = 1; e <= g.gst_ncellsingrid[row]; ++e) {
      const int c = g.gst_gnum[row][e], i = g.gst_link[row][e], k = g.gst_node[row][e];
      if (c < 1 || c > ms.num_cells || !ms.holds_link(i) || k < 1 || k > ms.nx[i]) continue;
      if (ms.ov_depth[c] < 1e-6 || !sediment_link(ms.ltype[i])) continue;
      const double pct = std::clamp(g.gst_pct[row][e], 0.0, 1.0);
      chan_lateral_sed_contam(ms, {ms, ms, ms, ms, ms, ms.project}, c, i, k, pct);
      for (int j = 1; j <= n; ++j) {
        double* slots = ov->vol_sed[c][j];
        const double v = pct * (slots[2] + slots[3]);
        if (std::isnan(v)) {
          std::printf("qlat_sed is not a number, exiting.\n");
          error_record.set(own_message_code);
          report_error(error_record);
          return false;
        }
        const std::size_t u = static_cast<std::size_t>(j);
        cs.sed_to_chan_total[u] += v;
        cs.sed_to_chan_event[u] += v;
        if (static_cast<std::size_t>(j) < ms.sand.size() && ms.sand[j] == 0) {
          cs.sed_to_chan_total[0] += v;
          cs.sed_to_chan_event[0] += v;
        }
        cs.qlat_sed[k][i][j] += v;
        cs.qlat_tot_sed[k][i][j] += v;
        slots[2] *= 1.0 - pct;
        slots[3] *= 1.0 - pct;
      }
    }
  }
  return true;
}

bool chan_sediment_step(model_state& ms, double dt) {
  channel_sediment_state& cs = ms.chan_sed;
  if (!ms.chan_sediment || !cs.allocated) return true;
  if (!chan_lateral_sediment(ms)) return false;
  if (ms.project.soil_erosion_value < 10) {
    chan_sed_route(ms, dt);
    chan_wash_transport(ms, dt);
  }
  for (int i = 1; i <= ms.num_links; ++i)
    for (int k = 1; k <= ms.nx[i]; ++k) ms.qp_vol_sed[k][i] = 0.0;
  for (int s = 1; s <= cs.classes.nsand; ++s) {
    cs.tot_sand_from_overland += cs.sand_lat_in[static_cast<std::size_t>(s)];
    cs.sand_lat_in[static_cast<std::size_t>(s)] = 0.0;
  }
  for (int s = 1; s <= cs.classes.nsand + 1; ++s) cs.tot_sand_out += dt * cs.sand_out_rate[static_cast<std::size_t>(s)];
  cs.tot_wash_out += dt * cs.wash_out_rate[0];
  cs.event_wash_max_rate = std::max(cs.event_wash_max_rate, cs.wash_out_rate[0]);
  ms.event_max_washload_q = cs.event_wash_max_rate;
  track_sed_locations(ms, dt);
  return true;
}

void start_chan_sed_event(model_state& ms) {
  channel_sediment_state& cs = ms.chan_sed;
  if (!cs.allocated) return;
  cs.event_start_sand = stored_sand(ms);
  cs.event_start_wash = channel_wash_stored(ms);
  cs.event_start_sand_out = cs.tot_sand_out;
  cs.event_start_sand_in = cs.tot_sand_from_overland;
  cs.event_start_sand_to_lakes = cs.tot_sand_to_lakes;
  cs.event_start_wash_out = cs.tot_wash_out;
  cs.event_start_wash_in = cs.tot_wash_from_overland;
  cs.event_start_wash_to_lakes = cs.lakes.GLOBAL_SS_vol_chan_to_lake;
  cs.event_start_wash_from_lakes = cs.lakes.GLOBAL_SS_vol_lake_to_chan;
  cs.event_start_lake_settled = cs.lakes.GLOBAL_SS_vol_lake_settled;
  cs.event_start_lake_from_land = cs.lakes.GLOBAL_sed_vol_overland_to_lake;
  cs.event_start_lake_sand = lake_total(cs.lakes.lake_depo_vol, cs.lakes.count);
  cs.event_start_lake_bank_sand = at(ms.lake_bank_sand_total, 0);
  const std::size_t lakes = static_cast<std::size_t>(cs.lakes.count) + 1;
  cs.event_start_lakes.assign(lakes, {});
  for (int L = 1; L <= cs.lakes.count; ++L) {
    lake_sediment_event& e = cs.event_start_lakes[static_cast<std::size_t>(L)];
    e.ss_initial = cs.lakes.SS_vol_lake[L][0];
    e.ss_to_channel = cs.lakes.SS_vol_lake_to_chan[L][0];
    e.ss_from_channel = cs.lakes.SS_vol_chan_to_lake[L][0];
    e.sand_settled_bottom = cs.lakes.lake_depo_vol[L][0];
    e.ss_settled = cs.lakes.settled_total[static_cast<std::size_t>(L)];
    e.ss_from_overland = cs.lakes.from_land_total[static_cast<std::size_t>(L)];
    e.sand_settled_boundary = at(ms.lake_bank_sand_total, L);
  }
  std::fill(cs.sed_to_chan_event.begin(), cs.sed_to_chan_event.end(), 0.0);
  cs.event_wash_max_rate = 0.0;
}

void end_chan_sed_event(model_state& ms) {
  channel_sediment_state& cs = ms.chan_sed;
  if (!cs.allocated) return;
  sediment_events& s = ms.sed_events;
  const int n = cs.classes.n;
  s.event_into_channels.assign(static_cast<std::size_t>(n) + 1, 0.0);
  s.into_channels.resize(std::max(s.into_channels.size(), static_cast<std::size_t>(n) + 1), 0.0);
  for (int j = 1; j <= n; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    s.event_into_channels[u] = cs.sed_to_chan_event[u];
    s.into_channels[u] = cs.sed_to_chan_total[u];
  }
  s.sand_initial = cs.event_start_sand;
  s.sand_from_overland = cs.tot_sand_from_overland - cs.event_start_sand_in;
  s.sand_to_lakes = cs.tot_sand_to_lakes - cs.event_start_sand_to_lakes;
  s.sand_outlet = cs.tot_sand_out - cs.event_start_sand_out;
  s.sand_final = stored_sand(ms);
  s.wash_initial = cs.event_start_wash;
  s.wash_from_overland = cs.tot_wash_from_overland - cs.event_start_wash_in;
  s.wash_to_lakes = cs.lakes.GLOBAL_SS_vol_chan_to_lake - cs.event_start_wash_to_lakes;
  s.wash_from_lakes = cs.lakes.GLOBAL_SS_vol_lake_to_chan - cs.event_start_wash_from_lakes;
  s.wash_outlet = cs.tot_wash_out - cs.event_start_wash_out;
  s.wash_final = channel_wash_stored(ms);
  s.wash_max_rate = cs.event_wash_max_rate;
  s.lake_wash_from_overland = cs.lakes.GLOBAL_sed_vol_overland_to_lake - cs.event_start_lake_from_land;
  s.lake_wash_settled = cs.lakes.GLOBAL_SS_vol_lake_settled - cs.event_start_lake_settled;
  s.lake_sand_settled_bed = lake_total(cs.lakes.lake_depo_vol, cs.lakes.count) - cs.event_start_lake_sand;
  s.lake_sand_settled_boundary = at(ms.lake_bank_sand_total, 0) - cs.event_start_lake_bank_sand;
  s.lakes.assign(static_cast<std::size_t>(cs.lakes.count) + 1, {});
  for (int L = 1; L <= cs.lakes.count; ++L) {
    const lake_sediment_event& b = cs.event_start_lakes[static_cast<std::size_t>(L)];
    lake_sediment_event& e = s.lakes[static_cast<std::size_t>(L)];
    e.ss_initial = b.ss_initial;
    e.ss_to_channel = cs.lakes.SS_vol_lake_to_chan[L][0] - b.ss_to_channel;
    e.ss_from_channel = cs.lakes.SS_vol_chan_to_lake[L][0] - b.ss_from_channel;
    e.ss_settled = cs.lakes.settled_total[static_cast<std::size_t>(L)] - b.ss_settled;
    e.ss_from_overland = cs.lakes.from_land_total[static_cast<std::size_t>(L)] - b.ss_from_overland;
    e.ss_total = cs.lakes.SS_vol_lake[L][0];
    e.volume_concentration = ms.SS_conc_vol_lake[L][0];
    e.concentration = cs.lakes.SS_conc_lake[L][0];
    e.sand_settled_bottom = cs.lakes.lake_depo_vol[L][0] - b.sand_settled_bottom;
    e.sand_settled_boundary = at(ms.lake_bank_sand_total, L) - b.sand_settled_boundary;
  }
  ms.event_washload_vol = s.wash_outlet;
}
