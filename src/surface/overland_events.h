// The overland flow's and the overland lakes' parts in the run's clocks and
// events, and the overland lines of the event balance. The driver's verbs
// rows (run/overland_verbs.cpp) call them.
#pragma once

struct channel_record;
struct clock_setup_context;
struct project_cards;
class water_ledger;
struct event_clock_context;
struct olake_record;
struct overland_record;
struct overland_view;

// The overland clock starts at the interval of the timestep card: at the
// first event of a run that starts dry, at the start date of a dated
// long-term run, now otherwise.
void overland_clock_setup(const overland_view& v, const clock_setup_context& c);
// At an event's start the overland clock runs from now.
void overland_event_clocks(overland_record& ov, const event_clock_context& c);
// The surface water of the event's start (at the first, wetland cells at
// their initial depth, booked as the run's initial surface water), the
// event's totals cleared and the run totals' snapshots taken.
// True when the water left on the surface starts the event's rain count
// (the processes that carry water over the dry time, overland lakes,
// wetlands, a hot start): the driver hands vol_init_ov to the precipitation.
bool overland_start_event(const overland_view& v);
// The water left on the surface and the event's share of the clean-up and
// boundary totals.
void overland_end_event(const overland_view& v);
// The overland lines of the event balance.
void overland_budget(const overland_record& ov, water_ledger& ledger);
// What the surface's rows of the run's ledger read besides its own records:
// the channel lakes that take cells, the cards, the cells and their area.
struct surface_run_context {
  const channel_record& channel;
  const project_cards& project;
  int num_cells;
  double cell_area;  // m2
};
// The overland's rows of the run's ledger: the water on the cells outside
// the lakes at the run's start and end, the boundaries, the point sources
// and the discharge.
void overland_run_budget(const overland_record& ov, const olake_record& olake, const surface_run_context& c,
                         water_ledger& ledger);
// The overland lakes' rows of the run's ledger: their water at the run's
// start and end, and their own balance.
void olake_run_budget(const overland_record& ov, const olake_record& olake, const surface_run_context& c,
                      water_ledger& ledger);
// At an event's start no lake step is pending.
void olake_start_event(olake_record& olake);
