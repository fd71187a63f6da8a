// Overland lakes moving with their volume: each lake's pending volume change
// raises or lowers its water surface, and the lake spreads over neighbouring
// cells below its new level or gives back the cells it had gained.
#pragma once

#include "input/grid_neighbours.h"

#include <vector>

#include "surface/routing_state.h"

struct overland_view;
struct olake_data;

// The grid the lakes lie on. Per-cell arrays hold N + 1 entries used from 1.
struct olake_grid : grid_neighbours {
  int cells = 0;    // N
  double dx = 0.0;  // cell side, m
  const double* elevation = nullptr;
  double* depth = nullptr;  // ov_depth: the water of a cell that joins a lake moves into the lake
  const int* lake_mask = nullptr;  // initial lake of every cell (0 none); never changed
  int* lake_new = nullptr;         // current lake of every cell (0 none)
  const int* dike_mask = nullptr;  // dike side codes of every cell; null when dikes are off
};


// What stopped olake_extent early (0 lakes handled after `lake`).
enum class olake_fault { none, not_enough_volume };
struct olake_result {
  olake_fault fault = olake_fault::none;
  int lake = 0;  // the lake that failed
};

// Moves every lake 1..lakes.size() - 1 by its pending change (which it does
// not clear). A lake takes the level its volume gives; a rise fills
// the lake up to the water surfaces of its open neighbours (no lake, no dike
// between) and takes in those below the new level together with their water;
// a fall gives back the gained cells that stand above the new level. Adds the
// volumes that entered and left the lakes to the two totals.
olake_result olake_extent(const olake_grid& grid, std::vector<olake_data>& lakes, double& inflow_total,
                          double& outflow_total, olake_workspace& work);

// Sorts keys[1..n] ascending, carrying ids[1..n] along; equal keys keep their
// order.
void sort2(int n, double* keys, int* ids);

// The main-loop lake step (card overland_lake_map, when rain or routing has
// changed a lake): moves the lakes, then clears every pending change and the
// step flag.
void olake_step(const overland_view& v);
