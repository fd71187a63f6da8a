// The groundwater step of the time loop: at its clock it books the exchange
// volumes gathered since the last step, runs the solver, fits the soil state
// of the infiltration method to the new water table, keeps the run totals,
// and restarts the surface processes when the table reaches the ground. The
// inset model's boundary heads come before it and the stream-aquifer
// exchange of still channels after it, both from the driver.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/error_record.h"
#include "subsurface/green_ampt_aquifer.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/groundwater_solver.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/richards_curves.h"
#include "subsurface/subsurface_steps.h"

namespace {

using std::size_t;

bool fixed_head(int type) { return type == 2 || type == 5; }

// A volume exchanged with the aquifer into the totals of its direction:
// positive from the aquifer, negative into it.
void book_by_sign(double val, double& out_run, double& out_event, double& in_run, double& in_event) {
  if (val > 0.0) {
    out_run += val;
    out_event += val;
  } else {
    in_run -= val;
    in_event -= val;
  }
}

// The exchange volumes of the streams and channel lakes into the run and
// event totals; the volumes stay for the solver. Every stream cell
// exchanges, whatever its boundary type.
void book_exchanges(const groundwater_view& v) {
  if (!v.channel.stream_loss || !v.groundwater.gw_river_vol) return;
  groundwater_record& g = v.groundwater;
  const bool lakes = v.channel.chan_lakes_on && v.channel.lake_loss_on && v.channel.lake_mask && g.lake_source;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    book_by_sign(g.gw_river_vol[k], g.gw_to_river_total, g.vol_gw_to_chan, g.river_to_gw_total, g.vol_chan_to_gw);
    if (lakes && v.channel.lake_mask[k] > 0)
      book_by_sign(g.lake_source[k], g.gw_to_lakes_total, g.vol_gw_to_lakes, g.lakes_to_gw_total, g.vol_lakes_to_gw);
  }
}

// The recharge the solver took from cell k into the run totals: all of it
// left the soil; a fixed head takes it out of the model, a free cell into
// the aquifer.
void book_recharge(const groundwater_view& v, size_t k, double area) {
  const double val = v.soil.gw_recharge[k] / 100.0 * area;
  v.soil.downward_flux_total += val;
  if (!fixed_head(v.groundwater.gwbound[k])) v.soil.run_recharge_vol += val;
  v.soil.gw_recharge[k] = 0.0;
}

void richards_step(const groundwater_view& v, double dt) {
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.groundwater.gw_net_input_total += solve_groundwater(v, dt);
  v.groundwater.lsor_order = v.groundwater.lsor_order == 1 ? 2 : 1;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (v.soil.dtr && v.soil.dtr[k] > 1.0 / 360.0) v.soil.dtr[k] = 1.0 / 360.0;
    if (v.project.richards_c_option == 1)
      brooks_props(v.soil, i);
    else
      havercamp_props(v.soil, i);
    book_recharge(v, k, area);
    if (v.groundwater.gw_trickery_step[k] != 0.0) {
      v.groundwater.gw_trickery_total += v.groundwater.gw_trickery_step[k] / 100.0 * area;
      v.groundwater.vol_gw_to_unsat -= v.groundwater.gw_trickery_step[k] / 100.0 * area;
    }
  }
}

void soil_zone_step(const groundwater_view& v, double dt) {
  const double area = v.clock.gridsize * v.clock.gridsize;
  if (!set_soil_zone_storage(v)) return;
  v.groundwater.gw_net_input_total += solve_groundwater(v, dt);
  if (error_record.stop) return;
  settle_heads_on_water(v);
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    const double val = v.soil.gw_recharge[k] / 100.0 * area;
    if (v.groundwater.gwbound[k] == 2) {
      v.soil.downward_flux_total += val;
      v.soil.gw_recharge[k] = 0.0;
      continue;
    }
    // gw_trickery keeps what a nearly dry cell still owes the drained column
    // (the solver took the rest).
    v.soil.yes_exfil[k] = 0;
    if (v.groundwater.gwbound[k] != 5) v.soil.run_recharge_vol += val;
    v.soil.downward_flux_total += val;
    v.soil.gw_recharge[k] = 0.0;
    if (v.groundwater.gwbound[k] == 5) continue;
    if (std::isnan(v.groundwater.elevgw[k])) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "A non-real value for the groudwater head was detected for in cell %d after running the "
                    "groundwater flow routine.\n",
                    i);
      print_message(summary_log, text);
      error_record.set(own_message_code);
      report_error(error_record);
      return;
    }
    const double owed = v.groundwater.gw_trickery[k];
    fit_soil_zone(v, k);
    bound_soil_zone(v, k);
    const double moved = (v.groundwater.gw_trickery[k] - owed) / 100.0 * area;
    v.groundwater.gw_trickery_total += moved;
    v.groundwater.vol_gw_to_unsat -= moved;
  }
}

// No soil zone over the aquifer (the plain Green-Ampt method, or no soil
// method): what passed the wetting fronts recharges it, and the heads are
// solved with the aquifer's own storage coefficient.
void front_step(const groundwater_view& v, double dt) {
  const double area = v.clock.gridsize * v.clock.gridsize;
  pass_wetting_fronts(v);
  v.groundwater.gw_net_input_total += solve_groundwater(v, dt);
  if (error_record.stop) return;
  for (int i = 1; i <= v.grid.num_cells; ++i) book_recharge(v, static_cast<size_t>(i), area);
}

void book_totals(const groundwater_view& v, double dt) {
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    v.groundwater.gw_leakage_total += dt * v.groundwater.gw_leakage[k] * area;
    v.groundwater.gw_pumping_total += dt * v.groundwater.gw_well_rate[k] * area;
    v.groundwater.gw_flux[k] = 0.0;  // the solver booked the head boundaries per sub-step
    if (v.soil.yes_exfil[k] == 1) v.groundwater.gw_exfil_any = 1;
  }
}

}  // namespace

bool groundwater_due(const groundwater_view& v) {
  return v.groundwater.gw_simulation &&
         clock_due(v.groundwater.groundwater_clock, v.clock.current_time, v.clock.time_tolerance);
}

void groundwater_step(const groundwater_view& v) {
  v.groundwater.gw_step_taken_s = -1.0;
  if (!groundwater_due(v)) return;
  process_clock& clock = v.groundwater.groundwater_clock;
  const double now = v.clock.current_time;
  // The time since the last step: a step taken late (an interval that is not
  // a multiple of the model time step) books all of it.
  const double dt = std::max(clock.next, now) - clock.last > 0.0
                        ? (std::max(clock.next, now) - clock.last) * seconds_per_day
                        : clock.interval_s;
  v.groundwater.gw_exfil_any = 0;
  book_exchanges(v);
  if (v.soil.infil->type == infil_type::richards) {
    richards_step(v, dt);
  } else if (v.soil.infil->soil_zone) {
    soil_zone_step(v, dt);
    if (error_record.stop) return;
  } else {
    front_step(v, dt);
    if (error_record.stop) return;
  }
  book_totals(v, dt);
  if (v.groundwater.gw_exfil_any) v.groundwater.gw_at_surface = 1;
  v.groundwater.gw_step_taken_s = dt;
  clock_mark_run(clock, now);
}
