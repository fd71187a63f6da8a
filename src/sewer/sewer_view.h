// sewer_view: what the storm-sewer network's steps touch. The network's own
// record is writable; the rest is read only. The driver builds the view
// (run/sewer_view_of.h).
//
// Reads of other processes, by what needs them:
//   - the inlets: the overland face discharges and depths of their cells
//     (the update works on its own copy of those depths, sl_cell_depth; the
//     driver's exchange after the step puts them back, run/sewer_exchange.cpp);
//   - the tile drains: the water table and aquifer bottom (groundwater), the
//     ground elevations (overland);
//   - the parking of an empty network between events: the overland clock and
//     activity, the rain of the event;
//   - the set-up: the grid mask, the channel network that takes the stream
//     outlets (explicit routing, links and their nodes, the grid-stream
//     pieces); the clock set-up: whether the aquifer reaches the surface.
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "sewer/sewer_record.h"
#include "subsurface/groundwater_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"

struct sewer_view {
  sewer_record& sewer;
  const run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const overland_record& overland;
  const channel_record& channel;
  const precip_record& rainfall;
  const event_record& event;
  const groundwater_record& groundwater;
  const project_cards& project;
};
