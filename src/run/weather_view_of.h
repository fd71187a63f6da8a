// The driver's builder of the weather step's view.
#pragma once

#include "run/model_state.h"
#include "weather/weather_view.h"

inline weather_view view_of_weather(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project};
}
