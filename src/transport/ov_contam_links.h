// Where the overland constituents meet the other stores: the stream nodes
// the cells feed, the channel lakes, and the soil pools of the nutrient
// species.
#pragma once

struct constituents_view;

// Exchange of every constituent between the cells and the stream nodes over
// the grid-stream pieces of routed links outside the channel lakes: the
// water each piece passed (gst_exchange_volume) carries the cell's
// concentration into the node, or the node's back into the cell. The mass is
// booked into the cell's channel total (cell_chan_mass) and, with channel
// constituent transport, into the node's pending lateral mass; the volumes
// are then cleared.
void ov_chan_mass_exchange(const constituents_view& v);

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
