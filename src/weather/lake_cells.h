// The cells that the soil and snow steps leave alone: overland-lake and
// channel-lake cells when their lakes are on.
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "base/cards.h"
#include "base/cell_data.h"
#include "surface/olake_record.h"

// Either mask may be null.
struct lake_cells {
  const int* oland_lake_new = nullptr;  // overland lakes: nonzero in a lake
  const int* lake_mask = nullptr;       // channel lakes: nonzero in a lake
  bool in_lake(int i) const {
    return (oland_lake_new != nullptr && oland_lake_new[i] != 0) || (lake_mask != nullptr && lake_mask[i] != 0);
  }
};

// The lake cells of the run.
inline lake_cells run_lake_cells(const project_cards& project, const grid_record& grid, const olake_record& olake,
                                 const channel_record& channel) {
  lake_cells l;
  if (project.overland_lake_map_on) l.oland_lake_new = cell_data(olake.oland_lake_new, grid.num_cells);
  if (channel.chan_lakes_on) l.lake_mask = cell_data(channel.lake_mask, grid.num_cells);
  return l;
}
