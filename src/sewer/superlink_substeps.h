// The hydraulics of one superlink update in sub-steps. The reduction of a
// superlink holds its flow areas, velocities and losses at their values at
// the start of a step; over a step in which a depth falls far, that frozen
// state can draw more water out of a junction or node than it holds, which
// the solver could only answer by raising a head or a depth back to its
// floor, making water. Such a step is not taken: it is halved, down to a
// smallest sub-step, and the sub-steps grow back once they pass. So is a
// step in which a junction or node fills too far within its pipes' height
// for the sections taken at its start (superlink_rise_share). A sub-step
// taken whose storage passes left more than a trace of water made closes
// every node's and junction's own continuity on its storage, with the
// discharges found; what a depth at empty still cannot give is counted,
// never hidden.
#pragma once

#include <limits>

struct superlink_network;
struct superlink_work;

// A sub-step is solved once with the storage widths at its start; while the
// water it makes is more than a trace of what it moves, it is solved again
// with each node's storage width taken between its depths at the start and
// at the end just found (at most this many solves in all), so the continuity
// the solver keeps is the storage it books.
inline constexpr int superlink_storage_passes = 4;

// Sub-steps of an update never get shorter than dt / 2^max_halvings.
inline constexpr int superlink_max_halvings = 10;

struct superlink_substeps {
  bool ok = true;        // false after a failure of the hydraulics (code stored)
  int taken = 0;         // sub-steps taken
  int solves = 0;        // reductions and junction solves made, passes and refused sub-steps included
  double created = 0.0;  // water the floors added to the junctions and nodes (m3; negative: removed)
  double storage = 0.0;  // water the network holds at the end (superlink_storage, m3)
};

// Advances the hydraulics over dt seconds with the inflow rates Q_junc and
// Q_node held over the whole step; each superlink's vol_us and vol_ds hold
// the water that crossed its two ends. A step that needs no floor is taken
// whole, exactly as one reduction and solve. `storage` is the water the
// network holds at the start (superlink_storage) when the caller has it; not
// a number: summed here.
superlink_substeps superlink_hydraulics_in_substeps(superlink_network& net, superlink_work& w, double dt,
                                                    double storage = std::numeric_limits<double>::quiet_NaN());

// Share of the water a sub-step moves that it may make or lose before it is
// halved.
inline constexpr double superlink_water_tolerance = 1e-3;

// A sub-step is halved when a free outfall's discharge moved by more than
// this share of the discharge its control depth was taken at (above a trace
// of superlink_outfall_trace m3/s): the end depth is a line through that
// discharge, and far from it the depth swings from step to step.
inline constexpr double superlink_outfall_change = 0.5;
inline constexpr double superlink_outfall_trace = 1e-6;

// A sub-step is halved when a free junction's head or a node's depth rose,
// within the height of a pipe whose end it holds, by more than this share of
// that height: the pipe's section, taken at the sub-step's start, no longer
// carries what the water at its end asks, so an inlet would take in a long
// step's water before the pipe below it passes any on. The sub-steps of the
// rest of the update stay that short; the next update starts one halving
// shorter than that, and grows back from there. A head above the crowns, a
// rise that a full pipe's section follows, never halves.
inline constexpr double superlink_rise_share = 0.25;

struct water_check {
  double made = 0.0;     // water the sub-step made (m3; negative: lost)
  double moved = 0.0;    // water it moved across the junctions, nodes and superlink ends (m3)
  double storage = 0.0;  // water the network holds at the sub-step's end (m3)
};

// The water balance of the last sub-step of h seconds: the change of the
// water the network holds (superlink_storage, `before` at the sub-step's
// start) less the inflows at the junctions and nodes and what passed the
// fixed heads. Storage widths taken at the step's start miss what the flow
// areas take up as depths move far within a step, which the storage passes
// mend; a raised floor makes water outright.
water_check network_residual(const superlink_network& net, const superlink_work& w, double h, double before);
