// Green-Ampt kernels: the implicit Green-Ampt equation solved by Newton
// iteration, the ponding time of a constant supply, and the per-cell updates
// of the plain method (metres and seconds) and of the three-layer method
// (centimetres and hours). Pure functions: each reads its arguments and
// returns its result; nothing else is touched.
#pragma once

namespace green_ampt {

// Newton iterations after which a solve stops with its last iterate.
inline constexpr int max_newton_iterations = 100;

struct newton_result {
  double F = 0.0;        // cumulative infiltration at the end of the interval
  int iterations = 0;    // updates made
  bool converged = true; // false when the iteration limit or a residual that is not a number stopped it
};

// How a solve decides it is done.
enum class stop_test {
  before_update,  // the residual evaluated before the latest update is within tolerance
  after_update,   // the residual re-evaluated after the latest update is within tolerance
};

// Solves G ln((G + F) / (G + F0)) + K dt - (F - F0) = 0 for F from the start
// F0 + first_step. G is the deficit head (moisture deficit x capillary head),
// K dt the depth the saturated conductivity carries in the interval. G <= 0
// (no deficit) has the closed form F = F0 + K dt. A residual that is not a
// number ends the iteration unconverged with the last iterate whose
// residual was one (F0 when there was none).
newton_result solve_cumulative(double F0, double G, double K_dt, double first_step, double tolerance, stop_test test,
                               int max_iterations = max_newton_iterations);

// Time from the start of a constant supply of rate r to ponding on a soil of
// conductivity K with the deficit head G (moisture deficit x capillary
// head): G K / ((r - K) r). Any consistent units. Infinite when r <= K.
double ponding_time(double G, double K, double r);

// ---- The plain method (metres, seconds) ----

struct cell_update {
  double depth = 0.0;     // surface water left, m
  double cum_inf = 0.0;   // cumulative infiltration, m
  double rate_cm_h = 0.0; // infiltration rate of the interval, cm/h
  double wetdep = 0.0;    // wetting-front depth, cm (three-layer method)
  int iterations = 0;
  bool converged = true;
};

// One interval of dt seconds of one cell: depth of surface water (m),
// conductivity K (m/s), deficit head G (m), cumulative infiltration F0 (m),
// and the area factor applied to the capacity (1 without area reduction).
// A depth below 1e-16 infiltrates nothing and is set to 0. The depth taken
// is the capacity at the Newton solution times dt, at most the depth.
cell_update plain_cell(double depth, double K, double G, double F0, double dt, double area_factor);

// ---- The plain method over a water table (metres) ----

// What of a cumulative infiltration F has passed the wetting front into the
// aquifer: the front fills the moisture deficit (porosity - initial content)
// down to the table `to_table` below the ground, and the rest passes:
// F - deficit x to_table, at least 0. All of F passes with the table at or
// above the ground or no deficit to fill.
double passed_front(double F, double deficit, double to_table);

// The water content over a layer `layer` deep of a soil at the initial
// content theta_i and porosity phi that holds `held` of infiltrated water
// behind its wetting front: theta_i + held / layer, at most phi (theta_i
// without a layer).
double wetted_content(double theta_i, double phi, double held, double layer);

// ---- The three-layer method (centimetres, hours) ----

// A soil type's layers: conductivities (cm/h), capillary heads (cm),
// porosities, and the thicknesses of layers 1 and 2 (cm).
struct layered_soil {
  double K[3] = {0.0, 0.0, 0.0};
  double Hc[3] = {0.0, 0.0, 0.0};
  double phi[3] = {0.0, 0.0, 0.0};
  double D1 = 0.0, D2 = 0.0;
};

// One interval of dt seconds of one cell: depth (m), layer water contents
// theta[0..2], cumulative infiltration (m) and wetting-front depth (cm). The
// area factor reduces the capacity when area reduction is on and it is
// below 1. A depth below 1e-16 infiltrates nothing (rate 0, depth kept).
cell_update layered_cell(double depth, const layered_soil& soil, const double theta[3], double cum_inf,
                         double wetdep, double dt, bool area_on, double area_factor);

}  // namespace green_ampt
