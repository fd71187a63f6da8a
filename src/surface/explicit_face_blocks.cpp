// The block kernels of the explicit sub-step. Each loop is written with
// selects instead of branches so that it vectorises; the loops are built
// for the baseline, AVX2 and AVX-512 (the machine's widest is chosen once,
// when the program starts) and use only correctly rounded operations,
// without fused multiply-adds (the file is built with -ffp-contract=off),
// so every build gives the same numbers to the last bit.
#include "surface/explicit_face_blocks.h"

#include <algorithm>
#include <cmath>

#include "surface/explicit_faces.h"
#include "surface/overland_kernels.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TORVA_VECTOR_CLONES __attribute__((target_clones("default", "avx2", "avx512f")))
#else
#define TORVA_VECTOR_CLONES
#endif

namespace explicit_faces {
namespace {

using overland::no_limit;

// What the face loop leaves for the one-by-one pass.
constexpr int settled = 0;
constexpr int may_be_fastest = 1;  // its celerity may exceed the fastest so far: divide it out
constexpr int by_itself = 2;       // compute the whole face one by one (a flowing depth beyond the cube root's range)

// A friction slope of magnitude below 1e-20 becomes +1e-20
// (friction_slope).
inline double pick_slope(double sf) { return pick(std::fabs(sf) < 1e-20, 1e-20, sf); }

// The plain face of a cell with depth hi and retention ri toward a
// neighbour (depth hj, retention rj; has_j false when none) with bed slope
// s0 and the cell's roughness n, as face_discharge and face compute it:
// unit discharge q, flowing depth b, friction slope sf, crossing volume
// `cross` (no_limit unless the face is flat). Returns what the one-by-one
// pass still has to do, c_ref being the fastest celerity known.
inline int plain_face_lanes(double hi, double hj, double ri, double rj, double s0, double n, bool has_j,
                                      double dx, double inv_dx, double c_ref, double& q, double& b, double& sf,
                                      double& cross) {
  // friction_slope, face_discharge and manning_unit_q with every branch a
  // pick of two values computed in full.
  sf = pick_slope(s0 - (hj - hi) * inv_dx + 1e-30);
  const double b_j = hj - rj, b_i = hi - ri;
  b = pick(sf < 0.0, b_j, b_i);
  const bool flows = has_j & !(hi < ri) & (b > 0.0);
  const double a = b * b;
  const bool in_range = overland::cube_root_in_range(a);
  const double magnitude = std::sqrt(std::fabs(sf)) / n * (b * overland::cube_root_iterated(pick(in_range, a, 1.0)));
  q = pick(flows, pick(sf < 0.0, -magnitude, magnitude), 0.0);
  const double volume = overland::crossing_volume(sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  const bool steep = std::fabs(sf) >= overland::flat_slope;
  const bool moves = q != 0.0;
  cross = pick(moves & !steep, volume, no_limit);
  const bool needs = moves & !surely_slower(face_flow{q, b, sf}, dx, steep, volume, c_ref);
  return (flows & !in_range) * by_itself + (flows & in_range & needs) * may_be_fastest;
}

// The grid's arrays the face loops read, and both faces of one cell.
struct face_inputs {
  double dx, inv_dx;
  const double *depth, *ret, *rough, *slope_x, *slope_y;
  const int *right, *below;
  explicit face_inputs(const explicit_grid& g)
      : dx(g.dx), inv_dx(1.0 / g.dx), depth(g.depth), ret(g.retention), rough(g.roughness), slope_x(g.slope_x),
        slope_y(g.slope_y), right(g.rightcon), below(g.belowcon) {}
  // The faces of cell i toward r (its right neighbour) and d (below), each
  // counted only when use_r / use_d; returns what the one-by-one pass has to
  // do (x face bits 0-1, y face bits 2-3).
  int cell(int i, int r, int d, bool use_r, bool use_d, double c_ref, double& qx, double& bx, double& sx,
                     double& vx, double& qy, double& by, double& sy, double& vy) const {
    const double hi = depth[i];
    const double n = rough[i];
    const int tx =
        plain_face_lanes(hi, depth[r], ret[i], ret[r], slope_x[i], n, use_r, dx, inv_dx, c_ref, qx, bx, sx, vx);
    const int ty =
        plain_face_lanes(hi, depth[d], ret[i], ret[d], slope_y[i], n, use_d, dx, inv_dx, c_ref, qy, by, sy, vy);
    return tx | (ty << 2);
  }
};

// The face loop of a block: every plain face, its crossing volume and what
// the one-by-one pass has to do (`todo`, per cell: x face bits 0-1, y face
// bits 2-3), the flowing depths and friction slopes kept for it. Returns
// the number of cells with something to do.
TORVA_VECTOR_CLONES
int face_lanes(const explicit_grid& g, double* rx, double* ry, double* vx, double* vy, double* h0, int first,
               int last, double c_ref, double* bx, double* by, double* sx, double* sy, int* todo) {
  const face_inputs in(g);
  int count = 0;
#pragma omp simd reduction(+ : count)
  for (int i = first; i <= last; ++i) {
    const int k = i - first;
    h0[i] = in.depth[i];
    const int r = in.right[i];
    const int d = in.below[i];
    const int t =
        in.cell(i, r, d, r != 0, d != 0, c_ref, rx[i], bx[k], sx[k], vx[i], ry[i], by[k], sy[k], vy[i]);
    todo[k] = t;
    count += t != 0;
  }
  return count;
}

// The face loop over a list of cells (cells[k0..k1), at most block_cells of
// them; the fine region of the local sub-steps) with the inputs `lf` that
// stay as they are: the depths are gathered into the block's own arrays
// first, so that the face loop, as face_lanes, runs over contiguous lanes;
// per-cell results go to rx, ry, vx, vy at the cell, the flowing depths,
// slopes and todo at k - k0. A list is short and its faces fast, so the
// celerities of the plain faces that may be the fastest are worked out in
// the lanes too (their fastest into c_lane) rather than one by one; todo
// keeps the rest.
TORVA_VECTOR_CLONES
int list_face_lanes(const explicit_grid& g, const int* cells, int k0, int k1, const list_faces& lf, double* rx,
                    double* ry, double* vx, double* vy, double c_ref, double* bx, double* by, double* sx, double* sy,
                    int* todo, double& c_lane) {
  const int count_in = k1 - k0;
  double hi[block_cells], hr[block_cells], hd[block_cells];
  for (int m = 0; m < count_in; ++m) {
    const int k = k0 + m;
    hi[m] = g.depth[cells[k]];
    hr[m] = g.depth[lf.right[k]];
    hd[m] = g.depth[lf.below[k]];
  }
  const double dx = g.dx, inv_dx = 1.0 / g.dx;
  const int* right = lf.right + k0;
  const int* below = lf.below + k0;
  const int* plain = lf.plain + k0;
  const double* ri = lf.ret + k0;
  const double* rr = lf.ret_right + k0;
  const double* rd = lf.ret_below + k0;
  const double* n = lf.rough + k0;
  const double* s0x = lf.slope_x + k0;
  const double* s0y = lf.slope_y + k0;
  double qx[block_cells], qy[block_cells], cx[block_cells], cy[block_cells];
  int count = 0;
  double fastest = 0.0;
#pragma omp simd reduction(+ : count) reduction(max : fastest)
  for (int m = 0; m < count_in; ++m) {
    const int tx = plain_face_lanes(hi[m], hr[m], ri[m], rr[m], s0x[m], n[m], right[m] != 0, dx, inv_dx, c_ref,
                                    qx[m], bx[m], sx[m], cx[m]);
    const int ty = plain_face_lanes(hi[m], hd[m], ri[m], rd[m], s0y[m], n[m], below[m] != 0, dx, inv_dx, c_ref,
                                    qy[m], by[m], sy[m], cy[m]);
    const bool lane_x = (tx == may_be_fastest) & (plain[m] != 0);
    const bool lane_y = (ty == may_be_fastest) & (plain[m] != 0);
    const face_flow face_x{qx[m], bx[m], sx[m]}, face_y{qy[m], by[m], sy[m]};
    const double c_x = pick(lane_x, celerity_lanes(face_x, crossing_time_lanes(face_x, dx), dx), 0.0);
    const double c_y = pick(lane_y, celerity_lanes(face_y, crossing_time_lanes(face_y, dx), dx), 0.0);
    fastest = std::max(fastest, std::max(c_x, c_y));
    const int t = (lane_x ? settled : tx) | ((lane_y ? settled : ty) << 2);
    todo[m] = t;
    count += t != 0;
  }
  for (int m = 0; m < count_in; ++m) {
    const int i = cells[k0 + m];
    rx[i] = qx[m];
    ry[i] = qy[m];
    vx[i] = cx[m];
    vy[i] = cy[m];
  }
  c_lane = fastest;
  return count;
}

// Settles one face the loop left: divides out its celerity when it may be
// the fastest, or computes the whole face.
inline void settle_face(const explicit_grid& g, int i, int j, double s0, int dike_bit, int t, double b,
                        double sf, double& q, double& cross, double& c_max) {
  const double dx = g.dx;
  if (t == by_itself) {
    q = face(g, i, j, s0, dike_bit, 1.0 / dx, cross, c_max);
    return;
  }
  if (t != may_be_fastest) return;
  const face_flow f{q, b, sf};
  const double volume = overland::crossing_volume(sf * dx, dx * dx, overland::crossing_fraction_all_faces);
  if (!surely_slower(f, dx, std::fabs(sf) >= overland::flat_slope, volume, c_max))
    c_max = std::max(c_max, face_celerity(f, dx));
}

// The update of a block, as update_block describes it, with the outlet
// given. Returns the depths left below zero and the cells limited.
TORVA_VECTOR_CLONES
block_update update_lanes(const explicit_grid& g, const double* rx, const double* ry, const double* h0,
                          const double* vx, const double* vy, double* drain, int* mark, int first, int last,
                          double s, int outlet, double outlet_q) {
  const double dx = g.dx;
  const double area = dx * dx;
  const double c = s / dx;
  const double beyond = 1.0 + overland::sure_margin;
  const int* left = g.leftcon;
  const int* above = g.abovecon;
  double* qx_out = g.qx;
  double* qy_out = g.qy;
  double* depth = g.depth;
  int negatives = 0, limited = 0;
#pragma omp simd reduction(+ : negatives, limited)
  for (int i = first; i <= last; ++i) {
    const double fx = rx[i], fy = ry[i];
    const double fl = rx[left[i]], fa = ry[above[i]];
    double out = outflow_of(fx, fl, fy, fa) * dx;  // the faces of cell 0 are 0
    out += pick((i == outlet) & (outlet_q > 0.0), outlet_q, 0.0);
    // drain_time_within and crossing_time_within, their divisions taken
    // only where they are kept.
    const double held = h0[i] * area;
    const bool holds = !(out > 0.0) | (held >= s * out * beyond);
    const double t = held / pick(out > 0.0, out, 1.0);
    drain[i] = pick(holds, no_limit, pick(held > 0.0, t, 0.0));
    const double qx = std::fabs(fx * dx), qy = std::fabs(fy * dx);
    const bool x_holds = (vx[i] >= s * qx * beyond) | !(qx > 0.0);
    const bool y_holds = (vy[i] >= s * qy * beyond) | !(qy > 0.0);
    const bool limits = !(holds & x_holds & y_holds);
    mark[i] = limits ? 1 : 0;
    limited += limits;
    qx_out[i] = fx;
    qy_out[i] = fy;
    const double h = h0[i] + ((fl - fx) + (fa - fy)) * c;
    depth[i] = h;
    negatives += h < 0.0;
  }
  return block_update{negatives, limited};
}

// The needs of the plain faces of cells first..last (face_need) from the
// faces' unit discharges qx / qy.
TORVA_VECTOR_CLONES
void need_lanes(const explicit_grid& g, const double* qx, const double* qy, int first, int last, double* need_x,
                double* need_y) {
  const face_inputs in(g);
  const double dx = g.dx;
#pragma omp simd
  for (int i = first; i <= last; ++i) {
    const double hi = in.depth[i], ri = in.ret[i];
    const int r = in.right[i], d = in.below[i];
    const double sf_x = pick_slope(in.slope_x[i] - (in.depth[r] - hi) * in.inv_dx + 1e-30);
    const double sf_y = pick_slope(in.slope_y[i] - (in.depth[d] - hi) * in.inv_dx + 1e-30);
    need_x[i] = face_need(face_flow{qx[i], pick(sf_x < 0.0, in.depth[r] - in.ret[r], hi - ri), sf_x}, dx);
    need_y[i] = face_need(face_flow{qy[i], pick(sf_y < 0.0, in.depth[d] - in.ret[d], hi - ri), sf_y}, dx);
  }
}

// The levels of cells first..last (at most block_cells of them), as
// cell_levels describes them, into level[i - first] (ints: bytes beside
// the doubles would narrow the loop's vectors).
TORVA_VECTOR_CLONES
void level_lanes(const explicit_grid& g, const double* need_x, const double* need_y, const double* qx,
                 const double* qy, int first, int last, const need_outlet& outlet, const double* below, int* level) {
  const double dx = g.dx;
  const int* left = g.leftcon;
  const int* above = g.abovecon;
#pragma omp simd
  for (int i = first; i <= last; ++i) {
    const int l = left[i], a = above[i];
    double v = std::max(std::max(need_x[i], need_y[i]), std::max(need_x[l], need_y[a]));
    const bool at_outlet = i == outlet.cell;
    v = pick(at_outlet, std::max(v, outlet.celerity), v);
    // A cell that would run dry within a longer sub-step gives less the
    // longer it is: its drain time counts as a need.
    double out = outflow_of(qx[i], qx[l], qy[i], qy[a]) * dx;  // the faces of cell 0 are 0
    out += pick(at_outlet, outlet.q, 0.0);
    const double held = g.depth[i] * dx * dx;
    const bool drains = (out > 0.0) & (held > 0.0);
    v = pick(drains, std::max(v, overland::courant_fraction * dx * out / pick(drains, held, 1.0)), v);
    // The least m with v > below[m] (below falls with m), 0 when none.
    int m = 1;
    for (int k = 1; k < need_levels; ++k) m += !(v > below[k]);
    level[i - first] = v > below[need_levels] ? m : 0;
  }
}

}  // namespace

double faces_of_block(const explicit_grid& g, overland::substep_work& w, int first, int last, double c_max) {
  double bx[block_cells], by[block_cells], sx[block_cells], sy[block_cells];
  int todo[block_cells];  // ints: bytes beside the doubles would narrow the loop's vectors
  double* rx = w.raw_x.data();
  double* ry = w.raw_y.data();
  double* vx = w.cross_volume_x.data();
  double* vy = w.cross_volume_y.data();
  const int count = face_lanes(g, rx, ry, vx, vy, w.start_depth.data(), first, last, c_max, bx, by, sx, sy, todo);
  const bool special = g.dike_mask != nullptr || g.wetland_mask != nullptr;
  if (count == 0 && !special) return c_max;
  const double inv_dx = 1.0 / g.dx;
  for (int i = first; i <= last; ++i) {
    const int k = i - first;
    // A cell behind a dike or in a wetland has its own face rules.
    if (special && ((g.dike_mask != nullptr && g.dike_mask[i] != 0) ||
                    (g.wetland_mask != nullptr && g.wetland_mask[i] > 0))) {
      rx[i] = face(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx, vx[i], c_max);
      ry[i] = face(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx, vy[i], c_max);
      continue;
    }
    if (todo[k] == 0) continue;
    settle_face(g, i, g.rightcon[i], g.slope_x[i], dike_right, todo[k] & 3, bx[k], sx[k], rx[i], vx[i], c_max);
    settle_face(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, todo[k] >> 2, by[k], sy[k], ry[i], vy[i], c_max);
  }
  return c_max;
}

void list_inputs(const explicit_grid& g, const int* cells, int k0, int k1, const unsigned char* toward,
                 const list_faces& lf) {
  for (int k = k0; k < k1; ++k) {
    const int i = cells[k];
    const int r = g.rightcon[i], d = g.belowcon[i];
    lf.right[k] = r != 0 && toward[r] != 0 ? r : 0;
    lf.below[k] = d != 0 && toward[d] != 0 ? d : 0;
    lf.plain[k] = !((g.dike_mask != nullptr && g.dike_mask[i] != 0) ||
                    (g.wetland_mask != nullptr && g.wetland_mask[i] > 0));
    lf.ret[k] = g.retention[i];
    lf.ret_right[k] = g.retention[lf.right[k]];
    lf.ret_below[k] = g.retention[lf.below[k]];
    lf.rough[k] = g.roughness[i];
    lf.slope_x[k] = g.slope_x[i];
    lf.slope_y[k] = g.slope_y[i];
  }
}

double faces_of_list(const explicit_grid& g, const int* cells, int k0, int k1, const list_faces& lf, double* qx,
                     double* qy, double* vx, double* vy, double c_max) {
  double bx[block_cells], by[block_cells], sx[block_cells], sy[block_cells];
  int todo[block_cells];  // ints: bytes beside the doubles would narrow the loop's vectors
  const bool special = g.dike_mask != nullptr || g.wetland_mask != nullptr;
  const double inv_dx = 1.0 / g.dx;
  for (int a = k0; a < k1; a += block_cells) {
    const int b = std::min(k1, a + block_cells);
    double c_lane = 0.0;
    const int count = list_face_lanes(g, cells, a, b, lf, qx, qy, vx, vy, c_max, bx, by, sx, sy, todo, c_lane);
    c_max = std::max(c_max, c_lane);
    if (count == 0 && !special) continue;
    for (int k = a; k < b; ++k) {
      const int i = cells[k];
      const int m = k - a;
      const int r = lf.right[k], d = lf.below[k];
      if (lf.plain[k] == 0) {
        // A cell behind a dike or in a wetland has its own face rules.
        vx[i] = vy[i] = no_limit;
        qx[i] = r != 0 ? face(g, i, r, g.slope_x[i], dike_right, inv_dx, vx[i], c_max) : 0.0;
        qy[i] = d != 0 ? face(g, i, d, g.slope_y[i], dike_bottom, inv_dx, vy[i], c_max) : 0.0;
        continue;
      }
      if (todo[m] == 0) continue;
      settle_face(g, i, r, g.slope_x[i], dike_right, todo[m] & 3, bx[m], sx[m], qx[i], vx[i], c_max);
      settle_face(g, i, d, g.slope_y[i], dike_bottom, todo[m] >> 2, by[m], sy[m], qy[i], vy[i], c_max);
    }
  }
  return c_max;
}

block_update update_block(const explicit_grid& g, overland::substep_work& w, int first, int last, double s,
                          int outlet, double outlet_q) {
  return update_lanes(g, w.raw_x.data(), w.raw_y.data(), w.start_depth.data(), w.cross_volume_x.data(),
                      w.cross_volume_y.data(), w.drain.data(), w.limited_mark.data(), first, last, s, outlet,
                      outlet_q);
}

void face_needs(const explicit_grid& g, const double* qx, const double* qy, int first, int last, double* need_x,
                double* need_y) {
  need_lanes(g, qx, qy, first, last, need_x, need_y);
  if (g.wetland_mask == nullptr) return;
  // A wetland cell's faces follow its own law.
  const double inv_dx = 1.0 / g.dx;
  for (int i = first; i <= last; ++i) {
    if (!(g.wetland_mask[i] > 0)) continue;
    need_x[i] = qx[i] == 0.0 ? 0.0 : face_need(face_discharge(g, i, g.rightcon[i], g.slope_x[i], dike_right, inv_dx), g.dx);
    need_y[i] = qy[i] == 0.0 ? 0.0 : face_need(face_discharge(g, i, g.belowcon[i], g.slope_y[i], dike_bottom, inv_dx), g.dx);
  }
}

void cell_levels(const explicit_grid& g, const double* need_x, const double* need_y, const double* qx,
                 const double* qy, int first, int last, const need_outlet& outlet, const double* below,
                 unsigned char* level) {
  int block[block_cells];
  for (int a = first; a <= last; a += block_cells) {
    const int b = std::min(last, a + block_cells - 1);
    level_lanes(g, need_x, need_y, qx, qy, a, b, outlet, below, block);
    for (int i = a; i <= b; ++i) level[i] = static_cast<unsigned char>(block[i - a]);
  }
}

}  // namespace explicit_faces
