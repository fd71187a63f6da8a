// What the channel network does at the clock set-up, at an event's start and
// end, and its lines of the event budget (the driver's verbs call these).
#pragma once

#include "base/process_verbs.h"

struct channel_record;
struct channel_view;

// Every clock of the network starts never due; with explicit routing the
// channel clock starts at the time step, at the first event, the start
// date, now (the Sacramento outflow, a lake above its minimum, a RUX event).
void channel_clock_setup(const channel_view& v, const clock_setup_context& c);
// The channel network starts the event at the overland interval.
void channel_event_clocks(const channel_view& v, const event_clock_context& c);
// The event's channel totals cleared and the run totals' snapshots taken;
// the network's starting state and its initial stores.
void channel_start_event(const channel_view& v);
// The lakes' extent at the event's end while the run goes on (cells they
// take bring their water in), the final stores and the event's share of the run totals. False
// after a refused lake extent (the rest is left as it was).
bool channel_end_event(const channel_view& v);
void channel_budget(const channel_record& ch, water_ledger& ledger);
// The network's rows of the run's ledger: its channels' and lakes' water at
// the run's start and end, its point sources and the lakes' evaporation, and
// the perennial lakes' own balance (the rain on them, `lake_rain` m3, is one
// of their inflows).
void channel_run_budget(const channel_record& ch, double lake_rain, water_ledger& ledger);
