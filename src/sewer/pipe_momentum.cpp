#include "sewer/pipe_momentum.h"

#include <algorithm>
#include <cmath>

#include "sewer/pipe_slot.h"

namespace {

constexpr double gravity = 9.81;

}  // namespace

double inertia_share(double fr) {
  if (fr <= inertia_full_below) return 1.0;
  return fr < 1.0 ? (1.0 - fr) / (1.0 - inertia_full_below) : 0.0;
}

momentum_section pipe_momentum_section(double dia, double w, int type, double y_from, double y_to, double q) {
  momentum_section m;
  m.depth = std::min(y_from, 0.5 * (y_from + y_to));
  const slot_geometry p = slot_section(dia, m.depth, w, type);
  m.area = p.flow_area;
  m.wet_per = p.wet_per;
  m.hyd_R = p.wet_per > 0.0 ? p.flow_area / p.wet_per : 0.0;
  m.top_width = m.depth < dia ? p.top_width : 0.0;
  if (m.area > 0.0) m.froude2 = q * q * m.top_width / (gravity * m.area * m.area * m.area);
  // No root where the whole inertia is kept (the share is 1 on both sides of the bound).
  const double share = m.froude2 <= inertia_full_below * inertia_full_below ? 1.0 : inertia_share(std::sqrt(m.froude2));
  m.depth_coef = gravity * m.area * (1.0 - share * m.froude2);
  // Fr^2 goes with q^2: d(Fr^2)/dq = 2 Fr^2 / q; within the share's ramp
  // share Fr^2 = (1 - Fr) Fr^2 / (1 - bound).
  if (q != 0.0 && m.froude2 > 0.0) {
    if (share == 1.0) {
      m.depth_coef_dq = -gravity * m.area * 2.0 * m.froude2 / q;
    } else if (m.froude2 < 1.0) {
      const double fr = std::sqrt(m.froude2);
      m.depth_coef_dq = gravity * m.area * m.froude2 * (3.0 * fr - 2.0) / ((1.0 - inertia_full_below) * q);
    }
  }
  return m;
}

namespace {

// The pipe's driving force at section m, g A S0 L + the depth term - the
// friction (m4/s2), the discharge and depth difference held.
double driving_force(const momentum_section& m, double q, double dy, double s0, double len, double mn) {
  const double friction = m.area > 0.0 && m.hyd_R > 0.0
                              ? gravity * mn * mn * q * std::fabs(q) * len / (std::pow(m.hyd_R, 4.0 / 3.0) * m.area)
                              : 0.0;
  return gravity * m.area * s0 * len + m.depth_coef * dy - friction;
}

}  // namespace

momentum_response pipe_momentum_response(const momentum_section& m, double dia, double w, int type, double y_from,
                                         double y_to, double q, double dy, double s0, double len, double mn) {
  momentum_response r;
  if (q == 0.0) return r;
  r.damp = std::max(0.0, -m.depth_coef_dq * dy);
  // The section follows the node the water comes from whole where it is
  // taken at that node's depth, by half where at the mean of the two.
  const double delta = std::max(1e-5, 1e-3 * m.depth);
  const momentum_section deeper = pipe_momentum_section(dia, w, type, y_from + delta, y_to + delta, q);
  const double phi = (driving_force(deeper, q, dy, s0, len, mn) - driving_force(m, q, dy, s0, len, mn)) / delta;
  const double along = q > 0.0 ? phi : -phi;
  if (along > 0.0) r.from_coef = along * (m.depth == y_from ? 1.0 : 0.5);
  return r;
}
