// The groundwater step of the time loop: at its clock it books the exchange
// volumes gathered since the last step, runs the solver, fits the soil state
// of the infiltration method to the new water table, keeps the run totals,
// and restarts the surface processes when the table reaches the ground. The
// inset model's boundary heads come before it and the stream-aquifer
// exchange of still channels after it, both from the driver.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/error_record.h"
#include "run/model_state.h"
#include "subsurface/groundwater_soil_zone.h"
#include "subsurface/richards_curves.h"
#include "subsurface/groundwater_solver.h"
#include "subsurface/groundwater_step_parts.h"
#include "subsurface/subsurface_steps.h"

namespace {

using std::size_t;

bool fixed_head(int type) { return type == 2 || type == 5; }

// The exchange volumes of the streams and channel lakes into the run and
// event totals; the volumes stay for the solver.
void book_exchanges(model_state& ms) {
  if (!ms.stream_loss || !ms.gw_river_vol) return;
  const bool lakes = ms.chan_lakes_on && ms.lake_loss_on && ms.lake_mask && ms.lake_source;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (ms.gwbound[k] == 4) {
      const double v = ms.gw_river_vol[k];
      if (v > 0.0) {
        ms.gw_to_river_total += v;
        ms.vol_gw_to_chan += v;
      } else {
        ms.river_to_gw_total -= v;
        ms.vol_chan_to_gw -= v;
      }
    }
    if (lakes && ms.lake_mask[k] > 0) {
      const double v = ms.lake_source[k];
      if (v > 0.0) {
        ms.gw_to_lakes_total += v;
        ms.vol_gw_to_lakes += v;
      } else {
        ms.lakes_to_gw_total -= v;
        ms.vol_lakes_to_gw -= v;
      }
    }
  }
}

void richards_step(model_state& ms, double dt) {
  const double area = ms.gridsize * ms.gridsize;
  ms.gw_net_input_total += solve_groundwater(ms, dt);
  ms.lsor_order = ms.lsor_order == 1 ? 2 : 1;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (ms.dtr && ms.dtr[k] > 1.0 / 360.0) ms.dtr[k] = 1.0 / 360.0;
    if (ms.project.richards_c_option == 1)
      brooks_props(ms, i);
    else
      havercamp_props(ms, i);
    const double v = ms.gw_recharge[k] / 100.0 * area;
    ms.downward_flux_total += v;
    if (!fixed_head(ms.gwbound[k])) ms.run_recharge_vol += v;
    ms.gw_recharge[k] = 0.0;
    if (ms.gw_trickery_step[k] != 0.0) {
      ms.gw_trickery_total += ms.gw_trickery_step[k] / 100.0 * area;
      ms.vol_gw_to_unsat -= ms.gw_trickery_step[k] / 100.0 * area;
    }
  }
}

void soil_zone_step(model_state& ms, double dt) {
  const double area = ms.gridsize * ms.gridsize;
  if (!set_soil_zone_storage(ms)) return;
  ms.gw_net_input_total += solve_groundwater(ms, dt);
  if (error_record.stop) return;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    const double v = ms.gw_recharge[k] / 100.0 * area;
    if (ms.gwbound[k] == 2) {
      ms.downward_flux_total += v;
      ms.gw_recharge[k] = 0.0;
      continue;
    }
    ms.yes_exfil[k] = 0;
    ms.gw_trickery[k] = 0.0;
    if (ms.gwbound[k] != 5) ms.run_recharge_vol += v;
    ms.downward_flux_total += v;
    ms.gw_recharge[k] = 0.0;
    if (ms.gwbound[k] == 5) continue;
    if (std::isnan(ms.elevgw[k])) {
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
    fit_soil_zone(ms, k);
    bound_soil_zone(ms, k);
    ms.gw_trickery_total += ms.gw_trickery[k] / 100.0 * area;
    ms.vol_gw_to_unsat -= ms.gw_trickery[k] / 100.0 * area;
  }
}

void book_totals(model_state& ms, double dt) {
  const double area = ms.gridsize * ms.gridsize;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    ms.gw_leakage_total += dt * ms.gw_leakage[k] * area;
    ms.gw_pumping_total += dt * ms.gw_well_rate[k] * area;
    if (ms.gwbound[k] == 2) ms.gw_head_bound_total += ms.gw_flux[k];
    ms.gw_flux[k] = 0.0;
    if (ms.yes_exfil[k] == 1) ms.gw_exfil_any = 1;
  }
}

}  // namespace

bool groundwater_due(const model_state& ms) {
  return ms.gw_simulation && clock_due(ms.groundwater_clock, ms.current_time, ms.time_tolerance);
}

void groundwater_step(model_state& ms) {
  ms.gw_step_taken_s = -1.0;
  if (!groundwater_due(ms)) return;
  process_clock& clock = ms.groundwater_clock;
  const double now = ms.current_time;
  // The time since the last step: a step taken late (an interval that is not
  // a multiple of the model time step) books all of it.
  const double dt = std::max(clock.next, now) - clock.last > 0.0
                        ? (std::max(clock.next, now) - clock.last) * seconds_per_day
                        : clock.interval_s;
  ms.gw_exfil_any = 0;
  book_exchanges(ms);
  if (ms.infil_richards) {
    richards_step(ms, dt);
  } else if (ms.infil_redist || ms.infil_layered) {
    soil_zone_step(ms, dt);
    if (error_record.stop) return;
  } else {
    // The heads stay; the wells and the leakage still run.
    set_groundwater_rates(ms, dt);
  }
  book_totals(ms, dt);
  if (ms.gw_exfil_any) ms.gw_at_surface = 1;
  restart_surface(ms);
  ms.gw_step_taken_s = dt;
  clock_mark_run(clock, now);
}
