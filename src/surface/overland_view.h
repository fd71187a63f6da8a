// overland_view: what the overland flow and the overland lakes work on: the
// routing schemes and their lake variants, the overland step, the lake step
// and the two processes' event verbs. The driver builds it from the run
// (run/overland_view_of.h); these steps see the run through it alone.
//
// The overland record is the surface's own, writable. The overland lakes'
// record is read whole; the members the routing and the lake step write are
// named each alone. The routing beside the channel network's lakes moves water across their
// borders inside its own sub-steps, so three members of the channel record
// are writable too, each alone; the rest is read only. What the overland step leaves for
// other processes (the erosion step's seconds, the end of a dry surface) the
// driver's rows after it pass on (run/overland_exchange.cpp).
#pragma once

#include <vector>

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "transport/constituents_record.h"

struct overland_view {
  overland_record& overland;
  // The overland lakes: each lake's level, cell count and the volume change
  // the routing leaves pending for the lake step (olakes); the cells each
  // lake covers now, which the lake step moves (oland_lake_new); the
  // overland step's request of the lake step, which clears it
  // (olake_step_needed); the lake step's run totals (olake_inflow_total,
  // olake_outflow_total) and the lakes' water at each event end
  // (olake_vol_at_event_ends, the overland's event end).
  std::vector<olake_data>& olakes;
  array1d<int>& oland_lake_new;
  int& olake_step_needed;
  double& olake_inflow_total;
  double& olake_outflow_total;
  double& olake_vol_at_event_ends;
  // The border faces of the channel lakes change each lake's volume
  // (lake_volume, which is also the most a lake may give) and the call's
  // inflow and outflow (lake_in_dv, lake_out_dv) sub-step by sub-step; the
  // driver books the two after the step (book_lake_border_volumes).
  array1d<double>& lake_volume;
  array1d<double>& lake_in_dv;
  array1d<double>& lake_out_dv;
  const olake_record& olake;
  const channel_record& channel;
  const run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const event_record& event;
  const input_record& input;          // the time series of the boundary cells
  const soil_record& soil;            // which infiltration methods keep the surface water between events
  const groundwater_record& groundwater;
  const constituents_record& constituents;  // whether the outlet's water feeds the overland constituents
  const project_cards& project;
  const general_cards& general;
};
