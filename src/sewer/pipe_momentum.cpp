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
  return m;
}
