// constituents_view: what the contaminant and nutrient steps (overland, soil,
// sediment-bound and channel constituents, their set-up and their event
// verbs) work on. The driver builds it (run/constituents_view_of.h); the
// constituent steps see the run through it alone.
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"

struct constituents_view {
  constituents_record& constituents;
  // The overland constituent sources take the step's outlet volume
  // (contam_out_vol), which the overland routing books for them, and clear it.
  overland_record& overland;
  // The overland constituent sources take the infiltrated volume of every
  // cell (ov_infil_volume), which the infiltration books for them, and clear
  // it.
  groundwater_record& groundwater;
  // The soil constituent step takes the drainage the soil zone accumulated
  // for it (sm_top_drain_acc, sm_drain_acc) and clears it, and sets the
  // constituent layers' moisture (THETA) from the soil zone's stores before
  // it moves the mass. (The layer depths and the empty moisture profile of
  // the set-up are the set-up readers': constituents_setup_view.h.)
  soil_record& soil;
  // The channel constituent transport takes the lateral inflow volumes the
  // channel routing booked for it (qp_vol) and clears them.
  channel_record& channel;
  // The sediment-bound constituent step takes the volumes the erosion step
  // eroded and deposited on every cell (ov_sed_vol_eroded,
  // ov_sed_vol_deposited) and clears them.
  sediment_record& sediment;
  const run_files& files;
  const run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const olake_record& olake;
  const precip_record& rainfall;
  const event_record& event;
  const input_record& input;
  const project_cards& project;
  const general_cards& general;
};
