// Set-up and time-loop steps of the channel network.
#pragma once

struct channel_record;
struct channel_view;
struct file_handle;

// Set-up after the soil state: the stream head boundary, the initial
// channel volume and the channel point-source file (card CHAN_POINT_INPUT,
// opened and closed through `point_file`).
void init_chan_inputs(const channel_view& v, file_handle& point_file);
// The channel step: when the channel clock is due, lateral inflow, channel
// lakes, routing, totals, the clock and, in long-term runs, the dry-period
// control. The seepage volumes the routing leaves for the aquifer
// (gw_river_vol, lake_source) are booked by the driver's exchange step that
// follows; the channel sediment step follows in the driver's loop over the
// seconds left in sediment_step_s.
void channel_step(const channel_view& v);
// A step of the surface taken in slices from `start` to `end` (Julian days):
// the seconds of the channel step that ends with it, when the channel clock
// falls due at `end` after a last run at `start`; 0 otherwise (the channel
// step then takes its lateral inflow itself).
double sliced_channel_step_s(const channel_view& v, double start, double end);
// One slice of such a step, of slice_s seconds ending now: the cells' and
// the nodes' exchange over them (chan_lateral_inflow at share slice_s /
// step_s of the channel step of step_s seconds), so that a stream cell's
// water goes to the channel slice by slice as it does to an inlet on the
// cell; the channel step that follows takes no lateral inflow of its own
// (lateral_gathered).
void gather_lateral_inflow(const channel_view& v, double slice_s, double step_s);
// Reads the next blocks of the channel point-source file whose dates have come.
void chan_point_input_step(const channel_view& v);
// True when the network has lakes and some lake stands above its minimum
// water-surface elevation (the channel must then keep running).
bool chan_lake_above_min(const channel_record& ch);

// Services of the channel network for event control.

// Extreme depths (water surface above the bed) and discharges over every
// node of every link, each with its node and link; a network without nodes
// gives the starting values below.
struct chan_extremes {
  double min_depth = 5000.0, max_depth = -5000.0;
  double min_q = 5000.0, max_q = -5000.0;
  int min_depth_node = -1, min_depth_link = -1, max_depth_node = -1, max_depth_link = -1;
  int min_q_node = -1, min_q_link = -1, max_q_node = -1, max_q_link = -1;
};
chan_extremes chan_flow_extremes(const channel_record& ch);
// Discharge (m3/s) at node `node` of link `link`; 0 outside the network.
double chan_node_discharge(const channel_record& ch, int link, int node);
// True when some node of some link carries more than q (m3/s).
bool chan_flow_above(const channel_record& ch, double q);
// Water in the routed links: flow area x node spacing over their nodes, m3.
double chan_storage_volume(const channel_record& ch);
// Water in the channel lakes, m3.
double chan_lake_volume_total(const channel_record& ch);
// The starting state of the network for a new event: no flow, water at the
// bed of every routed node, the head-boundary depth back at the outlet, and
// the sections recomputed. False after a reported section failure.
bool reset_channel_flow(channel_record& ch);
