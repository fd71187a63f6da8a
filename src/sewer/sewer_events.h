// The storm-sewer network's part in the run's clocks and events: its clock
// at the end of set-up, its event totals at an event's start and end, and its
// lines of the event balance. The driver's verbs row (run/sewer_verbs.cpp)
// calls them.
#pragma once

struct clock_setup_context;
class water_ledger;
struct project_cards;
struct sewer_record;
struct sewer_view;

// The network's clock starts with the overland interval; a long-term run
// starts it at the first event unless the aquifer reaches the surface or
// exchanges with the tile drains.
void sewer_clock_setup(const sewer_view& v, const clock_setup_context& c);
// The event's exchange totals cleared; the clock back in step with the
// overland interval; the next update takes the event's initial storage.
void sewer_start_event(const sewer_view& v);
// The network's storage at the event's start and end, and its continuity
// warning.
void sewer_end_event(const sewer_view& v);
// The network's lines of the event balance.
void sewer_budget_lines(const sewer_record& s, const project_cards& project, water_ledger& ledger);
// The drains' rows of the run's ledger: their water at the run's end, the
// outfall fixed heads, their exchanges with the surface and (without a
// solved aquifer, `aquifer_outside`) the groundwater they take in, and the
// drains' own balance. With the Sacramento zones (`sacramento`) the surface
// exchanges and the tile inflow stay out of the overall and surface balances.
void sewer_run_budget(const sewer_record& s, bool sacramento, bool aquifer_outside, water_ledger& ledger);
