// The block kernels of the alternating-direction passes. Each loop is
// written with selects instead of branches so that it vectorises; the loops
// are built for the baseline, AVX2 and AVX-512 (the machine's widest is
// chosen once, when the program starts) and use only correctly rounded
// operations, without fused multiply-adds (the file is built with
// -ffp-contract=off), so every build gives the same numbers to the last bit.
#include "surface/ade_face_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "surface/explicit_face_blocks.h"
#include "surface/explicit_faces.h"
#include "surface/overland_kernels.h"
#include "surface/substep_control.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TORVA_VECTOR_CLONES __attribute__((target_clones("default", "avx2", "avx512f")))
#else
#define TORVA_VECTOR_CLONES
#endif

namespace ade_blocks {
namespace {

using explicit_faces::pick;
using overland::no_limit;

// What the face loop leaves for the one-by-one pass.
constexpr int settled = 0;
constexpr int may_be_fastest = 1;  // its celerity may exceed the fastest so far: compute it
constexpr int by_itself = 2;       // compute the whole face one by one (a flowing depth beyond the cube root's range)

// True when a face of discharge magnitude aq over the flowing depth b is
// surely no faster than c_ref > 0, tested without dividing: its celerity
// 5/3 (aq / dx) / b + 0.7 dx aq / (share V), the second term for a steep
// face of crossing volume V only, against c_ref, times b share V. Values
// outside the ranges where the products stay exact enough are never
// settled here.
inline bool surely_slower(double aq, double b, bool steep, double volume, double dx, double inv_dx, double c_ref) {
  const double kin = (5.0 / 3.0) * aq * inv_dx;
  const double d = pick(steep, overland::stable_share_one_direction * volume, 1.0);
  const double diffusion = pick(steep, overland::courant_fraction * dx * aq * b, 0.0);
  const bool slower = kin * d + diffusion <= c_ref * b * d * (1.0 - overland::sure_margin);
  const bool sane = (c_ref > 0.0) & (c_ref < 1e100) & (b > 1e-100) & (b < 1e100) & (d > 1e-100) & (d < 1e100) &
                    (aq < 1e100);
  return sane & slower;
}

// What a plain face between cell i (ground zi, depth hi, retention ri,
// roughness ni) and its open neighbour e (`open` false for none) is shaped
// by, as ade_face reads it: the drop dH of the surfaces, the flowing depth b
// and roughness n of the upwind cell, whether it flows, and whether the
// cube root of b n^3 is in the lanes' range.
struct face_shape {
  double dH, b, n, a;
  bool flows, in_range;
};
inline face_shape shape_of(double zi, double ze, double hi, double he, double ri, double re, double ni, double ne,
                           bool open) {
  face_shape s;
  s.dH = (zi + hi) - (ze + he);
  const bool i_up = s.dH > 0.0;
  s.n = pick(i_up, ni, ne);
  s.b = pick(i_up, hi, he) - pick(i_up, ri, re);
  s.flows = open & (s.dH != 0.0) & (std::fabs(s.dH) <= std::numeric_limits<double>::max()) & (s.b > 0.0) &
            (s.n > 0.0);
  s.a = s.b * (s.n * s.n * s.n);
  s.in_range = overland::cube_root_in_range(s.a);
  return s;
}

// The crossing volume of a face of shape s and discharge Q (a flat face's,
// no_limit for the others), and what the one-by-one pass still has to do
// with it, c_ref being the fastest celerity known.
inline int face_todo(const face_shape& s, double Q, bool diffusion, double dx, double inv_dx, double c_ref,
                     double& volume) {
  const bool steep = ade::steep_drop(s.dH, dx);
  const bool moves = Q != 0.0;
  const double v = overland::crossing_volume(s.dH, dx * dx, overland::crossing_fraction_one_direction);
  volume = pick(moves & !steep, v, no_limit);
  const bool needs = moves & !surely_slower(std::fabs(Q), s.b, steep & diffusion, v, dx, inv_dx, c_ref);
  return (s.flows & !s.in_range) * by_itself + (s.flows & s.in_range & needs) * may_be_fastest;
}

// The plain face between cell i and its open neighbour e (shape_of), as
// ade_face computes it: discharge Q (m3/s), flowing depth b, drop dH of the
// surfaces and crossing volume (face_todo). Returns what the one-by-one pass
// still has to do. No division: the Manning flux is
// ade::manning_drop_discharge.
inline int plain_face_lanes(double zi, double ze, double hi, double he, double ri, double re, double ni,
                                      double ne, bool open, bool diffusion, double dx, double inv_dx, double c_ref,
                                      double& Q, double& b, double& dH, double& volume) {
  const face_shape s = shape_of(zi, ze, hi, he, ri, re, ni, ne, open);
  dH = s.dH;
  b = s.b;
  const double magnitude = std::sqrt(std::fabs(s.dH) * dx) * (s.b * s.b) *
                           overland::inverse_cube_root_iterated(pick(s.in_range, s.a, 1.0));
  Q = pick(s.flows, pick(s.dH < 0.0, -magnitude, magnitude), 0.0);
  return face_todo(s, Q, diffusion, dx, inv_dx, c_ref, volume);
}

// What the face loop of a block keeps, per face, for the one-by-one pass.
// (Ints rather than bytes, which would narrow the loops' vectors.)
struct lane_faces {
  int todo[block_cells];
  double Q[block_cells];     // discharge, m3/s
  double b[block_cells];     // flowing depth, m
  double drop[block_cells];  // drop of the surfaces, m
  int diffusion[block_cells];  // the face's diffusion counts toward its celerity
};

// True when the face of cell i toward e follows rules the lanes leave out:
// a dike on cell i, or a wetland cell on either side.
inline bool special_face(const ade_face_grid& g, int i, int e) {
  return (g.dike_mask != nullptr && g.dike_mask[i] != 0) ||
         (g.wetland_mask != nullptr && (g.wetland_mask[i] != 0 || g.wetland_mask[e] != 0));
}

// The face of cell i toward e one by one (ade_face) with the depths hi and
// he, and its crossing volume.
inline double face_by_itself(const ade_face_grid& g, int i, int e, double hi, double he, int dike_bit, bool diffusion,
                             double& volume, double& c_max) {
  volume = no_limit;
  if (ade_face_closed(g, i, e, dike_bit)) return 0.0;
  double t;
  const double Q = ade_face(g, i, e, hi, he, c_max, t, diffusion);
  const double dH = (g.elevation[i] + hi) - (g.elevation[e] + he);
  if (Q != 0.0 && !ade::steep_drop(dH, g.dx))
    volume = overland::crossing_volume(dH, g.dx * g.dx, overland::crossing_fraction_one_direction);
  return Q;
}

// Settles the faces of cells first..last the lanes left (`lanes`), with
// the depths `depth_of(cell)`, the faces on `actual` steep enough for their
// diffusion to count (null: all); `store(i, Q, volume)` keeps a face
// computed anew. A face that may be the fastest takes its celerity from the
// values the lanes kept.
template <class Depth, class Store>
double settle(const ade_face_grid& g, const direction_faces& d, const lane_faces& lanes, int count, int first,
              int last, double c_max, const double* actual, Depth depth_of, Store store) {
  const bool special = g.dike_mask != nullptr || g.wetland_mask != nullptr;
  if (count == 0 && !special) return c_max;
  for (int i = first; i <= last; ++i) {
    const int k = i - first;
    const int t = lanes.todo[k];
    const int e = d.next[i];
    const bool own_rules = special && special_face(g, i, e);
    if (t == settled && !own_rules) continue;
    if (own_rules || t == by_itself) {
      const bool diffusion = actual == nullptr || (e != 0 && ade_face_steep(g, i, e, actual));
      double volume = no_limit;
      const double Q = face_by_itself(g, i, e, depth_of(i), depth_of(e), d.dike_bit, diffusion, volume, c_max);
      store(i, Q, volume);
    } else {
      c_max = std::max(c_max, ade::face_celerity(lanes.Q[k], lanes.b[k], lanes.drop[k], lanes.diffusion[k] != 0,
                                                 g.dx));
    }
  }
  return c_max;
}

// The face loop of a block. Its neighbours are read through `next`, or,
// with `linear`, where every face of the block leads `step` cells on or to
// no neighbour, as one run of memory `step` cells on (the vector units then
// load them whole rather than one by one); a lane without a neighbour reads
// a cell of the grid and keeps nothing of it, its face being closed. With
// `known` the discharges in d.first are those of the depths h already (the
// look of the local sub-steps worked them out): the loop keeps them and
// works out the rest of each face without the Manning flux.
template <bool linear, bool known>
[[gnu::always_inline]] inline int face_lanes_of(const ade_face_grid& g, const double* h, const direction_faces& d,
                                                int first, int last, int step, double c_ref, lane_faces& lanes) {
  const double dx = g.dx, inv_dx = 1.0 / g.dx;
  const double* z = g.elevation;
  const double* ret = g.retention;
  const double* rough = g.roughness;
  const int* next = d.next;
  double* q = d.first;
  double* vol = d.volume;
  int count = 0;
#pragma omp simd reduction(+ : count)
  for (int i = first; i <= last; ++i) {
    const int e = linear ? i + step : next[i];
    const int k = i - first;
    int t;
    if constexpr (known) {
      const face_shape s = shape_of(z[i], z[e], h[i], h[e], ret[i], ret[e], rough[i], rough[e], next[i] != 0);
      lanes.b[k] = s.b;
      lanes.drop[k] = s.dH;
      t = face_todo(s, q[i], true, dx, inv_dx, c_ref, vol[i]);
    } else {
      t = plain_face_lanes(z[i], z[e], h[i], h[e], ret[i], ret[e], rough[i], rough[e], next[i] != 0, true, dx,
                           inv_dx, c_ref, q[i], lanes.b[k], lanes.drop[k], vol[i]);
    }
    lanes.Q[k] = q[i];
    lanes.diffusion[k] = 1;
    lanes.todo[k] = t;
    count += t != 0;
  }
  return count;
}

TORVA_VECTOR_CLONES
int face_lanes(const ade_face_grid& g, const double* h, const direction_faces& d, int first, int last,
               int step, double c_ref, lane_faces& lanes) {
  return face_lanes_of<false, false>(g, h, d, first, last, step, c_ref, lanes);
}

TORVA_VECTOR_CLONES
int face_lanes_linear(const ade_face_grid& g, const double* h, const direction_faces& d, int first, int last,
                      int step, double c_ref, lane_faces& lanes) {
  return face_lanes_of<true, false>(g, h, d, first, last, step, c_ref, lanes);
}

TORVA_VECTOR_CLONES
int known_face_lanes(const ade_face_grid& g, const double* h, const direction_faces& d, int first, int last,
                     int step, double c_ref, lane_faces& lanes) {
  return face_lanes_of<false, true>(g, h, d, first, last, step, c_ref, lanes);
}

TORVA_VECTOR_CLONES
int known_face_lanes_linear(const ade_face_grid& g, const double* h, const direction_faces& d, int first, int last,
                            int step, double c_ref, lane_faces& lanes) {
  return face_lanes_of<true, true>(g, h, d, first, last, step, c_ref, lanes);
}

// True when every face of first..last leads `step` cells on or to no
// neighbour (a vector loop).
TORVA_VECTOR_CLONES
bool all_lead(const int* next, int first, int last, int step) {
  int off = 0;
#pragma omp simd reduction(| : off)
  for (int i = first; i <= last; ++i) off |= (next[i] != 0) & (next[i] != i + step);
  return off == 0;
}

}  // namespace

int common_step(const int* next, int cells, int first, int last) {
  int lead = first;
  while (lead <= last && next[lead] == 0) ++lead;
  if (lead > last) return 0;  // no face of the block is open
  const int step = next[lead] - lead;
  return step > 0 && last + step <= cells && all_lead(next, lead, last, step) ? step : 0;
}

namespace {

// common_step of the block of first..last, kept (d.steps) or worked out.
inline int step_of(const direction_faces& d, int cells, int first, int last) {
  return d.steps != nullptr ? d.steps[(first - 1) / block_cells] : common_step(d.next, cells, first, last);
}

// ade::face_celerity of a face that flows (discharge Q, flowing depth b,
// drop dH, its diffusion counting with `diffusion`) with its crossing time
// `time` (no_limit when none), and that time, by selects for the vector
// lanes: the same numbers.
inline double crossing_time_lanes(double Q, double dH, double dx) {
  return explicit_faces::crossing_time_of(
      overland::crossing_volume(dH, dx * dx, overland::crossing_fraction_one_direction), std::fabs(Q));
}
inline double celerity_lanes(double Q, double b, double dH, double time, bool diffusion, double dx) {
  return explicit_faces::celerity_of(explicit_faces::kinematic_of(std::fabs(Q / dx), b), time,
                                     diffusion & ade::steep_drop(dH, dx), dx, overland::stable_share_one_direction);
}

// The faces of entries k0..k1 of a list (at most block_cells of them) on
// the depths hi (the cell's) and he (its neighbour's), at k - k0, as
// faces_of_list and predicted_faces_of_list describe them: the discharges
// into Q and the crossing times into `time`, at k - k0. The face loop runs
// over contiguous lanes, with the celerities of its plain faces (their
// fastest into c_lane: a list is short and its faces fast, so none is left
// to the one-by-one pass for that), the diffusion of a face counting where
// `diffusion` says. Returns the number of faces the lanes leave (`todo` 1: a
// dike or wetland face, or a flowing depth beyond the cube root's range).
TORVA_VECTOR_CLONES
int list_face_lanes(const ade_face_grid& g, int k0, int k1, const list_faces& lf, const double* hi, const double* he,
                    const int* diffusion, double* Q, double* time, int* todo, double& c_lane) {
  const int count_in = k1 - k0;
  const int* next = lf.next + k0;
  const int* plain = lf.plain + k0;
  const double* zi = lf.z + k0;
  const double* ze = lf.z_next + k0;
  const double* ri = lf.ret + k0;
  const double* re = lf.ret_next + k0;
  const double* ni = lf.rough + k0;
  const double* ne = lf.rough_next + k0;
  const double dx = g.dx, inv_dx = 1.0 / g.dx;
  double celerity[block_cells];
  int count = 0;
#pragma omp simd reduction(+ : count)
  for (int m = 0; m < count_in; ++m) {
    double b, dH, volume;
    const bool diffuses = diffusion[m] != 0;
    const int t = plain_face_lanes(zi[m], ze[m], hi[m], he[m], ri[m], re[m], ni[m], ne[m], next[m] != 0, diffuses,
                                   dx, inv_dx, 0.0, Q[m], b, dH, volume);
    const double crossing = crossing_time_lanes(Q[m], dH, dx);
    const bool lane = (t == may_be_fastest) & (plain[m] != 0);
    celerity[m] = pick(lane, celerity_lanes(Q[m], b, dH, crossing, diffuses, dx), 0.0);
    time[m] = pick((Q[m] != 0.0) & !ade::steep_drop(dH, dx), crossing, no_limit);
    // One by one: a face of its own rules that may carry something, or a
    // plain face beyond the lanes' range.
    const int alone = ((plain[m] != 0) & (t == by_itself)) | ((plain[m] == 0) & (next[m] != 0));
    todo[m] = alone;
    count += alone;
  }
  double fastest = 0.0;
  for (int m = 0; m < count_in; ++m) fastest = std::max(fastest, celerity[m]);
  c_lane = fastest;
  return count;
}

// The look's lanes over cells first..last, as look_of_block describes
// them, but for the dike and wetland faces. With `known` the discharges in
// raw_x / raw_y are those of the depths h already: they are kept.
template <bool known>
[[gnu::always_inline]] inline int look_lanes_of(const ade_face_grid& g, const double* h, const int* right,
                                                const int* below, int first, int last, double* raw_x, double* raw_y,
                                                double* need_x, double* need_y, double* scheme_x, double* scheme_y,
                                                int* todo) {
  const double dx = g.dx, inv_dx = 1.0 / g.dx;
  const double* z = g.elevation;
  const double* ret = g.retention;
  const double* rough = g.roughness;
  int count = 0;
#pragma omp simd reduction(+ : count)
  for (int i = first; i <= last; ++i) {
    const int k = i - first;
    const int r = right[i], d = below[i];
    double Qx, Qy, bx, by, dx_drop, dy_drop;
    bool x_alone, y_alone;
    if constexpr (known) {
      const face_shape sx = shape_of(z[i], z[r], h[i], h[r], ret[i], ret[r], rough[i], rough[r], r != 0);
      const face_shape sy = shape_of(z[i], z[d], h[i], h[d], ret[i], ret[d], rough[i], rough[d], d != 0);
      Qx = raw_x[i];
      Qy = raw_y[i];
      bx = sx.b;
      by = sy.b;
      dx_drop = sx.dH;
      dy_drop = sy.dH;
      x_alone = sx.flows & !sx.in_range;
      y_alone = sy.flows & !sy.in_range;
    } else {
      double vx, vy;
      const int tx = plain_face_lanes(z[i], z[r], h[i], h[r], ret[i], ret[r], rough[i], rough[r], r != 0, true, dx,
                                      inv_dx, 0.0, Qx, bx, dx_drop, vx);
      const int ty = plain_face_lanes(z[i], z[d], h[i], h[d], ret[i], ret[d], rough[i], rough[d], d != 0, true, dx,
                                      inv_dx, 0.0, Qy, by, dy_drop, vy);
      raw_x[i] = Qx;
      raw_y[i] = Qy;
      x_alone = tx == by_itself;
      y_alone = ty == by_itself;
    }
    need_x[i] = face_need(Qx, bx, dx_drop, dx, scheme_x[k]);
    need_y[i] = face_need(Qy, by, dy_drop, dx, scheme_y[k]);
    const int alone = x_alone | y_alone;
    todo[k] = alone;
    count += alone;
  }
  return count;
}

TORVA_VECTOR_CLONES
int look_lanes(const ade_face_grid& g, const double* h, const int* right, const int* below, int first, int last,
               double* raw_x, double* raw_y, double* need_x, double* need_y, double* scheme_x, double* scheme_y,
               int* todo) {
  return look_lanes_of<false>(g, h, right, below, first, last, raw_x, raw_y, need_x, need_y, scheme_x, scheme_y,
                              todo);
}

TORVA_VECTOR_CLONES
int known_look_lanes(const ade_face_grid& g, const double* h, const int* right, const int* below, int first, int last,
                     double* raw_x, double* raw_y, double* need_x, double* need_y, double* scheme_x,
                     double* scheme_y, int* todo) {
  return look_lanes_of<true>(g, h, right, below, first, last, raw_x, raw_y, need_x, need_y, scheme_x, scheme_y,
                             todo);
}

TORVA_VECTOR_CLONES
int flowing_lanes(const double* q, int first, int last) {
  int count = 0;
#pragma omp simd reduction(+ : count)
  for (int i = first; i <= last; ++i) count += q[i] != 0.0;
  return count;
}

TORVA_VECTOR_CLONES
void volume_lanes(double* volume, const double* q, double tau, int first, int last) {
#pragma omp simd
  for (int i = first; i <= last; ++i) volume[i] += q[i] * tau;
}

TORVA_VECTOR_CLONES
void mean_lanes(double* qx, double* qy, const double* vx, const double* vy, double dt, int first, int last) {
#pragma omp simd
  for (int i = first; i <= last; ++i) {
    qx[i] = vx[i] / dt;
    qy[i] = vy[i] / dt;
  }
}

TORVA_VECTOR_CLONES
double fastest_lanes(const double* x, const double* y, int count) {
  double top = 0.0;
#pragma omp simd reduction(max : top)
  for (int k = 0; k < count; ++k) top = std::max(top, std::max(x[k], y[k]));
  return top;
}

// The look's needs and levels over cells first..last, as
// need_levels_of_block describes them, the levels at i - first.
TORVA_VECTOR_CLONES
void need_level_lanes(const ade_face_grid& g, const double* h, const int* left, const int* above, const double* need_x,
                      const double* need_y, const double* raw_x, const double* raw_y, int first, int last, double c,
                      const double* below, double* need, int* level) {
  const double dx = g.dx;
  const double area = dx * dx;
#pragma omp simd
  for (int i = first; i <= last; ++i) {
    const int l = left[i], a = above[i];
    double v = std::max(std::max(need_x[i], need_y[i]), std::max(need_x[l], need_y[a]));
    // A cell that would run dry within a longer sub-step gives less the
    // longer it is: its drain time counts as a need.
    const double out = explicit_faces::outflow_of(raw_x[i], pick(l != 0, raw_x[l], 0.0), raw_y[i],
                                                  pick(a != 0, raw_y[a], 0.0));
    const double held = h[i] * area;
    const bool drains = (out > 0.0) & (held > 0.0);
    v = pick(drains, std::max(v, overland::courant_fraction * dx * out / pick(drains, held, 1.0)), v);
    need[i] = v;
    // The least m with v > below[m] (below falls with m), 0 when none.
    int m = 1;
    for (int k = 1; k < explicit_faces::need_levels; ++k) m += !(v > below[k]);
    level[i - first] = (c > 0.0) & (v > below[explicit_faces::need_levels]) ? m : 0;
  }
}

// The predictor's discharge of face k (ade::predictor_discharge), written
// with a select for the vector lanes.
inline double predictor_face(const direction_faces& d, int k, double inv_tau) {
  const double q = d.first[k];
  const double cap = d.volume[k] * inv_tau;
  return pick(std::fabs(q) > cap, std::copysign(cap, q), q);
}

// The predictor's discharges of first..last into d.predictor.
TORVA_VECTOR_CLONES
void predictor_lanes(const direction_faces& d, int first, int last) {
  const double inv_tau = 1.0 / d.predictor_tau;
  double* p = d.predictor;
#pragma omp simd
  for (int i = first; i <= last; ++i) p[i] = predictor_face(d, i, inv_tau);
}

// predicted_depth_lanes from the predictor's discharges the face loop kept.
TORVA_VECTOR_CLONES
void kept_predicted_depth_lanes(const ade_face_grid& g, const double* h, const direction_faces& d, double tau,
                                double* pred, int first, int last) {
  const double h_factor = tau / (g.dx * g.dx);
  const int* back = d.back;
  const double* p = d.predictor;
#pragma omp simd
  for (int i = first; i <= last; ++i) pred[i] = h[i] + (p[back[i]] - p[i]) * h_factor;
}

TORVA_VECTOR_CLONES
void predicted_depth_lanes(const ade_face_grid& g, const double* h, const direction_faces& d, double tau, double* pred,
                           int first, int last) {
  const double h_factor = tau / (g.dx * g.dx);
  const double inv_tau = 1.0 / tau;
  const int* back = d.back;
#pragma omp simd
  for (int i = first; i <= last; ++i)
    pred[i] = h[i] + (predictor_face(d, back[i], inv_tau) - predictor_face(d, i, inv_tau)) * h_factor;
}

template <bool linear>
[[gnu::always_inline]] inline int predicted_lanes_of(const ade_face_grid& g, const double* h,
                                                     const direction_faces& d, const double* pred, int first,
                                                     int last, int step, double c_ref, lane_faces& lanes) {
  const double dx = g.dx, inv_dx = 1.0 / g.dx;
  const double* z = g.elevation;
  const double* ret = g.retention;
  const double* rough = g.roughness;
  const int* next = d.next;
  const double* q1 = d.first;
  double* mean = d.raw;
  int count = 0;
#pragma omp simd reduction(+ : count)
  for (int i = first; i <= last; ++i) {
    const int e = linear ? i + step : next[i];
    const int k = i - first;
    const double pi = pred[i];
    const double pe = pred[e];
    const bool steep = ade::steep_drop((z[i] + h[i]) - (z[e] + h[e]), dx);
    double Q, volume;
    const int t = plain_face_lanes(z[i], z[e], pi, pe, ret[i], ret[e], rough[i], rough[e], next[i] != 0, steep,
                                   dx, inv_dx, c_ref, Q, lanes.b[k], lanes.drop[k], volume);
    mean[i] = 0.5 * (Q + q1[i]);
    lanes.Q[k] = Q;
    lanes.diffusion[k] = steep;
    lanes.todo[k] = t;
    count += t != 0;
  }
  return count;
}

TORVA_VECTOR_CLONES
int predicted_lanes(const ade_face_grid& g, const double* h, const direction_faces& d, const double* pred, int first,
                    int last, int step, double c_ref, lane_faces& lanes) {
  return predicted_lanes_of<false>(g, h, d, pred, first, last, step, c_ref, lanes);
}

TORVA_VECTOR_CLONES
int predicted_lanes_linear(const ade_face_grid& g, const double* h, const direction_faces& d, const double* pred,
                           int first, int last, int step, double c_ref, lane_faces& lanes) {
  return predicted_lanes_of<true>(g, h, d, pred, first, last, step, c_ref, lanes);
}

TORVA_VECTOR_CLONES
block_update update_lanes(const ade_face_grid& g, double* h, const direction_faces& d, const update_work& w,
                          double tau, int first, int last) {
  const double area = g.dx * g.dx;
  const double h_factor = tau / (g.dx * g.dx);
  const double beyond = 1.0 + overland::sure_margin;
  const int* back = d.back;
  const double* raw = d.raw;
  const double* q1 = d.first;
  const double* vol = d.volume;
  double* out_q = d.limited;
  double* h0 = w.start_depth;
  double* drain = w.drain;
  int* mark = w.mark;
  double* dh = w.dh;
  int negatives = 0, emptied = 0, limited = 0;
  const bool short_step = tau < overland::min_substep;
#pragma omp simd reduction(+ : negatives, emptied, limited)
  for (int i = first; i <= last; ++i) {
    const double qi = raw[i], qu = raw[back[i]];
    // cell_outflow of this direction, in its order of additions.
    double out = 0.0;
    out += pick(qi > 0.0, qi, 0.0);
    out += pick(qu < 0.0, -qu, 0.0);
    const double hs = h[i];
    h0[i] = hs;
    // drain_time_within and crossing_time_within, the division taken only
    // where it is kept.
    const double held = hs * area;
    const bool holds = !(out > 0.0) | (held >= tau * out * beyond);
    drain[i] = pick(holds, no_limit, pick(held > 0.0, held / pick(out > 0.0, out, 1.0), 0.0));
    const double aq = std::fabs(q1[i]);
    const bool crossing_holds = (vol[i] >= tau * aq * beyond) | !(aq > 0.0);
    const bool limits = !(holds & crossing_holds);
    mark[i] = limits;
    limited += limits;
    const double change = (qu - qi) * h_factor;
    dh[i] = change;
    const double hn = hs + change;
    h[i] = hn;
    out_q[i] = qi;
    negatives += hn < 0.0;
    emptied += (hn < 0.0) & (short_step | (hn <= -1e-5));
  }
  return block_update{negatives, emptied, limited};
}

// Face k after the limiter.
inline double limited_face(const direction_faces& d, const update_work& w, int k, double tau) {
  const double q = d.raw[k];
  if (q == 0.0) return q;
  const int up = q > 0.0 ? k : d.next[k];
  return q * overland::face_ratio(w.drain[up], overland::crossing_time_within(d.volume[k], d.first[k], tau), tau);
}

// True when a cell of first..last, or a neighbour of one in the direction,
// is marked: the marks between the lowest and the highest of those cells
// (0, no neighbour, left out) are searched as one run of memory.
TORVA_VECTOR_CLONES
bool marks_near(const direction_faces& d, const update_work& w, int first, int last) {
  const int* next = d.next;
  const int* back = d.back;
  int lo = first, hi = last;
#pragma omp simd reduction(min : lo) reduction(max : hi)
  for (int i = first; i <= last; ++i) {
    const int e = next[i], u = back[i];
    lo = std::min(lo, std::min(e != 0 ? e : first, u != 0 ? u : first));
    hi = std::max(hi, std::max(e, u));
  }
  const int* mark = w.mark;
  int any = 0;
#pragma omp simd reduction(| : any)
  for (int i = lo; i <= hi; ++i) any |= mark[i];
  return any != 0;
}

// The depths of first..last below zero, and those emptied past the
// tolerance, as update_lanes counts them.
TORVA_VECTOR_CLONES
block_update count_lanes(const double* h, double tau, int first, int last) {
  int negatives = 0, emptied = 0;
  const bool short_step = tau < overland::min_substep;
#pragma omp simd reduction(+ : negatives, emptied)
  for (int i = first; i <= last; ++i) {
    const double hn = h[i];
    negatives += hn < 0.0;
    emptied += (hn < 0.0) & (short_step | (hn <= -1e-5));
  }
  return block_update{negatives, emptied, 0};
}

}  // namespace

double faces_of_block(const ade_face_grid& g, const double* h, const direction_faces& d, int first, int last,
                      double c_max, bool known) {
  lane_faces lanes;
  const int step = step_of(d, g.cells, first, last);
  const int count = known ? (step > 0 ? known_face_lanes_linear(g, h, d, first, last, step, c_max, lanes)
                                      : known_face_lanes(g, h, d, first, last, 0, c_max, lanes))
                          : (step > 0 ? face_lanes_linear(g, h, d, first, last, step, c_max, lanes)
                                      : face_lanes(g, h, d, first, last, 0, c_max, lanes));
  c_max = settle(g, d, lanes, count, first, last, c_max, nullptr, [h](int i) { return h[i]; },
                 [&d](int i, double Q, double volume) {
                   d.first[i] = Q;
                   d.volume[i] = volume;
                 });
  if (d.predictor != nullptr) predictor_lanes(d, first, last);
  return c_max;
}

void predicted_depths_of_block(const ade_face_grid& g, const double* h, const direction_faces& d, double tau,
                               double* pred, int first, int last) {
  if (first == 1) pred[0] = h[0];  // what an edge face reads beyond the grid, as for the depths
  if (d.predictor != nullptr)
    kept_predicted_depth_lanes(g, h, d, tau, pred, first, last);
  else
    predicted_depth_lanes(g, h, d, tau, pred, first, last);
}

double predicted_faces_of_block(const ade_face_grid& g, const double* h, const direction_faces& d, const double* pred,
                                int first, int last, double c_max) {
  lane_faces lanes;
  const int step = step_of(d, g.cells, first, last);
  const int count = step > 0 ? predicted_lanes_linear(g, h, d, pred, first, last, step, c_max, lanes)
                             : predicted_lanes(g, h, d, pred, first, last, 0, c_max, lanes);
  return settle(
      g, d, lanes, count, first, last, c_max, h, [pred](int i) { return pred[i]; },
      [&d](int i, double Q, double) { d.raw[i] = 0.5 * (Q + d.first[i]); });
}

int look_of_block(const ade_face_grid& g, const double* h, const int* right, const int* below, int first, int last,
                  double* raw_x, double* raw_y, double* need_x, double* need_y, double* scheme_x, double* scheme_y,
                  int* todo, bool known) {
  int count = known ? known_look_lanes(g, h, right, below, first, last, raw_x, raw_y, need_x, need_y, scheme_x,
                                      scheme_y, todo)
                    : look_lanes(g, h, right, below, first, last, raw_x, raw_y, need_x, need_y, scheme_x, scheme_y,
                                 todo);
  if (g.dike_mask == nullptr && g.wetland_mask == nullptr) return count;
  for (int i = first; i <= last; ++i) {
    const int k = i - first;
    if (todo[k] != 0 || !(special_face(g, i, right[i]) || special_face(g, i, below[i]))) continue;
    todo[k] = 1;
    count += 1;
  }
  return count;
}

void list_inputs(const ade_face_grid& g, const int* next, int dike_bit, const int* cells, int k0, int k1,
                 const unsigned char* toward, const list_faces& lf) {
  const bool special = g.dike_mask != nullptr || g.wetland_mask != nullptr;
  for (int k = k0; k < k1; ++k) {
    const int i = cells[k];
    const int e = next[i];
    const int to = toward[e] != 0 && !ade_face_closed(g, i, e, dike_bit) ? e : 0;
    lf.next[k] = to;
    lf.plain[k] = !(special && special_face(g, i, e));
    lf.z[k] = g.elevation[i];
    lf.z_next[k] = g.elevation[to];
    lf.ret[k] = g.retention[i];
    lf.ret_next[k] = g.retention[to];
    lf.rough[k] = g.roughness[i];
    lf.rough_next[k] = g.roughness[to];
  }
}

double fastest_of(const double* x, const double* y, int count) { return fastest_lanes(x, y, count); }

int flowing_of(const double* q, int first, int last) { return flowing_lanes(q, first, last); }

void mean_discharges(double* qx, double* qy, const double* vx, const double* vy, double dt, int first, int last) {
  mean_lanes(qx, qy, vx, vy, dt, first, last);
}

void add_face_volumes(double* volume, const double* q, double tau, int first, int last) {
  volume_lanes(volume, q, tau, first, last);
}

void need_levels_of_block(const ade_face_grid& g, const double* h, const int* left, const int* above,
                          const double* need_x, const double* need_y, const double* raw_x, const double* raw_y,
                          int first, int last, double c, const double* below, double* need, int* level) {
  need_level_lanes(g, h, left, above, need_x, need_y, raw_x, raw_y, first, last, c, below, need, level);
}

double faces_of_list(const ade_face_grid& g, const double* h, const int* cells, int k0, int k1, const list_faces& lf,
                     double* q, double* cross, double c_max) {
  double hi[block_cells], he[block_cells], Q[block_cells], time[block_cells];
  int diffusion[block_cells], todo[block_cells];
  std::fill(diffusion, diffusion + block_cells, 1);
  for (int a = k0; a < k1; a += block_cells) {
    const int b = std::min(k1, a + block_cells);
    for (int k = a; k < b; ++k) {
      hi[k - a] = h[cells[k]];
      he[k - a] = h[lf.next[k]];
    }
    double c_lane = 0.0;
    const int count = list_face_lanes(g, a, b, lf, hi, he, diffusion, Q, time, todo, c_lane);
    c_max = std::max(c_max, c_lane);
    for (int k = a; k < b; ++k) {
      const int i = cells[k];
      q[i] = Q[k - a];
      cross[i] = time[k - a];
      if (count > 0 && todo[k - a] != 0) q[i] = ade_face(g, i, lf.next[k], h[i], h[lf.next[k]], c_max, cross[i]);
    }
  }
  return c_max;
}

double predicted_faces_of_list(const ade_face_grid& g, const double* h, const double* pred, const int* cells, int k0,
                               int k1, const list_faces& lf, const double* pred_next, double* q, double c_max) {
  double hi[block_cells], Q[block_cells], time[block_cells];
  int diffusion[block_cells], todo[block_cells];
  const double dx = g.dx;
  for (int a = k0; a < k1; a += block_cells) {
    const int b = std::min(k1, a + block_cells);
    for (int k = a; k < b; ++k) {
      const int i = cells[k], e = lf.next[k];
      hi[k - a] = pred[i];
      diffusion[k - a] = ade::steep_drop((lf.z[k] + h[i]) - (lf.z_next[k] + h[e]), dx);
    }
    double c_lane = 0.0;
    const int count = list_face_lanes(g, a, b, lf, hi, pred_next + a, diffusion, Q, time, todo, c_lane);
    c_max = std::max(c_max, c_lane);
    for (int k = a; k < b; ++k) {
      q[k] = Q[k - a];
      if (count == 0 || todo[k - a] == 0) continue;
      const int i = cells[k], e = lf.next[k];
      double t;
      q[k] = ade_face(g, i, e, pred[i], pred_next[k], c_max, t, ade_face_steep(g, i, e, h));
    }
  }
  return c_max;
}

block_update update_block(const ade_face_grid& g, double* h, const direction_faces& d, const update_work& w,
                          double tau, int first, int last) {
  return update_lanes(g, h, d, w, tau, first, last);
}

block_update limit_block(const ade_face_grid& g, double* h, const direction_faces& d, const update_work& w, double tau,
                         int first, int last) {
  if (!marks_near(d, w, first, last)) return count_lanes(h, tau, first, last);  // no face of the block changes
  const double h_factor = tau / (g.dx * g.dx);
  for (int i = first; i <= last; ++i) {
    const int u = d.back[i];
    if ((w.mark[i] | w.mark[d.next[i]] | w.mark[u]) != 0) {
      const double fx = limited_face(d, w, i, tau);
      const double fu = u != 0 ? limited_face(d, w, u, tau) : 0.0;
      d.limited[i] = fx;
      const double change = (fu - fx) * h_factor;
      if (w.dh != nullptr) w.dh[i] = change;
      h[i] = w.start_depth[i] + change;
    }
  }
  return count_lanes(h, tau, first, last);  // each cell wrote its own depth only
}

}  // namespace ade_blocks
