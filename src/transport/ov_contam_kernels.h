// Kernels of the overland constituent steps: the sources and sinks applied
// at the cells (rain load, infiltration carry, exchange with the land
// surface, decay) and the hand-over of accumulated masses to the transport
// step; the sub-stepped advection-dispersion of one constituent over the
// cells is in ov_contam_substeps.h. Pure functions over 1-based cell arrays
// (entry 0 unused); masses in grams, concentrations in g/m3, depths in m,
// times in seconds.
#pragma once

#include "transport/ov_contam_substeps.h"

// Share of an accumulated amount `a` that belongs to a transport step of dt
// seconds when its source ran with a step of L seconds: a x dt / L when the
// transport step is shorter by more than half a second, else all of it.
double limit_transfer_ratio(double dt, double L, double a);

// Cells the rain load, the infiltration carry and the transport leave alone
// (cells under a channel lake); null when there are none.
using cell_flags = const unsigned char*;

// Rain load of one constituent over cells 1..n: rain (mm/h) at `conc` (g/m3)
// over dx x dx for dt seconds enters ov_mass and cell_precip_mass; the
// concentration follows over the depth of the last transport step plus the
// rain depth.
void add_precip_load(int n, double dx, double dt, double conc, const double* rain, const double* contam_depth,
                     cell_flags skip, double* ov_mass, double* ov_conc, double* cell_precip_mass);

// Infiltration carry of one constituent over cells 1..n. A cell whose water
// has all gone into the soil hands its whole mass to cell_soil_infil_mass
// (when the constituent has that row) and to `carried_dry`, the step total;
// any other cell books its concentration x the infiltrated volume into
// cell_infil_mass, when that row is given (null: the transport takes the
// infiltrating mass in its sub-steps). `pool_soil_infil`, when not
// null, is the soil row that also receives the carried mass (a nutrient
// species' soil pool). Returns nothing; `carried_dry` accumulates grams.
void infil_constituent_mass(int n, cell_flags skip, const double* ov_depth, const double* infil_volume,
                            double* ov_mass, const double* ov_conc, double* cell_infil_mass,
                            double* cell_soil_infil_mass, double* pool_soil_infil, double& carried_dry);

// The mass a well-mixed cell holding `mass` g in `volume` m3 of water gives
// the soil while `taken` m3 of its water infiltrates: mass x (1 - exp(-taken
// / volume)), never more than it holds; all of it when it holds no water.
double infiltrated_share(double mass, double taken, double volume);

// The dissolved concentration the soil mixing layer offers to overland water,
// M1 x f1 / (W x dx x dx); 0 when the layer holds no water.
double mixing_layer_conc(double soil_mass_1, double diss_factor_1, double water_depth, double dx);

// Exchange (g) between a cell's water and the land surface over dt seconds at
// rate k (1/s). Without soil transport the land gives up to its mass until
// the water reaches max_conc, never taking mass back; with soil transport
// (`soil_conc` the mixing layer's offer) it moves either way, capped at the
// soil mass going up and at the water's mass going down.
double land_exchange_no_soil(double max_conc, double conc, double k, double dx, double dt, double land_mass);
double land_exchange_soil(double soil_conc, double conc, double k, double dx, double dt, double soil_mass_1,
                          double ov_mass);

// Decay of a cell's water over dt seconds at rate k (1/s) on the mean of the
// two depths, added to `accumulated` and the total capped at what the
// shallower of the two depths holds. Returns the new accumulated value.
double limited_decay(double accumulated, double conc, double k, double depth, double depth_last, double dx,
                     double dt);

// One accumulated term of the transport step: takes the share due over dt
// (limit_transfer_ratio with the source's step L) out of `acc` and applies it
// to the running mass M, a gain raising it and a loss lowering it. When M
// would fall below 0 the term is cut to the mass available, M becomes 0 and
// the accumulator is emptied. Returns the applied amount (a loss as a
// positive amount lost).
double apply_gain(double& acc, double dt, double L, double& M);
double apply_loss(double& acc, double dt, double L, double& M);
