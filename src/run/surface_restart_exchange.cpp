// The surface restarted when the water table reaches the ground, a driver
// step after the groundwater step: the step marks that some cell's table
// reached the ground (gw_exfil_any); with no rain falling and exfiltration
// off, exfiltration starts and the surface processes run again at the
// model time step.
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/soil_view_of.h"
#include "subsurface/subsurface_steps.h"

namespace {

void restart_clock(process_clock& clock, double step_s, double now) {
  clock_set_interval(clock, step_s);
  clock_set_times(clock, now, now + clock.interval_days);
}

}  // namespace

void restart_surface_at_water_table(model_state& ms) {
  if (ms.gw_step_taken_s < 0.0 || !ms.gw_exfil_any || ms.rain_falling || ms.exfil_on) return;
  ms.exfil_on = 1;
  const double now = ms.current_time;
  const double step = ms.time_step;
  restart_clock(ms.overland_clock, step, now);
  restart_clock(ms.infiltration_clock, step, now);
  if (ms.ov_con_trans)
    for (process_clock& c : ms.ov_contam_clocks) restart_clock(c, step, now);
  restart_soil_at_surface(view_of_soil(ms));
  if (ms.project.storm_sewer_on) clock_set_times(ms.superlink_clock, now, now + ms.overland_clock.interval_days);
}
