// Kernels of the sediment-bound overland constituents: pickup of sorbed mass
// with the eroded fines, movement with the fine volumes that crossed the cell
// faces, deposition back into the soil, the outlet, and the split of a
// cell's mass between its water and its suspended fines. One constituent over
// 1-based cells and classes; masses in grams, volumes in m3.
#pragma once

#include "input/grid_neighbours.h"
#include "transport/constituent_work.h"

// The cells, the sediment of the step and one constituent's rows.
struct sed_contam_view : grid_neighbours {
  int cells = 0, classes = 0;
  double dx = 0.0;
  double mixing_cm = 0.0;  // mixing layer depth, cm
  const double* depth = nullptr;     // m
  const double* porosity = nullptr;  // per cell, null: none
  const unsigned char* fine = nullptr;          // per class: 1 fine, 0 sand
  const double* particle_density = nullptr;     // per class, g per m3 of solids
  const unsigned char* lake = nullptr;          // cells under a channel lake, null: none
  const int* lake_of = nullptr;                 // lake number per cell
  // Sediment of the step [cell][class]: eroded, deposited, and the volumes
  // past the next-column and next-row faces (negative out of the cell).
  double* const* eroded = nullptr;
  double* const* deposited = nullptr;
  double* const* qsx = nullptr;
  double* const* qsy = nullptr;
  double* const* susp = nullptr;         // suspended volumes being worked [cell][0..classes]
  const double* fine_fraction = nullptr;  // per cell: sum of the fine classes' soil fractions
  double* const* ov_sed_conc = nullptr;   // suspended concentration [cell][0..classes], g/m3
  // Mass of the top soil layer (or the land) per cell, with what the sediment
  // took from or laid on it since the soil's last step; null: none.
  double* soil_mass_1 = nullptr;
  const double* diss_factor_1 = nullptr;  // its dissolved-fraction factor
  // The constituent.
  double partition_coef = 0.0;  // water-soil partition coefficient, L/kg
  double* sed_mass = nullptr;   // mass held by the suspended sediment (the cell's total at entry)
  double* const* conc = nullptr;  // bound mass per m3 of suspended class [cell][0..classes]
  double* const* frac = nullptr;  // attached fraction per class [cell][0..classes]
  double* diss_frac = nullptr;
  double* soil_source = nullptr;  // deposited (+) or eroded (-) into/out of the soil
  double* out = nullptr;          // left through the outlet cell
  double* const* lake_sed_conc = nullptr;  // [lake][class]
  double* lake_source = nullptr;           // per lake: bound mass from the overland
  int num_lakes = 0;
  int outlet = 0;                        // outlet cell when the mass leaves there (no channels), else 0
  // The share of the step's volumes (eroded, deposited, past the faces and
  // the outlet) a call works: 1 for the whole step, less for a sub-step.
  double part = 1.0;
  sed_carry_work* work = nullptr;         // reused rows; null: rows of the call's own
  const double* outlet_volume = nullptr;  // per class: volume past the outlet
};

// The fines of a cell's mixing layer: their solid volume (m3) and the sorbed
// mass each m3 carries (g/m3), from the layer's mass `held` (g) and its
// dissolved-fraction factor; the fine classes' share of the soil, the layer
// depth in cm, the cell size and porosity. Nothing when the layer holds no
// fines.
struct mixing_layer_fines {
  double solids = 0.0;
  double sorbed_per_m3 = 0.0;
};
mixing_layer_fines mixing_layer_sorbed(double held, double diss_factor, double fine_fraction, double mixing_cm,
                                       double dx, double porosity);

// Splits the constituent in every cell outside the lakes between water and
// the fine classes from the suspended volumes S [cell][0..classes].
void partition_ov_contam(const sed_contam_view& v, double* const* S);

// Pickup (the fines lifted take their volume's share of the mixing layer's
// sorbed mass, at most all of it), then each fine class's sorbed mass carried
// through the cells, into the deposit and out of the outlet at the
// concentration of what passed through each cell; partitions on the way.
// Works the share `part` of the step's volumes; the top layer's mass follows
// what the fines take from it and lay on it.
void update_soil_sed_contam(const sed_contam_view& v);
