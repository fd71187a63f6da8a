/*
 * Turns the head between water table and surface water into a depth exchanged during one interval,
 * then applies it without overdrawing the surface. Forms A and B share through_zone and differ in
 * units; form C uses aquifer storage when groundwater is simulated.
 */
#include "subsurface/exfiltration.h"

namespace exfiltration {

namespace {

constexpr double cm_h_per_m_s = 360000.0;
constexpr double seconds_per_hour = 3600.0;

// K / L, 0 when there is no layer to cross.
double conductance(double K, double L) { return L > 0.0 ? K / L : 0.0; }

// The upward or leaking depth of forms A and B from the conductance times dt.
double through_zone(double h, double k_dt, double dt, bool groundwater, double leakage_cm_h) {
  if (groundwater) return h > 0.0 ? h * k_dt : leakage(leakage_cm_h, dt);
  const double e = h * k_dt;
  return e < 0.0 ? 0.0 : e;
}

}  // namespace

// A rate of 3.6 cm/h over 100 s gives -0.001 m.
double leakage(double rate_cm_h, double dt) { return -rate_cm_h / cm_h_per_m_s * dt; }

double form_a(double h, double K, double L, double dt, bool groundwater, double leakage_cm_h) {
  return through_zone(h, conductance(K, L) * dt, dt, groundwater, leakage_cm_h);
}

double form_b(double h, double K1_cm_h, double L_cm, double dt, bool groundwater, double leakage_cm_h) {
  // The cm cancel and dt becomes hours, so the result keeps the metres of h.
  return through_zone(h, conductance(K1_cm_h, L_cm) * dt / seconds_per_hour, dt, groundwater, leakage_cm_h);
}

double form_c(double h, double dt, bool groundwater, double dt_gw, double storage, double avgks, double totaldz,
              double leakage_cm_h) {
  // Spreads the release over the groundwater step: h 0.1, dt 10, dt_gw 100 and storage 0.2 give
  // 0.002 m.
  if (groundwater) return h > 0.0 && dt_gw > 0.0 ? h * dt / dt_gw * storage : leakage(leakage_cm_h, dt);
  return h * conductance(avgks, totaldz) * dt / seconds_per_hour;
}

double apply(double e, double& depth) {
  if (-e > depth) {
    e = -depth;
    depth = 0.0;
  } else {
    depth += e;
  }
  return e;
}

}  // namespace exfiltration
