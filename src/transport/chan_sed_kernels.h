// Numerics of the channel sediment: the sand grain terms and Yang's unit
// stream power concentration, trapezoid and break-point section properties
// at a depth, and the bed of an erodible trapezoid from the stored volume.
// Pure functions.
#pragma once

struct section_tables;

// Grain terms of the sand (taken as quartz of diameter sand_size mm) in water
// of kinematic viscosity nu (m2/s): diameter d (m), fall velocity omega (m/s)
// and Lw = log10(omega d / nu).
struct sand_grain {
  double d = 0.0, nu = 0.0, omega = 0.0, Lw = 0.0;
};
sand_grain sand_grain_terms(double sand_size_mm, double nu);

// Critical velocity ratio Vc / omega for a shear Reynolds number re: 0 below
// 1.2 (no motion), 2.5 / (log10 re - 0.06) + 0.66 up to 70, 2.05 above.
double yang_critical_ratio(double re);

// Yang's sand concentration (ppm by weight) at hydraulic radius R (m),
// energy slope S (magnitude) and mean velocity V (m/s): 0 when the flow
// cannot move the grain or V x S <= 1e-16.
double yang_concentration(const sand_grain& g, double R, double S, double V);

// Sand discharge (m3/s of solids) at water discharge q (m3/s) and
// concentration ct (ppm by weight), with the sign of q.
double yang_sand_rate(double q, double ct);

// Area A (m2) and wetted perimeter P (m).
struct section_props {
  double area = 0.0, perimeter = 0.0;
};
// Trapezoid of bottom width b and side slope z at depth h.
section_props trapezoid_props(double b, double z, double h);
// Break-point table t at depth h: proportional to level 1 below it with the
// exponent 5/3, linear between levels, extrapolated from the top interval
// above the table. P is top width plus wetted perimeter of the table.
section_props interp_xsec_props(const section_tables& tables, int t, double h);

// Bed elevation of an erodible trapezoid node of bottom width b, side slope
// z and erodible depth me whose bed stood at org_bel when it held the full
// erodible layer (b x me x dx x (1 - phi) of bed material over its length
// dx at porosity phi), now holding the volume v: a smaller volume lowers the
// bed by the missing area over b, to org_bel - me at most; a larger one
// stands on org_bel as a trapezoid deposit of the extra area (a rectangle of
// width b when z is 0). A width or length of 0 leaves the bed at org_bel.
double trapezoid_bed_elevation(double v, double dx, double phi, double b, double z, double me, double org_bel);
