// The infiltration step of the time loop: at its own clock it runs the
// chosen method over the cells, returns groundwater to the surface where the
// water table reaches it, books the infiltration totals, advances its clock
// and, with the methods that keep a soil-moisture zone, skips dry periods.
#include <cstddef>

#include "run/model_state.h"
#include "subsurface/exfiltration.h"
#include "subsurface/infiltration_methods.h"
#include "subsurface/subsurface_steps.h"

namespace {

enum class exfil_form { a, b, c };

bool in_a_lake(const model_state& ms, std::size_t k) {
  if (ms.project.overland_lake_map_on && ms.oland_lake_new && ms.oland_lake_new[k] > 0) return true;
  return ms.chan_lakes_on && ms.lake_mask && ms.lake_mask[k] > 0;
}

// The constituents the risen water carries: with the soil column its
// volume, which the soil step takes up through the layers; otherwise the
// groundwater's concentration straight into the cell's water.
void carry_exfiltration(model_state& ms, int i, double volume) {
  if (ms.project.soil_con_trans) {
    if (i <= ms.soil_cell_work.size) ms.soil_cell_work[i] += volume;
    return;
  }
  if (!ms.ov_con_trans) return;
  for (int c = 1; c <= ms.num_constituents; ++c)
    ms.cell_subsurface_mass.at(c, i) += volume * ms.gw_conc.at(c, i);
}

// Exfiltration over the cells in cell order, on the calling thread.
void exfiltrate(model_state& ms, double dt, exfil_form form) {
  const int n = ms.num_cells;
  const double area = ms.gridsize * ms.gridsize;
  const bool gw = ms.gw_simulation != 0;
  const double leak = ms.project.gw_leakage_rate;
  const bool exchange = ms.ov_con_trans && ms.ov_exfil_volume;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int marked = ms.yes_exfil[k];
    if (form == exfil_form::c ? marked != 1 : marked < 1) continue;
    if (in_a_lake(ms, k)) continue;
    const double h = exfiltration::head_above_surface(ms.elevgw[k], ms.elevation[k], ms.ov_depth[k]);
    double e = 0.0;
    if (form == exfil_form::a) {
      e = exfiltration::form_a(h, ms.ksat[k], ms.soil_moist_depth / 100.0, dt, gw, leak);
    } else if (form == exfil_form::b) {
      const auto& v = ms.soil_param_table[static_cast<std::size_t>(ms.soiltype[k])].values;
      e = exfiltration::form_b(h, v[4], v[22] + v[23], dt, gw, leak);
    } else {
      const double storage = gw && ms.gw_storage ? ms.gw_storage[k] : 0.0;
      e = exfiltration::form_c(h, dt, gw, ms.groundwater_clock.interval_s, storage, ms.avgks[k], ms.totaldz[k], leak);
    }
    e = exfiltration::apply(e, ms.ov_depth[k]);
    ms.gw_surface_out[k] += e;
    ms.exfil_total += e * area;
    if (exchange) ms.ov_exfil_volume[k] += e * area;
    carry_exfiltration(ms, i, e * area);
  }
}

// The infiltration of the step into the run totals and the accumulators, in cell order.
void book_totals(model_state& ms) {
  const int n = ms.num_cells;
  const double area = ms.gridsize * ms.gridsize;
  const bool since_et = (ms.infil_redist || ms.infil_layered) && ms.inf_since_et;
  const bool exchange = ms.ov_con_trans && ms.ov_infil_volume;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double inc = ms.cum_inf[k] - ms.cum_inf_old[k];
    ms.run_infil_vol += inc * area;
    ms.inf_depth_acc[k] += inc;
    if (since_et) ms.inf_since_et[k] += inc;
    if (ms.sacramento) ms.sac_inf_acc += inc;
    if (exchange) ms.ov_infil_volume[k] += inc * area;
    ms.cum_inf_old[k] = ms.cum_inf[k];
  }
}

// Methods 2 and 3 skip a dry period: no rain, no overland activity and no
// exfiltration move the next run to the next event's start plus one
// overland interval. With no event left the clock keeps its pace.
void skip_dry_period(model_state& ms) {
  if (!(ms.infil_redist || ms.infil_layered)) return;
  if (ms.ov_active || ms.ov_water_present || ms.exfil_on || ms.rain_falling) return;
  if (ms.infil_redist) ms.redist_restart = 0;
  const int index = ms.event_number;
  if (index < 0 || index >= ms.num_events || index >= max_events) return;
  const double next = ms.event_start_times[static_cast<std::size_t>(index)] + ms.overland_clock.interval_days;
  ms.infiltration_clock.next = next;
  if (ms.ov_con_trans)
    for (process_clock& c : ms.ov_contam_clocks) c.next = next;
}

}  // namespace

void infiltration_step(model_state& ms) {
  process_clock& clock = ms.infiltration_clock;
  const double now = ms.current_time;
  if (!clock_due(clock, now, clock_tolerance_days)) return;
  const double dt = clock_elapsed_s(clock, now);

  if (ms.infil_redist) {
    green_ampt_redist_all(ms, dt);
    ms.event_infil_steps += 1;
    if (ms.exfil_on) exfiltrate(ms, dt, exfil_form::a);
  } else if (ms.infil_green_ampt) {
    warn_unconverged(green_ampt_all(ms, dt), "Green-Ampt");
  } else if (ms.infil_layered) {
    warn_unconverged(green_ampt_multilayer_all(ms, dt), "multi-layer Green-Ampt");
    if (ms.exfil_on) exfiltrate(ms, dt, exfil_form::b);
  } else if (ms.infil_richards) {
    if (ms.exfil_on) exfiltrate(ms, dt, exfil_form::c);
    const double evaporated = richards_column_step(ms, dt);
    const double area = ms.gridsize * ms.gridsize;
    ms.run_evap_vol += evaporated * area;
    ms.event_evap_vol += evaporated * area;
    const bool olakes = ms.project.overland_lake_map_on && ms.oland_lake_new;
    for (int i = 1; ms.THETA && i <= ms.num_cells; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (olakes && ms.oland_lake_new[k] > 0) continue;
      ms.surf_theta[k] = ms.THETA[k][1];
    }
  }

  book_totals(ms);
  clock_mark_run(clock, now);
  skip_dry_period(ms);
}
