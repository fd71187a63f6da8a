/*
 * Evaporates ponded water first, then soil water, and drains the soil downward, one cell at a
 * time. draw_et_zone splits the zone's depth into an upper and a lower layer, asks
 * cell_evapotranspiration what the cell loses, takes drainage from zone_drainage, and lets
 * bound_store settle the stores. Whatever a store cannot hold or lacks goes into the drainage, so
 * infiltration, evapotranspiration, storage change and bottom drainage balance. The upper layer
 * must be settled before the lower one, which receives its corrected drainage. Depths inside are
 * in cm, while surface water, infiltration input and the totals are in m.
 */
#include "subsurface/et_zone.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double tiny = 1e-16;

// Share of the demand a layer can meet from its store (Penman-Monteith:
// between wilting point and field capacity).
double penman_factor(double store, double field, double wilt) {
  // Testing in this order keeps the division below from meeting a zero span: if field is not above
  // wilt, one of the two returns applies. With field 30, wilt 10 and store 20 the factor is 0.5.
  if (store >= field) return 1.0;
  if (store <= wilt) return 0.0;
  return (store - wilt) / (field - wilt);
}

// Water taken from the upper (et1) and lower (et2) layer, in cm; surface water is booked
// separately in the totals.
struct cell_et {
  double et1 = 0.0, et2 = 0.0;
};

// Evapotranspiration of one cell's surface water and zone (step 2).
cell_et cell_evapotranspiration(int i, double dt, const et_zone_switches& s, et_zone_arrays& a,
                                const zone_soil& soil, double d1, double d2, bool two, double inf_cm,
                                et_zone_totals& t) {
  cell_et e;
  double demand = 0.0;
  const double sw = a.ov_depth[i] * 100.0;
  if (sw > 1e-14) {
    const double want = dt * a.pet_rate[i];
    // Ponded water that covers the whole demand spares the soil, so both layer amounts return as
    // 0.
    if (want <= sw) {
      a.ov_depth[i] -= want / 100.0;
      if (a.surf_et_acc) a.surf_et_acc[i] += want;
      t.surface_et += want / 100.0;
      return e;
    }
    a.ov_depth[i] = 0.0;
    if (a.surf_et_acc) a.surf_et_acc[i] += sw;
    t.surface_et += sw / 100.0;
    // Only the unmet rest falls on the soil: a demand of 0.5 cm over 0.2 cm of water leaves 0.3
    // cm.
    demand = want - sw;
  } else {
    demand = dt * a.et_demand_rate[i];
  }
  if (!(demand > tiny)) return e;

  const double z = a.sm_depth[i];
  const double top = a.sm_top_store[i], low = a.sm_low_store[i];
  // Stores at residual content, field capacity and wilting point, as depths in cm comparable with
  // top and low.
  const double r1 = soil.upper.tr * d1, f1s = soil.upper.tf * d1, v1 = soil.upper.tw * d1;
  const double r2 = soil.lower.tr * d2, f2s = soil.lower.tf * d2, v2 = soil.lower.tw * d2;
  double f1 = 0.0, f2 = 0.0;
  if (z < tiny) {
    f1 = f2 = 1.0;
  } else if (s.penman) {
    f1 = penman_factor(top, f1s, v1);
    if (two) f2 = penman_factor(low, f2s, v2);
  } else if (top > r1) {
    // Without penman the upper store alone sets the factor for both layers, and at or below its
    // residual content neither layer gives water.
    f1 = f1s > 0.0 ? top / f1s : 1.0;
    if (two) f2 = f1;
  }
  f1 = std::min(f1, 1.0);
  f2 = std::min(f2, 1.0);
  if (!two) {
    f2 = 0.0;
  } else {
    // Weighting by thickness splits one demand over two layers, so together they cannot exceed it:
    // 30 cm of a 100 cm zone carries at most 0.3 of the demand.
    f1 *= d1 / z;
    f2 *= d2 / z;
  }
  e.et1 = demand * f1;
  // The upper layer may give what it holds above residual plus the infiltration about to be added.
  // With store 5, residual 4, infiltration 1 and a request of 3, the shortfall is 2 and the
  // request drops to 2.
  const double short1 = r1 - (top - e.et1);
  if (short1 > 0.0 && short1 > inf_cm) e.et1 -= short1 - inf_cm;
  e.et2 = demand * f2;
  const double short2 = r2 - (low - e.et2);
  if (two && short2 > 0.0) e.et2 -= short2;
  // A store already below residual would otherwise turn the cut into a negative
  // evapotranspiration.
  e.et1 = std::max(e.et1, 0.0);
  e.et2 = std::max(e.et2, 0.0);
  return e;
}

// Keeps a store within [low, high], moving the excess or shortfall into the drainage.
void bound_store(double& store, double& drain, double low, double high) {
  if (store > high) {
    drain += store - high;
    store = high;
  } else if (store < low) {
    // A shortfall is charged to the drainage, which can turn negative and then stands for water
    // coming up from below.
    drain -= low - store;
    store = low;
  }
}

}  // namespace

double zone_saturation(double t, const zone_layer& l) {
  const double span = l.ts - l.tr;
  if (!(span > 0.0)) return 0.0;
  return std::clamp((t - l.tr) / span, 0.0, 1.0);
}

double zone_drainage(const zone_soil& s, bool upper, bool two, double t, double dt) {
  const zone_layer& l = upper ? s.upper : s.lower;
  if (!s.layered) {
    // Nothing drains at or below field capacity. Above it the conductivity falls steeply with
    // saturation: at pore index 1 the exponent is 5, so half saturation leaves about 3 percent.
    if (!(t > l.tf) || !(s.pore_index > 0.0)) return 0.0;
    return std::pow(zone_saturation(t, l), 3.0 / s.pore_index + 2.0) * s.ks_m_s * dt * 100.0;
  }
  if (!(t - l.tf >= tiny)) return 0.0;
  const double se = zone_saturation(t, l);
  auto rate = [&](int k) {
    return s.lambda[k] > 0.0 ? s.ks_cm_h[k] * std::pow(se, 3.0 / s.lambda[k] + 2.0) : 0.0;
  };
  // The upper layer drains through the second soil layer, the lower through the third.
  const int k = upper ? 1 : 2;
  // Where the next soil layer is present, the rate is the geometric mean of both layers'
  // conductivities at the draining layer's saturation, so a zero rate in either stops the flow.
  double r = rate(k);
  if (upper ? two : s.third) r = std::sqrt(r * rate(k + 1));
  return r * dt / 3600.0;
}

et_zone_totals draw_et_zone(int n, double dt, const et_zone_switches& s, et_zone_arrays& a, zone_soil_of soil_of,
                            const void* context) {
  et_zone_totals t;
  // Missing rate arrays switch off evapotranspiration only; infiltration and drainage still run.
  const bool evapotranspire = s.long_term && a.pet_rate != nullptr && a.et_demand_rate != nullptr;
  for (int i = 1; i <= n; ++i) {
    if (a.lakes.in_lake(i)) continue;
    const zone_soil soil = soil_of(context, i);
    const double z = a.sm_depth[i];
    const bool two = z > soil.top;
    const double d1 = two ? soil.top : z, d2 = two ? z - soil.top : 0.0;
    const double inf = a.inf_since_et[i] * 100.0;

    cell_et e;
    const bool dry = a.rain_rate == nullptr || a.rain_rate[i] <= tiny;
    const bool bare = a.snow_swe == nullptr || a.snow_swe[i] < tiny;
    if (evapotranspire && dry && bare) e = cell_evapotranspiration(i, dt, s, a, soil, d1, d2, two, inf, t);
    const double soil_et = e.et1 + e.et2;
    t.et_depth += soil_et / 100.0;

    // With the water table at the surface, soil evapotranspiration is drawn from the aquifer as
    // negative recharge; the stores and inf_since_et stay as they are.
    if (a.yes_exfil[i] == 1) {
      a.gw_recharge[i] -= soil_et;
      a.cum_gw_recharge[i] -= soil_et;
      t.exfil_et += soil_et / 100.0;
      continue;
    }
    double drain1 = 0.0, bottom = 0.0;
    // A zone without thickness cannot store water, so infiltration passes straight to recharge.
    // This branch also keeps the divisions by d1 away from zero.
    if (z < tiny) {
      a.yes_exfil[i] = 1;
      a.gw_recharge[i] -= soil_et;
      a.cum_gw_recharge[i] -= soil_et;
      t.exfil_et += soil_et / 100.0;
      drain1 = bottom = inf;
    } else {
      const double t1 = a.sm_top_store[i] / d1;
      // A saturated layer hands on what enters it instead of draining by conductivity.
      drain1 = t1 >= soil.upper.ts ? inf : zone_drainage(soil, true, two, t1, dt);
      double drain2 = 0.0;
      if (two) {
        const double t2 = a.sm_low_store[i] / d2;
        drain2 = t2 >= soil.lower.ts ? drain1 : zone_drainage(soil, false, two, t2, dt);
        // The upper layer may not deliver faster than the lower one drains when the third soil
        // layer is reached.
        if (soil.layered && soil.third && drain1 > drain2) drain1 = drain2;
      }
      a.sm_top_store[i] += inf - drain1 - e.et1;
      // Example: store 10, infiltration 2, drainage 0.5, evapotranspiration 0.3 and limit 10.5
      // give 11.2, so 0.7 moves on and the drainage becomes 1.2.
      bound_store(a.sm_top_store[i], drain1, soil.upper.tr * d1, soil.upper.ts * d1);
      a.sm_store[i] = a.sm_top_store[i];
      if (two) {
        a.sm_low_store[i] += drain1 - drain2 - e.et2;
        bound_store(a.sm_low_store[i], drain2, soil.lower.tr * d2, soil.lower.ts * d2);
        a.sm_store[i] += a.sm_low_store[i];
        bottom = drain2;
      } else {
        bottom = drain1;
      }
    }
    a.gw_recharge[i] += bottom;
    a.cum_gw_recharge[i] += bottom;
    a.sm_drain_acc[i] += bottom;
    if (a.sm_top_drain_acc) a.sm_top_drain_acc[i] += drain1;
    t.inf_depth += inf / 100.0;
    t.bottom_drain += bottom / 100.0;
    // Cleared once booked, so the next step does not count the same infiltration again.
    a.inf_since_et[i] = 0.0;
  }
  // The loop summed soil losses only; surface evaporation joins here once.
  t.et_depth += t.surface_et;
  return t;
}
