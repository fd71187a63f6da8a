// Kernels of the constituent soil column: the dissolved fraction of a layer,
// its first-order loss, and the vertical transport of one constituent
// through the layers of one cell. Pure functions of their arguments.
// Masses in g, depths and thicknesses in m, volumes in m3.
#pragma once

#include <array>

// The layers of one cell for one constituent (entries 1..layers; 0 unused).
struct soil_cell_layers {
  int layers = 0;
  std::array<double, 4> thickness{}, porosity{}, theta{}, mass{}, factor{};
};

// What moves the water of the cell in the step.
struct soil_cell_water {
  bool mobile = false;        // the infiltration method drains its layers (2 and 3)
  bool exfiltrating = false;  // the water table stands at the surface: water rises
  double up_volume = 0.0;     // water risen from the water table (m3)
  std::array<double, 4> drain{};  // water leaving the bottom of each layer 1..3 (m)
  double gw_conc = 0.0;       // concentration of the rising groundwater (g/m3)
};

// The surface terms of the step for layer 1 (g).
struct soil_cell_surface {
  double mixing_out = 0.0;  // taken by the surface water exchange
  double infil_in = 0.0;    // brought by infiltration
};

// The mass crossing the surface and the bottom of the column (g).
struct soil_cell_flux {
  double surface_up = 0.0;  // carried up out of the soil surface (>= 0)
  double bottom = 0.0;      // through the bottom, + down into groundwater, - up from it
};

// Fraction of a layer's mass held in its water: theta / ((1 - theta) x Kd x
// 2.65 + theta), Kd in L/kg; 0 when the denominator vanishes.
double dissolved_fraction(double theta, double kd);

// First-order loss of the dissolved part of a layer over dt seconds:
// fraction x mass x rate x dt, never more than the dissolved part.
double soil_layer_loss(double fraction, double mass, double rate_per_s, double dt);

// Concentration of a layer in mg per kg of dry soil; 0 without soil.
double soil_layer_concentration(double mass, double porosity, double thickness, double dx);

// Moves the dissolved mass of one constituent with the water of one cell:
// down with the drainage (never more than a layer's dissolved mass), or up
// with the water rising from the water table; groundwater brings its own
// concentration in at the bottom. Unless `static_conc`, the layer masses take
// the surface terms and the interface fluxes. Returns the fluxes either way.
soil_cell_flux soil_column_transport(soil_cell_layers& cell, const soil_cell_water& water,
                                     const soil_cell_surface& surface, double dx, bool static_conc);
