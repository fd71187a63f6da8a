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

// A level of the fine region: its cells (those of the region at its depth or
// deeper) and what they need while it sub-cycles over a sub-step of the level
// around it (the grid's, for the fine region itself). Its faces are those
// whose cells both belong to it but not both to the level nested in it; the
// cells of that nested level keep their depths through its passes and
// sub-cycle after each of its sub-steps on their own pace.
struct fine_level {
  int depth = 1;
  double celerity = 0.0;   // the pace its next cycle starts from, m/s
  // Its entry of the outlet (-1 none) and the volume drained when its pair
  // started (for a pair that goes again).
  int outlet_k = -1;
  double kept_drained = 0.0;
  // Its cells in cell order; per cell, its entry in the level around it.
  std::vector<int> cells, parent;
  // Per cell (same order), per direction: the depth rate the faces with the
  // cells outside the level bring (m/s, negative when they take) and the
  // volume they take out of it over the level's span (m3); the volume still
  // to be taken (m3); the volume of its own faces so far (m3).
  std::vector<double> source_x, source_y, taken_x, taken_y, owed, sum_x, sum_y;
  // The same at the start of a pair of sub-steps, for a pair that goes again.
  std::vector<double> kept_depth, kept_owed, kept_sum_x, kept_sum_y;
  // Per cell of the nested level (at its entry here), per direction: the
  // volumes this level's last passes brought to it and took from it (m3).
  std::vector<double> in_x, out_x, in_y, out_y;
  // Per cell, per direction: what its face reads of the grid that stays as it
  // is over the grid's sub-step (ade_blocks::list_faces).
  std::vector<int> next_x, next_y, plain_x, plain_y;
  std::vector<double> z, z_x, z_y, ret, ret_x, ret_y, rough, rough_x, rough_y;
  // Per cell, in a predictor-corrector pass: the predicted depth of the
  // neighbour its face counts toward (m), and the face on the predicted
  // depths (m3/s).
  std::vector<double> pred_next, pred_q;
};

struct ade_local_work {
  int levels = 12;  // deepest level tried (0: the scheme alone, which the tests compare with)
  // Per cell (N + 1, entry 0 unused): the celerity (m/s) its faces and its
  // drain ask for, from the last look; the faces' own, per direction.
  std::vector<double> need, need_x, need_y;
  // Per cell: the level of the current fine region it belongs to (1 the
  // region, 2 and more the levels nested in it), 0 outside.
  std::vector<unsigned char> fine;
  // Per cell, read across faces during a fine pass: the faces on the pass's
  // depths, the faces applied (m3/s), their crossing times and the drain
  // times (s), and the faces applied once limited (m3/s).
  std::vector<double> first, applied, cross, drain, limited;
  // Per cell (N + 1): the celerity the scheme sizes its sub-step by (kinematic
  // and the diffusion of steep faces, m/s) of its right and lower faces, from
  // the last look: what sets the pace of the levels nested in the fine region.
  std::vector<double> pace_x, pace_y;
  // Per cell (N + 1): the fastest celerity its right and lower faces met in
  // the passes of the fine cycles that measured them (every probe_every-th
  // cycle), halved at each such cycle before it measures (m/s): the faces
  // that turn steep within a cycle, which the look does not see.
  std::vector<double> met_x, met_y;
  int cycles = 0;        // fine cycles in the run
  bool probing = false;  // the current cycle measures its faces
  // The fine cells' depth at the start of the sub-step (m), per fine cell of
  // nest[0] (same order).
  std::vector<double> start;
  // The fine region (nest[0], depth 1: every fine cell) and the levels
  // nested in it (nest[1], depth 2, ...), each a part of the one before
  // (surface/ade_local_cycle.cpp). lw.fine holds each cell's level (0 for a
  // cell outside the region).
  std::vector<fine_level> nest;
  int depths = 8;  // deepest level of the nest (1: the fine region sub-cycles as one)
  // Per depth (1..depths), while levels nest: the celerity of the last pair
  // that outran at that depth, easing off pair by pair (m/s); no pair of that
  // depth starts slower.
  std::vector<double> floor;
  // The nesting's scratch, per fine cell of the region: its pace (m/s) and
  // the pace bin it falls in (kept here so a look allocates nothing).
  std::vector<double> nest_pace;
  std::vector<int> nest_bin;
  // A fine outlet: the discharge it drains at over the grid's sub-step
  // (m3/s, as the routing's own drain after the sub-step), and the volume
  // drained in the sub-cycle so far (m3); its place in each level is the
  // level's outlet_k.
  double outlet_q = 0.0, drained = 0.0;
  // A nested level's cycle that could not find a stable sub-step (written
  // by the thread that runs it, read by the fine region's workers after a wait).
  bool nested_ok = true;
  // Whether the current sub-step's fine region sub-cycled, and the fine
  // depths it left below zero (the master's work, read by the team).
  bool cycle_ok = true;
  int cycle_negatives = 0;
  call_control control;  // kept from one call to the next
  long long fine_updates = 0;    // cells x sub-steps of the fine regions, in the run
  long long nested_updates = 0;  // those of the levels nested in them
  local_steps::fine_team_choice fine_team;  // the fine regions' threads and their shares (surface/local_work.h)
};

}  // namespace ade_local
