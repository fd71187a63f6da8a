// Turning the per-cell rain rates of an overland interval into water: canopy
// interception, then depth on the cells, volume in the lakes or snow on
// frozen ground. The kernels are pure; apply_precip (declared in
// precip_steps.h) is the time-loop step built on them.
#pragma once

// Divisor of the canopy capacity and coefficient for the season: 4 in
// winter down to 1 in summer, later in the spring from latitude 37 on.
// Months outside 1..12 give 1.
double seasonal_divisor(int month, double latitude);

// What the canopy does to the rain of one cell over one interval.
struct interception_result {
  double net_rate = 0.0;     // rain that passes the canopy, mm/h
  double intercepted = 0.0;  // depth the canopy takes, mm
};

// One cell: rate in mm/h over dt_s seconds, capacity (mm) and coefficient
// (fraction) before the seasonal divisor, storage already held (mm).
// P = rate dt / 3600 and room = max(capacity / divisor - storage, 0):
//   room > P: the canopy holds all of P;
//   otherwise it holds room + c (P - room) and passes (1 - c)(P - room),
//   c = coeff / divisor;
// so intercepted + net_rate dt / 3600 = P. A negative rate or an interval
// of no length gives nothing either way.
interception_result intercept_rain(double rate, double dt_s, double capacity, double coeff, double storage,
                                   double divisor);

// The per-cell arrays of the canopy, cells 1..cell_count.
struct canopy_cells {
  int cell_count = 0;
  double dx = 0.0;  // grid size, m
  const double* rain_rate = nullptr;
  const double* capacity = nullptr;  // mm
  const double* coeff = nullptr;     // fraction
  double* storage = nullptr;         // mm, grows
  double* net_rain = nullptr;        // mm/h, written for every cell
  const int* chan_lake_mask = nullptr;  // channel lake of each cell, or null without channel lakes
  const int* olake_mask = nullptr;      // overland lake of each cell, or null without overland lakes
};

// Interception on every cell. A cell of a channel or an overland lake has no
// canopy: it passes its rate unchanged and stores nothing (its lake takes
// the rain whole). Returns the intercepted volume, m3.
double canopy_interception(const canopy_cells& cells, double dt_s, double divisor);

// The per-cell arrays the rain goes to, cells 1..cell_count.
struct rain_cells {
  int cell_count = 0;
  double dx = 0.0;  // grid size, m
  const double* rain_rate = nullptr;  // mm/h
  const double* net_rain = nullptr;   // mm/h after the canopy; null without interception
  double* ov_depth = nullptr;         // m
  double* swe = nullptr;              // m; needed only on frozen ground
  double* ov_dh = nullptr;            // routing work array, cleared; may be null
  // Channel lakes: lake number of each cell (null without them) and rain
  // volume per lake 1..chan_lake_count, added to.
  const int* chan_lake_mask = nullptr;
  double* chan_lake_rain = nullptr;
  int chan_lake_count = 0;
  // Per lake 1..chan_lake_count, the same volume added to a second store
  // (the lake constituents' rain since their last booking); may be null.
  double* chan_lake_rain_kept = nullptr;
  // Overland lakes, the same way.
  const int* olake_mask = nullptr;
  double* olake_rain = nullptr;
  int olake_count = 0;
};

// Volumes of one application.
struct rain_totals {
  double surface_volume = 0.0;    // rain reaching cells outside channel lakes, net of the canopy, m3
  double chan_lake_volume = 0.0;  // rain on channel-lake cells, m3
  double olake_volume = 0.0;      // rain on overland-lake cells, m3
  int olake_cells = 0;            // overland-lake cells met
  double rate_sum = 0.0;          // sum of the rates applied, mm/h
  int bad_cell = 0;               // first cell whose depth is not a number (the application stopped there)
};

// Puts dt_s seconds of rain on every cell: a channel-lake cell's gross rain
// volume goes to its lake; every other cell gets its net rate as depth (as
// snow water when frozen), and an overland-lake cell's gross volume is also
// booked to its lake.
rain_totals apply_rain_to_cells(const rain_cells& cells, double dt_s, bool frozen);
