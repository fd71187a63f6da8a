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

// face_celerity by selects only, for the block kernels' vector lanes (the
// same numbers, with whatever values a face that carries nothing has):
// first the face's crossing time, then its celerity given that time.
inline double crossing_time_lanes(const face_flow& f, double dx) {
  const double Q = std::fabs(f.q * dx);
  const double volume = overland::crossing_volume(f.sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  return pick(Q > 0.0, volume / pick(Q > 0.0, Q, 1.0), overland::no_limit);
}
inline bool timed_crossing(double cross) { return (cross > 0.0) & (cross != overland::no_limit); }
inline double celerity_lanes(const face_flow& f, double cross, double dx) {
  const double kin = pick(f.b > 0.0, (5.0 / 3.0) * std::fabs(f.q) / pick(f.b > 0.0, f.b, 1.0), 0.0);
  const bool diffuses = (std::fabs(f.sf) >= overland::flat_slope) & timed_crossing(cross);
  const double diffusion =
      overland::courant_fraction * dx / (overland::stable_share_all_faces * pick(diffuses, cross, 1.0));
  return pick(diffuses, kin + diffusion, kin);
}

// The celerity a face of flow f asks the sub-step to follow, as the face
// loop finds it (face_celerity), and for a face flatter than flat_slope
// (which the scheme caps at its crossing time instead) that celerity plus
// the rate of its crossing time: such a face moves less water the longer
// the sub-step, so it keeps the sub-step the scheme alone would give it.
// 0 when nothing flows. (Selects only, as celerity_lanes.)
inline double face_need(const face_flow& f, double dx) {
  const double cross = crossing_time_lanes(f, dx);
  const double c = celerity_lanes(f, cross, dx);
  const bool timed = timed_crossing(cross);
  const double flat = pick(timed, overland::courant_fraction * dx / pick(timed, cross, 1.0), 0.0);
  return pick(f.q == 0.0, 0.0, pick(std::fabs(f.sf) >= overland::flat_slope, c, c + flat));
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
