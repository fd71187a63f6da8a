// groundwater_view: what the groundwater step (the saturated aquifer and the
// soil it fits to the new water table) works on. The driver builds it
// (run/groundwater_view_of.h).
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
#include "base/cards.h"
#include "base/run_clock.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"

struct groundwater_view {
  groundwater_record& groundwater;
  // The soil's record, of this folder too: the soil zone and the Richards
  // columns are fitted to the water table the step finds, and what the soil
  // drained since the last step (gw_recharge) is taken into the aquifer.
  soil_record& soil;
  const run_clock& clock;
  const grid_record& grid;
  const input_record& input;
  const overland_record& overland;
  const olake_record& olake;
  const channel_record& channel;
  const project_cards& project;
};
