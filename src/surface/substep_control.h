// Stability control shared by every overland scheme.
//
// The user's time step is the interval at which the overland step is
// called; inside it a scheme takes as many sub-steps as the flow needs:
//  - a Courant limit on the kinematic wave celerity (5/3 v) of the fastest
//    face gives the stable sub-step;
//  - no cell gives away in one sub-step more than it holds: the outgoing
//    faces of a cell are scaled together by the cell's drain time;
//  - no face moves more than a fraction of the difference of its two water
//    surfaces in one sub-step, so ponded water levels out without
//    see-sawing across the face.
// The kernels are pure; the passes are parallel loops in which every
// iteration writes only its own cell's entries.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

namespace overland {

// Fraction of the Courant limit a sub-step takes.
inline constexpr double courant_fraction = 0.7;
// Fraction of the difference of its water surfaces a face may even out in
// one sub-step: the diffusion limit of the explicit update, for which a
// checkerboard of levels is the worst case. When all four faces of a cell
// move at once, a cell and its neighbours close the gap by 8 x the fraction
// (0.125 keeps the levels from crossing); when one direction's two faces
// move in a pass, by 4 x (0.25).
inline constexpr double crossing_fraction_all_faces = 0.125;
inline constexpr double crossing_fraction_one_direction = 0.25;
// The sub-step itself may take a longer share of a steep face's crossing
// time, up to what keeps the update stable. A face of discharge Q whose
// surfaces differ by dH moves with dH at the rate k = Q / (2 dH) (Manning
// flow goes with the square root of the slope); a checkerboard of levels on
// cells of area A whose faces have the rates k_f neither grows nor decays
// at s sum(k_f) = A. With all four faces at once that is s = 0.5 A dH / Q
// on every face; the sub-step takes three quarters of it, 0.375 A dH / Q,
// three times the crossing time of the share 0.125. In a one-direction
// pass (two faces a cell) the bound is A dH / Q; the sub-step takes the
// monotone half of it, 0.5 A dH / Q, twice the crossing time of the share
// 0.25, which the predictor-corrector's mean of two discharges needs to
// level a checkerboard out. (Defined in substep_control.cpp.)
extern const double stable_share_all_faces;      // 3
extern const double stable_share_one_direction;  // 2
// Faces whose water surfaces differ by less than this slope do not size the
// sub-step (on the flats it would collapse): their discharge is capped at
// the crossing time instead.
inline constexpr double flat_slope = 1e-3;
// Shortest sub-step a run accepts, s.
inline constexpr double min_substep = 0.001;

inline constexpr double no_limit = std::numeric_limits<double>::infinity();

// Kinematic wave celerity (m/s) of a face of unit discharge q (m2/s) over
// the flowing depth b (m): 5/3 q / b; 0 for a dry face.
inline double kinematic_celerity(double q, double b) { return b > 0.0 ? (5.0 / 3.0) * std::fabs(q) / b : 0.0; }

// The volume (m3) that evens out the fraction `fraction` of the difference
// dH (m) of a face's water surfaces between cells of area `area` (m2).
inline double crossing_volume(double dH, double area, double fraction) { return fraction * std::fabs(dH) * area; }

// Time (s) before a face of discharge Q (m3/s) evens out the fraction
// `fraction` of the difference dH (m) of its water surfaces, the cells
// having the area `area` (m2); no limit when nothing flows.
inline double crossing_time(double Q, double dH, double area, double fraction) {
  const double q = std::fabs(Q);
  return q > 0.0 ? crossing_volume(dH, area, fraction) / q : no_limit;
}

// Relative margin of the tests below, far above the round-off of the
// quotients they stand for.
inline constexpr double sure_margin = 1e-10;

// The crossing time volume / |Q| when it may be shorter than the sub-step
// s; no_limit when it surely is not (tested without dividing). A face
// whose crossing time is no_limit has the volume no_limit.
inline double crossing_time_within(double volume, double Q, double s) {
  const double q = std::fabs(Q);
  if (volume >= s * q * (1.0 + sure_margin)) return no_limit;
  return q > 0.0 ? volume / q : no_limit;
}

// Time (s) a cell holding `held` m3 takes to give away its outflow `out`
// (m3/s); no limit without outflow. A cell holding nothing has 0.
inline double drain_time(double held, double out) {
  if (!(out > 0.0)) return no_limit;
  return held > 0.0 ? held / out : 0.0;
}

// The drain time when it may be shorter than the sub-step s; no_limit when
// the cell surely holds out over s (tested without dividing). face_ratio
// gives the same ratio with it as with the drain time itself.
inline double drain_time_within(double held, double out, double s) {
  if (!(out > 0.0) || held >= s * out * (1.0 + sure_margin)) return no_limit;
  return drain_time(held, out);
}

// The celerity (m/s) a face asks the sub-step to follow on cells of side
// dx: its kinematic celerity, plus, when its surfaces differ by a slope of
// flat_slope or more, the celerity whose Courant sub-step is `share` times
// its crossing time. The face carries the wave and evens out its surfaces
// at once, so the two rates add: the sub-step is the harmonic combination
// of the Courant and the diffusion limits.
inline double face_celerity(double kinematic, double cross, double slope, double dx, double share) {
  if (!(std::fabs(slope) >= flat_slope) || !(cross > 0.0) || cross == no_limit) return kinematic;
  return kinematic + courant_fraction * dx / (share * cross);
}

// Stable sub-step (s) on cells of side dx whose fastest face has celerity
// c (m/s); no limit when nothing moves.
inline double stable_substep(double celerity, double dx) {
  return celerity > 0.0 ? courant_fraction * dx / celerity : no_limit;
}

// The sub-step that covers `span` seconds in equal steps none longer than
// `stable`: span / ceil(span / stable). With `even` the count is rounded up
// to an even number (schemes whose sweep order alternates between
// sub-steps). `count` receives the number of such steps.
double equal_substep(double span, double stable, bool even, int& count);

// Ratio (0..1) by which a face whose upwind cell drains in `t_up` seconds
// and whose surfaces cross in `t_cross` seconds is scaled over a sub-step s.
inline double face_ratio(double t_up, double t_cross, double s) {
  const double t = t_up < t_cross ? t_up : t_cross;
  return t >= s ? 1.0 : (t > 0.0 ? t / s : 0.0);
}

// Work arrays of the passes, sized N + 1 (entry 0 unused, but for the
// faces, where it stays 0).
struct substep_work {
  std::vector<double> cross_x, cross_y;  // per face: crossing time, s
  std::vector<double> drain;             // per cell: drain time, s
  // The explicit scheme (with `drain`): the faces before the limiter (m2/s), the crossing
  // volumes of the faces that the crossing time caps (m3, no_limit for the
  // others) and the depths at the start of the sub-step (m).
  std::vector<double> raw_x, raw_y;
  std::vector<double> cross_volume_x, cross_volume_y;
  std::vector<double> start_depth;
  // Per cell: 1 when it may run dry or owns a face that may even out its
  // surfaces within the sub-step (entry 0 stays 0). As wide as an int so
  // that the update loop, which writes it beside its doubles, vectorises.
  std::vector<int> limited_mark;
  void size_for(int cells);
  void size_explicit_for(int cells);  // drain and the explicit scheme's arrays
};

// The faces one pass of a scheme works on. Discharges are Q = q x width:
// width dx for unit discharges (m2/s), 1 for discharges in m3/s. A null qy
// (or qx) leaves that direction out.
struct face_set {
  int cells = 0;
  double dx = 0.0;
  double width = 1.0;
  const int* rightcon = nullptr;
  const int* belowcon = nullptr;
  const int* leftcon = nullptr;
  const int* abovecon = nullptr;
  const double* depth = nullptr;  // m, the depths the faces were computed from
  double* qx = nullptr;
  double* qy = nullptr;
  const double* cross_x = nullptr;  // crossing times of the faces, s
  const double* cross_y = nullptr;
  int outlet = 0;          // a cell that also drains at `outlet_q` (m3/s), 0 none
  double outlet_q = 0.0;
};

// The sum of the outgoing discharges (m3/s) of cell i: its own faces with
// positive discharge, its left and upper neighbours' faces with negative
// discharge, and the outlet.
// (Written with selects rather than branches: the signs of the faces
// follow the terrain, which no branch predictor does.)
inline void add_outflow(double& out, const double* q, const int* back, int i) {
  const double own = q[i];
  const int b = back[i];
  const double prev = b != 0 ? q[b] : 0.0;
  out += own > 0.0 ? own : 0.0;
  out += prev < 0.0 ? -prev : 0.0;
}
inline double cell_outflow(const face_set& f, int i) {
  double out = 0.0;
  if (f.qx != nullptr) add_outflow(out, f.qx, f.leftcon, i);
  if (f.qy != nullptr) add_outflow(out, f.qy, f.abovecon, i);
  out *= f.width;
  if (i == f.outlet && f.outlet_q > 0.0) out += f.outlet_q;
  return out;
}

// Drain time of every cell 1..N into `drain`: what it holds over its
// outflow (cell_outflow).
void cell_drain_times(const face_set& f, double* drain);

// Scales every face by face_ratio of its upwind cell's drain time and its
// own crossing time over the sub-step s. The outlet's own ratio is
// returned (1 without an outlet).
double limit_faces(const face_set& f, const double* drain, double s);

// Sum of f(i) over i = 1..n in an order that does not depend on the number
// of threads: fixed blocks of cells summed in order, then the blocks in
// order.
template <class F>
double ordered_sum(int n, F f) {
  constexpr int block = 4096;
  const int blocks = n > 0 ? (n + block - 1) / block : 0;
  std::vector<double> part(static_cast<std::size_t>(blocks), 0.0);
#pragma omp parallel for schedule(static) if (blocks > 1)
  for (int b = 0; b < blocks; ++b) {
    const int first = 1 + b * block;
    const int last = first + block - 1 < n ? first + block - 1 : n;
    double s = 0.0;
    for (int i = first; i <= last; ++i) s += f(i);
    part[static_cast<std::size_t>(b)] = s;
  }
  double total = 0.0;
  for (double p : part) total += p;
  return total;
}

}  // namespace overland
