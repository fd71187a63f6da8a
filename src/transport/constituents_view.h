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
  // The overland constituent sources take the step's outlet volume, which
  // the overland routing books for them, and clear it.
  double& contam_out_vol;
  // The overland constituent sources take the infiltrated volume of every
  // cell, which the infiltration books for them, and clear it (groundwater
  // record).
  array1d<double>& ov_infil_volume;
  // The soil constituent step takes the drainage the soil zone accumulated
  // for it and clears it, and sets the constituent layers' moisture (THETA)
  // from the soil zone's stores before it moves the mass. (The layer depths
  // and the empty moisture profile of the set-up are the set-up readers':
  // constituents_setup_view.h.)
  array1d<double>& sm_top_drain_acc;
  array1d<double>& sm_drain_acc;
  array2d<double>& THETA;
  // The channel constituent transport takes the lateral inflow volumes the
  // channel routing booked for it (qp_vol; the stream cells' seepage and
  // exchange volumes, gst.gst_qriv_vol and gst.gst_exchange_volume) and
  // clears them.
  array2d<double>& qp_vol;
  array2d<double>& gst_qriv_vol;
  array2d<double>& gst_exchange_volume;
  // The sediment-bound constituent step takes the volumes the erosion step
  // eroded and deposited on every cell and clears them.
  array2d<double>& ov_sed_vol_eroded;
  array2d<double>& ov_sed_vol_deposited;
  // The partition of the sediment-bound mass sets the suspended sediment's
  // concentrations on the cells and, in the channels, at the nodes
  // (chan_sed.chan_sed_conc) from the sediment volumes it reads.
  array2d<double>& ov_sed_conc;
  array2d<double>& chan_sed_conc;
  const overland_record& overland;
  const groundwater_record& groundwater;
  const soil_record& soil;
  const channel_record& channel;
  const sediment_record& sediment;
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
