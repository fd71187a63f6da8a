#include "subsurface/groundwater_soil_zone.h"

#include "run/error_record.h"
#include "run/model_state.h"

namespace {

constexpr double tiny = 1e-16;

bool in_a_lake(const model_state& ms, std::size_t k) {
  const bool chan = ms.chan_lakes_on != 0, oland = ms.project.overland_lake_map_on != 0;
  if (!chan && !oland) return false;
  if (chan && ms.lake_mask && ms.lake_mask[k] > 0) return true;
  return oland && ms.oland_lake_new && ms.oland_lake_new[k] > 0;
}

// Water g (cm) from the aquifer into the new unsaturated part between the
// old zone depth z0 and the new depth `to`, split between the two parts.
void fill_from_aquifer(model_state& ms, std::size_t k, const soil_zone_layers& s, double z0, double to) {
  double g1 = 0.0, g2 = 0.0;
  if (z0 < s.C && s.C < to) {
    g1 = s.r1 * (s.C - z0);
    g2 = s.r2 * (to - s.C);
  } else if (s.C <= z0) {
    g2 = s.r2 * (to - z0);
  } else {
    g1 = s.r1 * (to - z0);
  }
  ms.sm_top_store[k] += g1;
  ms.sm_low_store[k] += g2;
  const double g = g1 + g2;
  ms.sm_store[k] += g;
  ms.gw_recharge[k] -= g;
  ms.cum_gw_recharge[k] -= g;
}

}  // namespace

soil_zone_layers soil_zone_layers_of(const model_state& ms, std::size_t k) {
  soil_zone_layers s;
  if (ms.infil_layered) {
    const auto type = static_cast<std::size_t>(ms.soiltype[k]);
    if (ms.soiltype[k] < 0 || type >= ms.soil_param_table.size()) return s;
    const auto& v = ms.soil_param_table[type].values;
    s.C = v[22];
    s.D = v[22] + v[23];
    s.phi1 = v[7];
    s.phi2 = v[8];
    s.phi3 = v[9];
    s.rho1 = v[19];
    s.rho2 = v[20];
    s.r1 = v[16];
    s.r2 = v[17];
  } else {
    s.C = ms.top_layer_depth;
    s.D = ms.soil_moist_depth;
    s.phi1 = s.phi2 = s.phi3 = ms.soil_porosity[k];
    s.rho1 = s.rho2 = ms.resid_sat[k];
    s.r1 = s.r2 = ms.ga_col6_theta ? ms.ga_col6_theta[k] : 0.0;
  }
  return s;
}

bool set_soil_zone_storage(model_state& ms) {
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double depth = ms.elevation[k] - ms.elevgw[k];
    const soil_zone_layers s = soil_zone_layers_of(ms, k);
    double storage = ms.gw_porosity[k];
    if (depth <= 0.0)
      storage = 1.0;
    else if (depth <= s.D / 100.0)
      storage = ms.infil_layered ? (s.C > ms.sm_depth[k] ? s.phi1 : s.phi2) : ms.soil_porosity[k];
    if (!(storage > 0.0)) {
      print_message(summary_log, "there is a problem with groundwater storage term");
      storage = ms.gw_porosity[k];
    }
    ms.gw_storage[k] = storage;
    ms.gw_head_old[k] = ms.elevgw[k];
  }
  return true;
}

void fit_soil_zone(model_state& ms, std::size_t k) {
  const soil_zone_layers s = soil_zone_layers_of(ms, k);
  const double L = (ms.elevation[k] - ms.elevgw[k]) * 100.0;
  double dh = ms.elevgw[k] - ms.gw_head_old[k];
  double& Z = ms.sm_depth[k];
  if (L <= tiny) {
    if (!in_a_lake(ms, k)) ms.yes_exfil[k] = ms.gw_exfil_any = 1;
    ms.gw_recharge[k] += ms.sm_store[k];
    ms.cum_gw_recharge[k] += ms.sm_store[k];
    Z = ms.sm_store[k] = ms.sm_top_store[k] = ms.sm_low_store[k] = 0.0;
    return;
  }
  if (L < Z) {
    Z = L;
    return;
  }
  if (!(L > Z)) return;
  const double z0 = Z;
  if (L <= s.D) {
    Z = L;
    if (dh < tiny) fill_from_aquifer(ms, k, s, z0, L);
    return;
  }
  Z = s.D;
  if (s.D > z0) {
    if (dh < tiny) fill_from_aquifer(ms, k, s, z0, s.D);
    dh += (s.D - z0) / 100.0;
  }
  const double theta = ms.gw_inf_redist_theta ? ms.gw_inf_redist_theta[k] : 0.0;
  ms.gw_trickery[k] += dh * theta * 100.0;
}

void bound_soil_zone(model_state& ms, std::size_t k) {
  const double Z = ms.sm_depth[k];
  if (!(Z > tiny)) return;
  const soil_zone_layers s = soil_zone_layers_of(ms, k);
  const double theta = ms.sm_store[k] / Z;
  double f = s.phi1, e = s.rho1;
  if (ms.infil_layered) {
    if (Z >= s.D) {
      f = (s.phi1 * s.C + s.phi2 * (s.D - s.C)) / s.D;
      e = (s.rho1 * s.C + s.rho2 * (s.D - s.C)) / s.D;
    } else if (Z > s.C) {
      f = (s.phi1 * s.C + s.phi2 * (Z - s.C)) / Z;
      e = (s.rho1 * s.C + s.rho2 * (Z - s.C)) / Z;
    }
  }
  const auto set_to = [&](double c1, double c2, double excess) {
    if (Z > s.C) {
      ms.sm_top_store[k] = c1 * s.C;
      ms.sm_low_store[k] = c2 * (Z - s.C);
    } else {
      ms.sm_top_store[k] = c1 * Z;
      ms.sm_low_store[k] = 0.0;
    }
    ms.sm_store[k] = ms.sm_top_store[k] + ms.sm_low_store[k];
    ms.gw_recharge[k] += excess * Z;
    ms.cum_gw_recharge[k] += excess * Z;
  };
  if (theta > f)
    set_to(s.phi1, s.phi2, theta - f);
  else if (theta < e)
    set_to(s.rho1, s.rho2, theta - e);
}
