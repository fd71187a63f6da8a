// weather_view: what the hourly weather step works on. Its own record first,
// writable; then what it writes of others, each with its reason; then what
// it reads, const. The driver builds it (run/weather_view_of.h).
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
  // Writes: the soil record keeps the per-cell arrays of the long-term hour
  // that the soil steps read, and the weather hour fills them: the potential
  // evapotranspiration (pet_rate, et_demand_rate, surf_temp, energy_resid,
  // et_veg_height raised to its floor), the frozen ground index (cfgi_cell),
  // the surface water content of the accounting zone (surf_theta) and the
  // hour's basin averages (theta_avg, aet_hour, avg_inf_rate,
  // avg_bottom_drain, tot_et_vol_prev).
  soil_record& soil;
  // Writes: the weather file's handle advances as it is read; the hour's
  // line goes to evap_out.
  run_files& files;
  // Writes: running, cleared when the weather data end before the run.
  run_control& control;
  const run_clock& clock;
  const grid_record& grid;
  const overland_record& overland;  // the surface slopes and water of the evapotranspiration
  const olake_record& olake;        // the overland-lake cells, left alone
  const channel_record& channel;    // the channel-lake cells, left alone
  const precip_record& rainfall;    // snow_present
  const event_record& event;
  const project_cards& project;
};
