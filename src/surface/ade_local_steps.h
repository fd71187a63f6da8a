// Local sub-steps of the alternating-direction schemes (ADE and ADE-PC):
// when a few cells need far shorter sub-steps than the rest of the grid (a
// narrow rough channel, a steep drop), the grid takes a longer sub-step and
// those cells alone sub-cycle inside it.
//
// A look finds every cell's need: the fastest celerity of the faces it
// touches, as the scheme sizes its sub-step by (kinematic celerity and the
// diffusion rate of steep faces), the rate of a flat face's crossing time
// and of the cell's drain time (both move less water the longer the
// sub-step). With c the fastest face, the level k (the grid's sub-step
// 2^k times the scheme's own, cells whose need exceeds c / 2^k sub-cycling)
// is chosen where cells x sub-steps is least (local_steps::cheapest_level),
// taken only where it costs at most a share of the scheme alone (0.3 for
// ADE, 0.7 for ADE-PC, whose second order holds at the longer sub-step), and the next
// sub-step follows c / 2^k. Looks run every sub-step while a
// level pays, else after local_steps::probe_interval sub-steps, up to eight
// times longer while the looks keep finding none.
//
// Over a sub-step of tau seconds whose look found a level that pays:
//  - the cells whose need exceeds the celerity tau is stable for form the
//    fine region; the scheme's two passes run over the whole grid as usual
//    and the cells outside the region keep their update. A face between a
//    fine and a coarse cell is stable over tau (else both would be fine):
//    its limited discharge of each pass is kept for all of tau;
//  - the second pass's faces that take water out of a fine cell are scaled
//    down, where needed, so that the two passes never take more than the
//    fine cell held at the start (the coarse cell gives back what it would
//    have received: the limiter had kept its own outflow within what it
//    held before that pass, so it stays non-negative);
//  - the fine cells restart from their depths at the start and sub-cycle
//    over tau by the same scheme (pairs of sub-steps in alternating order,
//    the faces of each pass limited, the predictor-corrector's mean for
//    ADE-PC), receiving or giving the volumes of their faces with coarse
//    cells in shares of each fine sub-step. What those faces take is
//    reserved before the fine cell's own faces may drain it, so no depth
//    goes below zero and the water one side gives is the water the other
//    gets. A fine outlet drains in the sub-cycle at the discharge the
//    routing drains it at after the sub-step, and what it drained is put
//    back before the routing's drain takes it.
// Inside the fine region, cells far slower than its fastest sub-cycle in
// levels of their own, nested as the region is in the grid (nest_levels,
// and surface/ade_local_cycle.cpp).
// The fine cells' sub-steps are added to the run's cell updates. Every loop
// writes only its own cell's entries, and the few that write across faces
// run in cell order, so the results do not depend on the threads.
#pragma once

#include "surface/ade_local_work.h"
#include "surface/ade_substep.h"

namespace ade_local {

// Starts a routing call of dt seconds on a grid of n cells (sizes the
// arrays, before the team starts).
void start_call(ade_local_work& lw, double dt, int n);

// Before the passes of a sub-step of tau seconds on the depths g.depth, run
// by every thread of the team with its own copy of the control: looks when
// due (the team shares the look, which leaves the faces of g.depth in
// st.work.raw_x / raw_y, keeping those the call's start left there when
// ctl.faces_ready), and marks the sub-step's fine region. `fraction` is the share
// of the stable sub-step the call takes.
void before_substep(const ade_grid& g, overland_routing_state& st, double tau, double fraction,
                    bool predictor_corrector, call_control& ctl, const explicit_team::team_pass& tp);

// After the scheme's passes over tau (x first when `x_first`), on every
// thread of the team: the master settles the faces at the region's border,
// the first threads of the team (tp.fine_barrier's count, set at the look)
// sub-cycle the fine region while the others wait asleep, and every thread
// gives r the celerity the next sub-step is to follow.
void after_substep(const ade_grid& g, overland_routing_state& st, double tau, bool x_first,
                   bool predictor_corrector, double fraction, ade_substep_result& r, const call_control& ctl,
                   const explicit_team::team_pass& tp);

// The fine region's sub-cycle over S seconds (the region, its start depths,
// the levels nested in it, sources and takes set up in lw, its arrays sized
// by size_cycle), starting
// in the order x first when `x_first`, from the celerity c_start, run by the
// first tp.fine_barrier->threads() threads of the team, each on its share of
// the fine cells (the same result on each but for `negatives`, its share's).
// Not ok when a fine sub-step below overland::min_substep would be needed.
struct cycle_result {
  bool ok = true;
  int negatives = 0;        // fine depths below zero at the end (round-off), of the thread's share
  long long updates = 0;    // fine cells x sub-steps
  double celerity = 0.0;    // the celerity its last pair followed, m/s
};
void size_cycle(ade_local_work& lw);

// The levels nested in the fine region (lw.nest[0], its cells marked 1 in
// lw.fine), from the paces of the last look (lw.pace_x / pace_y): each cell's
// pace is the fastest of its four faces as the scheme sizes its sub-step by,
// and cells whose pace exceeds a level's by 2^j or more sub-cycle in a level
// of their own, where that saves cell updates (fastest pace c_top: the
// nesting that costs least, counting each level's cells x sub-steps at its
// pace c_top / 2^j and a price for each nested cycle). Marks each cell's
// level in lw.fine, lists the nested levels' cells with their list inputs,
// sizes every level's arrays (size_cycle) and sets each level's starting
// pace (the region's c_scheme when nothing nests).
void nest_levels(const ade_grid& g, ade_local_work& lw, double c_scheme);

// Fills entries k0..k1-1 of level L's face inputs (ade_blocks::list_inputs
// toward the fine cells, `fine` their levels): a face counts in L where both
// its cells belong to L and not both to a deeper level.
void level_inputs(const ade_grid& g, fine_level& L, const unsigned char* fine, int k0, int k1);
cycle_result sub_cycle(const ade_grid& g, ade_local_work& lw, double S, bool x_first, bool predictor_corrector,
                       double stable_fraction, double c_start, const explicit_team::team_pass& tp);

}  // namespace ade_local
