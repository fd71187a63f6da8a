// The constituents at an event's start and end: the event totals cleared
// and the event's initial overland, land and soil masses; at the end the
// final masses and the amounts the event summary prints.
#include <algorithm>

#include "run/model_state.h"
#include "transport/transport_steps.h"

namespace {

using R = constituents_record;
using list_1d = safe_array<double> R::*;

constexpr list_1d overland_event[] = {
    &R::event_ov_precip_mass, &R::event_ov_decay_mass, &R::event_ov_uptake_mass, &R::event_ov_qlat_mass,
    &R::event_ov_mass_out,    &R::event_ov_exfil_mass, &R::event_ov_infil_mass,  &R::event_ov_point_mass,
    &R::event_ov_mass_init,   &R::event_ov_land_mass,  &R::event_ov_neg_mass,   &R::event_ov_lake_mass,
};
constexpr list_1d nutrient_event[] = {&R::event_ov_vok_gain_mass, &R::event_ov_vok_loss_mass};
constexpr list_1d soil_event[] = {
    &R::event_soil_mass_init,  &R::event_soil_infil_mass,    &R::event_soil_gw_down_mass,
    &R::event_soil_gw_up_mass, &R::event_soil_decay_mass,    &R::event_soil_to_water_mass,
    &R::event_water_to_soil_mass, &R::event_soil_exfil_mass,
};
constexpr list_1d sediment_event[] = {&R::event_soil_sed_mass, &R::event_ov_sed_source_mass,
                                      &R::event_sed_attached_out};

bool in_channel_lake(const model_state& ms, int j) {
  const auto k = static_cast<std::size_t>(j);
  return ms.chan_lakes_on && ms.lake_mask && k < ms.lake_mask.size() && ms.lake_mask[k] > 0;
}

// Value c of a per-constituent array, 0 where the array has none.
double value(const safe_array<double>& a, int c) { return c <= a.size ? a.position(c) : 0.0; }

// The mass of cell j's soil layers (g).
double soil_column_mass(model_state& ms, int c, int j) {
  double m = 0.0;
  for (int k = 1; k <= ms.num_soil_layers; ++k) m += ms.soil_mass.at(c, j, k);
  return m;
}

void size_event_record(model_state& ms) {
  constituent_events& e = ms.con_events;
  const auto n = static_cast<std::size_t>(ms.num_constituents) + 1;
  e.first_aquatic = ms.first_vok_constituent;
  e.type.assign(n, 0);
  e.name.resize(n);
  e.amounts.resize(n);
  e.errors.resize(n);
  for (int c = 1; c <= ms.num_constituents; ++c) {
    e.type[static_cast<std::size_t>(c)] = ms.constituent_type[c];
    if (c <= ms.num_contaminants && static_cast<std::size_t>(c) < ms.contam_descriptions.size())
      e.name[static_cast<std::size_t>(c)] = ms.contam_descriptions[static_cast<std::size_t>(c)];
  }
}

// The soil and overland amounts of the event for the summary (kg).
void fill_amounts(model_state& ms, int c) {
  auto& a = ms.con_events.amounts[static_cast<std::size_t>(c)];
  const bool soil = ms.project.soil_con_trans != 0;
  const bool nutrient = ms.constituent_type[c] == 2 || ms.constituent_type[c] == 3;
  if (soil) {
    a[soil_initial] = value(ms.event_soil_mass_init, c);
    a[soil_final] = value(ms.soil_mass_final, c);
    a[soil_infiltration] = value(ms.event_soil_infil_mass, c);
    a[soil_seep_down] = value(ms.event_soil_gw_down_mass, c);
    a[soil_seep_up] = value(ms.event_soil_gw_up_mass, c);
    a[soil_decay] = value(ms.event_soil_decay_mass, c);
    const double from = value(ms.event_soil_to_water_mass, c), to = value(ms.event_water_to_soil_mass, c);
    a[nutrient ? soil_vok_exchange_from : soil_exchange_from] = from;
    a[nutrient ? soil_vok_exchange_to : soil_exchange_to] = to;
    a[soil_sediment] = value(ms.event_soil_sed_mass, c);
    a[exfiltration_mass] = value(ms.event_soil_exfil_mass, c);
  }
  a[ov_initial] = value(ms.event_ov_mass_init, c);
  a[ov_final] = value(ms.OV_MASS_FINAL, c);
  a[ov_initial_undissolved] = value(ms.event_ov_land_mass, c);
  a[ov_final_undissolved] = value(ms.OV_LAND_MASS_FINAL, c);
  a[ov_point_source] = value(ms.event_ov_point_mass, c);
  a[ov_exfiltration] = value(ms.event_ov_exfil_mass, c);
  a[ov_precipitation] = value(ms.event_ov_precip_mass, c);
  a[ov_uptake] = value(ms.event_ov_uptake_mass, c);
  a[ov_uptake_vok] = value(ms.event_soil_to_water_mass, c);
  a[ov_vok_gain] = value(ms.event_ov_vok_gain_mass, c);
  a[ov_vok_loss] = value(ms.event_ov_vok_loss_mass, c);
  a[ov_infiltration] = value(ms.event_ov_infil_mass, c);
  a[ov_outlet] = value(ms.event_ov_mass_out, c);
  a[ov_lateral] = value(ms.event_ov_qlat_mass, c);
  a[ov_decay] = value(ms.event_ov_decay_mass, c);
  a[ov_negative] = value(ms.event_ov_neg_mass, c);
  a[ov_to_lake] = value(ms.event_ov_lake_mass, c);
  if (ms.project.sediment_contam) {
    a[ov_sediment_source] = value(ms.event_ov_sed_source_mass, c);
    a[ov_attached_outlet] = value(ms.event_sed_attached_out, c);
  }
  if (!soil && ms.water_table) a[exfiltration_mass] = value(ms.event_ov_exfil_mass, c);
}

}  // namespace

void start_constituent_event(model_state& ms) {
  const int count = ms.num_constituents;
  if (count < 1 || !(ms.ov_con_trans || ms.chan_con_trans)) return;
  const bool soil = ms.project.soil_con_trans && ms.soil_mass.slices >= count;
  for (int c = 1; c <= count; ++c) {
    for (list_1d a : overland_event) (ms.*a)[c] = 0.0;
    if (ms.nutrients)
      for (list_1d a : nutrient_event) (ms.*a)[c] = 0.0;
    if (soil)
      for (list_1d a : soil_event) (ms.*a)[c] = 0.0;
    if (ms.project.sediment_contam)
      for (list_1d a : sediment_event) (ms.*a)[c] = 0.0;
    if (ms.ov_mass.rows < c) continue;
    for (int j = 1; j <= ms.num_cells; ++j) {
      if (!in_channel_lake(ms, j)) ms.event_ov_mass_init[c] += ms.ov_mass.at(c, j) / 1000.0;
      ms.event_ov_land_mass[c] += ms.land_mass.at(c, j) / 1000.0;
      if (soil) ms.event_soil_mass_init[c] += soil_column_mass(ms, c, j) / 1000.0;
    }
  }
}

void end_constituent_event(model_state& ms) {
  const int count = ms.num_constituents;
  if (count < 1 || !ms.ov_con_trans) return;
  const bool soil = ms.project.soil_con_trans && ms.soil_mass.slices >= count;
  for (int c = 1; c <= count; ++c) {
    ms.OV_MASS_FINAL[c] = ms.GLOBAL_MASS_FINAL[c] = ms.OV_LAND_MASS_FINAL[c] = 0.0;
    if (soil) ms.soil_mass_final[c] = 0.0;
    for (int j = 1; j <= ms.num_cells; ++j) {
      const double land = ms.land_mass.at(c, j) / 1000.0;
      if (!in_channel_lake(ms, j)) {
        const double dissolved = ms.ov_mass.at(c, j) / 1000.0;
        ms.OV_MASS_FINAL[c] += dissolved;
        ms.GLOBAL_MASS_FINAL[c] += dissolved;
      }
      // The land (the soil column, with soil transport) belongs to the
      // watershed's mass as it did at the start of the run.
      ms.OV_LAND_MASS_FINAL[c] += land;
      ms.GLOBAL_MASS_FINAL[c] += land;
      if (soil) ms.soil_mass_final[c] += soil_column_mass(ms, c, j) / 1000.0;
    }
  }
  size_event_record(ms);
  for (int c = 1; c <= count; ++c) fill_amounts(ms, c);
}
