// The event's block of the summary file, written at every end of an event.
#pragma once

struct model_state;

// Appends the event's runoff summary to the summary file: the event's dates,
// the rain, the peak discharge, the initial, event and final volumes and the
// event mass balance. Does nothing when the summary file is not open.
void write_event_summary(const model_state& ms);
