/*
 * Advances Green-Ampt infiltration over one interval for a uniform or a three-layer soil. Both
 * cell updates build a deficit head, let solve_cumulative find the cumulative infiltration at the
 * interval's end, and turn it into a capacity that is then limited by the water available. The
 * cumulative value they return grows by the water actually taken, not to the solver's result, so
 * it matches the loss of surface depth.
 */
#include "subsurface/green_ampt.h"

#include <cmath>
#include <limits>

#include "base/convergence.h"

namespace green_ampt {

namespace {

constexpr double seconds_per_hour = 3600.0;
constexpr double cm_per_m = 100.0;
constexpr double cm_h_per_m_s = 360000.0;

double residual(double F, double F0, double G, double K_dt) { return G * std::log((G + F) / (G + F0)) + K_dt - F + F0; }

}  // namespace

newton_result solve_cumulative(double F0, double G, double K_dt, double first_step, double tolerance, stop_test test,
                               int max_iterations) {
  newton_result out;
  if (!(G > 0.0)) {
    out.F = F0 + K_dt;
    return out;
  }
  // The step off F0 matters when F0 is 0: the derivative is zero there and the Newton division
  // would fail.
  double F = F0 + first_step;
  double R = residual(F, F0, G, K_dt);
  // Only this test can accept the starting value with no update made.
  if (test == stop_test::after_update && within_tolerance(R, tolerance)) {
    out.F = F;
    return out;
  }
  // The last iterate whose residual is a number: what a failed solve keeps.
  double kept = std::isfinite(R) ? F : F0;
  while (true) {
    if (out.iterations >= max_iterations || !std::isfinite(R)) {
      out.converged = false;
      F = kept;
      break;
    }
    // Derivative of the residual with respect to F; it is negative for positive F.
    const double D = G / (G + F) - 1.0;
    F -= R / D;
    out.iterations += 1;
    const double before = R;
    R = residual(F, F0, G, K_dt);
    if (std::isfinite(R)) kept = F;
    const double judged = test == stop_test::before_update ? before : R;
    // A step that meets the tolerance but lands on an unusable residual does not count; the next
    // pass ends it with the kept value.
    if (within_tolerance(judged, tolerance) && std::isfinite(R)) break;
  }
  out.F = F;
  return out;
}

double ponding_time(double G, double K, double r) {
  if (!(r > K)) return std::numeric_limits<double>::infinity();
  // With G 3, K 1 and r 2 ponding starts after 1.5.
  return G * K / ((r - K) * r);
}

cell_update plain_cell(double depth, double K, double G, double F0, double dt, double area_factor) {
  cell_update out;
  out.cum_inf = F0;
  if (depth < 1e-16) return out;  // depth, rate 0
  const newton_result n = solve_cumulative(F0, G, K * dt, 0.001, 1e-6, stop_test::before_update);
  out.iterations = n.iterations;
  out.converged = n.converged;
  double f = n.F > 1e-16 ? K * (1.0 + G / n.F) : K;
  f *= area_factor;
  // If the capacity exceeds the supply, the rate falls to what empties the cell: 0.002 m against a
  // capacity of 0.003 m infiltrates 0.002 m.
  if (depth <= f * dt) {
    f = depth / dt;
    out.depth = 0.0;
  } else {
    out.depth = depth - f * dt;
  }
  out.cum_inf = F0 + f * dt;
  out.rate_cm_h = f * cm_h_per_m_s;
  return out;
}

double passed_front(double F, double deficit, double to_table) {
  if (!(to_table > 0.0) || !(deficit > 0.0)) return std::fmax(F, 0.0);
  return std::fmax(F - deficit * to_table, 0.0);
}

double wetted_content(double theta_i, double phi, double held, double layer) {
  if (!(layer > 0.0)) return theta_i;
  // For theta_i 0.1, held 0.05 and layer 0.25 the content is 0.3, provided phi is not lower.
  return std::fmin(phi, theta_i + held / layer);
}

cell_update layered_cell(double depth, const layered_soil& soil, const double theta[3], double cum_inf,
                         double wetdep, double dt, bool area_on, double area_factor) {
  cell_update out;
  out.depth = depth;
  out.cum_inf = cum_inf;
  out.wetdep = wetdep;
  if (depth < 1e-16) return out;

  const double dt_h = dt / seconds_per_hour;
  double deficit[3];
  for (int j = 0; j < 3; ++j) {
    deficit[j] = soil.phi[j] - theta[j];
    // The deficits are divisors below, so an exactly full layer is given one percent of its
    // porosity.
    if (deficit[j] == 0.0) deficit[j] = 0.01 * soil.phi[j];
  }
  const double D1 = soil.D1, D2 = soil.D2;
  const double Fc = cum_inf * cm_per_m;
  const double dc = depth * cm_per_m;

  // The layer holding the wetting front and the mean conductivity of the
  // wetted layers above it.
  double K_mean = soil.K[0], front_deficit = deficit[0], Hc = soil.Hc[0];
  if (wetdep > D1 + D2) {
    const double H = std::fmax(0.0, (Fc - (D2 * deficit[1] + D1 * deficit[0])) / deficit[2]);
    K_mean = (D1 + D2 + H) / (D2 / soil.K[1] + D1 / soil.K[0] + H / soil.K[2]);
    front_deficit = deficit[2];
    Hc = soil.Hc[2];
  } else if (wetdep > D1) {
    // H is the wetted part of the front's layer. With D1 10, deficits 0.2 and 0.1 and Fc 3 it is
    // 10 cm; conductivities 2 and 1 then average harmonically to 1.33.
    const double H = std::fmax(0.0, (Fc - D1 * deficit[0]) / deficit[1]);
    K_mean = (H + D1) / (H / soil.K[1] + D1 / soil.K[0]);
    front_deficit = deficit[1];
    Hc = soil.Hc[1];
  }

  const double G = front_deficit * Hc;
  const newton_result n = solve_cumulative(Fc, G, K_mean * dt_h, 0.1, 1e-4, stop_test::after_update);
  out.iterations = n.iterations;
  out.converged = n.converged;
  const double Fn = n.F;

  // Converts the infiltrated depth into a front depth, layer by layer: Fn 3 with the same values
  // first gives 15, beyond D1, and is corrected to 20.
  double z = Fn / deficit[0];
  if (z > D1) z = (Fn - D1 * deficit[0]) / deficit[1] + D1;
  if (z > D1 + D2) z = (Fn - (D2 * deficit[1] + D1 * deficit[0])) / deficit[2] + D1 + D2;

  double Q = Fn > 0.0 ? (G / Fn + 1.0) * K_mean : K_mean;
  if (area_on && area_factor < 1.0) Q *= area_factor;

  double rate = Q;
  if (dt_h * Q > dc) {
    rate = dc / dt_h;
    out.depth = 0.0;
    // When supply runs out before capacity, the front advances only by the water taken divided by
    // its layer's deficit, since z assumes the full solution.
    out.wetdep = wetdep + dt_h * rate / front_deficit;
  } else {
    out.depth = depth - dt_h * Q / cm_per_m;
    out.wetdep = z;
  }
  out.cum_inf = cum_inf + dt_h * rate / cm_per_m;
  out.rate_cm_h = rate;
  return out;
}

}  // namespace green_ampt
