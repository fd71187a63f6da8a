// The per-cell kernels of overland erosion: raindrop splash and flow
// detachment of one cell, and the sediment volume a face can carry.
// Volumes are m3 of solids; a mass of soil is turned into a volume with
// 2645.23 kg/m3.
#pragma once

// One cell's sediment by class 1..n: vol[c][slot] with slot 1 the parent-soil
// balance, 2 suspended, 3 loose deposit; frac[c][1] the class's share of the
// soil; eroded[0..n] the volume the cell put into suspension in the step
// (entry 0 all classes). A channel cell gives no parent soil.
struct erosion_cell {
  double* const* vol = nullptr;
  const double* const* frac = nullptr;
  double* eroded = nullptr;
  int n = 0;
  bool channel_cell = false;
};

// The splash coefficients of a rain rate I (mm/h): k and the exponent p.
struct splash_band {
  double k, p;
};
splash_band rain_splash_band(double rain_mm_h);

// Splash detachment of one cell under rain I (mm/h) and water depth h (m)
// with erodibility K over dt seconds on a cell of side dx: the loose
// deposit first, then parent soil split by the class fractions.
void rain_detachment(const erosion_cell& cell, double rain_mm_h, double h, double K, double dt, double dx);

// Flow detachment of one cell under water of depth h on slope S, with the
// detachment coefficient, exponent and critical shear (Pa).
void flow_detachment(const erosion_cell& cell, double S, double h, double coef, double expo, double crit, double dt,
                     double dx);

// What the transport capacity of a face reads of its donor cell.
struct capacity_inputs {
  int method = 0;
  double tc_coeff = 0.0, tc_exp = 0.0, tc_crit = 0.0, sed_K = 0.0;
  // Method 1 only: the donor's class volumes (slot 2 read; the all-class
  // suspended total goes to vol[0][2]), its class shares (frac[c][2] written)
  // and the classes' specific gravity and diameter (mm), 1..n.
  double* const* vol = nullptr;
  double* const* frac = nullptr;
  const double* spec_grav = nullptr;
  const double* part_diam = nullptr;
  int n = 0;
};

// Volume (m3) a face can carry in dt: S the face's slope, h the donor's
// depth (m), q the face discharge per unit width (m2/s), dx the cell side.
// 0 without flow, without depth, or when the flow's V S does not exceed the
// critical value; methods: 1 Engelund-Hansen, 2 Kilinc-Richardson, 3 to 6
// power laws of stream power, of its 1.5 power, of unit stream power and of
// shear; any other number gives q itself.
double ov_transport_capacity(const capacity_inputs& in, double S, double h, double q, double dt, double dx);

// Share (0..1) of a class's suspension that settles out of water of depth
// h (m) over tau seconds at the class's fall velocity vs (m/s): each grain
// falls vs tau, so the suspension left is exp(-vs tau / h) of it. A dry
// cell (h not above 1e-16) settles all of it; a class that does not fall
// settles nothing.
double settled_share(double vs, double h, double tau);

// The number of equal sub-steps an erosion interval of dt seconds takes so
// that none is longer than `longest` seconds, from 1 to `most`.
int erosion_substeps(double dt, double longest, int most);
