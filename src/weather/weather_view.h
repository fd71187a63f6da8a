// weather_view: what the hourly weather step works on. Its own record first,
// writable; then each member of another record it writes, alone, with its
// reason; then the records it reads, const. The driver builds it (run/weather_view_of.h).
#pragma once

#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "output/run_files.h"
#include "base/cards.h"
#include "base/event_record.h"
#include "base/run_clock.h"
#include "base/run_control.h"
#include "subsurface/soil_record.h"
#include "surface/olake_record.h"
#include "surface/overland_record.h"
#include "surface/precip_record.h"
#include "weather/weather_record.h"

struct weather_view {
  weather_record& weather;
  // The soil record keeps the per-cell arrays of the long-term hour that the
  // soil steps read, and the weather hour fills them: the potential
  // evapotranspiration (et_veg_height raised to its floor), the frozen
  // ground index, the surface water content of the accounting zone and the
  // hour's basin averages.
  array1d<double>& pet_rate;
  array1d<double>& et_demand_rate;
  array1d<double>& surf_temp;
  array1d<double>& energy_resid;
  array1d<double>& et_veg_height;
  array1d<double>& cfgi_cell;
  array1d<double>& surf_theta;
  double& theta_avg;
  double& aet_hour;
  double& avg_inf_rate;
  double& avg_bottom_drain;
  double& tot_et_vol_prev;
  // The weather file's handle advances as it is read (run files).
  file_handle& hmet_file;
  // Cleared when the weather data end before the run (run control).
  int& running;
  const soil_record& soil;
  const run_files& files;    // the hour's line goes to evap_out
  const run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const overland_record& overland;  // the surface slopes and water of the evapotranspiration
  const olake_record& olake;        // the overland-lake cells, left alone
  const channel_record& channel;    // the channel-lake cells, left alone
  const precip_record& rainfall;    // snow_present
  const event_record& event;
  const project_cards& project;
};
