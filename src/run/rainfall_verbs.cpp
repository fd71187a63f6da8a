// Set-up, event start and end, and the budget lines of the precipitation,
// and its time-loop steps: each builds the precipitation's view and calls
// the surface's function.
#include "run/rainfall_verbs.h"

#include "run/model_state.h"
#include "run/rainfall_view_of.h"
#include "run/run_steps.h"
#include "run/weather_view_of.h"
#include "surface/precip_events.h"
#include "surface/precip_steps.h"
#include "weather/hmet_files.h"
#include "weather/weather_steps.h"

namespace {

// The first and last hour of the weather data of a long-term run, which
// the events are checked against; false after the count pass refused the
// file (its code is pending).
bool weather_period(model_state& ms) {
  if (read_hmet(view_of_weather(ms), 1) != 0) return false;
  const hmet_weather& w = ms.hmet_values;
  hmet_date& first = ms.hmet_first_date;
  first = {w.hmet_year, w.hmet_month, w.hmet_day, w.hmet_hour};
  roll_hour_24(first.year, first.month, first.day, first.hour);
  hmet_date& last = ms.hmet_last_date;
  last = {w.hmet_end_year, w.hmet_end_month, w.hmet_end_day, w.hmet_end_hour};
  roll_hour_24(last.year, last.month, last.day, last.hour);
  return true;
}

void precip_start_row(model_state& ms) { precip_start_event(ms, ms.num_cells); }
void precip_end_row(model_state& ms) { precip_end_event(ms); }
void precip_budget_row(const model_state& ms, water_ledger& ledger) { precip_budget_lines(ms, ledger); }
void precip_run_row(const model_state& ms, water_ledger& ledger) { precip_run_budget(ms, ledger); }

}  // namespace

void init_precip_events(model_state& ms) {
  if (ms.long_term && !weather_period(ms)) return;
  init_precip_events(view_of_rainfall(ms));
}

bool precip_event_due(model_state& ms) { return precip_event_due(view_of_rainfall(ms)); }

void read_precip_event(model_state& ms) {
  const rainfall_view v = view_of_rainfall(ms);
  if (!precip_event_due(v)) return;
  if (event_left_open(v)) {
    ms.event_ended = 1;
    end_event(ms);
  }
  load_precip_event(v);
}

void update_precip(model_state& ms) { update_precip(view_of_rainfall(ms)); }

void apply_precip(model_state& ms) { apply_precip(view_of_rainfall(ms)); }

namespace {

const setup_step precip_setup[] = {{setup_phase::events, init_precip_events}};

}  // namespace

const process_verbs precip_verbs = {"precipitation",  precip_setup,   nullptr, nullptr,
                                    precip_start_row, precip_end_row, precip_budget_row,
                                    precip_run_row};
