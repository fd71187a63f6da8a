// Overland sediment: the set-up of the size classes and of the per-cell
// erosion parameters, the sediment output files, the erosion step and the
// event bookings.
#pragma once

struct sediment_view;
struct carried_constituents;

// Set-up of soil erosion (card soil_erosion), in the order the driver runs
// it (run/sediment_verbs.cpp), which reads the per-cell erosion properties
// between the last two. Failures go through error_record.
//
// The options and the output files; false when erosion is off or the
// set-up stopped.
bool open_overland_sediment(const sediment_view& v);
// The classes of the SEDIMENTS table and the overland sediment arrays for
// them; the class count, 0 after a reported stop.
int read_sediment_classes(const sediment_view& v);
// Whether the mapping table lists the SOIL_EROSION_PROPS table; reports
// its absence.
bool erosion_props_listed(const sediment_view& v);
// Once the erosion properties are read: the cells that feed a stream, the
// densities, settling velocities and fine/sand split of the n classes, and
// the event summary's record.
void finish_overland_sediment(const sediment_view& v, int n);

// Opens the sediment output files in their fixed order; the first that does
// not open stores code 4 with its role and name and ends the sequence.
void open_sediment_outputs(const sediment_view& v);

// Overland erosion, transport and deposition of one overland interval of dt
// seconds: adds each cell's eroded and deposited volume per size class to
// ov_sed_vol_eroded and ov_sed_vol_deposited (entry 0 the all-class total).
void erosion_sediment_step(const sediment_view& v, double dt);

// An overland interval of `seconds` in which the surface did not flow (no
// erosion step): the suspension of every cell settles by each class's fall
// velocity over the cell's depth, all of it in a dry cell.
void settle_still_surface(const sediment_view& v, double seconds);

// A run continued from hot starts: the suspended and deposited sediment of
// every class on every cell as the run before left it, booked as the run's
// initial sediment; the first event start leaves the suspension in the water.
void take_carried_overland_sediment(const sediment_view& v, const carried_constituents& carried);

// Settles the suspended overland sediment at an event's start (but for the
// suspension a continued run carried, at its first event).
void settle_overland_sediment(const sediment_view& v);
// The overland sediment totals of the event just ended: per class the
// cells' parent-soil balance (eroded), deposit, suspension and outlet
// volumes, into tot_sed and the event summary's record.
void end_overland_sediment_event(const sediment_view& v);
