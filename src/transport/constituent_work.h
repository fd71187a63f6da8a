// The work storage the constituents record holds for its steps: the
// cells of the overland and soil steps, the rows of the overland transport
// and the soil column. Data only; the steps and kernels that fill them are
// declared in ov_contam_cells.h, ov_contam_kernels.h and
// soil_contam_column.h.
#pragma once

#include <vector>

#include "base/safe_array.h"

// Work storage of the overland and soil constituent steps, sized for the
// cells at set-up (a later call with another cell count sizes it again) and
// refilled at every step.
struct constituent_cell_work {
  std::vector<unsigned char> lake_settled, lake_covered;  // [0..N]
  std::vector<char> soil_moved;                           // [0..N], the soil step's cells
  void size_for(int n);
};

// Work storage of the transport, sized once for the cells and reused.
struct ov_transport_work {
  std::vector<double> vol_start, vol_slope;  // each cell's water over the step (m3, m3/s)
  std::vector<double> conc;                  // the sending concentrations of a sub-step (g/m3)
  std::vector<double> fx, fy;                // face masses of a sub-step (g)
  std::vector<double> no_disp;               // a dispersion row of zeros
  std::vector<double> depth_now;             // each cell's water depth at a sub-step's start (m)
  void size_for(int n);
};

// Rows the sediment-bound step's carriage of a class reuses from call to
// call.
struct sed_carry_work {
  std::vector<double> held, through;
  std::vector<int> pending, ready;
  std::vector<unsigned char> done;
};

// The solver state of the constituent soil column, one per run. It is sized
// at the first soil step (cells, layers, the redistribution switch) and
// reuses its per-layer arrays for every cell.
struct soil_contam_column {
  // Water content of every layer of every cell [cell 1..N][layer 1..L],
  // copied from THETA at each soil step.
  safe_array_2d<double> theta{"soil_column_theta"};
  int cell_count = -1;  // N once sized; -1 until the first soil step
  int layer_count = 0;  // L once sized
  int redist = 0;       // 1 when sized under Green-Ampt with redistribution
  // Water held by each layer of the cell being transported (m), [0..L].
  safe_array<double> water_depth{"soil_column_water_depth"};
  // Per interface of the cell being transported, [0..L]: first the water
  // passing it, then the constituent mass passing it; 0 is the soil surface,
  // k the bottom of layer k; positive downward.
  safe_array<double> interface_flux{"soil_column_interface_flux"};
};
