// The infiltration step of the time loop: at its own clock it runs the
// chosen method over the cells, returns groundwater to the surface where the
// water table reaches it, books the infiltration totals, advances its clock
// and, with the methods that keep a soil-moisture zone, skips dry periods.
#include <cstddef>

#include "subsurface/exfiltration.h"
#include "subsurface/infiltration_methods.h"
#include "subsurface/soil_content.h"
#include "subsurface/soil_view.h"
#include "subsurface/subsurface_steps.h"

namespace {

enum class exfil_form { a, b, c };

bool in_a_lake(const soil_view& v, std::size_t k) {
  if (v.project.overland_lake_map_on && v.olake.oland_lake_new && v.olake.oland_lake_new[k] > 0) return true;
  return v.channel.chan_lakes_on && v.channel.lake_mask && v.channel.lake_mask[k] > 0;
}

// The constituents the risen water carries: with the soil column its
// volume, which the soil step takes up through the layers; otherwise the
// groundwater's concentration straight into the cell's water.
void carry_exfiltration(const soil_view& v, int i, double volume) {
  if (v.project.soil_con_trans) {
    if (i <= v.constituents.soil_cell_work.size) v.soil_cell_work[i] += volume;
    return;
  }
  if (!v.constituents.ov_con_trans) return;
  for (int c = 1; c <= v.constituents.num_constituents; ++c)
    v.cell_subsurface_mass.at(c, i) += volume * v.gw_conc.at(c, i);
}

// Without the aquifer model a Richards column standing in the table is one
// saturated node: the surface water that seeps into it (depth m) is
// infiltration, and the column passes it on to the table at once, which
// takes it out of the soil as its downward flux.
void seep_through_saturated_column(const soil_view& v, std::size_t k, double depth, double area) {
  v.soil.cum_inf[k] += depth;
  v.soil.inf_rich[k] += depth;
  v.soil.gw_recharge[k] += depth * 100.0;
  v.soil.cum_gw_recharge[k] += depth * 100.0;
  v.soil.downward_flux_total += depth * area;
}

// Exfiltration over the cells in cell order, on the calling thread.
void exfiltrate(const soil_view& v, double dt, exfil_form form) {
  const int n = v.grid.num_cells;
  const double area = v.clock.gridsize * v.clock.gridsize;
  const bool gw = v.groundwater.gw_simulation != 0;
  const double leak = v.project.gw_leakage_rate;
  const bool exchange = v.constituents.ov_con_trans && v.groundwater.ov_exfil_volume;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int marked = v.soil.yes_exfil[k];
    if (form == exfil_form::c ? marked != 1 : marked < 1) continue;
    if (in_a_lake(v, k)) continue;
    const double h =
        exfiltration::head_above_surface(v.groundwater.elevgw[k], v.overland.elevation[k], v.ov_depth[k]);
    double e = 0.0;
    if (form == exfil_form::a) {
      e = exfiltration::form_a(h, v.soil.ksat[k], v.soil.soil_moist_depth / 100.0, dt, gw, leak);
    } else if (form == exfil_form::b) {
      const auto& val = v.soil.soil_param_table[static_cast<std::size_t>(v.soil.soiltype[k])].values;
      e = exfiltration::form_b(h, val[4], val[22] + val[23], dt, gw, leak);
    } else {
      const double storage = gw && v.groundwater.gw_storage ? v.groundwater.gw_storage[k] : 0.0;
      e = exfiltration::form_c(h, dt, gw, v.groundwater.groundwater_clock.interval_s, storage, v.soil.avgks[k],
                               v.soil.totaldz[k], leak);
    }
    e = exfiltration::apply(e, v.ov_depth[k]);
    if (form == exfil_form::c && !gw && e < 0.0) {
      seep_through_saturated_column(v, k, -e, area);
      continue;
    }
    v.soil.gw_surface_out[k] += e;
    v.soil.exfil_total += e * area;
    if (exchange) v.groundwater.ov_exfil_volume[k] += e * area;
    carry_exfiltration(v, i, e * area);
  }
}

// The infiltration of the step into the run totals and the accumulators, in cell order.
void book_totals(const soil_view& v) {
  const int n = v.grid.num_cells;
  const double area = v.clock.gridsize * v.clock.gridsize;
  const bool since_et = v.soil.infil->soil_zone && v.soil.inf_since_et;
  const bool exchange = v.constituents.ov_con_trans && v.groundwater.ov_infil_volume;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double inc = v.soil.cum_inf[k] - v.soil.cum_inf_old[k];
    v.soil.run_infil_vol += inc * area;
    v.soil.inf_depth_acc[k] += inc;
    if (since_et) v.soil.inf_since_et[k] += inc;
    if (v.soil.sacramento) v.soil.sac_inf_acc += inc;
    if (exchange) v.groundwater.ov_infil_volume[k] += inc * area;
    v.soil.cum_inf_old[k] = v.soil.cum_inf[k];
  }
}

// Methods 2 and 3 skip a dry period: no rain, no overland activity and no
// exfiltration move the next run to the next event's start plus one
// overland interval. With no event left in the file it waits for one the
// file does not hold (clock_awaits_event).
void skip_dry_period(const soil_view& v) {
  if (!v.soil.infil->soil_zone) return;
  if (v.overland.ov_active || v.overland.ov_water_present || v.soil.exfil_on || v.event.rain_falling) return;
  if (v.soil.infil->type == infil_type::redist) v.soil.redist_restart = 0;
  const int index = v.event.event_number;
  const bool left = index >= 0 && index < v.event.num_events && index < max_events;
  const double next = (left ? v.event.event_start_times[static_cast<std::size_t>(index)] : clock_awaits_event) +
                      v.overland.overland_clock.interval_days;
  v.soil.infiltration_clock.next = next;
  if (v.constituents.ov_con_trans)
    for (process_clock& c : v.ov_contam_clocks) c.next = next;
}

}  // namespace

void redistribution_step(const soil_view& v, double dt) {
  green_ampt_redist_all(v, dt);
  v.soil.event_infil_steps += 1;
  if (v.soil.exfil_on) exfiltrate(v, dt, exfil_form::a);
}

void green_ampt_step(const soil_view& v, double dt) {
  warn_unconverged(green_ampt_all(v, dt), "Green-Ampt");
  // The plain method infiltrates on the lake cells too.
  follow_surface_contents(v.soil, v.grid.num_cells, lake_cells{});
}

void layered_step(const soil_view& v, double dt) {
  warn_unconverged(green_ampt_multilayer_all(v, dt), "multi-layer Green-Ampt");
  if (v.soil.exfil_on) exfiltrate(v, dt, exfil_form::b);
}

void richards_step(const soil_view& v, double dt) {
  if (v.soil.exfil_on) exfiltrate(v, dt, exfil_form::c);
  const double evaporated = richards_column_step(v, dt);
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.soil.run_evap_vol += evaporated * area;
  v.soil.event_evap_vol += evaporated * area;
  const bool olakes = v.project.overland_lake_map_on && v.olake.oland_lake_new;
  for (int i = 1; v.soil.THETA && i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (olakes && v.olake.oland_lake_new[k] > 0) continue;
    v.soil.surf_theta[k] = v.soil.THETA[k][1];
  }
}

void infiltration_step(const soil_view& v) {
  process_clock& clock = v.soil.infiltration_clock;
  const double now = v.clock.current_time;
  if (!clock_due(clock, now, clock_tolerance_days)) return;
  const double dt = clock_elapsed_s(clock, now);

  if (v.soil.infil->step) v.soil.infil->step(v, dt);

  book_totals(v);
  clock_mark_run(clock, now);
  skip_dry_period(v);
}
