/*
 * Moves sediment within one cell between parent soil, loose deposit and suspension, and works out
 * what a face can carry, what settles and how many sub-steps an interval needs. Splash and flow
 * detachment each weigh a potential volume against the loose deposit, then pass it to one of two
 * shared movers. These change the caller's arrays in place and add to the eroded volumes, so the
 * caller must clear those between steps. No state is kept between calls.
 */
#include "transport/erosion_kernels.h"

#include <cmath>

namespace {

constexpr double soil_density = 2645.23;        // kg per m3 of solids
constexpr double water_unit_weight = 9792.342;  // N/m3

// Moves E of parent soil, split by the class fractions, and the whole loose
// deposit into suspension.
void erode_parent_soil(const erosion_cell& c, double E) {
  // Volume is conserved in each class: with E 2, a share of 0.25 and 0.1 loose, suspension gains
  // 0.6, the parent balance drops by 0.5 and the deposit empties. E of 0 still lifts the deposit.
  for (int k = 1; k <= c.n; ++k) {
    double* v = c.vol[k];
    const double from_soil = E * c.frac[k][1];
    const double a = from_soil + v[3];
    v[2] += a;
    v[3] = 0.0;
    v[1] -= from_soil;
    c.eroded[k] += a;
    c.eroded[0] += a;
  }
}

// Moves D of the loose deposit L into suspension, each class by its share.
void lift_deposit(const erosion_cell& c, double D, double L) {
  // L must be the deposit's total, above 0 and not below D. Deposits of 3 and 1 with D 2 give up
  // 1.5 and 0.5.
  for (int k = 1; k <= c.n; ++k) {
    double* v = c.vol[k];
    const double a = v[3] / L * D;
    v[3] -= a;
    v[2] += a;
    c.eroded[k] += a;
    c.eroded[0] += a;
  }
}

double loose_deposit(const erosion_cell& c) {
  double L = 0.0;
  for (int k = 1; k <= c.n; ++k) L += c.vol[k][3];
  return L;
}

}  // namespace

splash_band rain_splash_band(double I) {
  // A rate on a limit belongs to the band above it: 10 takes the second pair.
  if (I < 10.0) return {2.69e-8, 1.6896};
  if (I < 50.0) return {3.75e-8, 1.5545};
  if (I < 100.0) return {6.12e-8, 1.4242};
  return {1.175e-7, 1.2821};
}

void rain_detachment(const erosion_cell& cell, double I, double h, double K, double dt, double dx) {
  if (!(I > 1e-16)) return;
  const double hc = 0.00124 * std::pow(I, 0.182);
  // The exponent is 0 at h = hc, so damping starts from 1 without a jump; at twice hc it is about
  // 0.37.
  const double damping = h > hc ? std::exp(1.0 - h / hc) : 1.0;
  const splash_band band = rain_splash_band(I);
  const double D = damping * K * std::pow(I, band.p) * band.k * dt * dx * dx / soil_density;
  const double L = loose_deposit(cell);
  if (L > 1e-16 && L > D) {
    lift_deposit(cell, D, L);
  } else if (!cell.channel_cell) {
    // Only the excess comes from parent soil, as the mover lifts the deposit too: D 5 and L 2 take
    // 3 from the soil, 5 in all.
    erode_parent_soil(cell, D > L ? D - L : 0.0);
  }
}

void flow_detachment(const erosion_cell& cell, double S, double h, double coef, double expo, double crit, double dt,
                     double dx) {
  if (!(h > 1e-16 && S > 1e-16)) return;
  const double tau = h * water_unit_weight * S;
  const double L = loose_deposit(cell);
  const double D = std::pow(tau, expo) * coef * dt * dx * dx / soil_density;
  // The test also keeps a negative base out of the power.
  const double B = tau > crit ? std::pow(tau - crit, expo) * coef : 0.0;
  if (L <= D) {
    if (cell.channel_cell) return;
    // D is above 0 here unless the loose deposit is empty too (L = D = 0).
    const double share = D > 0.0 ? 1.0 - L / D : 1.0;
    erode_parent_soil(cell, share * B * dt * dx * dx / soil_density);
  } else {
    lift_deposit(cell, D, L);
  }
}

double ov_transport_capacity(const capacity_inputs& in, double S, double h, double q, double dt, double dx) {
  if (q < 1e-16 || h < 1e-16) return 0.0;
  const double V = q / h;
  const double VS = V * S;
  if (in.tc_crit > VS || VS <= 1e-16) return 0.0;
  const double tau = h * water_unit_weight * S;
  const double X = (VS - in.tc_crit) / VS;
  const double W = dt * dx / soil_density;
  switch (in.method) {
    case 1: {
      double total = 0.0;
      for (int k = 1; k <= in.n; ++k) total += in.vol[k][2];
      // Stored before the zero test, so an empty suspension also updates the total.
      in.vol[0][2] = total;
      if (!(total > 1e-16)) return 0.0;
      double sum = 0.0;
      for (int k = 1; k <= in.n; ++k) {
        const double f = in.vol[k][2] / total;
        in.frac[k][2] = f;
        const double g1 = in.spec_grav[k] - 1.0;
        sum += f * 0.05 * dx * V * V * std::pow(S * h, 1.5) / (g1 * g1 * (in.part_diam[k] / 1000.0) * std::sqrt(9.81));
      }
      return sum * in.sed_K * dt;
    }
    case 2: return 1.7e8 * std::pow(S, 1.6667) * std::pow(q, 2.035) * in.sed_K * W * X;
    case 3: return std::pow(tau * V, in.tc_exp) * in.tc_coeff * W * X;
    case 4: return std::pow(std::pow(tau * V, 1.5), in.tc_exp) * in.tc_coeff * W * X;
    case 5: return std::pow(VS, in.tc_exp) * in.tc_coeff * W * X;
    case 6: return std::pow(tau, in.tc_exp) * in.tc_coeff * W * X;
    default: return q;
  }
}

double settled_share(double vs, double h, double tau) {
  if (!(h > 1e-16)) return 1.0;
  if (!(vs > 0.0) || !(tau > 0.0)) return 0.0;
  // expm1 keeps precision when little settles. Falling 0.1 m in 0.1 m of water settles about 0.63.
  return -std::expm1(-vs * tau / h);
}

int erosion_substeps(double dt, double longest, int most) {
  if (!(dt > 0.0) || !(longest > 0.0) || most <= 1) return 1;
  // The tiny reduction stops rounding from adding a step when dt is a whole multiple.
  const double count = std::ceil(dt / longest * (1.0 - 1e-12));
  // Compared as a double, so a huge count is capped before the cast. The cap wins over the longest
  // step.
  return count >= most ? most : count < 1.0 ? 1 : static_cast<int>(count);
}
