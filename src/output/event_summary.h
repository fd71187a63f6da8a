// The event's block of the summary file, written at every end of an event.
#pragma once

struct summary_view;

// Appends the event's runoff summary to the summary file: the event's dates,
// the rain, the peak discharge, the initial, event and final volumes and the
// event mass balance, the Richards and groundwater sub-balances, the
// constituent and sediment balances, the warnings and the lists of inputs,
// processes and outputs. Keeps the constituent balance errors it computes.
// Does nothing when the summary file is not open.
void write_event_summary(const summary_view& v);
