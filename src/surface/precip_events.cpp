/*
 * Brackets a rain event within the run's totals: the start clears the event sums and notes the
 * canopy's running total, the end takes the difference, and the ledger functions hand over the
 * volumes.
 */
#include "surface/precip_events.h"

#include "base/water_ledger.h"
#include "surface/precip_record.h"

void precip_start_event(precip_record& r, int cell_count) {
  r.rain_volume = 0.0;
  r.chan_lake_rain_event = 0.0;
  r.intercept_at_event_start = r.intercept_volume;
  r.first_rain_pending = 1;
  r.step_rain_sum = 0.0;
  r.first_rain_minutes = 0.0;
  r.rain_steps = 0;
  // The size test keeps j inside the store when cell_count reaches past its last entry.
  if (r.interception && r.intercept_storage)
    for (int j = 1; j <= cell_count && j < static_cast<int>(r.intercept_storage.size()); ++j)
      r.intercept_storage[j] = 0.0;
}

// Relies on the total saved by precip_start_event: 12 m3 then and 15 m3 now give 3 m3.
void precip_end_event(precip_record& r) { r.event_intercept_vol = r.intercept_volume - r.intercept_at_event_start; }

// The rain on the channel lakes counts where the channels are routed.
void precip_budget_lines(const precip_record& r, water_ledger& ledger) {
  ledger.add("rain on the cells", ledger_side::inflow, r.rain_volume, every_event_form);
  ledger.add(lake_rain_row, ledger_side::inflow, r.chan_lake_rain_event, channel_event_forms);
}

// precip_start_event leaves run_rain_volume alone, so it spans events.
void precip_run_budget(const precip_record& r, water_ledger& ledger) {
  ledger.add("precipitation", ledger_side::inflow, r.run_rain_volume, run_overall | run_surface);
}
