// What the local sub-steps of the explicit scheme keep for the run: the fine
// region of the current sub-step and its work arrays, made once and reused.
#pragma once

#include <vector>

#include "base/alloc.h"
#include "base/team_governor.h"
#include "base/team_shares.h"

namespace local_steps {

// Deepest level tried: the grid's sub-step at most 2^max_level times the
// fastest face's.
inline constexpr int max_level = 12;

// Whether a fine region's passes run on the routing call's team or on one
// thread. They are short and many, each followed by a wait: on an idle
// machine the team shares them well, but a thread of the team taken off its
// core (other processes, or another thread of the team woken onto the same
// core) makes every wait last a scheduler's time slice. So the master times
// the fine region (its wall time, waits included, per fine cell update) and
// a governor of its own (base/team_governor.h) keeps to the faster choice,
// trying the other now and then; each look for a fine region ends one of its
// steps. Only calls on a team are timed. On the team, each thread takes the
// share of the fine cells `shares` gives it, sized by the threads' times in
// the last region's passes (base/team_shares.h). The results depend on
// neither.
struct fine_team_choice {
  team_governor governor{2};  // 2: the team; 1: one thread
  double seconds = 0.0;       // the master's wall time in fine regions since the last look, s
  long long updates = 0;      // fine cell updates in that time
  team_shares shares;         // the fine cells each thread of the team takes
};

// The control of the local sub-steps within a routing call. Every thread of
// the call's parallel region keeps its own copy; all copies take the same
// values, from numbers the whole team shares.
struct call_control {
  int level = 0;          // k of the current sub-step (0: the scheme alone)
  int fine_count = 0;     // cells of the fine region
  double floor = 0.0;     // the sub-step of the scheme alone at the start of the grid's sub-step, s
  double outlet_q = 0.0;  // outlet discharge from the depths at the start of the sub-step, m3/s
  double elapsed = 0.0;   // time of the call routed, s
  int probe = 0;          // sub-steps before the next look for a fine region
  bool stop = false;      // a fine sub-step below the shortest accepted
};

// The arrays that start at zero are array1d (base/alloc.h): the pages of a
// fine region's few hundred cells are all a run ever writes of those sized
// by the fine cells, so the rest is never touched.
struct local_work {
  // Per cell (N + 1, entry 0 unused): 1 for a cell of the fine region.
  array1d<unsigned char> fine;
  // Per cell, read across faces: the fine faces' unit discharges before the
  // limiter (m2/s), their crossing volumes (m3) and the fine cells' drain
  // times (s).
  array1d<double> fx, fy;
  std::vector<double> vx, vy, drain;
  // The fine cells in cell order (the first fine_count entries), and per
  // fine cell (same order): the depth its faces with coarse cells bring over
  // the grid's sub-step (m, negative when they take), the volume those faces
  // take out of it (m3), its fine faces' volumes so far (m2, unit discharge x
  // time) and what it holds beyond what those faces will still take, at the
  // start of the current fine sub-step (m3).
  array1d<int> cells;
  array1d<double> source, reserve, sum_x, sum_y, held;
  // Per fine cell (same order), what its faces read of the grid that stays
  // as it is over the grid's sub-step (explicit_faces::list_faces).
  array1d<int> right, below, plain;
  array1d<double> ret, ret_right, ret_below, rough, slope_x, slope_y;
  int levels = max_level;  // deepest level tried (0: the scheme alone, which the tests compare with)
  int probe = 0;           // sub-steps before the next look, carried from call to call
  fine_team_choice fine_team;  // the fine region's threads and their shares, carried from call to call
  // Of the current call:
  double outlet_volume = 0.0;  // m3
  double drained = 0.0;        // the outlet's drain of the current sub-step, m3 (written by the thread that drains it)
  long long fine_updates = 0;  // cells x sub-steps of the fine region
  double span = 0.0;           // the call's dt, s
  double shortest = 0.0;       // shortest fine sub-step, s
  // A fine sub-step below the shortest accepted: where, and when.
  bool stop = false;
  int stop_cell = 0;
  double stop_depth = 0.0, stop_needed = 0.0, stop_routed = 0.0;
};

}  // namespace local_steps
