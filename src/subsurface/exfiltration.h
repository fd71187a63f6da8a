// Exfiltration: groundwater returned to the surface where the water table
// reaches the ground, in the three forms of the soil methods. Pure
// functions: each gives the depth (m) the interval moves up into the cell's
// surface water (negative: surface water leaking down).
#pragma once

namespace exfiltration {

// Head of the water table over the water surface: elevgw - (surface + depth), m.
inline double head_above_surface(double elevgw, double surface, double depth) { return elevgw - (surface + depth); }

// Leakage out of the surface water over dt seconds at a rate given in cm/h.
double leakage(double rate_cm_h, double dt);

// Redistribution method: head h (m) over the soil-moisture depth L (m) at the
// conductivity K (m/s). With groundwater the negative case leaks at the
// leakage rate (cm/h); without, it is 0.
double form_a(double h, double K, double L, double dt, bool groundwater, double leakage_cm_h);

// Three-layer method: the same with the layer-1 conductivity K1 (cm/h) over
// L = D1 + D2 (cm) and dt in hours.
double form_b(double h, double K1_cm_h, double L_cm, double dt, bool groundwater, double leakage_cm_h);

// Richards method: with groundwater, h dt / dt_gw S for h > 0 (S the cell's
// aquifer storage) and the leakage otherwise; without, h avgks / totaldz
// dt / 3600, not clipped.
double form_c(double h, double dt, bool groundwater, double dt_gw, double storage, double avgks, double totaldz,
              double leakage_cm_h);

// Applies e to the depth: a loss larger than the depth takes the depth.
// Returns the depth actually moved (e, or -depth).
double apply(double e, double& depth);

}  // namespace exfiltration
