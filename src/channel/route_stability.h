// The sub-step the channel routing's stability needs.
//
// A face between two nodes carries Manning flow on the slope of the water
// surface, Q = K sqrt(dH / L), so the routing is a diffusive wave: a node's
// area moves with the wave carried by its own outflow and levels out with
// its neighbours. Linearised about the current state, node j changes at
//   d a_j / dt = -(c_j + (k_above + k_below) / T_j) / dx x a_j + neighbours,
// where c = dQ/dA is the kinematic celerity (at most 5/3 v for a Manning
// section whose perimeter grows with the area), k = dQ/d(dH) = Q / (2 dH) is
// the face's rate of levelling, T the node's top width and dx its length.
// The predictor-corrector is Heun's method (its second pass keeps the same
// bound): stable while every node's disc of eigenvalues lies in the disc
// |z + 1| <= 1, that is while dt x rate_j <= 1 with
//   rate_j = (c_j + (k_above + k_below) / T_j) / dx.
// On a uniform channel this is the checkerboard bound dt = T dx dH / Q of
// the levelling alone, and dx / c of the wave alone; the two rates add.
// The sub-step takes three quarters of it, so the worst mode decays by at
// least a third each sub-step instead of growing slowly and being cut back
// only when the flow's Courant number trips.
//
// Faces whose surfaces differ by less than flat_slope x L would ask for ever
// shorter sub-steps as the surface flattens (dQ/dH has no bound at dH = 0):
// they are sized as if their surfaces differed by that slope, which leaves a
// still pool a level error of about flat_slope x L at most.
#pragma once

struct channel_network;
struct channel_state;

namespace channel_stability {

// Share of the stability bound a sub-step takes.
inline constexpr double stable_fraction = 0.75;
// Water-surface slope below which a face sizes the sub-step as if it had
// this slope.
inline constexpr double flat_slope = 1e-5;
// A node shallower than this takes its top width at this depth (the width
// of a V-shaped section vanishes at the bed), m.
inline constexpr double wet_depth = 0.01;

struct face_flow {
  double q = 0.0;  // discharge magnitude, m3/s
  double k = 0.0;  // rate of levelling dQ / d(dH), m2/s
};

// A Manning face of upwind conveyance K (m3/s) whose water surfaces differ
// by dH (m) over the length L (m): |Q| = K sqrt(|dH| / L) and
// k = |Q| / (2 max(|dH|, flat_slope L)). Nothing for L <= 0 or K <= 0.
face_flow manning_face(double conv_up, double dH, double length);

// Stability rate (1/s) of a node of length dx (m) and top width T (m): its
// outflow's celerity c (m/s) plus the levelling rates k_sum (m2/s) of its
// faces spread over the width: (c + k_sum / T) / dx; 0 when dx <= 0.
double node_rate(double celerity, double k_sum, double top_width, double dx);

// Number of equal parts a sub-step dt must be cut into so that each part
// times `rate` stays within stable_fraction: ceil(dt x rate /
// stable_fraction), at least 1 (also for a rate that is not a number).
int stable_divisions(double dt, double rate);

// The largest node rate (1/s) of the routed links of the network in its
// current state (surfaces `yp`, areas `area`, conveyances `conv`). With the
// stream head boundary on, the outlet node holds its depth and sizes nothing.
double network_rate(const channel_network& net, const channel_state& st, bool head_bound);

}  // namespace channel_stability
