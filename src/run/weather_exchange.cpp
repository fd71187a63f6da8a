// What the weather hour passes to the other processes: the channel lakes'
// evaporation, and the snowmelt into the surface water during the rain and
// between events.
#include "channel/chan_lakes.h"
#include "base/cell_data.h"
#include "run/exchange_steps.h"
#include "run/channel_view_of.h"
#include "run/model_state.h"
#include "weather/snowmelt.h"

namespace {

// The melt of the run's snow over `seconds` into the surface water; with
// `rain_heat`, the rain falling (net of interception when interception is
// on) heats the snow. Returns 1 while some snow is left, 0 when none is.
int melt_run_snow(model_state& ms, double seconds, bool rain_heat) {
  const int n = ms.num_cells;
  double* swe = cell_data(ms.snow_swe, n);
  double* depth = cell_data(ms.ov_depth, n);
  if (swe == nullptr || depth == nullptr || n < 1) return 0;
  const double* rain = nullptr;
  if (rain_heat) rain = ms.interception ? cell_data(ms.net_rain, n) : cell_data(ms.rain_rate, n);
  return melt_hour_snow(ms, n, seconds, rain, run_lake_cells(ms.project, ms, ms, ms), swe, depth) ? 1 : 0;
}

}  // namespace

void evaporate_chan_lakes(model_state& ms) {
  if (!ms.hmet_hour_read || !ms.chan_lakes_on || ms.lakes.num_lakes <= 0) return;
  const hmet_weather& w = ms.hmet_values;
  chan_lake_evap(view_of_channel(ms), w.air_temp, w.rel_humidity, w.wind_speed);  // a failure is pending in the error record
}

void melt_snow_into_rain(model_state& ms) {
  const double seconds = ms.rain_applied_s;
  ms.rain_applied_s = -1.0;
  if (seconds < 0.0 || !ms.snow_present) return;
  if (hmet_air_temperature(ms) > 0.0) ms.snow_present = melt_run_snow(ms, seconds, true);
}

void melt_snow_between_events(model_state& ms) {
  const double seconds = ms.hmet_step_taken_s;
  if (seconds < 0.0 || !ms.snow_present || ms.event_in_progress) return;
  ms.snow_present = melt_run_snow(ms, seconds, false);
}
