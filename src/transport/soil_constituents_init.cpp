// The constituents' state at the start of the run: the column's layer
// geometry, rates per second, the dissolved mass of every cell, the mass the
// land holds (in the top soil layer with soil transport) and the initial
// totals.
#include <algorithm>

#include "run/model_state.h"
#include "transport/soil_column.h"
#include "transport/soil_contam_step.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;
constexpr double seconds_per_day_rate = 86400.0;

// The uniform layers of methods 1 and 2 into soil_layer_thickness and
// soil_layer_bottom (entries 1..3); method 3 layers come per cell.
void set_layer_geometry(model_state& ms) {
  const int method = infiltration_method(ms);
  if (method < 1 || method > 3) return;
  for (safe_array<double>* a : {&ms.soil_layer_thickness, &ms.soil_layer_bottom})
    if (a->size < 3) a->grow(3 - a->size);
  const soil_depths d{ms.soil_moist_depth, ms.top_layer_depth, ms.mixing_layer_depth};
  const soil_layer_set set = uniform_soil_layers(d, method, ms.num_soil_layers);
  if (method == 3) return;
  for (int k = 1; k <= 3; ++k) {
    ms.soil_layer_thickness[k] = set.thickness[static_cast<std::size_t>(k)];
    ms.soil_layer_bottom[k] = set.bottom[static_cast<std::size_t>(k)];
  }
}

bool in_channel_lake(const model_state& ms, int j) {
  const auto k = static_cast<std::size_t>(j);
  return ms.chan_lakes_on && ms.lake_mask && k < ms.lake_mask.size() && ms.lake_mask[k] > 0;
}

// The land mass as read (mg/kg) becomes grams in the top soil layer.
void fill_top_layer(model_state& ms, int c, int j) {
  soil_cell_layers cell;
  soil_cell_geometry(ms, j, cell);
  for (int k = 1; k <= ms.num_soil_layers; ++k) {
    ms.soil_mass.at(c, j, k) = 0.0;
    ms.soil_conc.at(c, j, k) = 0.0;
  }
  if (ms.num_soil_layers < 1) return;
  const double conc = ms.land_mass.at(c, j) / 1000.0;  // mg/kg as read
  ms.soil_conc.at(c, j, 1) = conc;
  // Layer 1 is the mixing layer, or under method 3 soil layer 1 when the
  // mixing depth does not lie inside it.
  const double dry = dry_soil_mass(cell.porosity[1], cell.thickness[1], ms.gridsize);
  const double grams = conc * dry / 1000.0;
  ms.land_mass.at(c, j) = grams;
  ms.soil_mass.at(c, j, 1) = grams;
}

}  // namespace

void init_soil_constituents(model_state& ms) {
  if (!ms.ov_con_trans) return;
  set_layer_geometry(ms);
  const int n = ms.num_cells;
  const double area = ms.gridsize * ms.gridsize;
  const bool soil = ms.project.soil_con_trans != 0;
  for (int c = 1; c <= ms.num_constituents; ++c) {
    ms.OV_MASS_INIT[c] = 0.0;
    ms.OV_LAND_MASS_INIT[c] = 0.0;
    const bool contaminant = ms.constituent_type[c] == 1;
    for (int j = 1; j <= n; ++j) {
      if (contaminant) {
        ms.ov_decay.at(c, j) /= seconds_per_day_rate;
        ms.ov_uptake.at(c, j) /= seconds_per_day_rate;
        if (soil) ms.soil_decay.at(c, j) = ms.ov_decay.at(c, j);
      }
      ms.land_mass.at(c, j) *= 1000.0;
      const double depth = ms.ov_depth[static_cast<std::size_t>(j)];
      if (depth <= tiny) {
        ms.ov_mass.at(c, j) = 0.0;
        ms.ov_conc.at(c, j) = 0.0;
      } else {
        ms.ov_mass.at(c, j) = depth * ms.ov_conc.at(c, j) * area;
      }
      if (in_channel_lake(ms, j)) {
        ms.ov_mass.at(c, j) = 0.0;
        ms.ov_conc.at(c, j) = 0.0;
      } else {
        ms.OV_MASS_INIT[c] += ms.ov_mass.at(c, j) / 1000.0;
      }
      if (contaminant && soil) fill_top_layer(ms, c, j);
      ms.OV_LAND_MASS_INIT[c] += ms.land_mass.at(c, j) / 1000.0;
      ms.GLOBAL_MASS_INIT[c] += (ms.ov_mass.at(c, j) + ms.land_mass.at(c, j)) / 1000.0;
    }
  }
}
