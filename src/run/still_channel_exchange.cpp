// The stream-aquifer exchange of still channels, a driver step after the
// groundwater step: before the channel routing runs, the aquifer's seepage
// changes the water standing in the channels, and a stream the aquifer feeds
// starts the routing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "channel/ex_section.h"
#include "channel/chan_lakes.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/stream_aquifer_view_of.h"
#include "subsurface/stream_aquifer.h"

namespace {

using std::size_t;

constexpr double one_hour_s = 3600.0;

// A losing still channel: every node loses its seepage over dt, at most the
// water it holds (a node that would run dry scales its losing pieces down);
// the piece volumes go to the stream cells of the aquifer. False after a
// negative area stopped the run.
bool drain_still_channels(model_state& ms, double dt) {
  grid_stream_tables& g = ms.gst;
  const auto extent = static_cast<size_t>(ms.max_link_nodes) + 1;
  std::vector<double> scale(extent * (static_cast<size_t>(ms.num_links) + 1), 1.0);
  const auto at = [&](int node, int link) { return static_cast<size_t>(link) * extent + static_cast<size_t>(node); };
  const bool pieces = g.gst_qriv && g.gst_pct;
  bool scaled = false;
  for (int link = 1; link <= ms.num_links; ++link) {
    if (!is_routed_link(ms.ltype[link])) continue;
    const double x = ms.chan_dx[link];
    for (int node = 1; node <= ms.nx[link]; ++node) {
      const double q = ms.qriv[node][link];
      const double v = ms.area[node][link] * x, loss = -q * x * dt;
      if (v - loss < 0.0 && q < 0.0 && loss > 0.0) {
        scale[at(node, link)] = v / loss;
        // Rebuilt below from the node's pieces; without them the node's own rate is held.
        ms.qriv[node][link] = pieces ? 0.0 : q * v / loss;
        scaled = true;
      }
    }
  }
  if (scaled && pieces)
    for (int i = 1; i <= g.num_stream_cells; ++i)
      for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
        const int link = g.gst_link[i][k], node = g.gst_node[i][k];
        if (!ms.holds_link(link) || node < 1 || node > ms.nx[link] || scale[at(node, link)] == 1.0) continue;
        double& rate = g.gst_qriv[i][k];
        if (rate < 0.0) rate *= scale[at(node, link)];
        ms.qriv[node][link] += g.gst_pct[i][k] * rate;
        if (ms.chan_con_trans && g.gst_qriv_vol) g.gst_qriv_vol[i][k] += rate * ms.chan_dx[link] * g.gst_pct[i][k] * dt;
      }
  for (int link = 1; link <= ms.num_links; ++link) {
    if (!is_routed_link(ms.ltype[link])) continue;
    const double x = ms.chan_dx[link];
    for (int node = 1; node <= ms.nx[link]; ++node) {
      const double v = ms.area[node][link] * x + dt * ms.qriv[node][link] * x;
      double a = x > 0.0 ? v / x : 0.0;
      if (std::fabs(a) < 1e-15) a = 0.0;
      if (a < 0.0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Error undating channels for groundwater influence without routing: node %d link %d \n", node,
                      link);
        print_message(summary_log, text);
        error_record.set(own_message_code);
        report_error(error_record);
        return false;
      }
      ms.area[node][link] = a;
    }
  }
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      if (!ms.holds_link(link) || !is_routed_link(ms.ltype[link]) || node < 1 || node > ms.nx[link]) continue;
      if (cell < 1 || static_cast<size_t>(cell) >= ms.gw_river_vol.size()) continue;
      const auto c = static_cast<size_t>(cell);
      const double rate = pieces ? g.gst_qriv[i][k] : ms.qriv[node][link];
      if (ms.chan_lakes_on && ms.lake_mask && ms.lake_mask[c] > 0)
        ms.gw_river_vol[c] = 0.0;
      else
        ms.gw_river_vol[c] += dt * rate * ms.chan_dx[link] * g.gst_pct[i][k];
    }
  return true;
}

// Channel lakes with bed losses: every flooded cell's seepage over dt changes
// its lake and is kept for the aquifer.
void seep_still_lakes(model_state& ms, double dt) {
  if (!ms.chan_lakes_on || !ms.lake_loss_on || !ms.gw_lake_seep || !ms.lake_source) return;
  book_chan_lake_exchange(ms);
  const auto& lakes = ms.lakes;
  for (int lake = 1; lake <= lakes.num_lakes; ++lake) {
    const int cells = std::min(ms.lake_cells[lake], static_cast<int>(lakes.lake_search.dim3()) - 1);
    for (int k = 1; k <= cells; ++k) {
      const int row = lakes.lake_search[lake][1][k], col = lakes.lake_search[lake][2][k];
      if (row < 0 || col < 0 || static_cast<size_t>(row) >= ms.mask.rows() ||
          static_cast<size_t>(col) >= ms.mask.cols())
        continue;
      const int cell = ms.mask[row][col];
      if (cell < 1 || static_cast<size_t>(cell) >= ms.gw_lake_seep.size()) continue;
      const double v = dt * ms.gw_lake_seep[static_cast<size_t>(cell)] * ms.gridsize;
      ms.lake_volume[lake] += v;
      if (v > 0.0)
        ms.lake_in_dv[lake] += v;
      else
        ms.lake_out_dv[lake] -= v;
      ms.lake_source[static_cast<size_t>(cell)] += v;
      // Kept for the lake constituents too, which carry mass with it.
      if (static_cast<size_t>(cell) < ms.lake_cell_gw_volume.size()) ms.lake_cell_gw_volume[static_cast<size_t>(cell)] += v;
    }
  }
  book_chan_lake_exchange(ms);
}

// The aquifer feeds a stream: the routing starts at once, at an interval of
// the groundwater interval halved until it is at most an hour.
void start_channel(model_state& ms) {
  for (int i = 1; i <= ms.num_cells; ++i) ms.gw_river_vol[static_cast<size_t>(i)] = 0.0;
  ms.chan_has_water = 1;
  const double now = ms.current_time;
  const double gw_days = ms.groundwater_clock.interval_days;
  double s = ms.groundwater_clock.interval_s;
  while (s > one_hour_s) s *= 0.5;
  process_clock& clock = ms.channel_clock;
  clock_set_interval(clock, s);
  clock_set_times(clock, now - gw_days, now);
  if (ms.chan_con_trans)
    for (process_clock& c : ms.chan_contam_clocks) clock_set_times(c, now - gw_days, now);
}

}  // namespace

void still_channel_exchange(model_state& ms, double dt) {
  if (!ms.chan_explicit || ms.chan_has_water || !(ms.stream_loss || ms.lake_loss_on)) return;
  if (!ms.gw_river_vol || ms.num_links < 1) return;
  ms.qriv_state = calc_qriv(ms, seepage_sources_of(ms));
  if (error_record.stop) return;
  seep_still_lakes(ms, dt);
  if (ms.qriv_state == 2) {
    if (!drain_still_channels(ms, dt)) return;
    ex_section(ms, ms, section_from_area, ms.area);
  } else if (ms.qriv_state == 1) {
    start_channel(ms);
  }
}
