// What the overland routing keeps from one call to the next, and the named
// kinds of its scheme. Held by the overland record (member ov_routing) for the run.
#pragma once

#include <vector>

#include "base/team_shares.h"
#include "surface/ade_local_work.h"
#include "surface/ade_trace.h"
#include "surface/local_work.h"
#include "surface/substep_control.h"

// The overland scheme (card overtype).
enum class overland_scheme { explicit_faces = 1, ade = 2, ade_pc = 3 };

// The lake kind a scheme runs beside: none, the overland lakes (card
// overland_lake_map) or the lakes of the channel network. A run with both
// routes beside the channel lakes, whose levels the channel step moves.
enum class lake_kind { none, overland, channel };

// Work lists of the lake extent step, kept so that they are made once.
struct olake_workspace {
  std::vector<int> marks;  // per cell
  std::vector<double> keys;
  std::vector<int> ids;
  std::vector<int> group_start;
};

struct overland_routing_state {
  int calls = 0;                   // routed calls so far
  int sweep = 0;                   // ADE: 0 x pass first in the current sub-step, 1 y first
  double last_substep = 0.0;       // length of the last sub-step, s
  double stable_fraction = 1.0;    // ADE: share of the Courant sub-step taken (halved by a restart)
  double celerity = 0.0;           // ADE: fastest face celerity seen last, m/s
  long long substeps = 0;          // sub-steps taken in the run
  long long cell_updates = 0;      // sub-steps x cells, for the run's speed figures
  std::vector<double> saved_depths;  // depths at the start of the call, for restarts
  std::vector<double> pass_depths;   // ADE: depths before the current pass
  std::vector<double> ade_mean;      // ADE-PC: mean of a pass's predictor and corrector faces, m3/s
  std::vector<int> ade_block_step;   // ADE: per block of the passes, x then y, ade_blocks::common_step
  overland::substep_work work;     // work arrays of the limiter passes
  local_steps::local_work local;   // explicit scheme: the fine region and its arrays
  ade_local::ade_local_work ade_local;  // ADE and ADE-PC: the fine region and its arrays
  olake_workspace lake_work;       // work lists of the overland-lake extent
  team_shares block_shares;        // each thread's blocks of the grid's passes, sized by their time in earlier calls
  ade_substep_observer* ade_observer = nullptr;  // a bench's record of what sized each ADE sub-step (none in runs)
};

// What one routing call did.
struct routing_report {
  double outlet_volume = 0.0;  // m3 that left at the outlet cell
  double created = 0.0;        // m3 made by clipping round-off below zero (lost when negative)
  int substeps = 0;
  double substep = 0.0;        // the shortest sub-step taken, s
  // A sub-step below overland::min_substep stopped the call: the cell of the
  // fastest face, its depth and the time routed when it stopped.
  bool too_small = false;
  int cell = 0;
  double depth = 0.0;
  double needed = 0.0;         // the sub-step the flow asked for, s
  double routed = 0.0;         // s
};
