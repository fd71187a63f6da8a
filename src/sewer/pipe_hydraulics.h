// Geometry and control depths of a superlink pipe section. Types: 1
// circular (dia = diameter), 2 arch (dia = rise, w = span; polynomial fits in
// the relative depth), 3 box (dia = height, w = width). Depths y from the
// invert (m), discharges in m3/s, g = 9.81 m/s2. Pure functions apart from
// the failure lines the depth routines print on the standard output.
#pragma once

inline constexpr int pipe_circular = 1, pipe_arch = 2, pipe_box = 3;

struct pipe_geometry {
  double area = 0.0;       // flow area, m2
  double wet_per = 0.0;    // wetted perimeter, m
  double top_width = 0.0;  // m; 0 for a full pipe
};

// Flow area, wetted perimeter and top width at depth y. Another type leaves
// `out` untouched.
void pipe_section(double dia, double y, double w, int type, pipe_geometry& out);

// Flow area alone, circular (type 1) or box (type 3); 0 for another type.
double pipe_flow_area(int type, double dia, double w, double y);

// Critical depth of discharge Q (Q^2 / g = A^3 / B). True with yc set,
// false after its failure lines (always for arch); another type gives true and
// leaves yc unchanged. A circular yc lies within 0.001 m of neither the
// invert nor the crown. Newton's method starts from `start` when it lies
// inside the pipe (the depth at a nearby discharge), else from a fit.
bool superlink_crit_calc(int type, double dia, double w, double Q, double& yc, double start = 0.0);

// Whether the critical depth superlink_crit_calc finds for discharge Q lies
// above depth y, told from the section at y alone (A^3 / B grows with the
// depth in a circle, so yc > y exactly when Q^2 / g > A^3 / B at y): +1
// above, -1 not above, 0 when it cannot be told so (a type other than
// circular, y within 0.001 m of the invert or the crown or outside the
// pipe, a discharge that is not a finite number); the routine itself then
// answers.
int critical_depth_side(int type, double dia, double Q, double y);

// Normal depth by Manning's equation for discharge Q >= 0, roughness n and
// slope S >= 0. True with yn set, false after its failure lines (always
// for arch); another type gives true and leaves yn unchanged. A discharge of
// 1e-10 or less gives 0; a slope of 1e-12 or less with flow gives the full
// depth dia; a circular pipe that cannot carry Q gives dia. The search starts
// from `start` when it lies inside its bracket, else from a fixed share of dia.
bool superlink_norm_calc(int type, double dia, double w, double n, double Q, double S, double& yn,
                         double start = 0.0);
