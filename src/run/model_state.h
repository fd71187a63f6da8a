// model_state: the whole state of one run. Created on the heap by the run
// driver before the project file is read, handed to every set-up and time-loop
// step, and destroyed after the run's files are closed.
//
// The record is composed of one record per owner, each declared in its
// owner's folder: model_state derives from them, so a step reaches every
// member as ms.member, and a function that works on one process alone can
// take that process's record (overland_record&, soil_record&, ...). The card
// values read from the project file are kept apart in the three card records.
#pragma once

#include "calibration/calibration_record.h"
#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "input/input_record.h"
#include "output/output_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "sewer/sewer_record.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"
#include "weather/weather_record.h"

struct model_state : run_files,
                     run_control,
                     calibration_record,
                     run_clock,
                     grid_record,
                     overland_record,
                     olake_record,
                     constituents_record,
                     channel_record,
                     precip_record,
                     event_record,
                     sediment_record,
                     input_record,
                     soil_record,
                     groundwater_record,
                     weather_record,
                     sewer_record,
                     output_record {
  // ---- Card records: the values of the project file's cards ----
  project_cards project;
  general_cards general;
  precip_cards precip;

  model_state();
  ~model_state();
  model_state(const model_state&) = delete;
  model_state& operator=(const model_state&) = delete;
};

// Creates a run's record with every member at its initial value.
std::unique_ptr<model_state> init_model_state();
// Frees what the record owns and closes its files; the caller releases the record.
void free_model_state(model_state& ms);
