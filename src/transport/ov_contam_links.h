// Where the overland constituents meet the other stores: the stream nodes
// the cells feed, the channel lakes, and the soil pools of the nutrient
// species.
#pragma once

struct constituents_view;

// Exchange of every constituent between the cells and the stream nodes over
// the grid-stream pieces of routed links outside the channel lakes: the
// water each piece passed (gst_exchange_volume) carries the cell's
// concentration into the node, or the node's back into the cell. Each amount
// is limited once to what the giving side holds (exchange_held), leaves or
// enters the cell's mass at once and is recorded in the cell's channel total
// (cell_chan_mass, which the transport step books without limiting it again)
// and, with channel constituent transport, in the node's pending lateral
// mass; the volumes are then cleared.
void ov_chan_mass_exchange(const constituents_view& v);

// The mass m (g; positive from the cell into the node) that one piece
// exchanges, limited to what the giving side holds: the cell's mass for a
// positive amount, the node's mass net of what is already pending for it for
// a negative one.
double exchange_held(double m, double cell_mass, double node_mass);

// The soil-pool constituent that takes a nutrient species' carried mass, or
// -1 when the species has none (or c is no species).
int soil_pool_of(const constituents_view& v, int c);

// The per-lake rows of constituent c: the lake concentration and the mass
// entering each lake from the overland (g); null when the run has no such rows.
struct lake_rows {
  const double* conc = nullptr;
  double* ov_inflow = nullptr;
  int count = 0;
};
lake_rows lake_rows_of(const constituents_view& v, int c);

// The per-lake rows of the sediment-bound constituent c: the bound mass per
// m3 of each suspended class [lake][class] and the bound mass the overland
// sediment brings each lake; null when the run has no such rows.
struct sed_lake_rows {
  double* const* conc = nullptr;
  double* source = nullptr;
  int count = 0;
};
sed_lake_rows sed_lake_rows_of(const constituents_view& v, int c);
