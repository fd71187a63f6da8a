// The maps and the day file exchanged with a coupled soil and surface model
// (cards rux and virn) between events, under the folder "exchange/".
//
// Maps to the coupled model, written after every event: the accumulated
// infiltration depth (moist_to_virn, m), the Manning roughness
// (rough_to_virn), the saturated conductivity (ksat_to_virn, cm/h) and the
// porosity (poros_to_virn). Maps from it, read before the next event (and
// with virn_first before the first): the initial moisture (moist_from_virn),
// the roughness (rough_from_virn) and the conductivity (ksat_from_virn, cm/h,
// kept in m/s); the moisture is kept inside the soil's bounds and a
// roughness of 0 or less becomes 0.04. The day file holds "K E": the day of the year of now and of
// the next event's start, or "999 999" after the last event.
#pragma once

struct output_view;

// Conductivity of the exchange maps (cm/h) per model unit (m/s).
inline constexpr double virn_ksat_factor = 360000.0;
// Roughness given to a cell whose exchanged roughness is not positive.
inline constexpr double virn_default_roughness = 0.04;

// The day file's two numbers; next_event is -1 when no event remains.
struct virn_days {
  int today = 0;
  int next_event = -1;
};

// Day numbers counted from the end of the year before `year`: day 1 is 1
// January of `year` (from its first instant); a later year goes on counting.
virn_days virn_day_numbers(double now, int year, bool event_remains, double next_start);

// An initial moisture read from the coupled model, kept inside the soil's
// bounds: with long_term above porosity it becomes r + 0.99 (n - r) and at or
// below the residual r + 0.01 (n - r); in event runs above porosity 0.99 n,
// and below 0.1 it becomes 0.1.
double bound_virn_moisture(double theta, double porosity, double residual, bool long_term);

// Set-up: refuses a used exchange card whose array the run does not hold,
// then, with rux, virn and virn_first, reads the maps from the coupled model.
void init_coupling_exchange(const output_view& v);

// End of an event with rux and virn: the maps to the coupled model and the
// day file; then, outside a RUX event run and while events remain, the maps
// back from it. False when a file failed (the error is stored and reported).
bool exchange_virn_maps(const output_view& v);
