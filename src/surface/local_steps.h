// Local sub-steps of the explicit face scheme: when a few cells need a far
// shorter sub-step than the rest of the grid (a narrow rough channel, a steep
// drop), the grid takes a longer sub-step S and those cells alone sub-cycle
// inside it.
//
// Each sub-step every cell's need is the fastest celerity of the faces it
// touches (the outlet's drain counts for the outlet cell). With c the fastest
// of all, the grid's sub-step may be 2^k times the Courant sub-step of c when
// the cells whose need exceeds c / 2^k (the fine cells) step on their own;
// k is chosen where cells x sub-steps is least, and the whole scheme stays
// as it is (k = 0) unless that saves a good share.
//
// With k > 0, over the grid's sub-step S:
//  - every cell is updated by the scheme as usual, from the depths at the
//    start; the cells outside the fine region keep that update. A face
//    between a fine and a coarse cell is never faster than c / 2^k (else both
//    would be fine), so it is stable over S; its limited discharge of the
//    update is kept for all of S, and the coarse cell has its whole volume;
//  - the fine cells restart from their depths at the start and sub-cycle
//    over S at the Courant sub-step of their own faces, with the same
//    limiter, receiving (or giving) the volumes of their faces with coarse
//    cells in shares of each fine sub-step's length. What such a face takes
//    out of a fine cell is reserved before the cell's own faces may drain
//    it, so no depth goes below zero and the water one side gives is the
//    water the other gets.
// The cells x sub-steps of the fine region are added to the run's cell
// updates. The fine region's passes are shared by the threads of the
// routing call's team, two waits a fine sub-step (the update works out the
// few drain times it needs from other shares itself); every pass writes
// only its own cells' entries and the fine cells are listed in cell order,
// so the results do not depend on the threads. A thread's share is the same
// in every pass of a region; after each region the shares are sized again
// from the threads' times in its passes (base/team_shares.h).
#pragma once

#include <algorithm>
#include <vector>

#include "surface/routing_state.h"
#include "surface/substep_control.h"
#include "surface/substep_loop.h"
#include "surface/team_pass.h"

struct explicit_grid;

namespace local_steps {

// Sub-steps taken by the scheme alone between two looks for a fine region.
inline constexpr int probe_interval = 8;
// Relative cost of a fine cell's update (gathered from the list of fine
// cells, with its faces' celerities and limiter) to a cell's update in the
// grid's block kernels, and of finding the fine region, per cell of the grid.
inline constexpr double fine_cost = 4.0;
inline constexpr double plan_cost = 0.5;
// Fine cells a thread of the team takes in a pass of the fine region: a
// smaller region runs on fewer threads (fine_threads), the others of the
// team sleeping until it is done; on one thread while that is faster
// (fine_team_choice in surface/local_work.h).
inline constexpr int fine_cells_per_thread = 32;
inline int fine_threads(int fine_cells, int team) {
  const int by_work = fine_cells / fine_cells_per_thread;
  return by_work < 1 ? 1 : by_work < team ? by_work : team;
}
// The master, after the look's wait: ends the fine-team governor's step with
// the time since the last look, and sets the threads of the fine region's
// passes: fine_threads of the team, or one thread when the governor finds
// that faster.
void set_fine_team(const explicit_team::team_pass& tp, int fine_cells, fine_team_choice& choice);
// The master, after a fine region's sub-cycle on a team of the call: adds
// its wall time and cell updates to what the governor's step measures.
inline void time_fine_region(const explicit_team::team_pass& tp, double seconds, long long updates,
                             fine_team_choice& choice) {
  if (tp.threads < 2) return;
  choice.seconds += seconds;
  choice.updates += updates;
}
// The master, after a fine region's last wait: sizes the shares of the next
// region from the busy times the `workers` left in their slots.
inline void reshare(const explicit_team::team_pass& tp, int workers, fine_team_choice& choice) {
  choice.shares.rebalance(workers, [&](int t) { return tp.slots[t].busy; });
}
// The fine cells of a worker's share [k0, k1) of the list `cells` (in cell
// order, m of them): whether a fine cell is one of them, and where any fine
// cell stands in the list (for the few of another share a pass needs).
struct own_fine_cells {
  const int* cells;
  int m;
  int first_cell, last_cell;
  own_fine_cells(const int* list, int count, int k0, int k1)
      : cells(list), m(count), first_cell(k0 < k1 ? list[k0] : 1), last_cell(k0 < k1 ? list[k1 - 1] : 0) {}
  bool has(int fine_cell) const { return fine_cell >= first_cell && fine_cell <= last_cell; }
  int index_of(int fine_cell) const { return static_cast<int>(std::lower_bound(cells, cells + m, fine_cell) - cells); }
};
// A fine region is used only when it costs at most this share of the
// sub-steps of the scheme alone.
inline constexpr double worth_share = 0.7;

// The level k of the sub-step that costs least over the rest of the call,
// span_steps sub-steps of the scheme alone, given the cells' needs as
// levels: fine_at[m] is the number of cells that step finely at level m
// (m = 1..levels, nondecreasing), n the grid's cells. The cost of a level
// is n x (1 + plan_cost) per grid sub-step and fine_cost per fine cell and
// sub-step of the scheme alone; 0 when no level costs at most worth_share of
// the scheme alone (a span of one sub-step or less never does).
int cheapest_level(int n, const int* fine_at, int levels, double span_steps);

// What a fine cell holds for its fine faces (m3) with `left_share` of the
// span still to route: its water less the share of `reserve` (what its faces
// with coarse cells take over the whole span) those faces have still to
// take; never below zero.
inline double fine_held(double depth, double area, double reserve, double left_share) {
  const double held = depth * area - reserve * left_share;
  return held > 0.0 ? held : 0.0;
}

// Sizes the fine region's arrays for a grid of n cells; called before the
// routing call's parallel region.
void size_for(int n, local_work& lw);

// Works out, on every thread of the team, the fine region of the sub-step
// whose faces w.raw_x / w.raw_y were just computed from the depths g.depth
// (fastest celerity c_max; on the master thread, its cell in `fastest`),
// with the outlet's drain; returns the celerity the grid's sub-step is to
// follow (c_max, or the outlet's when faster, over 2^k). Keeps the outlet's
// discharge for the step in ctl.outlet_q.
double plan(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
            double c_max, int& fastest, local_work& lw, call_control& ctl, const explicit_team::team_pass& tp);

// After the scheme updated every cell over S from the depths w.start_depth
// (the faces in g.qx / g.qy): the team sub-cycles the fine region over S,
// draining the outlet when it is fine (its volume into lw.outlet_volume).
// Returns the change in the number of depths below zero: the fine cells'
// after, less their count after the grid's update.
int sub_cycle(const explicit_grid& g, const overland::substep_work& w, const overland::substep_outlet& outlet,
              double S, local_work& lw, call_control& ctl, const explicit_team::team_pass& tp);

// Starts a routing call of dt seconds (the control every thread copies);
// after the call, adds the outlet's volume, the fine region's cell updates
// and a stop inside the fine region to the report and keeps what the next
// call carries on.
call_control start_call(local_work& lw, double dt);
void finish_call(local_work& lw, const call_control& ctl, routing_report& report, overland_routing_state& st);

}  // namespace local_steps
