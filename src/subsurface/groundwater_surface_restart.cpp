// The surface processes restarted when the water table reaches the ground.
#include <cstdio>

#include "run/error_record.h"
#include "run/model_state.h"
#include "subsurface/groundwater_step_parts.h"
#include "subsurface/redistribution_restart.h"

namespace {

using std::size_t;

// Method 2: the initial content from the upper part of the soil zone, kept
// inside [residual + 0.01, porosity - 0.01] when it falls outside the soil's range.
void restart_redistribution(model_state& ms, size_t k, int cell) {
  const double C = ms.top_layer_depth, Z = ms.sm_depth[k];
  // With the table at the ground (Z practically 0) there is no depth to divide by, so the cell
  // keeps full porosity as its content.
  double th = ms.soil_porosity[k];
  // The store is spread over the thinner of C and Z. With C = 10, Z = 4 and a store of 1.2, th is
  // 1.2 / 4 = 0.3.
  if (Z > C)
    th = ms.sm_top_store[k] / C;
  else if (Z > 1e-16)
    th = ms.sm_top_store[k] / Z;
  const double thr = ms.resid_sat[k], phi = ms.soil_porosity[k];
  if (th < thr || th > phi) {
    char text[400];
    std::snprintf(text, sizeof text, "cell: %d  thi: %lf  thr: %lf   phi: %lf\n", cell, th, thr, phi);
    print_message(summary_log, text);
    if (th < thr) {
      th = thr + 0.01;
      std::snprintf(text, sizeof text,
                    "Problem initializing inf_redist in main loop, thi<thr at grid cell %d, increasing it to %lf\n",
                    cell, th);
    } else {
      th = phi - 0.01;
      std::snprintf(text, sizeof text,
                    "Problem initializing inf_redist in main loop, thi>phi at grid cell %d, decreasing it to %lf\n",
                    cell, th);
    }
    print_message(summary_log, text);
  }
  ms.theta_init[k] = th;
  restart_redistribution_cell(ms, k);  // the step markers and totals at 0, wet and top contents at th
}

// Method 3: the three layer contents from the soil zone.
void restart_layers(model_state& ms, size_t k) {
  const auto type = static_cast<size_t>(ms.soiltype[k]);
  // A soil type outside the parameter table leaves the three layers as they were.
  if (ms.soiltype[k] < 0 || type >= ms.soil_param_table.size()) return;
  const auto& v = ms.soil_param_table[type].values;
  // C and D are the depths to the bottoms of the first and second layers, so D - C is the second
  // layer's thickness.
  const double C = v[22], D = v[22] + v[23], Z = ms.sm_depth[k];
  double* layer = ms.THETA_ML[k];
  if (Z > C) {
    layer[1] = ms.sm_top_store[k] / C;
    if (Z >= D) {
      layer[2] = ms.sm_low_store[k] / (D - C);
      layer[3] = layer[2];
    } else {
      // The table lies inside the second layer, so the lower store fills only Z - C. With C = 10,
      // Z = 25 and a store of 4.5, the content is 0.3, and the third layer takes its table value.
      layer[2] = ms.sm_low_store[k] / (Z - C);
      layer[3] = v[9];
    }
  } else if (Z > 1e-16) {
    layer[1] = ms.sm_top_store[k] / Z;
    layer[2] = v[8];
    layer[3] = v[9];
  } else {
    layer[1] = v[7];
    layer[2] = v[8];
    layer[3] = v[9];
  }
}

void restart_clock(process_clock& clock, double step_s, double now) {
  // The interval goes in first because the next time is computed from interval_days.
  clock_set_interval(clock, step_s);
  clock_set_times(clock, now, now + clock.interval_days);
}

}  // namespace

void restart_surface(model_state& ms) {
  // Setting exfil_on below makes this run once per surfacing: later calls return here until the
  // flag is cleared elsewhere.
  if (!ms.gw_exfil_any || ms.rain_falling || ms.exfil_on) return;
  ms.exfil_on = 1;
  const double now = ms.current_time;
  const double step = ms.time_step;
  restart_clock(ms.overland_clock, step, now);
  restart_clock(ms.infiltration_clock, step, now);
  if (ms.ov_con_trans)
    for (process_clock& c : ms.ov_contam_clocks) restart_clock(c, step, now);
  if (ms.infil_redist || ms.infil_layered) {
    // Evapotranspiration copies the infiltration clock, which must therefore have been restarted
    // already.
    clock_set_interval(ms.et_clock, ms.infiltration_clock.interval_s);
    ms.et_clock.next = ms.infiltration_clock.next;
    // Layered soils are refitted on every restart, redistribution soils only while redist_restart
    // is still 0.
    const bool restart = ms.infil_layered || ms.redist_restart == 0;
    if (ms.infil_redist && ms.redist_restart == 0) ms.redist_restart = 1;
    if (restart) {
      const double area = ms.gridsize * ms.gridsize;
      for (int i = 1; i <= ms.num_cells; ++i) {
        const auto k = static_cast<size_t>(i);
        if (ms.infil_redist)
          restart_redistribution(ms, k, i);
        else
          restart_layers(ms, k);
        if (ms.direct_evap_depth && k < ms.direct_evap_depth.size()) {
          // The pending evaporation depth is booked as a volume before it is cleared, so it is
          // neither lost nor counted twice. A depth of 0.2 on a 10 by 10 cell adds 0.2 / 100 * 100
          // = 0.2.
          ms.run_direct_evap_vol += ms.direct_evap_depth[k] / 100.0 * area;
          ms.direct_evap_depth[k] = 0.0;
        }
      }
    }
  }
  if (ms.project.storm_sewer_on)
    clock_set_times(ms.superlink_clock, now, now + ms.overland_clock.interval_days);
}
