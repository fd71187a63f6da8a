// The channel step, its dry-period control and the point-source step.
#include "channel/channel_steps.h"

#include <algorithm>
#include <cmath>

#include "channel/chan_lakes.h"
#include "channel/ex_flow_route.h"
#include "channel/channel_view.h"
#include "channel/lateral_inflow.h"
#include "input/time_series.h"
#include "base/error_record.h"

namespace {

// Every lake cell counts as newly flooded on the lakes' first step, so the
// outputs and exchanges that follow the lake edge see the initial extent.
void mark_first_lake_cells(channel_record& ch, int num_cells) {
  if (!ch.first_lake_step) return;
  if (ch.lake_mask && ch.new_flooded_grid)
    for (int c = 1; c <= num_cells; ++c)
      if (ch.lake_mask[c] > 0) ch.new_flooded_grid[c] = 1;
  ch.first_lake_step = 0;
}

// The lakes' part of the step: their exchange with the overland booked, the
// extent moved to their volumes. False after a reported refusal.
bool step_lakes(const channel_view& v) {
  channel_record& ch = v.channel;
  ch.chan_has_water = 1;
  book_chan_lake_exchange(ch);
  if (!chan_lake_extent(v, ch.lake_in_dv)) return false;
  mark_first_lake_cells(ch, v.grid.num_cells);
  book_chan_lake_exchange(ch);
  return true;
}

// What the routing let into the streams over a step of dt seconds besides
// lateral inflow, m3: the point-source file, the nodes' point-source series
// and the constant inflow at the head of every stream. The routing holds
// each at its value of the step's time.
double point_volume(const channel_record& ms, double now, double dt) {
  const chan_point_sources& ps = ms.chan_points;
  const bool file = ps.chan_points_on && ps.chan_point_flow;
  const int last = ms.num_links;
  double q = 0.0;
  for (int j = 1; j <= ms.num_links; ++j) {
    if (!is_routed_link(ms.ltype[j])) continue;
    if (ms.ndep[j] == 0) q += ms.first_order_chan_q;
    for (int i = 1; i <= ms.nx[j]; ++i) {
      const std::size_t slot = static_cast<std::size_t>(j) * ms.node_extent + i;
      if (file && slot < ps.chan_point_flow.size()) q += ps.chan_point_flow[slot];
      const bool held_outlet = ms.head_bound && j == last && i == ms.nx[j];
      if (ms.stream_pointsource && !held_outlet)
        if (const time_series* series = ms.stream_pointsource[i][j]) q += time_series_value(now, series);
    }
  }
  return q * dt;
}

// The constituent mass the point-source file brought over a routed step of
// dt seconds (g = m3/s x g/m3 x s), left pending at its node for the
// channel transport step, which takes it whole.
void add_point_mass(const channel_record& ms, bool contam_ready, array2d<double>& mass_flux, double dt) {
  const chan_point_sources& ps = ms.chan_points;
  if (!ps.chan_points_on || !ps.chan_point_conc || !contam_ready || !mass_flux) return;
  const int rows = std::min({ps.num_constituents, static_cast<int>(ps.chan_point_conc.rows()) - 1,
                             static_cast<int>(mass_flux.rows()) - 1});
  const std::size_t extent =
      std::min({ps.chan_point_flow.size(), ps.chan_point_conc.cols(), mass_flux.cols()});
  // Node by node, as the routing takes the flow: two points at one node
  // share its slot.
  for (int j = 1; j <= ms.num_links; ++j) {
    if (!is_routed_link(ms.ltype[j])) continue;
    for (int i = 1; i <= ms.nx[j]; ++i) {
      const std::size_t e = static_cast<std::size_t>(j) * ms.node_extent + i;
      if (e >= extent || ps.chan_point_flow[e] == 0.0) continue;
      for (int c = 1; c <= rows; ++c) mass_flux[c][e] += ps.chan_point_flow[e] * ps.chan_point_conc[c][e] * dt;
    }
  }
}

void clear_lateral_inflow(channel_record& ms) {
  for (int j = 1; j <= ms.num_links; ++j)
    for (int i = 1; i <= ms.nx[j]; ++i) ms.qlat[i][j] = 0.0;
}

void keep_flood_maxima(channel_record& ms) {
  for (int j = 1; j <= ms.num_links; ++j)
    for (int i = 1; i <= ms.nx[j]; ++i) ms.yp_max_flood[i][j] = std::max(ms.yp_max_flood[i][j], ms.yp[i][j]);
}

// A channel interval halved while it exceeds a minute.
double halved_to_minute(double seconds) {
  while (seconds > 60.0) seconds *= 0.5;
  return seconds;
}

// Long-term runs between storms: a channel that holds almost none of the
// event's rain runs less often, and sleeps once nothing leaves the outlet.
void dry_period_control(const channel_view& v) {
  channel_record& ch = v.channel;
  const run_clock& rc = v.clock;
  if (v.event.rain_falling) ch.dry_step_count = 0;
  if (!v.control.long_term || v.overland.ov_active || v.overland.ov_flow_present || v.event.rain_falling) return;
  const bool lake_up = chan_lake_above_min(ch);
  if (ch.dry_step_count != 0 && (lake_up || ch.qriv_state != 0)) return;
  ch.chan_storage = chan_storage_volume(ch);
  if (!(0.01 * v.rainfall.rain_volume > ch.chan_storage || v.rainfall.rain_volume == 0.0)) return;
  ++ch.dry_step_count;
  process_clock& clock = ch.channel_clock;
  const double now = rc.current_time;
  const process_clock& gw_clock = v.groundwater.groundwater_clock;
  if (lake_up) {
    double s = halved_to_minute(v.groundwater.gw_simulation ? gw_clock.interval_s : 60.0);
    if (v.constituents.chan_con_trans) s = std::min(s, rc.time_step);
    clock_set_interval(clock, s);
    clock.next = now + clock.interval_days;
  } else if (ch.qriv_state == 1) {
    const double gw = gw_clock.interval_s;
    clock.interval_s = halved_to_minute(gw);
    clock.interval_days = gw / seconds_per_day;
    clock.next = now + clock.interval_days;
  } else if (v.overland.outlet_discharge < 1e-6) {
    clock.interval_days = rc.time_step_days;
    clock.next = now + rc.time_step_days;
    ch.chan_has_water = 0;
  }
}

}  // namespace

void channel_step(const channel_view& v) {
  channel_record& ms = v.channel;
  const overland_record& ov = v.overland;
  process_clock& clock = ms.channel_clock;
  if (!ms.chan_explicit || ms.num_links < 1) return;
  const double now = v.clock.current_time;
  if (!clock_due(clock, now, v.clock.time_tolerance)) return;
  const double dt = now - clock.last > 1e-6 ? (now - clock.last) * seconds_per_day : clock.interval_s;

  for (int j = 1; j <= ms.num_links; ++j)
    for (int i = 1; i <= ms.nx[j]; ++i) ms.area_old[i][j] = ms.area[i][j];

  // The Sacramento outflow enters every step, rain or not. A step whose
  // lateral inflow was gathered slice by slice takes none of its own.
  const bool gathered = ms.lateral_gathered != 0;
  ms.lateral_gathered = 0;
  if (!gathered && (ov.ov_water_present || ms.overbank_flow || v.soil.sacramento)) {
    ms.lateral_inflow_total += chan_lateral_inflow(v, dt, 1.0);
    ms.chan_has_water = 1;
    if (error_record.stop) return;
  }
  if (ms.chan_lakes_on && !step_lakes(v)) return;

  bool routed = false;
  if (ms.chan_has_water) {
    ++ms.chan_route_count;
    const route_result r = ex_flow_route(v, dt);
    ms.qriv_state = r.qriv_state;
    if (r.qriv_state < 0 || error_record.stop) return;
    const int last = ms.num_links;
    v.outlet_discharge = ms.qp[ms.nx[last]][last];
    ms.sewer_inflow_total += r.sewer_inflow_vol;
    // The storm sewer's outflow volumes are taken; the driver clears them.
    if (v.project.storm_sewer_on) ms.sewer_outflows_taken = 1;
    routed = true;
  }
  for (int j = 1; j <= ms.num_links; ++j)
    if ((ms.ltype[j] & ltype_breakpoint) && (ms.ltype[j] & ltype_erodible)) track_max_yp(ms, ms, j);
  // Point inflows and the outlet volume enter the totals only on steps
  // whose routing moved them.
  if (routed) {
    ms.chan_point_total += point_volume(ms, now, dt);
    add_point_mass(ms, v.constituents.chan_contam_ready, v.chan_point_mass_flux, dt);
  }
  if (ms.chan_lakes_on) book_chan_lake_exchange(ms);
  // The channel sediment follows this step over its seconds (a row of the
  // driver's loop).
  if (v.sediment.chan_sediment) ms.sediment_step_s = dt;
  if (v.project.flood_stream_on) keep_flood_maxima(ms);
  if (routed) {
    v.event_outlet_vol += ms.outlet_step_vol;
    v.tot_outlet_vol += ms.outlet_step_vol;
    if (v.constituents.chan_con_trans) v.chan_outlet_volume += ms.outlet_step_vol;
  }
  clear_lateral_inflow(ms);
  clock_mark_run(clock, now);
  ++ms.chan_step_count;
  dry_period_control(v);
}

double sliced_channel_step_s(const channel_view& v, double start, double end) {
  const channel_record& ms = v.channel;
  const process_clock& clock = ms.channel_clock;
  const double tol = v.clock.time_tolerance;
  if (!ms.chan_explicit || ms.num_links < 1 || !(end > start)) return 0.0;
  if (!clock_due(clock, end, tol) || !(std::fabs(clock.last - start) <= tol)) return 0.0;
  return (end - start) * seconds_per_day;
}

void gather_lateral_inflow(const channel_view& v, double slice_s, double step_s) {
  channel_record& ms = v.channel;
  if (!(slice_s > 0.0) || !(step_s > 0.0)) return;
  ms.lateral_gathered = 1;
  ms.lateral_gathered_s = step_s;
  if (!v.overland.ov_water_present && !ms.overbank_flow && !v.soil.sacramento) return;
  ms.lateral_inflow_total += chan_lateral_inflow(v, slice_s, slice_s / step_s);
  ms.chan_has_water = 1;
}

void chan_point_input_step(const channel_view& v) {
  chan_point_sources& ps = v.channel.chan_points;
  if (!ps.chan_points_on) return;
  // Every block whose date has come is read, in file order; a date that does
  // not lie after the last one read ends the reading.
  while (ps.next_point_time > 0.0 && time_due(v.clock.current_time, ps.next_point_time, v.clock.time_tolerance)) {
    const double due = ps.next_point_time;
    if (!take_chan_point_block(ps)) return;
    if (ps.next_point_time <= due) ps.next_point_time = 0.0;
  }
}
