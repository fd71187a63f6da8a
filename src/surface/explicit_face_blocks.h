// The two hot loops of an explicit sub-step, over one block of cells at a
// time: the faces (with the fastest celerity) and the update of the depths
// (with the drain and crossing tests). Each runs as a loop without
// branches that the vector units take whole, and settles the rare faces it
// cannot (a dike or wetland cell, a flowing depth beyond the cube root's
// range, a face that may be the fastest) one by one afterwards, with the
// same numbers as the face-by-face code.
#pragma once

#include "surface/explicit_routing.h"
#include "surface/substep_control.h"

namespace explicit_faces {

// Cells per block: the block's flowing depths and slopes stay in the
// first-level cache between its two passes.
inline constexpr int block_cells = 256;

// Computes the faces of cells first..last (at most block_cells of them)
// from the current depths into w.raw_x / w.raw_y with their crossing
// volumes (w.cross_volume_x / _y), keeps the depths in w.start_depth, and
// returns the fastest of c_max and the celerities of the block's faces.
double faces_of_block(const explicit_grid& g, overland::substep_work& w, int first, int last, double c_max);

// What the face loop over a list of cells reads of the grid that stays the
// same while the list does, per entry k of the list: the right and lower
// neighbours its faces count toward (0: that face carries nothing), the
// retention depths of the cell and those neighbours, its roughness and bed
// slopes, and whether the cell is plain (no dike, no wetland). Arrays of
// the list's length, filled by list_inputs.
struct list_faces {
  int* right = nullptr;
  int* below = nullptr;
  int* plain = nullptr;
  double* ret = nullptr;
  double* ret_right = nullptr;
  double* ret_below = nullptr;
  double* rough = nullptr;
  double* slope_x = nullptr;
  double* slope_y = nullptr;
};

// Fills entries k0..k1-1 of `lf` for the cells cells[k0..k1), each face
// counting only toward a neighbour marked in `toward`.
void list_inputs(const explicit_grid& g, const int* cells, int k0, int k1, const unsigned char* toward,
                 const list_faces& lf);

// As faces_of_block for the cells cells[k0..k1) of a list, whose entries
// of `lf` are filled: the unit discharges into qx / qy and the crossing
// volumes into vx / vy, at each cell (no_limit for a face the crossing time
// does not cap).
double faces_of_list(const explicit_grid& g, const int* cells, int k0, int k1, const list_faces& lf, double* qx,
                     double* qy, double* vx, double* vy, double c_max);

// What the update of a block found.
struct block_update {
  int negatives = 0;  // depths left below zero
  int limited = 0;    // cells that may run dry, or own a face that may even out its surfaces, within the sub-step
};

// Updates the depths of cells first..last over the sub-step s with the
// faces as they are (w.raw_x / w.raw_y from the depths w.start_depth), puts
// the faces in g.qx / g.qy and every cell's drain time in w.drain when it
// may run dry within s (no_limit otherwise), and marks in w.limited_mark
// the cells it counts as limited. `outlet` drains outlet_q m3/s besides its
// faces (0: none).
block_update update_block(const explicit_grid& g, overland::substep_work& w, int first, int last, double s,
                          int outlet, double outlet_q);

// The need of every face of cells first..last, from the faces' unit
// discharges qx / qy of the sub-step (face_need; a wetland cell's faces by
// its own law), into need_x / need_y.
void face_needs(const explicit_grid& g, const double* qx, const double* qy, int first, int last, double* need_x,
                double* need_y);

// Levels of cell_levels.
inline constexpr int need_levels = 12;

// The outlet's cell (0: none), its celerity and discharge (m3/s) for the
// needs of cell_levels.
struct need_outlet {
  int cell = 0;
  double celerity = 0.0;
  double q = 0.0;
};

// The least level m (1..need_levels) at which each cell of first..last
// steps finely, into `level` (0: none): m is the least with v > below[m]
// (below[0..need_levels], falling with m), v the cell's need: the fastest of its four faces' needs
// (need_x / need_y at the cell and its left and upper neighbours), the
// outlet's celerity at the outlet, and the rate of its drain time against
// its outflow (the faces' unit discharges qx / qy, and the outlet's).
void cell_levels(const explicit_grid& g, const double* need_x, const double* need_y, const double* qx,
                 const double* qy, int first, int last, const need_outlet& outlet, const double* below,
                 unsigned char* level);

}  // namespace explicit_faces
