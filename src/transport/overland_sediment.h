// Overland sediment: the set-up of the size classes and of the per-cell
// erosion parameters, the sediment output files, and the event bookings.
#pragma once

struct model_state;

// Opens the sediment output files in their fixed order; the first that does
// not open stores code 4 with its role and name and ends the sequence.
void open_sediment_outputs(model_state& ms);

// The overland sediment totals of the event just ended: per class the
// cells' parent-soil balance (eroded), deposit, suspension and outlet
// volumes, into tot_sed and the event summary's record.
void end_overland_sediment_event(model_state& ms);
