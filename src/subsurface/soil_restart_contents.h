// The water contents a soil zone restarts from when the water table reaches
// the ground: pure functions of the zone's stores, tested against hand-worked
// cases; soil_surface_restart.cpp applies them to the cells.
#pragma once

#include <array>

// The initial content of a redistribution cell: the upper store (cm) over
// the smaller of the soil-moisture depth Z and the top layer C (cm), or the
// porosity when Z is not above 1e-16; outside [theta_r, phi] it is moved
// 0.01 inside the range.
struct redistribution_content {
  double raw = 0.0;      // before the range is enforced
  double theta = 0.0;    // the content kept
  bool raised = false;   // raw below theta_r: raised to theta_r + 0.01
  bool lowered = false;  // raw above phi: lowered to phi - 0.01
};
redistribution_content redistribution_restart_content(double top_store, double Z, double C, double theta_r,
                                                      double phi);

// The three layer contents of a layered-soil cell from its soil-moisture
// depth Z, layer thicknesses l1 and l2 (cm) and the water of its upper and
// lower stores (cm): each layer the zone reaches holds its store's water
// over the depth it covers, the layers below it stay saturated; every
// content is kept within [residual, saturated] of its layer.
std::array<double, 3> layered_restart_contents(double Z, double l1, double l2, double top_store, double low_store,
                                               const std::array<double, 3>& saturated,
                                               const std::array<double, 3>& residual);
