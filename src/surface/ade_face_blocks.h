// The hot loops of an alternating-direction pass, over one block of cells at
// a time: the faces of the pass's direction (with the fastest celerity), the
// predictor-corrector's faces on the predicted depths, and the update of the
// depths (with the drain and crossing tests). Each runs as a loop without
// branches that the vector units take whole, and settles the rare faces it
// cannot (a dike, wetland or lake cell, a flowing depth beyond the cube
// root's range, a face that may be the fastest) one by one afterwards, with
// the same numbers as the face-by-face code (ade_face).
#pragma once

#include "surface/ade_fluxes.h"
#include "surface/explicit_faces.h"

namespace ade_blocks {

// Cells per block.
inline constexpr int block_cells = 256;

// One direction of a pass. Per-cell arrays hold N + 1 entries; the entry 0
// of every face array holds 0.
struct direction_faces {
  const int* next = nullptr;  // downstream neighbour: rightcon (x) or belowcon (y)
  const int* back = nullptr;  // upstream neighbour: leftcon (x) or abovecon (y)
  int dike_bit = 0;           // 2 (x) or 4 (y)
  double* first = nullptr;    // faces of the depths at the start of the pass, m3/s
  double* raw = nullptr;      // faces the update takes before the limiter: `first`, or the predictor-corrector's mean
  double* volume = nullptr;   // crossing volume of a flat face (from `first`), m3; no_limit for the others
  double* limited = nullptr;  // faces after the limiter, m3/s (ov_qx or ov_qy)
  // Per block of block_cells cells from cell 1 (a block's first cell is then
  // 1 + b block_cells), its common_step; null: worked out for each block.
  const int* steps = nullptr;
  // With the predictor-corrector: where the face loop keeps the predictor's
  // discharges of its faces (ade::predictor_discharge over a sub-step of
  // predictor_tau seconds, m3/s) for the predicted depths; null: none kept.
  double* predictor = nullptr;
  double predictor_tau = 0.0;
};

// The step to the neighbours `next` of the faces of first..last on a grid
// of `cells` cells where every face of the block leads that many cells on or
// to no neighbour (on a grid numbered by rows, every x face, and the y faces
// of a block whose rows are as long as each other); else 0. The face loops
// then read the neighbours as one run of memory.
int common_step(const int* next, int cells, int first, int last);

// Computes the faces of cells first..last from the depths h into d.first
// with their crossing volumes; returns the fastest of c_max and the
// celerities of the block's faces. With `known`, d.first holds the faces of
// h already (as the look of the local sub-steps gives them): they are kept,
// and only their crossing volumes and celerities worked out. With
// d.predictor, also the predictor's discharges of the faces.
double faces_of_block(const ade_face_grid& g, const double* h, const direction_faces& d, int first, int last,
                      double c_max, bool known = false);

// The predictor-corrector over a sub-step of tau seconds: the predicted
// depth of every cell of the block, h + (P(back) - P) tau / dx^2 with P the
// predictor's discharges (ade::predictor_discharge of d.first and
// d.volume), into `predicted` (and entry 0 the depth array's own with the
// first block). Reads d.first and d.volume of the block's cells and their
// neighbours.
void predicted_depths_of_block(const ade_face_grid& g, const double* h, const direction_faces& d, double tau,
                               double* predicted, int first, int last);

// The faces of the block on the predicted depths (every cell's, from
// predicted_depths_of_block), and their mean with d.first into d.raw;
// returns the fastest of c_max and the celerities of the predicted faces,
// counting the diffusion of a face only where it is steep on the depths h.
double predicted_faces_of_block(const ade_face_grid& g, const double* h, const direction_faces& d,
                                const double* predicted, int first, int last, double c_max);

// What the face loop over a list of cells in one direction reads of the
// grid that stays the same while the list does, per entry k of the list:
// the neighbour its face counts toward (0: the face carries nothing),
// whether the face is plain (no dike, no wetland on either side), and the
// ground, retention depth and roughness of the cell and of that neighbour.
// Arrays of the list's length, filled by list_inputs.
struct list_faces {
  int* next = nullptr;
  int* plain = nullptr;
  double* z = nullptr;
  double* z_next = nullptr;
  double* ret = nullptr;
  double* ret_next = nullptr;
  double* rough = nullptr;
  double* rough_next = nullptr;
};

// Fills entries k0..k1-1 of `lf` for the cells cells[k0..k1) and their
// neighbours `next` (dike side bit `dike_bit`), each face counting only
// toward a neighbour marked in `toward`.
void list_inputs(const ade_face_grid& g, const int* next, int dike_bit, const int* cells, int k0, int k1,
                 const unsigned char* toward, const list_faces& lf);

// The faces of the cells cells[k0..k1) of a list (the fine region of the
// local sub-steps), whose entries of `lf` are filled, from the depths h: as
// ade_face gives them, the discharges into q (m3/s) and the crossing times
// into cross (s; no_limit for a steep face or one that carries nothing), at
// each cell. Returns the fastest of c_max and the faces' celerities.
double faces_of_list(const ade_face_grid& g, const double* h, const int* cells, int k0, int k1, const list_faces& lf,
                     double* q, double* cross, double c_max);

// The predictor-corrector's faces of the same list on the predicted depths
// (pred at each cell; pred_next, per entry, at the neighbour its face counts
// toward), counting the diffusion of a face only where it is steep on the
// depths h: the discharges, per entry, into q (m3/s). Returns the fastest of
// c_max and their celerities.
double predicted_faces_of_list(const ade_face_grid& g, const double* h, const double* pred, const int* cells, int k0,
                               int k1, const list_faces& lf, const double* pred_next, double* q, double c_max);

// What a face of discharge Q (m3/s) over the flowing depth b, its surfaces
// differing by dH (m), asks of the sub-step on cells of side dx: `scheme`
// receives the celerity the scheme sizes its sub-step by (kinematic, with
// for a face of slope flat_slope or more the diffusion of its crossing
// time); returned, that celerity with, for a flatter face (which the scheme
// caps at its crossing time instead), the rate whose Courant sub-step is
// that crossing time. Both 0 when Q is. (Selects only: the look's lanes
// take it.)
inline double face_need(double Q, double b, double dH, double dx, double& scheme) {
  using explicit_faces::pick;
  const double cross = explicit_faces::crossing_time_of(
      overland::crossing_volume(dH, dx * dx, overland::crossing_fraction_one_direction), std::fabs(Q));
  const bool steep = std::fabs(dH / dx) >= overland::flat_slope;
  const double c = explicit_faces::celerity_of(explicit_faces::kinematic_of(std::fabs(Q / dx), b), cross, steep, dx,
                                               overland::stable_share_one_direction);
  scheme = pick(Q == 0.0, 0.0, c);
  return explicit_faces::need_of(Q, c, cross, steep, dx);
}

// The look of the local sub-steps over cells first..last (at most
// block_cells of them) from the depths h: both faces of every cell as
// ade_face gives them into raw_x / raw_y (toward `right` and `below`), with
// their needs (face_need) into need_x / need_y and the celerities the
// scheme sizes by into scheme_x / scheme_y at i - first. Returns the cells
// it leaves, marked in `todo` (at i - first): a face of a dike or wetland
// cell, or a flowing depth beyond the lanes' range, to be worked out one by
// one. With `known`, raw_x / raw_y hold the faces of h already (the face
// loops at the start of a routing call left them): they are kept.
int look_of_block(const ade_face_grid& g, const double* h, const int* right, const int* below, int first, int last,
                  double* raw_x, double* raw_y, double* need_x, double* need_y, double* scheme_x, double* scheme_y,
                  int* todo, bool known = false);

// The faces of first..last that carry something (q not 0), by a vector loop.
int flowing_of(const double* q, int first, int last);

// Adds q[i] x tau (m3/s x s) to volume[i] for cells first..last, by a
// vector loop: the crossing volumes a sub-step's faces leave.
void add_face_volumes(double* volume, const double* q, double tau, int first, int last);

// The mean discharges of an interval of dt seconds from the volumes its
// faces moved, qx[i] = vx[i] / dt and qy[i] = vy[i] / dt, for cells
// first..last, by a vector loop.
void mean_discharges(double* qx, double* qy, const double* vx, const double* vy, double dt, int first, int last);

// The largest of x[0..count) and y[0..count) (0 for none), by a vector loop:
// the fastest of the look's celerities (all of them finite and not negative).
double fastest_of(const double* x, const double* y, int count);

// The look's second loop over cells first..last (at most block_cells of
// them), the faces' needs need_x / need_y and discharges raw_x / raw_y (m3/s)
// in hand for them and their left and upper neighbours: each cell's need
// into need[i], the fastest of its four faces' and the rate of its drain
// time against its outflow; and into level[i - first] the least m
// (1..explicit_faces::need_levels) with that need above below[m] (below
// falling with m), 0 when none or when c, the fastest face, is not above 0.
void need_levels_of_block(const ade_face_grid& g, const double* h, const int* left, const int* above,
                          const double* need_x, const double* need_y, const double* raw_x, const double* raw_y,
                          int first, int last, double c, const double* below, double* need, int* level);

// What the update of a block found.
struct block_update {
  int negatives = 0;  // depths left below zero
  int emptied = 0;    // depths emptied past the tolerance (-1e-5 m, or any with a sub-step below min_substep)
  int limited = 0;    // cells that may run dry, or own a face that may even out its surfaces, within the sub-step
};

// The work arrays of the update (N + 1 entries).
struct update_work {
  double* start_depth = nullptr;  // depths at the start of the pass
  double* drain = nullptr;        // drain time of a cell that may run dry within the sub-step, else no_limit
  int* mark = nullptr;    // 1 for a cell counted as limited (entry 0 stays 0)
  double* dh = nullptr;           // depth change of the pass (may be null)
};

// Updates the depths h of cells first..last over tau seconds with the faces
// d.raw as they are (into d.limited), keeping the depths at the start, the
// drain times and the marks in w.
block_update update_block(const ade_face_grid& g, double* h, const direction_faces& d, const update_work& w,
                          double tau, int first, int last);

// Updates again, from the depths at the start, the cells of first..last whose
// faces the limiter changes (a cell marked, or with a marked neighbour in the
// direction): each face scaled by face_ratio of its upwind cell's drain time
// and its crossing time. Counts the depths of the whole block again.
block_update limit_block(const ade_face_grid& g, double* h, const direction_faces& d, const update_work& w,
                         double tau, int first, int last);

}  // namespace ade_blocks
