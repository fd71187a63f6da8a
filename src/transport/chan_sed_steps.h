// The channel sediment steps of one channel step: overland sediment into
// the stream nodes, sand by Yang's unit stream power, wash load by donor-node
// advection through junctions, structures and lakes, and the totals.
#pragma once

struct channel_network;
struct sediment_record;
struct sediment_view;
struct carried_constituents;

// A link whose nodes carry sediment: neither a lake, a structure nor a link
// taken over by a lake.
bool sediment_link(int ltype);
// A link that belongs to a channel lake: a lake link or one taken over.
bool lake_like_link(int ltype);

// The whole sediment part of a channel step of dt seconds (lateral
// sediment, sand and wash-load routing with erosion methods below 10, the
// totals). False after a reported stop (`own_message_code`), and when the
// step did not run (no channel sediment); the driver's row then leaves the
// channel's lateral sediment volumes (qp_vol_sed) and the calibration's
// sediment locations alone.
bool chan_sediment_step(const sediment_view& v, double dt);

// Overland sediment of the stream cells into the nodes' qlat_sed. False
// (`own_message_code` reported) when a value is not a number. The share of
// a cell's sediment a node takes is first offered to the sediment-bound
// constituents (the record's lateral_sed_contam, filled by the driver).
bool chan_lateral_sediment(const sediment_view& v);
void chan_sed_route(const sediment_view& v, double dt);
void chan_wash_transport(const sediment_view& v, double dt);

// A channel lake floods `cell`: its fine overland sediment goes to the
// lake (and the net overland-to-lake total), its sand stays as deposit.
void lake_takes_cell_sediment(const sediment_view& v, int lake, int cell);

// Sand and bed material held by the nodes of every link, and wash load
// held by the nodes of the sediment links, m3.
double channel_sand_stored(const sediment_record& sediment, const channel_network& net);
double channel_wash_stored(const sediment_record& sediment, const channel_network& net);

// A run continued from hot starts: the sand and wash load of every node as
// the run before left them, booked as the channels' initial sediment.
void take_carried_channel_sediment(const sediment_view& v, const carried_constituents& carried);

// The event's channel sediment: snapshots at its start, the summary's
// figures at its end.
void start_chan_sed_event(const sediment_view& v);
void end_chan_sed_event(const sediment_view& v);
