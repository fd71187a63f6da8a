// Green-Ampt through layered soils at the run's start, an event's start and
// when the water table has reached the ground (the wetting front and the
// layer contents), and its soil zone: the first two layers of the cell's soil
// type, the first the upper part, each with its own content (THETA_ML).
#include <array>
#include <cstddef>

#include "subsurface/et_zone.h"
#include "subsurface/infil_event_hooks.h"
#include "subsurface/soil_restart_contents.h"
#include "subsurface/soil_view.h"
#include "subsurface/soil_zone_layout.h"

namespace {

using std::size_t;

// Slots of a soil type's values: the first layer's conductivity (cm/h),
// porosity, wilting point, field capacity, residual content, thickness and
// pore-size index; the next layers' follow.
constexpr size_t ks_slot = 4, porosity_slot = 7, wilt_slot = 13, field_slot = 16, residual_slot = 19,
                 thickness_slot = 22, lambda_slot = 25;

soil_zone_layers zone_layers(const soil_record& soil, size_t k) {
  soil_zone_layers s;
  const auto type = static_cast<size_t>(soil.soiltype[k]);
  if (soil.soiltype[k] < 0 || type >= soil.soil_param_table.size()) return s;
  const auto& val = soil.soil_param_table[type].values;
  s.C = val[thickness_slot];
  s.D = val[thickness_slot] + val[thickness_slot + 1];
  s.phi1 = val[porosity_slot];
  s.phi2 = val[porosity_slot + 1];
  s.phi3 = val[porosity_slot + 2];
  s.rho1 = val[residual_slot];
  s.rho2 = val[residual_slot + 1];
  s.r1 = val[field_slot];
  s.r2 = val[field_slot + 1];
  s.two_soils = true;
  return s;
}

std::span<double> zone_contents(soil_record& soil, size_t k) { return {&soil.THETA_ML[k][1], 3}; }

void fill_zone_stores(soil_record& soil, size_t k) {
  const auto& val = soil.soil_param_table[static_cast<size_t>(soil.soiltype[k])].values;
  const double D1 = val[thickness_slot], D2 = val[thickness_slot + 1];
  const double t1 = soil.THETA_ML[k][1], t2 = soil.THETA_ML[k][2];
  const double d = soil.sm_depth[k];
  if (D1 >= d) {
    soil.sm_top_store[k] = d * t1;
    soil.sm_low_store[k] = 0.0;
  } else if (D1 + D2 > d) {
    soil.sm_top_store[k] = D1 * t1;
    soil.sm_low_store[k] = (d - D1) * t2;
  } else {
    soil.sm_top_store[k] = D1 * t1;
    soil.sm_low_store[k] = D2 * t2;
  }
  soil.sm_store[k] = soil.sm_top_store[k] + soil.sm_low_store[k];
}

// Layer 1 for the upper part, layer 2 for the lower.
zone_soil et_soil(const soil_record& soil, size_t k) {
  const auto& val = soil.soil_param_table[static_cast<size_t>(soil.soiltype[k])].values;
  zone_soil s;
  s.layered = true;
  s.top = val[thickness_slot];
  for (size_t j = 0; j < 2; ++j) {
    zone_layer& l = j == 0 ? s.upper : s.lower;
    l = {val[porosity_slot + j], val[residual_slot + j], val[field_slot + j], val[wilt_slot + j]};
  }
  for (size_t j = 1; j <= 3; ++j) {
    s.ks_cm_h[j] = val[ks_slot + j - 1];
    s.lambda[j] = val[lambda_slot + j - 1];
  }
  s.third = soil.sm_depth[k] >= val[thickness_slot] + val[thickness_slot + 1];
  return s;
}

// The three layer contents from the soil zone.
void restart_layers(soil_record& soil, size_t k) {
  const auto type = static_cast<size_t>(soil.soiltype[k]);
  if (soil.soiltype[k] < 0 || type >= soil.soil_param_table.size()) return;
  const auto& val = soil.soil_param_table[type].values;
  const std::array<double, 3> th =
      layered_restart_contents(soil.sm_depth[k], val[thickness_slot], val[thickness_slot + 1], soil.sm_top_store[k],
                               soil.sm_low_store[k], {val[porosity_slot], val[porosity_slot + 1], val[porosity_slot + 2]},
                               {val[residual_slot], val[residual_slot + 1], val[residual_slot + 2]});
  for (int j = 1; j <= 3; ++j) soil.THETA_ML[k][j] = th[static_cast<size_t>(j - 1)];
}

}  // namespace

const soil_zone_layout layered_zone{
    .layers = zone_layers, .contents = zone_contents, .fill_stores = fill_zone_stores, .et_soil = et_soil};

void layered_init_state(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) v.soil.wetdep[static_cast<size_t>(i)] = 0.0;
}

void layered_start_event(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    v.soil.wetdep[k] = 0.0;
    v.soil.inf_rate[k] = 0.0;
  }
  v.soil.init_soil_water = basin_soil_water(v);
}

bool layered_surface_restart(const soil_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) restart_layers(v.soil, static_cast<size_t>(i));
  return true;
}
