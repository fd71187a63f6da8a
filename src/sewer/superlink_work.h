// What the superlink solver keeps from one update to the next during a run:
// per superlink the pipe and node coefficients of the last reduction, the
// discharges and the end relations; per superjunction the fixed heads; and
// the superjunction system. Made at the first update of a run, sized
// for that run's network.
#pragma once

#include <array>
#include <limits>
#include <span>
#include <vector>

#include "sewer/dense_solver.h"
#include "sewer/pipe_slot.h"
#include "sewer/sparse_solver.h"

// Normal and critical depth of a superlink's end pipe at the end discharge q
// they were worked out for; each is worked out only when asked for, and at
// another discharge from the depth last found.
struct control_memo {
  double q = std::numeric_limits<double>::quiet_NaN();
  double yn = 0.0, yc = 0.0;
  bool yn_known = false, yc_known = false;
};

// What the storage of a pipe end asks of its section at a depth: the water
// held per metre (slot included) and the storage width (slot_geometry).
struct end_section {
  double area = 0.0, top_width = 0.0;
};

// The sections of a pipe at the depths of one of its two nodes, for the last
// three depths asked: the solves of a sub-step take them again at the same
// depths (those at the sub-step's start and those the last solve found).
// Two pipes of one section that meet at a node have one section there: the
// lower pipe's upstream end then keeps its sections in the upper pipe's
// downstream memo, `share` places before its own (0: its own).
struct section_memo {
  static constexpr int size = 3;
  double y[size] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::quiet_NaN()};
  end_section at[size];
  int next = 0;
  int share = 0;
};

// One superlink of n pipes: pipe values at k = 1..n, node values at
// k = 1..n + 1; index 0 and n + 1 of the pipe values stay 0. Each row of
// values (state_rows below) holds n + 2 of them: in own_values after
// resize, and once the network's work is started in the network's one array
// per row, superlink after superlink (superlink_work::values), so a walk
// over the network reads every row it uses in order. A copy of a resized
// state points at the original's rows and sections.
struct superlink_state {
  int n = 0;
  // Pipe values.
  std::span<double> Q;                     // discharge (m3/s), kept between updates
  std::span<double> A, top_width, wet_per, hyd_R, ldepth, l_veloc;
  std::span<double> a, b, c, P;            // momentum coefficients
  // Coefficients of the depths of the pipe's upstream (gA) and downstream
  // (gA_dn) node: g A (1 - share Fr^2), the node the water comes from with
  // its response (pipe_momentum_response); damp on the discharge and push on
  // the right side, the linearised terms.
  std::span<double> gA, gA_dn, damp, push;
  std::span<double> T, U, V, W;            // forward recurrence
  std::span<double> O, X, Y, Z;            // backward recurrence
  std::span<double> dx;                    // pipe lengths, 0 at 0 and n + 1
  // Node values.
  std::span<double> n_veloc, D, E;
  std::vector<double> own_values;
  // Sections of pipe k at its upstream node [2(k - 1)] and downstream node
  // [2(k - 1) + 1]: in own_sections after resize, and once the network's
  // work is started in its one array of every superlink's (superlink_work::
  // sections), walked in order by the storage sums.
  section_memo* sections = nullptr;
  std::vector<section_memo> own_sections;
  // Each pipe's hydraulic radius to the power 4/3 in its friction, for the
  // radius it was worked out at (not a number: none yet).
  std::span<double> R_kept, R43;
  // Discharge entering node 1 from the upstream superjunction and leaving
  // node n + 1 into the downstream one (m3/s), kept between updates.
  double Q_us = 0.0, Q_ds = 0.0;
  double dt = 0.0;                // step of the last reduction (s)
  // End relations: y1 = kH_us H_us + kQ_us Q_us + k0_us, and the same downstream.
  double kH_us = 0.0, kQ_us = 0.0, k0_us = 0.0, kH_ds = 0.0, kQ_ds = 0.0, k0_ds = 0.0;
  control_memo us_control, ds_control;  // control depths of the two end pipes
  // An end node at its control depth (kH 0, kQ not 0) does not meet its
  // superjunction's water: its continuity stays with the superlink, so the
  // end discharge is the end pipe's less what the node stores. Its storage
  // width over the step (E, m2/s; 0 for an end that joins its junction's
  // water, whose storage the junction's row holds) and its depth at the
  // step's start (m).
  double free_us = 0.0, free_ds = 0.0, y_us_start = 0.0, y_ds_start = 0.0;
  // End-discharge relations: Q_us = au H_us + bu H_ds + gu, Q_ds = ad H_us + bd H_ds + gd.
  double det = 0.0, alpha_u = 0.0, beta_u = 0.0, gamma_u = 0.0, alpha_d = 0.0, beta_d = 0.0, gamma_d = 0.0;
  // The last back-substitution replaced an inner depth it could not use
  // (negative, or beyond ten diameters).
  bool clamped = false;
  int bad_node = 0;  // the first node whose depth came out not a number, 0 none
  // Volumes that crossed the two ends over the sub-steps of one update (m3),
  // and over the last sub-step. At a fixed head the end's volume is the end
  // pipe's discharge corrected by what the end node and its half pipe took
  // up, so the outfall receives what truly leaves the network.
  double vol_us = 0.0, vol_ds = 0.0, step_us = 0.0, step_ds = 0.0;
  double end_us_before = 0.0, end_ds_before = 0.0;  // end storage at the sub-step's start (m3)
  // Water the end node at a fixed downstream head took up beyond what its
  // pipe brought (m3): an outfall never draws water back for it; later
  // outflow pays it off first, and until then the network's storage counts
  // it as owed.
  double owed_ds = 0.0;
  // The state at the start of a sub-step, put back when the sub-step is
  // refused: node depths 1..n + 1, pipe discharges, end discharges.
  std::span<double> y_saved, Q_saved;
  // Depths the step is expected to end at (1..n + 1): with `secant` set, a
  // node's storage width is the water its half pipes take up between its
  // depth now and that depth, per metre, so the continuity the solver keeps
  // is the storage it books.
  std::span<double> y_guess;
  bool secant = false;
  // Node depths at the start of the update before the last (1..n + 1),
  // kept while the updates are taken whole at one step (superlink_work::
  // predicted).
  std::span<double> y_older;
  // Per inner node (2..n) during an update, as per superjunction below: the
  // area of the pond above its ground (its cell's; 0 none) and the cell
  // water that joined it at the update's start (m3; -1 none).
  std::span<double> pond_area, pond_joined;
  // The node depths and discharges are those the last reduction started
  // from, over a step as long: its pipe geometry and momentum coefficients
  // stand.
  bool momentum_kept = false;
  double Q_us_saved = 0.0, Q_ds_saved = 0.0, owed_saved = 0.0;
  // The end discharge a pass found, at which the next pass takes the
  // downstream control depth (its line through that discharge); not a
  // number: the discharge at the step's start.
  double Q_ds_found = std::numeric_limits<double>::quiet_NaN();

  void resize(int pipes);
};

// The rows of values of a superlink's state.
inline constexpr std::span<double> superlink_state::*state_rows[] = {
    &superlink_state::Q,      &superlink_state::A,       &superlink_state::top_width, &superlink_state::wet_per,
    &superlink_state::hyd_R,  &superlink_state::ldepth,  &superlink_state::l_veloc,   &superlink_state::a,
    &superlink_state::b,      &superlink_state::c,       &superlink_state::P,         &superlink_state::gA,
    &superlink_state::T,      &superlink_state::U,       &superlink_state::V,         &superlink_state::W,
    &superlink_state::O,      &superlink_state::X,       &superlink_state::Y,         &superlink_state::Z,
    &superlink_state::dx,     &superlink_state::n_veloc, &superlink_state::D,         &superlink_state::E,
    &superlink_state::R_kept, &superlink_state::R43,     &superlink_state::y_saved,   &superlink_state::Q_saved,
    &superlink_state::y_guess, &superlink_state::pond_area, &superlink_state::pond_joined, &superlink_state::y_older,
    &superlink_state::gA_dn,  &superlink_state::damp,    &superlink_state::push};

struct superlink_work {
  std::vector<superlink_state> link;  // 1..L
  std::vector<section_memo> sections;  // the kept pipe sections of superlinks 1..L in turn
  std::vector<double> values;          // the state rows of superlinks 1..L, row by row (state_rows)
  std::vector<double> fixed_head;     // 1..J, the head of a boundary superjunction
  // Superjunction system F H = rhs over rows 1..J, sparse: its pattern is
  // analysed at the first update; per superlink the entries of F it adds to,
  // [0] (us, us), [1] (us, ds), [2] (ds, ds), [3] (ds, us), and per
  // superjunction its diagonal entry. A system the sparse factors cannot
  // take without row interchanges is solved dense instead (factors,
  // solution, indx), which dense_solves counts.
  sparse_system F;
  std::vector<std::array<int, 4>> slots;  // 1..L
  std::vector<int> diag_slot;             // 1..J
  std::vector<double> rhs;
  nr_matrix factors;
  nr_vector solution;
  nr_ivector indx;
  long dense_solves = 0;
  // The sums of the superlink coefficients of each superjunction; 0 between
  // solves.
  std::vector<double> Sd, Gd, Su, Gu;
  // Heads at the start of a sub-step (1..J); free heads the last solve
  // raised to their junction's bottom.
  std::vector<double> head_saved;
  int heads_raised = 0;
  // Per superjunction (1..J) during an update: the area of the pond its
  // water spreads over above its rim (its cell's; 0 none), the cell water
  // that joined it at the update's start (m3), and the head the last solve
  // found, between which and the start the storage width of a pond is taken
  // once head_secant is set (sewer/manhole_pond.h).
  std::vector<double> pond_area, pond_joined, head_guess;
  bool head_secant = false;
  // Water each superjunction of fixed head took from the network in the
  // update (m3, 1..J; negative: it gave water).
  std::vector<double> passed;
  // Where the last solve failed: the superjunction whose row of the system
  // was empty, or the superlink and node whose depth came out not a number.
  int failed_junction = 0, failed_link = 0, failed_node = 0;
  int last_substeps = 1;  // sub-steps the last update took
  double last_step = 0.0;  // length of the last sub-step taken (s)
  // The fewest halvings the last update kept its sub-steps at, for water
  // rising too fast within its pipes' height; the next update starts one
  // fewer.
  int rise_halvings = 0;
  // The last update started from depths carried on from the one before it
  // (both taken whole at one step): each node's y_older holds its depth at
  // the start of that one.
  bool predicted = false;
  // The water the depth floor stands for in the network's nodes and pipes
  // (m3), worked out at the first update; below 0 not yet.
  double floor_volume = -1.0;
  bool flow_file = false;  // the flow file could be created at the first update
};
