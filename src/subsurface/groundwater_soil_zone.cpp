/*
 * Keeps a cell's soil-moisture zone and the aquifer below it in step as the water table moves. The
 * calls share gw_head_old: set_soil_zone_storage must save the heads there before they move,
 * because settle_heads_on_water and fit_soil_zone measure the movement from it. Settling changes
 * elevgw, so it belongs before the fitting, and bound_soil_zone then works on the depth and stores
 * the fitting leaves. Water crossing the zone's edge is booked in gw_recharge and cum_gw_recharge,
 * positive towards the aquifer, while that of the drained column goes through gw_trickery.
 */
#include "subsurface/groundwater_soil_zone.h"

#include <algorithm>

#include "base/error_record.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_view.h"

namespace {

// Serves as zero both for depths in cm and for a head change in m.
constexpr double tiny = 1e-16;

bool in_a_lake(const groundwater_view& v, std::size_t k) {
  const bool chan = v.channel.chan_lakes_on != 0, oland = v.project.overland_lake_map_on != 0;
  if (!chan && !oland) return false;
  if (chan && v.channel.lake_mask && v.channel.lake_mask[k] > 0) return true;
  return oland && v.olake.oland_lake_new && v.olake.oland_lake_new[k] > 0;
}

// Water g (cm) from the aquifer into the new unsaturated part between the
// old zone depth z0 and the new depth `to`, split between the two parts.
void fill_from_aquifer(const groundwater_view& v, std::size_t k, const soil_zone_layers& s, double z0, double to) {
  // With C = 30, r1 = 0.1 and r2 = 0.2, deepening from 20 to 50 cm takes 1 cm into the top part
  // and 4 cm into the lower, so recharge falls by 5 cm.
  double g1 = 0.0, g2 = 0.0;
  if (z0 < s.C && s.C < to) {
    g1 = s.r1 * (s.C - z0);
    g2 = s.r2 * (to - s.C);
  } else if (s.C <= z0) {
    g2 = s.r2 * (to - z0);
  } else {
    g1 = s.r1 * (to - z0);
  }
  v.soil.sm_top_store[k] += g1;
  v.soil.sm_low_store[k] += g2;
  const double g = g1 + g2;
  v.soil.sm_store[k] += g;
  v.soil.gw_recharge[k] -= g;
  v.soil.cum_gw_recharge[k] -= g;
}

// The water the zone holds between a table risen to `to` and the old zone
// depth z0 goes to the aquifer: each part gives the band it loses at its own
// mean content, and a part the table has wholly taken gives all it holds.
void return_displaced_water(const groundwater_view& v, std::size_t k, const soil_zone_layers& s, double z0,
                            double to) {
  const double top = v.soil.sm_top_store[k], low = v.soil.sm_low_store[k];
  const double upper = std::min(s.C, z0), lower = z0 - upper;
  // The first test also keeps a zone without a lower part from dividing by zero. With upper = 30,
  // z0 = 50, to = 40 and low = 4, half the lower band stays: 2 cm are kept and 2 cm go to the
  // aquifer.
  const double kept_low = to <= upper || !(lower > 0.0) ? 0.0 : low * (to - upper) / lower;
  const double kept_top = to <= 0.0 ? 0.0 : to < upper ? top * to / upper : top;
  v.soil.sm_top_store[k] = kept_top;
  v.soil.sm_low_store[k] = kept_low;
  v.soil.sm_store[k] = kept_top + kept_low;
  const double g = (top - kept_top) + (low - kept_low);
  v.soil.gw_recharge[k] += g;
  v.soil.cum_gw_recharge[k] += g;
}

}  // namespace

double drained_column_water(const soil_record& soil, std::size_t k, double depth_cm) {
  // Without the array the column counts as holding nothing. With D = 100, a table at 250 cm and a
  // content of 0.1 give 15 cm.
  const double theta = soil.gw_inf_redist_theta ? soil.gw_inf_redist_theta[k] : 0.0;
  return std::max(depth_cm - soil_zone_layers_of(soil, k).D, 0.0) * theta;
}

bool set_soil_zone_storage(const groundwater_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const storage_profile p = aquifer_profile_of(v.soil, v.groundwater, v.overland.elevation[k], k);
    double storage = storage_at(p, v.groundwater.elevgw[k]);
    // Written as a negation so that a NaN coefficient is replaced too.
    if (!(storage > 0.0)) {
      print_message(summary_log, "there is a problem with groundwater storage term");
      storage = v.groundwater.gw_porosity[k];
    }
    v.groundwater.gw_storage[k] = storage;
    v.groundwater.gw_head_old[k] = v.groundwater.elevgw[k];
  }
  return true;
}

void settle_heads_on_water(const groundwater_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const int type = v.groundwater.gwbound[k];
    // Fixed heads are not placed by the water that moved, so they stay as they are.
    if (type == 2 || type == 5) continue;
    const storage_profile p = aquifer_profile_of(v.soil, v.groundwater, v.overland.elevation[k], k);
    const double h0 = v.groundwater.gw_head_old[k];
    // Metres of water, not of head: a coefficient of 0.2 and a solved rise of 0.5 m give 0.1 m,
    // which head_holding turns back into a head on the cell's profile.
    const double moved = v.groundwater.gw_storage[k] * (v.groundwater.elevgw[k] - h0);
    v.groundwater.elevgw[k] = head_holding(p, water_held(p, h0) + moved);
  }
}

void fit_soil_zone(const groundwater_view& v, std::size_t k) {
  const soil_zone_layers s = soil_zone_layers_of(v.soil, k);
  const double ground = v.overland.elevation[k];
  const double L = (ground - v.groundwater.elevgw[k]) * 100.0;
  const double L0 = (ground - v.groundwater.gw_head_old[k]) * 100.0;
  const double dh = v.groundwater.elevgw[k] - v.groundwater.gw_head_old[k];
  // The drained column between the zone and the table keeps its retained
  // content; what it gains or gives as the table moves crosses to the aquifer.
  v.groundwater.gw_trickery[k] += drained_column_water(v.soil, k, L0) - drained_column_water(v.soil, k, L);
  // A reference into sm_depth, so the displaced water must be worked out before Z is overwritten.
  double& Z = v.soil.sm_depth[k];
  if (L <= tiny) {
    // A table at the ground counts as exfiltration only outside lakes; the zone is emptied either
    // way.
    if (!in_a_lake(v, k)) v.soil.yes_exfil[k] = v.groundwater.gw_exfil_any = 1;
    return_displaced_water(v, k, s, Z, 0.0);
    Z = 0.0;
    return;
  }
  if (L < Z) {
    return_displaced_water(v, k, s, Z, L);
    Z = L;
    return;
  }
  if (!(L > Z)) return;
  const double z0 = Z;
  // The zone stops at D because drained_column_water accounts for what lies deeper; going further
  // would count that water twice.
  Z = std::min(L, s.D);
  // The zone can also deepen under a risen table if it had been shallower than the table; it then
  // draws nothing from the aquifer here.
  if (Z > z0 && dh < tiny) fill_from_aquifer(v, k, s, z0, Z);
}

void bound_soil_zone(const groundwater_view& v, std::size_t k) {
  const double Z = v.soil.sm_depth[k];
  if (!(Z > tiny)) return;
  const soil_zone_layers s = soil_zone_layers_of(v.soil, k);
  const double theta = v.soil.sm_store[k] / Z;
  // The limits are depth-weighted means of both soils once the zone reaches below C. With C = 30,
  // Z = 50, phi1 = 0.4 and phi2 = 0.3, f = (12 + 6) / 50 = 0.36.
  double f = s.phi1, e = s.rho1;
  if (s.two_soils) {
    if (Z >= s.D) {
      f = (s.phi1 * s.C + s.phi2 * (s.D - s.C)) / s.D;
      e = (s.rho1 * s.C + s.rho2 * (s.D - s.C)) / s.D;
    } else if (Z > s.C) {
      f = (s.phi1 * s.C + s.phi2 * (Z - s.C)) / Z;
      e = (s.rho1 * s.C + s.rho2 * (Z - s.C)) / Z;
    }
  }
  // The excess is signed: a mean content of 0.40 against 0.36 over 50 cm sends 2 cm to the
  // aquifer, and a shortfall lowers the recharge in the same way.
  const auto set_to = [&](double c1, double c2, double excess) {
    if (Z > s.C) {
      v.soil.sm_top_store[k] = c1 * s.C;
      v.soil.sm_low_store[k] = c2 * (Z - s.C);
    } else {
      v.soil.sm_top_store[k] = c1 * Z;
      v.soil.sm_low_store[k] = 0.0;
    }
    v.soil.sm_store[k] = v.soil.sm_top_store[k] + v.soil.sm_low_store[k];
    v.soil.gw_recharge[k] += excess * Z;
    v.soil.cum_gw_recharge[k] += excess * Z;
  };
  if (theta > f)
    set_to(s.phi1, s.phi2, theta - f);
  else if (theta < e)
    set_to(s.rho1, s.rho2, theta - e);
}
