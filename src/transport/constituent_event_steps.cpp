// The constituents at an event's start and end: the event totals cleared
// and the event's initial overland, land and soil masses; at the end the
// final masses and the amounts the event summary prints.
#include <algorithm>

#include "transport/constituents_view.h"
#include "transport/transport_steps.h"
#include "transport/vok_totals.h"

namespace {

using R = constituents_record;
using list_1d = safe_array<double> R::*;

// The lists hold pointers to members, so start_constituent_event clears each total with one short
// loop per list. The loops write entry c straight away, without the length test that value()
// makes, so the arrays of a list must reach the last constituent whenever its switch is on.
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

// The mask is tested for presence and length before it is indexed, so a run without channel lakes
// gets false for every cell. Start and end both use this test to leave the dissolved mass of lake
// cells out of the overland sums.
bool in_channel_lake(const constituents_view& v, int j) {
  const auto k = static_cast<std::size_t>(j);
  return v.channel.chan_lakes_on && v.channel.lake_mask && k < v.channel.lake_mask.size() && v.channel.lake_mask[k] > 0;
}

// Value c of a per-constituent array, 0 where the array has none.
double value(const safe_array<double>& a, int c) { return c <= a.size ? a.position(c) : 0.0; }

// The mass of cell j's soil layers (g).
double soil_column_mass(const constituents_view& v, int c, int j) {
  // Layers count from 1; with no layers the sum is 0.
  double m = 0.0;
  for (int k = 1; k <= v.constituents.num_soil_layers; ++k) m += v.constituents.soil_mass.at(c, j, k);
  return m;
}

// Entry 0 stays unused, so three constituents make four entries. The types are assigned anew, but
// names, amounts and errors are only resized: the channel and lake amounts, which fill_amounts
// does not write, keep what they hold.
void size_event_record(const constituents_view& v) {
  constituent_events& e = v.constituents.con_events;
  const auto n = static_cast<std::size_t>(v.constituents.num_constituents) + 1;
  e.first_aquatic = v.constituents.first_vok_constituent;
  e.type.assign(n, 0);
  e.name.resize(n);
  e.amounts.resize(n);
  e.errors.resize(n);
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    e.type[static_cast<std::size_t>(c)] = v.constituents.constituent_type[c];
    // The description table may be shorter than the number of contaminants; a constituent beyond
    // its end keeps the name it had.
    if (c <= v.constituents.num_contaminants && static_cast<std::size_t>(c) < v.constituents.contam_descriptions.size())
      e.name[static_cast<std::size_t>(c)] = v.constituents.contam_descriptions[static_cast<std::size_t>(c)];
    // Nutrient species by their aquatic name, soil-only pools by their pool name.
    const int type = v.constituents.constituent_type[c];
    // The name is looked up by the offset from the first nutrient constituent: with the first at
    // 4, constituent 6 passes 2.
    if ((type == 2 || type == 3) && v.constituents.first_vok_constituent >= 1)
      vok_constituent_name(e.name[static_cast<std::size_t>(c)], c - v.constituents.first_vok_constituent, type == 3);
  }
}

// The soil and overland amounts of the event for the summary (kg).
void fill_amounts(const constituents_view& v, int c) {
  // The entry must exist already, so size_event_record has to run first.
  auto& a = v.constituents.con_events.amounts[static_cast<std::size_t>(c)];
  const bool soil = v.project.soil_con_trans != 0;
  const bool nutrient = v.constituents.constituent_type[c] == 2 || v.constituents.constituent_type[c] == 3;
  // Without soil transport the soil slots are not written here and keep their earlier values.
  if (soil) {
    a[soil_initial] = value(v.constituents.event_soil_mass_init, c);
    a[soil_final] = value(v.constituents.soil_mass_final, c);
    a[soil_infiltration] = value(v.constituents.event_soil_infil_mass, c);
    a[soil_seep_down] = value(v.constituents.event_soil_gw_down_mass, c);
    a[soil_seep_up] = value(v.constituents.event_soil_gw_up_mass, c);
    a[soil_decay] = value(v.constituents.event_soil_decay_mass, c);
    const double from = value(v.constituents.event_soil_to_water_mass, c),
                 to = value(v.constituents.event_water_to_soil_mass, c);
    // One pair of totals feeds one of two pairs of slots, chosen by the constituent's type; the
    // other pair is left as it was.
    a[nutrient ? soil_vok_exchange_from : soil_exchange_from] = from;
    a[nutrient ? soil_vok_exchange_to : soil_exchange_to] = to;
    a[soil_sediment] = value(v.constituents.event_soil_sed_mass, c);
    a[exfiltration_mass] = value(v.constituents.event_soil_exfil_mass, c);
  }
  a[ov_initial] = value(v.constituents.event_ov_mass_init, c);
  a[ov_final] = value(v.constituents.OV_MASS_FINAL, c);
  a[ov_initial_undissolved] = value(v.constituents.event_ov_land_mass, c);
  a[ov_final_undissolved] = value(v.constituents.OV_LAND_MASS_FINAL, c);
  a[ov_point_source] = value(v.constituents.event_ov_point_mass, c);
  a[ov_exfiltration] = value(v.constituents.event_ov_exfil_mass, c);
  a[ov_precipitation] = value(v.constituents.event_ov_precip_mass, c);
  a[ov_uptake] = value(v.constituents.event_ov_uptake_mass, c);
  // This is the same total that fills the exchange-from slot of the soil, here counted as a gain
  // of the water.
  a[ov_uptake_vok] = value(v.constituents.event_soil_to_water_mass, c);
  a[ov_vok_gain] = value(v.constituents.event_ov_vok_gain_mass, c);
  a[ov_vok_loss] = value(v.constituents.event_ov_vok_loss_mass, c);
  a[ov_infiltration] = value(v.constituents.event_ov_infil_mass, c);
  a[ov_outlet] = value(v.constituents.event_ov_mass_out, c);
  a[ov_lateral] = value(v.constituents.event_ov_qlat_mass, c);
  a[ov_decay] = value(v.constituents.event_ov_decay_mass, c);
  a[ov_negative] = value(v.constituents.event_ov_neg_mass, c);
  a[ov_to_lake] = value(v.constituents.event_ov_lake_mass, c);
  if (v.project.sediment_contam) {
    a[ov_sediment_source] = value(v.constituents.event_ov_sed_source_mass, c);
    a[ov_attached_outlet] = value(v.constituents.event_sed_attached_out, c);
  }
  // With soil transport the slot already holds the soil's own exfiltration and must not be
  // overwritten; without it, the overland total stands in when there is a water table.
  if (!soil && v.groundwater.water_table) a[exfiltration_mass] = value(v.constituents.event_ov_exfil_mass, c);
}

}  // namespace

// Every total is set to zero before the cells are summed into it, because the initial masses are
// built up by addition. Stored masses are in grams and event totals in kilograms, so a cell with
// 2500 g adds 2.5.
void start_constituent_event(const constituents_view& v) {
  const int count = v.constituents.num_constituents;
  if (count < 1 || !(v.constituents.ov_con_trans || v.constituents.chan_con_trans)) return;
  // The end of the event makes the same test, so that initial and final soil masses are either
  // both summed or both left out.
  const bool soil = v.project.soil_con_trans && v.constituents.soil_mass.slices >= count;
  for (int c = 1; c <= count; ++c) {
    for (list_1d a : overland_event) (v.constituents.*a)[c] = 0.0;
    if (v.constituents.nutrients)
      for (list_1d a : nutrient_event) (v.constituents.*a)[c] = 0.0;
    if (soil)
      for (list_1d a : soil_event) (v.constituents.*a)[c] = 0.0;
    if (v.project.sediment_contam)
      for (list_1d a : sediment_event) (v.constituents.*a)[c] = 0.0;
    // A constituent without a row in the overland store has its totals cleared but no initial mass
    // summed, which keeps the reads below within the array.
    if (v.constituents.ov_mass.rows < c) continue;
    for (int j = 1; j <= v.grid.num_cells; ++j) {
      // Only the dissolved mass leaves out lake cells; the land and soil masses count on every
      // cell.
      if (!in_channel_lake(v, j)) v.constituents.event_ov_mass_init[c] += v.constituents.ov_mass.at(c, j) / 1000.0;
      v.constituents.event_ov_land_mass[c] += v.constituents.land_mass.at(c, j) / 1000.0;
      if (soil) v.constituents.event_soil_mass_init[c] += soil_column_mass(v, c, j) / 1000.0;
    }
  }
}

// Sums the final masses with the same cell rules as the start, so that the two can be balanced. It
// needs overland transport, whereas the start also runs with channel transport alone.
void end_constituent_event(const constituents_view& v) {
  const int count = v.constituents.num_constituents;
  if (count < 1 || !v.constituents.ov_con_trans) return;
  const bool soil = v.project.soil_con_trans && v.constituents.soil_mass.slices >= count;
  for (int c = 1; c <= count; ++c) {
    // The final sums are rebuilt from zero at each call, so nothing of an earlier event remains in
    // them.
    v.constituents.OV_MASS_FINAL[c] = v.constituents.GLOBAL_MASS_FINAL[c] = v.constituents.OV_LAND_MASS_FINAL[c] = 0.0;
    if (soil) v.constituents.soil_mass_final[c] = 0.0;
    for (int j = 1; j <= v.grid.num_cells; ++j) {
      const double land = v.constituents.land_mass.at(c, j) / 1000.0;
      if (!in_channel_lake(v, j)) {
        const double dissolved = v.constituents.ov_mass.at(c, j) / 1000.0;
        v.constituents.OV_MASS_FINAL[c] += dissolved;
        v.constituents.GLOBAL_MASS_FINAL[c] += dissolved;
      }
      // The land (the soil column, with soil transport) belongs to the
      // watershed's mass as it did at the start of the run.
      v.constituents.OV_LAND_MASS_FINAL[c] += land;
      v.constituents.GLOBAL_MASS_FINAL[c] += land;
      if (soil) v.constituents.soil_mass_final[c] += soil_column_mass(v, c, j) / 1000.0;
    }
  }
  // The record is sized once for all constituents, and only after the final masses are complete,
  // since fill_amounts copies them.
  size_event_record(v);
  for (int c = 1; c <= count; ++c) fill_amounts(v, c);
}
