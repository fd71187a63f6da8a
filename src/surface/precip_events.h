// The precipitation's part in the run's events: its totals cleared at an
// event's start, the canopy's share at its end, and its lines of the event
// balance. The driver's verbs row (run/rainfall_verbs.cpp) calls them.
#pragma once

class water_ledger;
struct precip_record;

// The event's rain totals cleared, the first rain awaited, the canopy's
// store emptied on cells 1..cell_count.
void precip_start_event(precip_record& r, int cell_count);
// The canopy's interception of the event.
void precip_end_event(precip_record& r);
// The rain on the cells and on the channel lakes.
void precip_budget_lines(const precip_record& r, water_ledger& ledger);
// The run's rain, a row of the run's ledger.
void precip_run_budget(const precip_record& r, water_ledger& ledger);
