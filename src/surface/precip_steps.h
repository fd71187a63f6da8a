// The steps of the precipitation, on its view of the run: the set-up scan of
// the event file, the loading of an event, the spreading of its rates over
// the cells and the rain application. The driver's rows (run/rainfall_rows.h)
// build the view and call them.
#pragma once

struct rainfall_view;

// Checks every event of the precipitation file and records its start (and a
// calibration trial's optimisation output, a RUX request's event list). A
// long-term run has read the period of its weather data before.
void init_precip_events(const rainfall_view& v);

// True when an event starts in this pass: no event is running, one is left,
// and its start has come (a RUX event run: its one event is not read yet).
bool precip_event_due(const rainfall_view& v);

// True when a long-term run without a start date has an event still open
// when the next one is due: the driver ends it before the next is loaded.
bool event_left_open(const rainfall_view& v);

// Loads the event that is due: rain falls, and with the event file its next
// block is read, dated, checked against the weather data and turned into
// interval rates.
void load_precip_event(const rainfall_view& v);

// The rates of the interval the next application covers onto the cells; ends
// the rain when the event's records or the uniform storm are over.
void update_precip(const rainfall_view& v);

// The mean rain rate (mm/h) of every cell over [a, b] (Julian days), as the
// gauge records or the uniform storm put it there, into rates[1..N]; the
// caller times the rain within a step by it. False when the cells cannot
// know when within a step the rain fell (radar grid files), or no gauge
// event or uniform storm is on.
bool span_rain_rates(const rainfall_view& v, double a, double b, double* rates);

// Puts the rain of the overland interval that ends now on the cells, the
// canopy and the lakes.
void apply_precip(const rainfall_view& v);
