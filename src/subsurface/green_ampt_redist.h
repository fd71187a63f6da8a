// Green-Ampt with redistribution: the per-cell update of one interval. An
// explicit Green-Ampt capacity with a record of the rainfall pulses, the
// ponding and the redistribution of the wetted profile between pulses.
// Metres and seconds; the rate is returned in cm/h. A pure function of its
// arguments and the cell's state record.
#pragma once

namespace green_ampt {

// Soil of one cell: conductivity K (m/s), capillary head Hc (m), porosity,
// residual water content and pore distribution index.
struct redist_soil {
  double K = 0.0, Hc = 0.0, phi = 0.0, theta_r = 0.0, lambda = 0.0;
};

// The cell's state between intervals; the markers hold values of the
// event's step counter.
struct redist_state {
  double theta_wet = 0.0;  // water content of the redistributing wetted profile
  double theta_top = 0.0;  // water content reported at the top of the profile
  double cum_inf = 0.0;    // cumulative infiltration of the event, m
  double pulse_inf = 0.0;  // cumulative infiltration at the end of the last pulse, m
  int iter_pond_1 = 0;     // step at which ponding began, 0 not yet
  int iter_n = 0;          // last step the profile redistributed, 0 never
  int iter_i_less_k = 0;   // last step all water entered below capacity
  int no_wat_prof = 0;     // 0 one profile; 1 a new pulse saturates the redistributed one; 2 a new front above it
  double rate_cm_h = 0.0;  // rate of the last interval
};

// Effective saturation (theta - theta_r) / (phi - theta_r).
double effective_saturation(double theta, double theta_r, double phi);

// Capillary drive between the initial content theta_i and theta_0:
// Hc (Se(theta_0)^a - Se(theta_i)^a) / (1 - Se(theta_i)^a), a = 1/lambda + 3;
// Hc when theta_i is saturated.
double capillary_drive(const redist_soil& s, double theta_i, double theta_0);

// Explicit Green-Ampt capacity (m/s) over dt from the cumulative depth Fe
// with the moisture deficit and the capillary head of the soil.
double explicit_capacity(double K, double deficit, double Hc, double Fe, double dt);

// One interval of dt seconds: takes from `depth` (m) what enters the soil.
// step is the event's step counter (1 on the event's first step); exfil
// marks a cell whose water table reaches the surface; area_factor is the
// cell's area factor when area reduction is on, else 1.
void redist_cell(redist_state& st, const redist_soil& s, double theta_i, double& depth, double dt, int step,
                 bool exfil, double area_factor);

}  // namespace green_ampt
