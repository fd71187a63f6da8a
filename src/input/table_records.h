// Rows of the mapping tables as the runs keep them: plain records, shared by
// the readers that fill them and the processes that use them.
#pragma once

struct time_series;  // input/time_series.h

// One wetland of the WETLAND_PROPERTIES table, values converted as read.
struct wetland_props {
  double depth_1 = 0.0;    // value 1 / 1000, m
  double dw = 0.0;         // threshold depth: value 2 / 1000, m
  double kw = 0.0;         // conductance at and below dw: value 3 / 86,400, 1/s
  double ds = 0.0;         // depth above which the flow is pure Manning: value 4 / 1000, m
  double ks = 0.0;         // conductance of the blended flow below ds: value 5 / 86,400, 1/s
  double spare = 0.0;      // stays 0
  double nw = 0.0;         // Manning n of the wetland: value 6
  double depth_7 = 0.0;    // value 7 / 1000, m
};

// One row of the TIME_SERIES_INDEX table: an id and the time series its name
// found (none when no series of the run has that name).
struct time_series_index_entry {
  int id = 0;
  time_series* series = nullptr;
};
