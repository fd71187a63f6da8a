// The constituents' state at the start of the run: the column's layer
// geometry, rates per second, the dissolved mass of every cell, the mass the
// land holds (in the top soil layer with soil transport) and the initial
// totals.
#include <algorithm>

#include "transport/constituents_view.h"
#include "transport/soil_column.h"
#include "transport/soil_contam_step.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;
constexpr double seconds_per_day_rate = 86400.0;

// The uniform layers of the Green-Ampt methods into soil_layer_thickness and
// soil_layer_bottom (entries 1..3); the layered soils' layers come per cell.
void set_layer_geometry(const constituents_view& v) {
  const infil_type method = v.soil.infil->type;
  if (method == infil_type::none || method == infil_type::richards) return;
  for (safe_array<double>* a : {&v.constituents.soil_layer_thickness, &v.constituents.soil_layer_bottom})
    if (a->size < 3) a->grow(3 - a->size);
  const soil_depths d{v.soil.soil_moist_depth, v.soil.top_layer_depth, v.constituents.mixing_layer_depth};
  const soil_layer_set set = uniform_soil_layers(d, method, v.constituents.num_soil_layers);
  if (method == infil_type::layered) return;
  for (int k = 1; k <= 3; ++k) {
    v.constituents.soil_layer_thickness[k] = set.thickness[static_cast<std::size_t>(k)];
    v.constituents.soil_layer_bottom[k] = set.bottom[static_cast<std::size_t>(k)];
  }
}

bool in_channel_lake(const constituents_view& v, int j) {
  const auto k = static_cast<std::size_t>(j);
  return v.channel.chan_lakes_on && v.channel.lake_mask && k < v.channel.lake_mask.size() && v.channel.lake_mask[k] > 0;
}

// The land mass as read (mg/kg) becomes grams in the top soil layer.
void fill_top_layer(const constituents_view& v, int c, int j) {
  soil_cell_layers cell;
  soil_cell_geometry(v, j, cell);
  for (int k = 1; k <= v.constituents.num_soil_layers; ++k) {
    v.constituents.soil_mass.at(c, j, k) = 0.0;
    v.constituents.soil_conc.at(c, j, k) = 0.0;
  }
  if (v.constituents.num_soil_layers < 1) return;
  const double conc = v.constituents.land_mass.at(c, j) / 1000.0;  // mg/kg as read
  v.constituents.soil_conc.at(c, j, 1) = conc;
  // Layer 1 is the mixing layer, or under method 3 soil layer 1 when the
  // mixing depth does not lie inside it.
  const double dry = dry_soil_mass(cell.porosity[1], cell.thickness[1], v.clock.gridsize);
  const double grams = conc * dry / 1000.0;
  v.constituents.land_mass.at(c, j) = grams;
  v.constituents.soil_mass.at(c, j, 1) = grams;
}

// A continued run goes on with the cell's contaminant dissolved in the
// overland water (before the starting masses are booked)...
void go_on_with_carried_water(const constituents_view& v, int c, int j) {
  const carried_constituents& carried = v.constituents.carried;
  if (!carried.overland) return;
  v.constituents.ov_mass.at(c, j) = carried.ov_mass[carried.cell_at(c, j)];
  v.constituents.ov_conc.at(c, j) = carried.ov_conc[carried.cell_at(c, j)];
}

// ... and with what the land and every layer of the soil column held (after
// the table's land mass is laid in the top layer).
void go_on_with_carried_land(const constituents_view& v, int c, int j) {
  const carried_constituents& carried = v.constituents.carried;
  if (carried.overland) v.constituents.land_mass.at(c, j) = carried.land_mass[carried.cell_at(c, j)];
  if (!carried.soil || v.project.soil_con_trans == 0) return;
  for (int k = 1; k <= v.constituents.num_soil_layers && k <= carried.layers; ++k) {
    v.constituents.soil_mass.at(c, j, k) = carried.soil_mass[carried.layer_at(c, j, k)];
    v.constituents.soil_conc.at(c, j, k) = carried.soil_conc[carried.layer_at(c, j, k)];
  }
}

double column_mass(const constituents_view& v, int c, int j) {
  double m = 0.0;
  for (int k = 1; k <= v.constituents.num_soil_layers; ++k) m += v.constituents.soil_mass.at(c, j, k);
  return m;
}

}  // namespace

void init_soil_constituents(const constituents_view& v) {
  if (!v.constituents.ov_con_trans) return;
  set_layer_geometry(v);
  const int n = v.grid.num_cells;
  const double area = v.clock.gridsize * v.clock.gridsize;
  const bool soil = v.project.soil_con_trans != 0;
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    v.constituents.OV_MASS_INIT[c] = 0.0;
    v.constituents.OV_LAND_MASS_INIT[c] = 0.0;
    const bool contaminant = v.constituents.constituent_type[c] == 1;
    for (int j = 1; j <= n; ++j) {
      if (contaminant) {
        v.constituents.ov_decay.at(c, j) /= seconds_per_day_rate;
        v.constituents.ov_uptake.at(c, j) /= seconds_per_day_rate;
        if (soil) v.constituents.soil_decay.at(c, j) = v.constituents.ov_decay.at(c, j);
      }
      v.constituents.land_mass.at(c, j) *= 1000.0;
      const double depth = v.overland.ov_depth[static_cast<std::size_t>(j)];
      if (depth <= tiny) {
        v.constituents.ov_mass.at(c, j) = 0.0;
        v.constituents.ov_conc.at(c, j) = 0.0;
      } else {
        v.constituents.ov_mass.at(c, j) = depth * v.constituents.ov_conc.at(c, j) * area;
      }
      const bool species = v.constituents.constituent_type[c] == 2 && v.constituents.carried.overland_nutrients;
      if (contaminant || species) go_on_with_carried_water(v, c, j);
      if (in_channel_lake(v, j)) {
        v.constituents.ov_mass.at(c, j) = 0.0;
        v.constituents.ov_conc.at(c, j) = 0.0;
      } else {
        v.constituents.OV_MASS_INIT[c] += v.constituents.ov_mass.at(c, j) / 1000.0;
      }
      if (contaminant && soil) fill_top_layer(v, c, j);
      if (contaminant) go_on_with_carried_land(v, c, j);
      // With soil transport the land's mass is the soil column's.
      const bool column = contaminant && soil && v.constituents.num_soil_layers >= 1;
      const double land = column ? column_mass(v, c, j) : v.constituents.land_mass.at(c, j);
      v.constituents.OV_LAND_MASS_INIT[c] += land / 1000.0;
      v.constituents.GLOBAL_MASS_INIT[c] += (v.constituents.ov_mass.at(c, j) + land) / 1000.0;
    }
  }
}
