// What the local sub-steps of the alternating-direction schemes keep for the
// run: each cell's need from the last look, the fine region of the current
// sub-step and its work arrays, made once and reused.
#pragma once

#include <vector>

#include "surface/local_work.h"

namespace ade_local {

// The decisions of the local sub-steps: every thread of the routing call's
// team keeps its own copy and takes the same decisions; the master keeps it
// for the next call.
struct call_control {
  double span = 0.0;           // the call's dt, s
  int probe = 0;               // sub-steps before the next look while local sub-steps do not pay
  int misses = 0;              // looks in a row that found no level that pays
  bool paying = false;         // the last look found a level that pays
  bool active = false;         // the current sub-step has a fine region
  bool looked = false;         // the current sub-step's look ran: st.work.raw_x / raw_y hold the faces of its depths
  bool faces_ready = false;    // st.work.raw_x / raw_y hold the faces of the sub-step's depths before its look
  double scheme_celerity = 0.0;  // fastest face of the last look, as the scheme sizes its sub-step, m/s
  double next_celerity = 0.0;    // the celerity the next sub-step is to follow (0: the scheme's own)
};

struct ade_local_work {
  int levels = 12;  // deepest level tried (0: the scheme alone, which the tests compare with)
  // Per cell (N + 1, entry 0 unused): the celerity (m/s) its faces and its
  // drain ask for, from the last look; the faces' own, per direction.
  std::vector<double> need, need_x, need_y;
  // Per cell: 1 for a cell of the current fine region.
  std::vector<unsigned char> fine;
  // Per cell, read across faces during a fine pass: the faces on the pass's
  // depths, the faces applied (m3/s), their crossing times and the drain
  // times (s), and the faces applied once limited (m3/s).
  std::vector<double> first, applied, cross, drain, limited;
  // The fine cells in cell order, and per fine cell (same order): the depth
  // at the start of the sub-step (m); per direction, the depth rate its
  // faces with coarse cells bring (m/s, negative when they take) and the
  // volume they take out of it over the sub-step (m3); the volume still to
  // be taken (m3); the volume of its own fine faces so far (m3).
  std::vector<int> cells;
  std::vector<double> start, source_x, source_y, taken_x, taken_y, owed, sum_x, sum_y;
  // The same at the start of a pair of fine sub-steps, for a pair that goes again.
  std::vector<double> kept_depth, kept_owed, kept_sum_x, kept_sum_y;
  // Per fine cell, per direction: what its face reads of the grid that stays
  // as it is over the grid's sub-step (ade_blocks::list_faces).
  std::vector<int> next_x, next_y, plain_x, plain_y;
  std::vector<double> z, z_x, z_y, ret, ret_x, ret_y, rough, rough_x, rough_y;
  // Per fine cell, in a predictor-corrector pass: the predicted depth of the
  // neighbour its face counts toward (m), and the face on the predicted
  // depths (m3/s).
  std::vector<double> pred_next, pred_q;
  // A fine outlet: its index among the fine cells (-1 none), the discharge
  // it drains at over the grid's sub-step (m3/s, as the routing's own drain
  // after the sub-step), and the volume drained in the sub-cycle so far (m3).
  int outlet_k = -1;
  double outlet_q = 0.0, drained = 0.0, kept_drained = 0.0;
  // Whether the current sub-step's fine region sub-cycled, and the fine
  // depths it left below zero (the master's work, read by the team).
  bool cycle_ok = true;
  int cycle_negatives = 0;
  call_control control;  // kept from one call to the next
  long long fine_updates = 0;    // cells x sub-steps of the fine regions, in the run
  local_steps::fine_team_choice fine_team;  // the fine regions' threads and their shares (surface/local_work.h)
};

}  // namespace ade_local
