/*
 * Advances one cell's infiltration by comparing the supply rate depth / dt with the conductivity.
 * A supply below it enters whole while the profile redistributes; a larger one is limited by the
 * explicit capacity, and what cannot enter stays in depth. The step markers and the two
 * infiltration depths in redist_state carry the history of pulses, so calls must follow the
 * event's step order.
 */
#include "subsurface/green_ampt_redist.h"

#include <algorithm>
#include <cmath>

#include "subsurface/green_ampt.h"

namespace green_ampt {

namespace {

constexpr double cm_h_per_m_s = 360000.0;

double clamp_content(double theta, double low, double high) { return std::min(std::max(theta, low), high); }

// Drainage and capillary terms of the redistribution rate of theta_0.
double redistribution_loss(const redist_soil& s, double theta_i, double theta_0, double P) {
  const double b = 2.0 / s.lambda + 3.0;
  const double se_i = effective_saturation(theta_i, s.theta_r, s.phi);
  const double se_0 = effective_saturation(theta_0, s.theta_r, s.phi);
  const double G = capillary_drive(s, theta_i, theta_0);
  return s.K * std::pow(se_i, b) + s.K * std::pow(se_0, b) + s.K * G * (theta_0 - theta_i) / P;
}

}  // namespace

double effective_saturation(double theta, double theta_r, double phi) { return (theta - theta_r) / (phi - theta_r); }

double capillary_drive(const redist_soil& s, double theta_i, double theta_0) {
  const double a = 1.0 / s.lambda + 3.0;
  const double se_i = effective_saturation(theta_i, s.theta_r, s.phi);
  // A saturated start would make the denominator below zero.
  if (se_i >= 1.0) return s.Hc;
  const double se_0 = effective_saturation(theta_0, s.theta_r, s.phi);
  const double si_a = std::pow(se_i, a);
  return s.Hc * (std::pow(se_0, a) - si_a) / (1.0 - si_a);
}

// Solves f = K (1 + deficit Hc / F) with F taken at mid-interval, Fe + f dt / 2. That is a
// quadratic in f, and the positive root is returned; it stays finite at Fe = 0.
double explicit_capacity(double K, double deficit, double Hc, double Fe, double dt) {
  const double A = dt * K - 2.0 * Fe;
  return (A + std::sqrt(A * A + 8.0 * dt * K * (deficit * Hc + Fe))) / (2.0 * dt);
}

void redist_cell(redist_state& st, const redist_soil& s, double theta_i, double& depth, double dt, int step,
                 bool exfil, double area_factor) {
  const int c = step;
  const double phi = s.phi;
  double& th0 = st.theta_wet;
  double& F = st.cum_inf;
  double& P = st.pulse_inf;
  if (c <= 1) {
    th0 = theta_i;
    st.theta_top = theta_i;
  }
  if (exfil) {
    th0 = phi;
    return;
  }
  const double r = depth / dt;
  const double Ke = s.K * area_factor;

  // Everything enters while the supply stays below the capacity.
  if (st.iter_i_less_k == c - 1 && Ke >= r) {
    st.rate_cm_h = r * cm_h_per_m_s;
    F += depth;
    depth = 0.0;
    // Marking the step keeps this branch open for the next one. One step that misses it closes it
    // for the rest of the event.
    st.iter_i_less_k = c;
    st.theta_top = theta_i;
    return;
  }

  if (Ke > r) {  // supply below the capacity: the profile redistributes
    if (st.no_wat_prof == 1) {
      th0 = phi;
      st.no_wat_prof = 0;
    }
    if (st.no_wat_prof == 2) {
      // Merges the two fronts into one profile holding the same water. With theta_i 0.1, th0 0.3,
      // phi 0.5, F 0.04 and P 0.03 the new content is (0.6 * 0.01 + 0.2 * 0.03) / 0.04 + 0.1 =
      // 0.4.
      if (F > 0.0) th0 = ((th0 + phi - 2.0 * theta_i) * (F - P) + (th0 - theta_i) * P) / F + theta_i;
      st.no_wat_prof = 0;
      th0 = std::min(th0, phi);
    }
    st.rate_cm_h = r * cm_h_per_m_s;
    const double sum = depth + F;
    if (sum < 0.0) {
      F = P = depth = 0.0;
      st.theta_top = theta_i;
      return;
    }
    F = P = sum;
    if (th0 == theta_i || !(P > 0.0)) {
      st.iter_n = c;
      st.theta_top = th0;
      depth = 0.0;
      return;
    }
    th0 += dt * (th0 - theta_i) / P * (r - redistribution_loss(s, theta_i, th0, P));
    th0 = clamp_content(th0, theta_i, phi);
    st.iter_n = c;
    st.theta_top = th0;
    depth = 0.0;
    return;
  }

  // Supply at or above the capacity: ponding is possible.
  double Fe = F;
  double deficit = phi - theta_i;
  if (st.iter_n > 0 && st.no_wat_prof != 1) {
    st.no_wat_prof = 1;
    if (P / th0 > (F - P) / std::max(phi - th0, 1e-20)) {
      // The new front is still shallower than the redistributed one, so it is followed alone: its
      // infiltration is F - P and its deficit phi - th0.
      st.no_wat_prof = 2;
      if (P > 0.0) th0 += dt * (th0 - theta_i) / P * (-redistribution_loss(s, theta_i, th0, P));
      th0 = clamp_content(th0, theta_i, phi);
      Fe = F - P;
      deficit = phi - th0;
    }
  }
  double f = explicit_capacity(s.K, deficit, s.Hc, Fe, dt) * area_factor;
  if (f >= r) {
    f = r;
    if (st.iter_pond_1 == 0 && st.iter_n == 0) {
      // The top water content approaches saturation over the ponding time.
      const double x = r - s.K;
      const double tp = x < 1e-6 ? 1e5 : ponding_time((phi - th0) * s.Hc, s.K, r);
      th0 = tp == 0.0 ? phi : th0 + (phi - th0) * dt / tp;
      if (th0 > phi) {
        th0 = phi;
        st.iter_pond_1 = c;
      }
    }
    depth = 0.0;
  } else {
    depth -= f * dt;
    if (st.iter_pond_1 == 0) {
      st.iter_pond_1 = c;
      if (st.iter_n == 0) th0 = phi;
    }
  }
  st.rate_cm_h = f * cm_h_per_m_s;
  F += f * dt;
  if (st.no_wat_prof == 1) th0 = phi;
  st.theta_top = st.no_wat_prof == 2 ? phi : th0;
}

}  // namespace green_ampt
