/*
 * Computes how much mass rain, infiltration, surface exchange and decay move in an overland cell.
 * The two cell loops write straight into the caller's rows, while the exchange and decay functions
 * only return an amount for the caller to book. apply_gain and apply_loss later draw such
 * accumulated amounts down into a running mass, both sizing the share through
 * limit_transfer_ratio. Nothing is kept between calls.
 */
#include "transport/ov_contam_kernels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double tiny = 1e-16;

bool skipped(cell_flags skip, int i) { return skip != nullptr && skip[i] != 0; }

}  // namespace

double limit_transfer_ratio(double dt, double L, double a) {
  // With a = 90 and L = 60, dt = 20 gives 30, while dt = 59.6 is within the half second and gives
  // all 90.
  if (dt - L < -0.5 && L > 0.0) return a * dt / L;
  return a;
}

void add_precip_load(int n, double dx, double dt, double conc, const double* rain, const double* contam_depth,
                     cell_flags skip, double* ov_mass, double* ov_conc, double* cell_precip_mass) {
  const double area = dx * dx;
  for (int i = 1; i <= n; ++i) {
    if (skipped(skip, i)) continue;
    const double r = rain[i] / 3600000.0;  // mm/h to m/s
    const double d = r * dt + contam_depth[i];
    const double m = r * conc * area * dt;
    ov_mass[i] += m;
    // A cell with no depth still gains the mass but keeps its former concentration, which avoids
    // dividing by zero.
    if (d > tiny) ov_conc[i] = ov_mass[i] / (d * area);
    cell_precip_mass[i] += m;
  }
}

void infil_constituent_mass(int n, cell_flags skip, const double* ov_depth, const double* infil_volume,
                            double* ov_mass, const double* ov_conc, double* cell_infil_mass,
                            double* cell_soil_infil_mass, double* pool_soil_infil, double& carried_dry) {
  for (int i = 1; i <= n; ++i) {
    double m = 0.0;
    if (skipped(skip, i)) {
      if (cell_infil_mass != nullptr) cell_infil_mass[i] = 0.0;
    } else if (ov_mass[i] > tiny && ov_depth[i] < tiny && infil_volume[i] > tiny) {
      // The water has gone into the soil with all it carried.
      m = ov_mass[i];
      ov_mass[i] = 0.0;
      if (cell_soil_infil_mass != nullptr) cell_soil_infil_mass[i] += m;
      carried_dry += m;
    } else {
      // Without the row nothing is booked for this cell, so the soil pool is passed over too.
      if (cell_infil_mass == nullptr) continue;
      m = ov_conc[i] * infil_volume[i];
      cell_infil_mass[i] += m;
    }
    if (pool_soil_infil != nullptr) pool_soil_infil[i] += m;
  }
}

double infiltrated_share(double mass, double taken, double volume) {
  // The negated tests also send NaN to the zero result.
  if (!(mass > 0.0) || !(taken > 0.0)) return 0.0;
  if (!(volume > tiny)) return mass;
  // expm1 keeps the digits when taken is a tiny part of volume; 10 g with 1 of 2 m3 taken gives
  // about 3.93 g.
  return -mass * std::expm1(-taken / volume);
}

double mixing_layer_conc(double soil_mass_1, double diss_factor_1, double water_depth, double dx) {
  const double volume = water_depth * dx * dx;
  if (!(volume > tiny)) return 0.0;
  return soil_mass_1 * diss_factor_1 / volume;
}

double land_exchange_no_soil(double max_conc, double conc, double k, double dx, double dt, double land_mass) {
  double e = (max_conc - conc) * k * dx * dx * dt;
  if (e <= 0.0) return 0.0;
  return std::min(e, land_mass);
}

double land_exchange_soil(double soil_conc, double conc, double k, double dx, double dt, double soil_mass_1,
                          double ov_mass) {
  double e = (soil_conc - conc) * k * dx * dx * dt;
  if (e > 0.0) return std::min(e, std::max(soil_mass_1, 0.0));
  // With 3 g in the water, e = -5 becomes -3.
  if (ov_mass + e < 0.0) e = -std::max(ov_mass, 0.0);
  return e;
}

double limited_decay(double accumulated, double conc, double k, double depth, double depth_last, double dx,
                     double dt) {
  const double area = dx * dx;
  const double d = accumulated + conc * k * (depth_last + depth) * 0.5 * area * dt;
  // The cap covers the earlier accumulation too, so the result can be lower than the value passed
  // in.
  return std::min(d, std::min(depth, depth_last) * area * conc);
}

double apply_gain(double& acc, double dt, double L, double& M) {
  const double a = limit_transfer_ratio(dt, L, acc);
  // Only a negative gain gets here: M = 3 with a = -5 returns -3, and the unmet 2 is dropped, not
  // carried over.
  if (M + a < 0.0) {
    const double applied = -M;
    M = 0.0;
    acc = 0.0;
    return applied;
  }
  M += a;
  acc -= a;
  return a;
}

double apply_loss(double& acc, double dt, double L, double& M) {
  const double a = limit_transfer_ratio(dt, L, acc);
  if (M - a < 0.0) {
    const double applied = M;
    M = 0.0;
    acc = 0.0;
    return applied;
  }
  M -= a;
  acc -= a;
  return a;
}
