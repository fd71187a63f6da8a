// The start of an event: clocks back in step with the overland clock, the
// event's totals cleared, snapshots of the run totals, the initial volumes.
// The step itself, start_event, is declared in run/run_steps.h.
#pragma once

#include <array>

struct model_state;

// Initial surface water below this volume (m3) does not count as the first rain.
inline constexpr double first_rain_volume_floor = 1e-6;

// Time at which the current event starts: the first record of the event
// just read, or for uniform rain the first pass of the run. start_event acts
// on the first pass at or after it, once per event.
// (A template on the two records, so that the ground floor needs neither:
// precip_record is the rainfall's, run_clock the run's.)
template <class Rainfall, class Clock>
double event_start_time(const Rainfall& rainfall, const Clock& clock) {
  return rainfall.uniform_rain ? clock.base_time : rainfall.first_record_time;
}

// Snow water on the cells (swe x cell area), leaving out cells under a
// channel lake (m3).
double snow_water_volume(const model_state& ms);

// Root-zone saturation of one Richards column: starting at node 1, adds
// theta_k / porosity_k x thickness_k to a sum and the thickness of node
// k + 1 to a depth, until the depth reaches `depth_setting` (cm) or the
// column's last node (nodes) is reached; at least one node is taken. Gives
// sum / depth, and 0 for a column without depth. Arrays are indexed 1..nodes.
double root_zone_saturation(const double* theta, const double* porosity, const double* thickness, int nodes,
                            double depth_setting);

// Initial water content of a Green-Ampt redistribution cell rebuilt at an
// event start: the top-layer water depth over min(sm_depth, top_layer)
// when sm_depth > 1e-16, else the porosity; then kept 0.01 inside the
// residual-to-porosity range.
struct redist_theta {
  double raw = 0.0;    // before the range is enforced
  double theta = 0.0;  // the value kept
  bool out_of_range = false;  // raw below theta_r or above phi
  bool raised = false;        // raised to theta_r + 0.01
  bool lowered = false;       // lowered to phi - 0.01
};
redist_theta redist_initial_theta(double top_water, double sm_depth, double top_layer, double theta_r, double phi);

// Water contents of the three layers of a layered-soil cell at an event
// start, from its soil-moisture depth d, layer thicknesses l1 and l2, the
// water depths a1, a2 of the two top layers and the saturated and residual
// contents of the three layers; each kept within [residual, saturated].
std::array<double, 3> layered_initial_thetas(double d, double l1, double l2, double a1, double a2,
                                             const std::array<double, 3>& saturated,
                                             const std::array<double, 3>& residual);
