// The event amounts of the constituents (kg) that the event summary prints
// and balances, one slot per printed amount, kept per constituent by the
// transport steps and cleared at every event start.
#pragma once

#include <array>
#include <string>
#include <vector>

enum constituent_amount : int {
  // Soil column.
  soil_initial, soil_final, soil_infiltration, soil_seep_down, soil_seep_up, soil_decay, soil_exchange_from,
  soil_exchange_to, soil_vok_exchange_from, soil_vok_exchange_to, soil_sediment,
  // Overland, dissolved and attached to sediment.
  ov_initial, ov_final, ov_final_attached, ov_final_total, ov_initial_undissolved, ov_final_undissolved,
  ov_point_source, ov_exfiltration, ov_precipitation, ov_uptake, ov_uptake_vok, ov_vok_gain, ov_infiltration,
  ov_outlet, ov_lateral, ov_decay, ov_vok_loss, ov_to_lake, ov_negative, ov_sediment_source, ov_attached_outlet,
  ov_attached_channels, ov_attached_lakes,
  // Channels, dissolved and attached.
  ch_initial, ch_final, ch_from_overland, ch_point_source, ch_vok_gain, ch_from_lake, ch_lake_exchange,
  ch_groundwater, ch_sediment_exchange, ch_to_lake, ch_outlet, ch_decay, ch_vok_loss, ch_attached_lateral,
  ch_attached_exit, ch_attached_exchange, ch_attached_suspended, ch_attached_lakes, ch_attached_total,
  // Channel lakes.
  lk_initial, lk_final, lk_precipitation, lk_inflow, lk_chan_exchange, lk_overland, lk_point_source,
  lk_groundwater, lk_outflow, lk_decay, lk_attached_exchange, lk_attached_overland, lk_attached_channel,
  lk_dissolved_exchange,
  // The constituent's own exfiltration mass.
  exfiltration_mass,
  constituent_amount_count
};

// The balance errors of one constituent in the event, percent.
struct constituent_errors {
  double soil = 0.0, overland = 0.0, channel = 0.0, lake = 0.0;
};

// Per constituent 1..count (entry 0 unused): its type (1 contaminant, 2
// nutrient aquatic species, 3 nutrient soil pool), its name as the
// contaminant table gives it (contaminants), its event amounts, its final
// mass and concentration in each channel lake (entries 1..lakes), and the
// errors the event summary computes.
struct constituent_events {
  int first_aquatic = 0;  // index of the first nutrient aquatic species, 0 without nutrients
  std::vector<int> type;
  std::vector<std::string> name;
  std::vector<std::array<double, constituent_amount_count>> amounts;
  std::vector<std::vector<double>> lake_final_mass, lake_final_conc;
  std::vector<constituent_errors> errors;
  int count() const { return amounts.empty() ? 0 : static_cast<int>(amounts.size()) - 1; }
};
