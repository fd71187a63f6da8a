// The section a superlink pipe's momentum equation sees between its two
// nodes, and the coefficient of their depth difference in that equation.
// Pure functions.
#pragma once

// Share of the inertia of water speeding up along a pipe, -u^2 dA/dx, that
// the momentum equation keeps at Froude number fr: all of it up to
// inertia_full_below, then falling linearly to none at critical depth and
// beyond. Kept whole, the coefficient of the depth difference, g A (1 -
// Fr^2), would vanish at critical depth and leave a pipe's discharge blind to
// its depths; so reduced, it stays above 0.36 g A at every Froude number.
// Integrated up from a free fall at critical depth through a flat and an
// adverse pipe, the profile so damped stands within 1 % of the whole one.
inline constexpr double inertia_full_below = 0.8;
double inertia_share(double fr);

struct momentum_section {
  double depth = 0.0;       // the depth the section is taken at (m)
  double area = 0.0;        // flow area: at most the full section (m2)
  double wet_per = 0.0;     // wetted perimeter (m)
  double hyd_R = 0.0;       // hydraulic radius (m)
  double top_width = 0.0;   // free surface; 0 for a pipe running full (m)
  double froude2 = 0.0;     // Fr^2 of the discharge in this section
  // g A (1 - share Fr^2): in steady flow the pipe's momentum then reads
  // (1 - Fr^2) dy/dx = S0 - Sf, the profile of gradually varied flow.
  double depth_coef = 0.0;
  double depth_coef_dq = 0.0;  // d depth_coef / dq at this depth, the section held
};

// A pipe of height dia (width w, section type as pipe_section takes it)
// carrying q (m3/s) from a node at depth y_from to one at depth y_to (m, both
// above 0). The section is taken at the mean of the two depths, second-order
// along a smooth profile, but never deeper than the node the water comes
// from: a pipe filling towards a deeper node, or draining a node that runs
// dry, then carries no more than that node's depth lets it. A depth at or
// above the crown gives the full section, which carries the pressure head.
momentum_section pipe_momentum_section(double dia, double w, int type, double y_from, double y_to, double q);

// The solve takes a pipe's section, its inertia share and its friction at
// the step's start, but the discharge they give follows them within the
// step: a pipe filling a submerged outfall near critical flow, its Froude
// number swinging about the bounds of the inertia share, or a steep pipe
// fed by a small junction, whose conveyance lags its depth, then flips
// between two discharges from update to update. The response keeps the
// first-order change of these terms in the linear momentum equation:
//   - `damp` (m/s): the change of the depth term with the discharge, where
//     it resists the change of discharge (added to the discharge's
//     coefficient, damp q to the right side);
//   - `from_coef` (m3/s2, as depth_coef): the change of the pipe's driving
//     force (slope, depth term, friction) with the depth of the node its
//     water comes from, where more depth drives more flow that way (added to
//     that node's depth coefficient, from_coef times its depth at the start
//     taken off the right side along the flow).
// Both vanish at a steady state's discharge and depths, which the
// linearisation leaves where they were; they only stop the flip. Terms that
// would weaken the equation's hold on its discharge are left out.
struct momentum_response {
  double damp = 0.0;
  double from_coef = 0.0;
};

// Pipe of length len (m), bed slope s0, Manning's mn, carrying q from y_from
// to y_to (depth difference along the pipe's direction dy = y(k) - y(k+1)),
// with m its momentum section there.
momentum_response pipe_momentum_response(const momentum_section& m, double dia, double w, int type, double y_from,
                                         double y_to, double q, double dy, double s0, double len, double mn);
