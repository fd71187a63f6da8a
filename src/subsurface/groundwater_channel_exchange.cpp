// The stream-aquifer exchange of still channels: before the channel routing
// runs, the aquifer's seepage changes the water standing in the channels,
// and a stream the aquifer feeds starts the routing.
#include <cmath>
#include <cstdio>

#include "channel/ex_section.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "subsurface/groundwater_step_parts.h"
#include "subsurface/stream_aquifer.h"

namespace {

using std::size_t;

constexpr double one_hour_s = 3600.0;

// A losing still channel: every node loses its seepage over dt, at most the
// water it holds; the volumes go to the aquifer cells by their share of the
// node's length. False after a negative area stopped the run.
bool drain_still_channels(model_state& ms, double dt) {
  for (int link = 1; link <= ms.num_links; ++link) {
    if (!is_routed_link(ms.ltype[link])) continue;
    const double x = ms.chan_dx[link];
    for (int node = 1; node <= ms.nx[link]; ++node) {
      double& q = ms.qriv[node][link];
      double v = ms.area[node][link] * x;
      const double loss = -q * x * dt;
      if (v - loss < 0.0 && q < 0.0 && loss > 0.0) q *= v / loss;
      v += dt * q * x;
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
  const grid_stream_tables& g = ms.gst;
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      if (!ms.holds_link(link) || !is_routed_link(ms.ltype[link]) || node < 1 || node > ms.nx[link]) continue;
      if (cell < 1 || static_cast<size_t>(cell) >= ms.gw_river_vol.size()) continue;
      const auto c = static_cast<size_t>(cell);
      if (ms.chan_lakes_on && ms.lake_mask && ms.lake_mask[c] > 0) {
        ms.gw_river_vol[c] = 0.0;
      } else if (ms.gwbound[c] == 4) {
        ms.gw_river_vol[c] += dt * ms.qriv[node][link] * ms.chan_dx[link] * g.gst_pct[i][k];
      }
    }
  return true;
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
  ms.qriv_state = calc_qriv(ms);
  if (error_record.stop) return;
  if (ms.qriv_state == 2) {
    if (!drain_still_channels(ms, dt)) return;
    ex_section(ms, ms, section_from_area, ms.area);
  } else if (ms.qriv_state == 1) {
    start_channel(ms);
  }
}
