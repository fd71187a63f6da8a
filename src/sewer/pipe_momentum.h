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
};

// A pipe of height dia (width w, section type as pipe_section takes it)
// carrying q (m3/s) from a node at depth y_from to one at depth y_to (m, both
// above 0). The section is taken at the mean of the two depths, second-order
// along a smooth profile, but never deeper than the node the water comes
// from: a pipe filling towards a deeper node, or draining a node that runs
// dry, then carries no more than that node's depth lets it. A depth at or
// above the crown gives the full section, which carries the pressure head.
momentum_section pipe_momentum_section(double dia, double w, int type, double y_from, double y_to, double q);
