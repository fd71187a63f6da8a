// The faces of the explicit scheme one at a time: the Manning (or wetland)
// flow over a face, the celerity it asks the sub-step to follow, and the
// division-free test that a face is no faster than the fastest so far.
// Shared by the routing passes and the block kernels of the face loop.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "surface/explicit_routing.h"
#include "surface/overland_kernels.h"
#include "surface/substep_control.h"

namespace explicit_faces {

// c ? a : b as an operation on the bits of both values, computed in full:
// a select the compiler keeps as such in vector lanes (a conditional
// expression it may turn back into a branch).
inline double pick(bool c, double a, double b) {
  const std::uint64_t m = std::uint64_t{0} - static_cast<std::uint64_t>(c);
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) | (std::bit_cast<std::uint64_t>(b) & ~m));
}

// Dike side bits of the faces a cell owns.
constexpr int dike_right = 2;
constexpr int dike_bottom = 4;

// The flow over one face: unit discharge q (m2/s), flowing depth b (m) and
// friction slope sf.
struct face_flow {
  double q = 0.0;
  double b = 0.0;
  double sf = 0.0;
};

// The flow over the face of cell i toward its neighbour j, with bed slope s0
// toward j. A face without neighbour or closed by a dike on cell i's side
// carries nothing; so does the face of a plain cell below its retention
// depth.
inline face_flow face_discharge(const explicit_grid& g, int i, int j, double s0, int dike_bit, double inv_dx) {
  face_flow f;
  if (j == 0) return f;
  if (g.dike_mask != nullptr && (g.dike_mask[i] & dike_bit) != 0) return f;
  const double hi = g.depth[i];
  const double hj = g.depth[j];
  f.sf = overland::friction_slope(s0, hi, hj, inv_dx);
  const int w = g.wetland_mask != nullptr ? g.wetland_mask[i] : 0;
  if (w > 0 && w <= g.wetland_count) {
    f.q = overland::wetland_face_q(f.sf, hi, hj, g.wetland_mask[j] > 0, g.retention[j], g.roughness[j], g.wetlands[w]);
    f.b = f.sf >= 0.0 ? hi : hj;
  } else {
    if (hi < g.retention[i]) return face_flow{};
    f.q = overland::plain_face_q(f.sf, hi, hj, g.retention[i], g.retention[j], g.roughness[i]);
    f.b = f.sf < 0.0 ? hj - g.retention[j] : hi - g.retention[i];
  }
  return f;
}

// The celerity (m/s) the face asks the sub-step to follow: its kinematic
// celerity, and for a face steeper than flat_slope the diffusion rate of
// its crossing time.
inline double face_celerity(const face_flow& f, double dx) {
  const double cross =
      overland::crossing_time(f.q * dx, f.sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  return overland::face_celerity(overland::kinematic_celerity(f.q, f.b), cross, f.sf, dx,
                                 overland::stable_share_all_faces);
}

// True when the face's celerity is surely no faster than c_max > 0, tested
// without dividing: 5/3 q / b + 0.7 dx Q / (share V) <= c_max, V the
// crossing volume of a steep face, Q = q dx; a flat face takes the same
// test with V = 1 and no diffusion term (by selects: flat and steep faces
// alternate as the terrain does).
// (No early return, and both arms of every select computed: the block
// kernels take it in vector lanes.)
inline bool surely_slower(const face_flow& f, double dx, bool steep, double volume, double c_max) {
  const double kin = (5.0 / 3.0) * std::fabs(f.q);
  const double steep_d = overland::stable_share_all_faces * volume;
  const double steep_diffusion = overland::courant_fraction * dx * std::fabs(f.q * dx) * f.b;
  const double d = pick(steep, steep_d, 1.0);
  const double diffusion = pick(steep, steep_diffusion, 0.0);
  const bool slower = kin * d + diffusion <= c_max * f.b * d * (1.0 - overland::sure_margin);
  return (c_max > 0.0) & (f.b > 1e-100) & slower;
}

// The numbers of the sub-step's control (substep_control.h) by selects
// only, for the block kernels' vector lanes of both schemes: the same
// numbers, with whatever values a face that carries nothing has.
// crossing_time of a face of discharge magnitude aq (m3/s) over its
// crossing volume; whether such a time caps anything; kinematic_celerity of
// a unit discharge magnitude q over the flowing depth b; face_celerity, the
// diffusion counting on a `steep` face; and what a face needs of the
// sub-step: that celerity, plus on a face that is not steep (which the
// scheme caps at its crossing time instead) the rate of its crossing time
// (such a face moves less water the longer the sub-step, so it keeps the
// sub-step the scheme alone would give it), 0 when nothing flows (q 0).
inline double crossing_time_of(double volume, double aq) {
  return pick(aq > 0.0, volume / pick(aq > 0.0, aq, 1.0), overland::no_limit);
}
inline bool timed_crossing(double cross) { return (cross > 0.0) & (cross != overland::no_limit); }
inline double kinematic_of(double q, double b) { return pick(b > 0.0, (5.0 / 3.0) * q / pick(b > 0.0, b, 1.0), 0.0); }
inline double celerity_of(double kinematic, double cross, bool steep, double dx, double share) {
  const bool diffuses = steep & timed_crossing(cross);
  return pick(diffuses, kinematic + overland::courant_fraction * dx / (share * pick(diffuses, cross, 1.0)), kinematic);
}
inline double need_of(double q, double celerity, double cross, bool steep, double dx) {
  const bool timed = timed_crossing(cross);
  const double flat = pick(timed, overland::courant_fraction * dx / pick(timed, cross, 1.0), 0.0);
  return pick(q == 0.0, 0.0, pick(steep, celerity, celerity + flat));
}

// A cell's outflow over its faces of (unit) discharges fx (right), fl
// (left), fy (below) and fa (above), as cell_outflow adds it up.
inline double outflow_of(double fx, double fl, double fy, double fa) {
  double out = 0.0;
  out += pick(fx > 0.0, fx, 0.0);
  out += pick(fl < 0.0, -fl, 0.0);
  out += pick(fy > 0.0, fy, 0.0);
  out += pick(fa < 0.0, -fa, 0.0);
  return out;
}

// A face's crossing time and celerity (face_celerity) by selects only.
inline double crossing_time_lanes(const face_flow& f, double dx) {
  return crossing_time_of(overland::crossing_volume(f.sf * dx, dx * dx, overland::crossing_fraction_all_faces),
                          std::fabs(f.q * dx));
}
inline double celerity_lanes(const face_flow& f, double cross, double dx) {
  return celerity_of(kinematic_of(std::fabs(f.q), f.b), cross, std::fabs(f.sf) >= overland::flat_slope, dx,
                     overland::stable_share_all_faces);
}

// The celerity a face of flow f asks the sub-step to follow (need_of).
inline double face_need(const face_flow& f, double dx) {
  const double cross = crossing_time_lanes(f, dx);
  return need_of(f.q, celerity_lanes(f, cross, dx), cross, std::fabs(f.sf) >= overland::flat_slope, dx);
}

// The unit discharge of the face of cell i toward j; `cross_volume`
// receives its crossing volume when the crossing time caps it (a face
// flatter than flat_slope), no_limit otherwise, and c_max the face's
// celerity when it is faster.
inline double face(const explicit_grid& g, int i, int j, double s0, int dike_bit, double inv_dx,
                   double& cross_volume, double& c_max) {
  cross_volume = overland::no_limit;
  const face_flow f = face_discharge(g, i, j, s0, dike_bit, inv_dx);
  if (f.q == 0.0) return 0.0;
  const double dx = g.dx;
  const double volume =
      overland::crossing_volume(f.sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  const bool steep = std::fabs(f.sf) >= overland::flat_slope;
  if (!steep) cross_volume = volume;
  if (!surely_slower(f, dx, steep, volume, c_max))
    c_max = std::max(c_max, face_celerity(f, dx));
  return f.q;
}

}  // namespace explicit_faces
