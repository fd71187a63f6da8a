// The end of an event: final volumes, the event's share of the run totals,
// the event mass balance, the event summary and, in calibration trials, the
// optimisation output line and the calibration record. The step itself,
// end_event, is declared in run/run_steps.h.
#pragma once

#include <string>

struct model_state;

// Every volume (m3) the event balance counts.
struct event_budget {
  // Inputs and initial stores:
  double rain = 0.0;            // rain reaching the cells, net of the canopy
  double lake_rain = 0.0;       // rain on the channel lakes
  double exfiltrated = 0.0;
  double init_ov = 0.0, init_chan = 0.0, init_lakes = 0.0, init_snow = 0.0;
  double ov_point_sources = 0.0;
  double head_bound_in = 0.0, flow_bound_in = 0.0;
  double gw_to_chan = 0.0, gw_to_lakes = 0.0, gw_to_tile = 0.0;
  double lake_sources = 0.0, stream_sources = 0.0;
  // Outputs and final stores:
  double infiltrated = 0.0, remaining_surface = 0.0, chan_storage = 0.0, discharge = 0.0;
  double direct_evap = 0.0, final_snow = 0.0, remaining_lakes = 0.0;
  double chan_to_gw = 0.0, lakes_to_gw = 0.0;
  double head_bound_out = 0.0, slope_bound_out = 0.0;
  double lake_sinks = 0.0, stream_sinks = 0.0, lake_evap = 0.0;
  // Sacramento stores at the event's start and end.
  double sac_start = 0.0, sac_end = 0.0;
  // Water in the storm-sewer network at the event's start and end.
  double init_drains = 0.0, final_drains = 0.0;
  // Water the network's outfalls drew from their fixed heads, and passed to
  // fixed heads that lead out of the model.
  double drains_bound_in = 0.0, drains_bound_out = 0.0;
};

enum class balance_kind { overland_only, channel, channel_sacramento };

struct event_balance {
  bool totals_set = false;  // the event had water to balance; in and out below are its totals
  double in = 0.0;          // inputs plus initial stores
  double out = 0.0;         // outputs plus final stores
  double moved = 0.0;       // the water the event moved: inputs and outputs without the stores
  double error = 0.0;       // (in - out) / moved; 0 when the event had nothing to balance
};

// The event's mass conservation error. Without channel routing the balance
// counts the overland stores; with channel routing also the channels, lakes
// and their exchanges; with Sacramento accounting also its zones. The error
// is taken against the water the event moved, positive when water was lost.
event_balance event_mass_balance(const event_budget& b, balance_kind kind);

// Final relative water content of a layered-soil cell: (top-layer water
// depth / L) / saturated content, L the first layer's thickness when the
// soil-moisture depth d exceeds it, else d; 1 when d <= 1e-16.
double layered_final_ratio(double d, double l1, double top_water, double theta_s1);

