// The overland advection and dispersion of one dissolved constituent over a
// transport step, in sub-steps of its own, so that it holds at any step.
//
// The face discharges are the water's mean over the step (m3/s). The water a
// cell holds over the step is a straight line in time, from its depth at the
// last transport step to its depth now: the faces change it at their net
// rate, and the rest of its change (rain, infiltration, the outlet's drain,
// the streams, the lakes, the low spots) is put at the start of the step when
// it adds water and at the end when it takes water, so the line never falls
// below zero.
//
// Each sub-step moves mass upwind across every face at once (rows and
// columns together) at each cell's concentration at the start of the
// sub-step, its mass over its water; dispersion is an exchange across the
// face at the smaller of the two cells' depth x coefficient. A cell's
// concentration is taken over no less than the volume it sends in the
// sub-step, so no cell ever sends more than it holds; the sub-step is the
// longest at which every cell that holds water sends no more than its water
// (down to a floor), so that guard acts only on cells that pass on water
// they hardly hold. Each face's flux is computed once and booked on both
// sides, so the mass is kept by construction and no cell's mass goes below
// zero.
#pragma once

#include <functional>

#include "input/grid_neighbours.h"
#include "transport/constituent_work.h"

// The grid of the transport: neighbour tables, depths and face discharges
// (qx from a cell into its next-column neighbour, qy into its next-row one),
// and the lake cells with their lakes (lake_conc per lake, lake_inflow the
// per-lake mass entering the lakes from the cells).
struct ov_transport_grid : grid_neighbours {
  int n = 0;
  double dx = 0.0;
  const double* depth = nullptr;        // at the end of the step, m
  const double* depth_start = nullptr;  // at the start of the step, m; null: `depth`
  const double* qx = nullptr;
  const double* qy = nullptr;
  const unsigned char* lake_cell = nullptr;  // null without channel lakes
  const int* lake_of = nullptr;              // lake number of a lake cell
  const double* lake_conc = nullptr;         // per lake, 1-based
  double* lake_inflow = nullptr;             // per lake, 1-based, grams
  int num_lakes = 0;
};

// What one transport call moved out of the cells' dissolved mass besides
// the flows between them (g): the part of a sink in `rate` that a cell's
// mass could not meet (the cell stopped at 0 and that part was not taken),
// and the net mass that crossed into the lake cells (negative when the lakes
// gave more than they took); and the sub-steps it took.
struct ov_transport_result {
  double cut = 0.0;
  double to_lakes = 0.0;
  int substeps = 0;
};

// Work on the cells' masses at the start of every sub-step besides the flows
// between them (what the suspended sediment takes from the water or gives
// it): called with the sub-step's share of the step, every cell's water depth
// at the sub-step's start (m) and the masses, which it may change but never
// below zero.
using ov_substep_exchange = std::function<void(double share, const double* depth, double* mass)>;

// Advection and dispersion of one constituent over dt seconds. conc and mass
// are updated in place (the concentration at the end over the end depth, 0
// where the cell is dry); disp is the dispersion coefficient per cell (m2/s);
// rate, when not null, a net source (g/s) that enters at the start of the
// step. The net mass into each lake is also added to lake_inflow when the
// grid has that row. Rows and columns move together in every sub-step, so
// the sweep order that earlier versions took no longer changes the result;
// it is kept for the callers. `exchange`, when given, runs at the start of
// every sub-step.
ov_transport_result ov_constituent_transport(const ov_transport_grid& g, double dt, int sweep_order, double* conc,
                                             double* mass, const double* disp, const double* rate,
                                             ov_transport_work& work, const ov_substep_exchange& exchange = {});

// The pieces of a sub-step, as closed forms.

// A cell's water over a step of dt seconds as start + slope x t (m3, t in
// seconds from the start of the step), from the volumes at the start and end
// of the step and the net face inflow (m3/s): the water the faces do not
// explain enters at the start or leaves at the end.
struct cell_water_line {
  double start = 0.0;
  double slope = 0.0;
  double at(double t) const { return start + slope * t; }
};
cell_water_line cell_water_over_step(double volume_start, double volume_end, double face_net_in, double dt);

// The concentration a cell sends at over a sub-step of h seconds in which
// it sends `send` m3/s (its outflows and its dispersive exchanges): its mass
// over its water, but over no less than h x send, so that it never sends
// more than its mass. 0 when it neither holds water nor sends any.
double sending_conc(double mass, double volume, double send, double h);

// The longest sub-step at which a cell holding `volume` m3 and sending
// `send` m3/s sends no more than its water; a cell that sends nothing, or
// holds no water (it passes on what it receives), sets no bound.
double cell_substep_bound(double volume, double send);

// The smallest share of a step a sub-step may take: a cell that holds almost
// no water but passes much does not make the step crawl; its concentration
// guard keeps it whole.
inline constexpr int ov_transport_max_substeps = 1000;
