// Numerics of overland flow: the face discharge laws of the explicit scheme
// (Manning flow over plain cells, the two-regime wetland law), the outlet
// and normal-depth boundary outflows and the broad-crested weir over a dike
// low spot. Pure inline functions: no I/O, no global state.
//
// Units: depths and elevations in m, lengths in m, times in s; a unit-width
// discharge q is in m2/s, a discharge Q in m3/s.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace overland {

// u / 3 rounded down, from 32-bit halves (u = h 2^32 + l, 2^32 = 3 x
// 1431655765 + 1): the same number as the 64-bit division, in operations
// the vector units have, so that a loop of cube roots vectorises.
inline std::uint64_t third_of(std::uint64_t u) {
  const auto h = static_cast<std::uint32_t>(u >> 32);
  const auto l = static_cast<std::uint32_t>(u);
  const std::uint32_t qh = h / 3u, rh = h - 3u * qh;
  const std::uint32_t ql = l / 3u, rl = l - 3u * ql;
  const std::uint32_t low = rh * 1431655765u + ql + (rh + rl >= 3u ? 1u : 0u);
  return (static_cast<std::uint64_t>(qh) << 32) + low;
}

// True when cube_root takes a through its own iteration rather than the
// library: normal and at most 1e300.
inline bool cube_root_in_range(double a) { return a >= std::numeric_limits<double>::min() && a <= 1e300; }

// The cube root's own iteration, for a in range (cube_root_in_range): a
// first guess from the exponent bits refined by three Halley steps, each of
// which triples the correct digits (5e-2, 1e-4, 1e-12, 1e-16). No branch,
// so that loops over it vectorise.
inline double cube_root_iterated(double a) {
  double x = std::bit_cast<double>(third_of(std::bit_cast<std::uint64_t>(a)) + 0x2A9F7893782DA1CEull);
  for (int k = 0; k < 3; ++k) {
    const double x3 = x * x * x;
    x *= (x3 + 2.0 * a) / (2.0 * x3 + a);
  }
  return x;
}

// a^(-1/3) for a in range (cube_root_in_range), without a division: a
// first guess from the exponent bits (within 3.7 %) refined by four Newton
// steps y (4 - a y^3) / 3, each of which about squares the error (3e-3,
// 2e-5, 6e-10, then within two units in the last place). No branch, so that
// loops over it vectorise.
inline double inverse_cube_root_iterated(double a) {
  double y = std::bit_cast<double>(0x553EFFF800000000ull - third_of(std::bit_cast<std::uint64_t>(a)));
  const double a_third = a * (1.0 / 3.0);
  for (int k = 0; k < 4; ++k) y *= (4.0 / 3.0) - a_third * (y * y * y);
  return y;
}

// Cube root of a >= 0 to within a few units in the last place. Several
// times faster than the library cbrt, which dominates the cost of a face.
// Zero, subnormal, huge and non-finite arguments go to the library.
inline double cube_root(double a) { return cube_root_in_range(a) ? cube_root_iterated(a) : std::cbrt(a); }

// b^(5/3) = b * cbrt(b^2), cheaper than pow. b is a flowing depth >= 0.
inline double pow_five_thirds(double b) { return b * cube_root(b * b); }

// Exponent of the outlet and normal-depth boundary formulas: the rounded
// constant of the model, not 5/3.
inline constexpr double outlet_exponent = 1.666667;

// Friction slope of a face from cell i to its neighbour j over a cell side
// dx (given as 1 / dx): the bed slope s0 less the depth gradient, with a
// tiny bias so that a still face has a defined direction. A magnitude below
// 1e-20 becomes +1e-20.
inline double friction_slope(double s0, double h_i, double h_j, double inv_dx) {
  double sf = s0 - (h_j - h_i) * inv_dx + 1e-30;
  if (std::fabs(sf) < 1e-20) sf = 1e-20;
  return sf;
}

// Manning unit discharge of flowing depth b on friction slope sf with
// roughness n, signed like sf; 0 when b <= 0.
inline double manning_unit_q(double sf, double b, double n) {
  if (!(b > 0.0)) return 0.0;
  const double q = std::sqrt(std::fabs(sf)) / n * pow_five_thirds(b);
  return sf < 0.0 ? -q : q;
}

// Unit discharge of a face whose upstream-side cell i is a plain cell (not a
// wetland). ret_i, ret_j are retention depths, n_i the roughness of cell i.
// The flowing depth is that of the upwind cell above its retention depth.
// The caller has already skipped a face whose cell i lies below its own
// retention depth.
inline double plain_face_q(double sf, double h_i, double h_j, double ret_i, double ret_j, double n_i) {
  const double b = sf < 0.0 ? h_j - ret_j : h_i - ret_i;
  return manning_unit_q(sf, b, n_i);
}

// The values of a wetland's record that the flow law uses.
struct wetland_law {
  double Dw = 0.0;  // threshold depth, m
  double Kw = 0.0;  // conductance at and below Dw, 1/s
  double Ds = 0.0;  // depth above which the flow is pure Manning, m
  double Ks = 0.0;  // conductance of the blended flow below Ds, 1/s
  double nw = 0.0;  // Manning n of the wetland
};

// Unit discharge of a face whose cell i is a wetland with law w.
//  - j_wetland: the neighbour j is a wetland cell too;
//  - ret_j, n_j: retention depth and roughness of j (used when j is plain).
// Below the threshold depth the flow is linear in the depth (Kw); between Dw
// and Ds a blend of a linear (Ks) and a Manning term; above Ds Manning flow
// plus the linear flow through the threshold depth. Flow into or out of a
// plain neighbour above the threshold is Manning flow with j's roughness.
inline double wetland_face_q(double sf, double h_i, double h_j, bool j_wetland, double ret_j, double n_j,
                             const wetland_law& w) {
  double b;
  if (sf >= 0.0)
    b = h_i - w.Dw;
  else
    b = j_wetland ? h_j - w.Dw : h_j - ret_j;
  if (!(b > 0.0)) {
    if (sf >= 0.0) return sf * h_i * w.Kw;
    return j_wetland ? sf * h_j * w.Kw : 0.0;
  }
  if (!j_wetland) return manning_unit_q(sf, b, n_j);
  const double q0 = sf * w.Dw * w.Kw;
  const double m = manning_unit_q(sf, b, w.nw);
  if (b > w.Ds) return q0 + m;
  const double f = b / w.Ds;  // here 0 < b <= Ds, so Ds > 0
  return q0 + (1.0 - f) * b * sf * w.Ks + m * f;
}

// Stability test of one face over a sub-step of s seconds on cells of side
// dx, given as s / dx: the face's depth change is d = q s / dx, and h_i is
// the depth of cell i before it. A face fails when it moves 0.06 m or more,
// or when it drains cell i below -1e-4 m.
inline bool face_fails(double q, double s_over_dx, double h_i) {
  const double d = q * s_over_dx;
  return std::fabs(d) >= 0.06 || h_i - d < -1e-4;
}

// Discharge (m3/s) leaving a cell of depth h at normal depth over one edge
// of width dx with slope `slope` and roughness n: h^1.666667 sqrt(S) dx / n.
// 0 for a dry or negative depth, a slope that is not positive, or a
// roughness that is not positive.
inline double normal_depth_discharge(double h, double slope, double dx, double n) {
  if (!(h > 0.0) || !(slope > 0.0) || !(n > 0.0)) return 0.0;
  return std::pow(h, outlet_exponent) * std::sqrt(slope) * dx / n;
}

// Volume (m3) that a cell of depth h and area dx^2 gives up over dt through
// `edges` open edges at normal depth, never more than the cell holds. The
// cell's depth falls by volume / dx^2.
inline double normal_depth_drain_volume(double h, double slope, double dx, double n, double dt, int edges) {
  if (edges < 1 || !(dt > 0.0)) return 0.0;
  const double q = normal_depth_discharge(h, slope, dx, n);
  if (q <= 0.0) return 0.0;
  const double want = edges * q * dt;
  const double held = h * dx * dx;
  return want > held ? held : want;
}

// The flow over a dike low spot during one interval.
struct weir_flow {
  double depth = 0.0;   // depth moved from the higher to the lower side, m (>= 0)
  double rate = 0.0;    // mean discharge over the interval, m3/s (>= 0)
  bool from_c = false;  // true when the water moves from cell c to its neighbour
};

// Broad-crested weir over a low spot of crest elevation z and width
// width_fraction x dx between the cells c and n, with water surfaces e_c,
// e_n and depths h_c, h_n, for dt seconds: Q = 1.48 H^1.5 width with H the
// head of the higher surface over the crest. Nothing flows unless the
// surfaces differ by more than 0.001 m and one lies above the crest. The
// depth moved is capped so that the higher side never gives more than the
// water standing above the crest (nor more than it holds), nor more than
// half the difference of the two surfaces, beyond which they would cross.
inline weir_flow low_spot_flow(double e_c, double e_n, double h_c, double h_n, double z, double width_fraction,
                               double dx, double dt) {
  weir_flow out;
  if (!(std::fabs(e_c - e_n) > 0.001) || !(e_c > z || e_n > z) || !(dt > 0.0) || !(dx > 0.0)) return out;
  const bool from_c = e_c > e_n;
  const double high = from_c ? e_c : e_n;
  const double low = from_c ? e_n : e_c;
  const double head = high - z;
  const double weir_depth = 1.48 * head * std::sqrt(head) * dt * width_fraction * dx / (dx * dx);
  double d = std::min(weir_depth, std::min(head, from_c ? h_c : h_n));
  d = std::min(d, 0.5 * (high - low));
  if (!(d > 0.0)) return out;
  out.depth = d;
  out.rate = d * dx * dx / dt;
  out.from_c = from_c;
  return out;
}

}  // namespace overland
