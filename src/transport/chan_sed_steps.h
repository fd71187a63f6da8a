// The channel sediment steps of one channel step: overland sediment into
// the stream nodes, sand by Yang's unit stream power, wash load by donor-node
// advection through junctions, structures and lakes, and the totals.
#pragma once

struct model_state;
struct channel_network;

// A link whose nodes carry sediment: neither a lake, a structure nor a link
// taken over by a lake.
bool sediment_link(int ltype);
// A link that belongs to a channel lake: a lake link or one taken over.
bool lake_like_link(int ltype);

// The whole sediment part of a channel step of dt seconds (lateral
// sediment, sand and wash-load routing with erosion methods below 10, the
// totals); clears qp_vol_sed. False after a reported stop (`own_message_code`).
bool chan_sediment_step(model_state& ms, double dt);

// Overland sediment of the stream cells into the nodes' qlat_sed. False
// (`own_message_code` reported) when a value is not a number.
bool chan_lateral_sediment(model_state& ms);
void chan_sed_route(model_state& ms, double dt);
void chan_wash_transport(model_state& ms, double dt);

// A channel lake floods `cell`: its fine overland sediment goes to the
// lake (and the net overland-to-lake total), its sand stays as deposit.
void lake_takes_cell_sediment(model_state& ms, int lake, int cell);

// Sand and bed material held by the nodes of every link, and wash load
// held by the nodes of the sediment links, m3.
double channel_sand_stored(const model_state& ms);
double channel_wash_stored(const model_state& ms);

// The event's channel sediment: snapshots at its start, the summary's
// figures at its end.
void start_chan_sed_event(model_state& ms);
void end_chan_sed_event(model_state& ms);
