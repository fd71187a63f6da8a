// Routing of one dissolved constituent through the channel network and its
// lakes over one transport interval: advection with the water that passed
// every node's downstream face, dispersion between neighbouring nodes, a
// net source rate per node and per lake, and the exchange with the lakes.
//
// The interval is cut into sub-steps that hold the largest Courant number of
// the routed nodes at 0.5, each node's taken against the larger of its
// volume now and at the end of the interval (never below 0.1 s, the last
// one ending at the end of the interval; a sub-step whose corrector does not
// settle in 100 passes halves the ones after it); each sub-step is an
// iterated predictor-corrector whose fluxes are the average of the first
// pass and the newest one (a node passing more than its water in the
// sub-step weighs the newest by 1 / (1 + that share)). Every flux
// debits one store and credits another by the same mass, so the routing
// itself neither creates nor loses mass (a node with no water keeps its mass
// on its bed at no concentration), but for the outlet face of the last
// link's last node: the water leaving there takes that node's concentration
// out of the network in every sub-step. A net sink takes no more than its
// node or lake holds when it comes due; what it could not take is reported.
#pragma once

#include "transport/chan_contam_record.h"

struct channel_network;
struct channel_state;

// Sizes the work rows for the network (flat nodes node_extent x
// link_extent, lakes 1..num_lakes); keeps the values of rows already sized.
void size_wq_rows(wq_rows& w, const channel_network& net);

// Routes w.conc/w.mass (routed nodes) and w.lake_conc/w.lake_mass over dt
// seconds with the water volumes st.qp_vol, the areas st.area_old -> st.area
// and the lake volumes st.lake_volume_last_chan -> st.lake_volume. The
// source rates w.source_rate and w.lake_source_rate are g/s, the dispersion
// w.disp m2/s; w.decay_rate and w.lake_decay_rate (1/s) take the exact
// first-order share of each store in every sub-step. Afterwards
// w.adv_flux_sum holds the mass that crossed every face (g, + downstream),
// w.lake_in/w.lake_out what each lake took from the channels and gave back,
// w.decay_taken/w.lake_decay_taken what decay took (g), and w.sink_short/
// w.lake_sink_short the part of each net sink (g) the store did not hold
// when it came due, which the call left untaken. A node with no water keeps
// its mass at concentration 0. Nodes of lake and structure links keep what
// the caller put in them. dt <= 1e-16 changes nothing. Concentrations that are not numbers stop the call with w.failed
// set.
void chan_wq_route(const channel_network& net, const channel_state& st, double dt, wq_rows& w);
