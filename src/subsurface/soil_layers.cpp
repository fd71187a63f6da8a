/*
 * Turns the water held in a cell's upper and lower stores into the water contents of its two or
 * three layers, dividing water by the thickness it fills and counting soil below the water table
 * as saturated. layer_moisture gives one layer, using the cell's own depths and single porosity;
 * distribute_soil_layers fills all layers at once from the soil type's two saturated contents.
 * Both count layers from 1 and take the stores in cm but L in m.
 */
#include "subsurface/soil_layers.h"

#include <algorithm>
#include <cstdio>

double layer_moisture(int j, int n, const layer_stores& s, std::span<const double> L) {
  const double Su = s.top_store, Sl = s.low_store, D1 = s.D1, Ds = s.Ds, Dm = s.Dm, phi = s.porosity;
  double theta = 0.0;
  if (!s.water_table) {
    if (j == 1) theta = Su / D1;
    // With two layers, a lower zone of no thickness would mean dividing by zero, so layer 2 then
    // takes the upper store's content.
    if (j == 2) theta = n == 3 || Ds - D1 < 1e-16 ? Su / D1 : Sl / (Ds - D1);
    if (j == 3) theta = Sl / (Ds - D1);
  } else {
    const double z = s.surface - s.elevgw;
    if (z <= 1e-16) return j >= 1 && j <= 3 ? phi : 0.0;
    // A layer of `water` (m) down to `bottom` (m): saturated when the table
    // stands above `saturated_from`, partly below the table above `bottom`.
    auto partly_saturated = [&](double water, double bottom, double saturated_from, double thickness) {
      if (z < bottom) return z < saturated_from ? phi : (water + (bottom - z) * phi) / thickness;
      return water / thickness;
    };
    if (j == 1) {
      theta = (Dm / D1 * Su / 100.0 + std::max(0.0, Dm / 100.0 - z) * phi) / (Dm / 100.0);
    } else if (j == 2 && (n == 3 || D1 - Dm > 1e-16)) {
      theta = partly_saturated((D1 - Dm) * Su / D1 / 100.0, D1 / 100.0, Dm / 100.0, L[2]);
    } else if (j == 2) {
      theta = partly_saturated(Sl / 100.0, Ds / 100.0, D1 / 100.0, L[2]);
    } else if (j == 3) {
      theta = partly_saturated(Sl / 100.0, Ds / 100.0, D1 / 100.0, L[3]);
    }
  }
  if (theta > 1.0) std::printf("oy");
  return theta;
}

void distribute_soil_layers(const layer_stores& s, const soil_params& soil, int n, std::span<const double> L,
                            std::span<double> out) {
  const auto& v = soil.values;
  const double phi1 = v[7], phi2 = v[8];
  const double Su = s.top_store, Sl = s.low_store;
  const double a = s.water_table ? 100.0 * (s.surface - s.elevgw) : v[22] + v[23] + 1.0;
  const double T1 = 100.0 * L[1], T2 = 100.0 * L[2], T3 = n == 3 ? 100.0 * L[3] : 0.0;
  if (a <= 1e-16) {
    out[1] = phi1;
    out[2] = n == 3 ? phi1 : phi2;
    if (n == 3) out[3] = phi2;
    return;
  }
  if (n == 2) {
    out[1] = (Su + std::max(0.0, T1 - a) * phi1) / T1;
    if (a < T1)
      out[2] = phi2;
    else if (a < T1 + T2)
      out[2] = ((T1 + T2 - a) * phi2 + Sl) / T2;
    else
      out[2] = Sl / T2;
    return;
  }
  // Su is spread evenly over the unsaturated part of the top two layers. With T1 = 10, T2 = 20, a
  // = 20 and Su = 4, out[1] is 0.2, and layer 2 gets (10 * phi1 + 10 * 0.2) / 20.
  if (a > T1 + T2)
    out[1] = Su / (T1 + T2);
  else if (a < T1)
    out[1] = (Su + (T1 - a) * phi1) / T1;
  else
    out[1] = Su / a;
  if (a < T1)
    out[2] = phi1;
  else if (a < T1 + T2)
    out[2] = ((T1 + T2 - a) * phi1 + (a - T1) * Su / a) / T2;
  else
    out[2] = Su / (T1 + T2);
  if (a < T1 + T2)
    out[3] = phi2;
  else if (a < T1 + T2 + T3)
    out[3] = ((T1 + T2 + T3 - a) * phi2 + Sl) / T3;
  else
    out[3] = Sl / T3;
}
