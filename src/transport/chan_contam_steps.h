// Channel constituents: set-up of the channel and lake rows, the pieces of
// the three channel constituent steps (sediment-bound mass, sources, routing
// with limited sources) and the event's channel and lake amounts.
#pragma once

#include <array>

#include "transport/chan_contam_record.h"

struct channel_record;
struct constituents_record;
struct constituents_view;
struct grid_record;
struct project_cards;
struct run_clock;
struct sediment_record;
struct soil_record;

// Channel, lake and sediment-bound rows of every constituent with their
// initial values (card chan_con_trans; nothing without it). A node of
// water takes init_chan_conc with its mass, a lake init_chan_conc x its
// volume; both enter the initial channel, lake and global totals.
void init_channel_constituents(const constituents_view& v);

// A link whose nodes carry constituents: neither a lake, a structure nor a
// link a lake has taken over.
bool chan_contam_link(int ltype);

// The type of constituent c (1 contaminant, 2 nutrient species, 3
// nutrient soil pool), 0 for an index without one.
int chan_constituent_type(const constituents_view& v, int c);

// Dissolved mass held by the routed nodes and by the lakes of constituent c, g.
double channel_dissolved_mass(const constituents_record& con, const channel_record& ch, int c);
double lakes_dissolved_mass(const constituents_record& con, int c);
// Mass held by the suspended sediment of the routed nodes, and by the
// lakes' suspended and settled sediment, of constituent c (sediment-bound
// constituents), g.
double channel_sediment_bound_mass(const constituents_record& con, const channel_record& ch, int c);
double lakes_sediment_bound_mass(const constituents_record& con, int c);

// The event's channel and lake amounts: cleared with the initial masses at
// its start, copied into the event summary's amounts at its end, when the
// run's final masses are kept as well.
void start_chan_constituent_event(const constituents_view& v);
void end_chan_constituent_event(const constituents_view& v);

// ---- Net source rate of a node ----

// Pending masses of one node (g); a term takes its share and leaves the rest.
struct node_pending {
  double point = 0.0, outlet = 0.0, ov = 0.0, gw = 0.0, decay = 0.0, vok = 0.0, sed = 0.0;
};
// Which terms apply to the node, and the intervals (s) over which the
// scaled terms were gathered.
struct node_terms {
  bool points = false, outlet_node = false, gw = false, decay = false, vok = false, sed = false;
  double outlet_interval = 0.0, ov_interval = 0.0, gw_interval = 0.0, decay_interval = 0.0, vok_interval = 0.0;
};

// Net source rate (g/s) of a node holding node_mass over dt seconds: takes
// each term's share of its pending mass (the share dt / interval when the
// interval is longer than dt by more than tolerance_s), never lets the sinks
// take more than the node holds, and adds what it took to the step amounts.
// The rate is what the step amounts book: mass + rate x dt is never below 0.
double limit_node_sources(double node_mass, double dt, double tolerance_s, const node_terms& terms,
                          node_pending& pending, std::array<double, chan_step_amount_count>& step);

// Pending masses of one lake (g), as for a node; decay is a loss held as a
// positive amount, the other terms are + into the lake.
struct lake_pending {
  double precip = 0.0, gw = 0.0, decay = 0.0, vok = 0.0, ov = 0.0, exchange = 0.0, sed = 0.0;
};

// Net source rate (g/s) of a lake holding lake_mass over dt seconds, as for a
// node: when its sinks would take more than the lake holds with the gains,
// they give back the difference (see give_back_lake_sinks), so the rate is
// what the step amounts book and mass + rate x dt is never below 0.
double limit_lake_sources(double lake_mass, double dt, double tolerance_s, const node_terms& terms,
                          lake_pending& pending, std::array<double, chan_step_amount_count>& step);

// Gives back `grams` of the sinks that one node (or lake) booked in `taken`
// (the step amounts of that store alone), each sink in proportion to what
// it took, never more than they took together: each booking falls by its
// share. The sinks whose mass waits for the store (the point, outlet,
// overland, lake exchange and sediment terms) keep their share pending; the
// groundwater, decay and kinetics losses, worked out from a concentration
// the store no longer has, drop it, as when they are limited to the mass.
void give_back_node_sinks(double grams, node_pending& pending, std::array<double, chan_step_amount_count>& taken);
void give_back_lake_sinks(double grams, lake_pending& pending, std::array<double, chan_step_amount_count>& taken);

// ---- The steps' pieces ----

// Groundwater exchange of constituent c added to chan_gw_mass.
void add_chan_lateral_mass(const constituents_view& v, int c, double dt);
// Lake-bed exchange of constituent c added to lake_gw_mass: every listed
// cell of a lake with bed losses carries its seepage volume at the aquifer's
// concentration into the lake or at the lake's out of it; the cell volumes
// are cleared after the last constituent.
void lake_cell_mass_transfer(const constituents_view& v, int c);

// What the hand-over of a stream cell's sediment-bound mass reads besides the
// constituents: the overland and channel sediment, the network, the cell
// count, the soil's porosity, the cell size and the cards.
struct sed_lateral_reads {
  const sediment_record& sediment;
  const channel_record& channel;
  const grid_record& grid;
  const soil_record& soil;
  const run_clock& clock;
  const project_cards& project;
};
// With sediment-bound constituents: the share of a stream cell's suspended
// fines that enters node `node` of `link` takes its attached mass from the
// cell's sediment-bound mass into the node's lateral attached mass.
void chan_lateral_sed_contam(constituents_record& con, const sed_lateral_reads& r, int cell, int link, int node,
                             double share);
