// The driver's builder of the weather step's view.
#pragma once

#include "run/model_state.h"
#include "weather/weather_view.h"

inline weather_view view_of_weather(model_state& ms) {
  // Values bind by position, so a member added to or moved in weather_view needs the same change
  // in this list; each repeated ms fills a slot of its own.
  return {ms,
          ms.pet_rate,
          ms.et_demand_rate,
          ms.surf_temp,
          ms.energy_resid,
          ms.et_veg_height,
          ms.cfgi_cell,
          ms.surf_theta,
          ms.theta_avg,
          ms.aet_hour,
          ms.avg_inf_rate,
          ms.avg_bottom_drain,
          ms.tot_et_vol_prev,
          ms.hmet_file,
          ms.running,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
