// precip_input: the precipitation of the current event, read from the
// precipitation event file, and the radar grid that radar events rain through.
//
// What lives elsewhere (not repeated here):
//   precip_dates[r]      date of record r (r = 1..m; entry 0 unused), precip_record
//   record_count         m, the records of the current event, event_record
//   record_index         the interval whose rates go on the cells next, event_record
//   event_state, next_record_time, rain_falling, ... (event_record)
//   precip_from_file     rain comes from the event file, precip_record
//   rain_inv_distance    gauge interpolation by inverse distance squared, precip_record
//   rain_nearest         gauge interpolation by nearest gauge, precip_record
//
// An event of m records has m - 1 intervals; interval i runs from record i's
// time to record i + 1's. Once an event is loaded, gauge_values(g, i) holds
// the rate (mm/h) of gauge g over interval i for i = 1..m-1, whatever the
// record kind of the file was.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/safe_array.h"

// Limits of one event and of the file.
inline constexpr int max_radar_records = 2001;     // records of an event with radar grid files
inline constexpr int max_radar_name_length = 150;  // characters of a radar grid file name
inline constexpr int max_precip_word_length = 255; // titles, NRGAG words, record-line remainders

// Radar kinds.
inline constexpr int radar_none = 0;
inline constexpr int radar_at_gauges = 1;  // RADAR values given per gauge point
inline constexpr int radar_files = 2;      // one radar grid file per record

// Radar grid geometry, cell map and the values of the file read last.
struct radar_grid_record {
  // Model grid (mask header).
  int model_cols = 0, model_rows = 0;
  double west = 0.0, north = 0.0;
  double gridsize = 0.0;
  int cell_count = 0;  // N
  // The model grid fields above are set by the set-up scan when an event
  // uses radar grid files; cell_count and torva_to_precip by read_radar_grid.
  // Radar grid header.
  int ncols = 0, nrows = 0;
  double xll = 0.0, yll = 0.0;
  double cellsize = 0.0;
  double nodata = 0.0;
  double x_left = 0.0, y_top = 0.0;  // xll, and yll + nrows x cellsize
  // Radar value index of every model cell (1..N; entry 0 unused).
  std::vector<int> torva_to_precip;
  // Radar rates (mm/h) of the current file, nrows x ncols, row by row from
  // the northernmost row.
  std::vector<double> precip_data;
};

// The per-cell rates (mm/h, cells 1..N) of one record interval of an event
// with radar grid files: a pass whose span covers two intervals rains both
// by their overlap, and no file is read twice.
struct radar_interval_rates {
  int record = 0;  // the interval, 0 for an empty slot
  std::vector<double> rates;
};

struct precip_input {
  // Record kind of the current event: exactly one of gages, rates, accum or
  // radar_kind (radar_at_gauges / radar_files) is set once an event is read.
  int radar_kind = radar_none;
  int gages = 0, rates = 0, accum = 0;
  int gauge_count = 0;  // n; 1 for radar grid files
  // Gauge coordinates from the COORD cards, entries 1..n (entry 0 unused), in
  // the map units of the grid (x east, y north).
  std::vector<double> gauge_x, gauge_y;
  // Rows 1..n (gauges) by columns 1..m (records). As read: the value of gauge
  // g at record r. After the event is loaded: column i holds the rate (mm/h)
  // of interval i, i = 1..m-1.
  safe_array_2d<double> gauge_values{"gauge_values"};
  // Nearest gauge of every cell 1..N (entry 0 unused). read_precip_event
  // empties it whenever it loads an event; the distribution builds it (at
  // the event's first interval) when it is empty and nearest-gauge
  // interpolation is on.
  std::vector<int> nearest;
  // Year, month, day, hour, minute of the current event's first record.
  std::array<int, 5> first_record_date{};
  double event_read_time = 0.0;  // model time (Julian days) the event was read at
  int events_read = 0;           // events loaded by the time loop in this run
  int event_cards = 0;           // EVENT cards met since the file was last rewound
  int event_records = 0;         // the NRPDS count of the event read last
  int line_ends_read = 0;        // line ends the parser has passed since then (messages name file lines)
  std::string event_title;       // title of the event read last, with its line end
  // Where an event the file ends inside was cut: file, line and what of the
  // event was read ("  (File: rain.txt, line 12: ...)"); empty otherwise.
  std::string cut_short_at;
  // Radar grid file of record r at entry r - 1 (events with radar grid files);
  // sized to max_radar_records by the set-up scan.
  std::vector<std::string> radar_filenames;
  radar_grid_record radar_grid;
  // The two intervals read last; emptied when an event's first file is read.
  radar_interval_rates radar_rates[2];
};
