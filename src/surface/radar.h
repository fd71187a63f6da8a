// Radar grid files: a six-line header (a keyword and a value each: column
// count, row count, x and y of the lower-left corner, cell size, no-data
// value) and then nrows x ncols rain values in inch/h, northernmost row
// first. read_radar_grid (below) is the entry point of the event reader and
// of the distribution; the other readers serve it.
#pragma once

#include <string>

struct precip_input;
struct radar_grid_record;
struct rain_grid_view;

// Reads the header of `name` into radar (x_left := xll, y_top := yll +
// nrows x cellsize). True, or false when the file cannot be opened or its
// header is unusable (a line or value missing or not finite, no rows or
// columns, cell size not above 0, more values than the rest of the file can
// hold); radar is then left as it was and `fault`, when given, says why.
// precip_data is sized by map_radar_to_grid once the header has passed.
bool read_radar_header(radar_grid_record& radar, const std::string& name, std::string* fault = nullptr);

// Reads the values of `name` into precip_data as rates in mm/h (radar_rate,
// capped at radar_rate_cap with a warning) and prints the peak. True, or
// false when the file cannot be opened, its size differs from the header
// held in radar, or a value is missing or unreadable; a line saying which
// has then been printed. precip_data may be partly overwritten then.
bool read_radar_file(const std::string& name, radar_grid_record& radar);

// Reads the header of `name` (the event's first radar file), maps every
// cell of `grid` to its radar cell and then sizes precip_data to nrows x ncols.
// False after a message and an error code: `own_message_code` for a header that cannot be
// read or used, 102 for a cell outside the radar grid; the map is then not
// to be used and nothing was sized by the header.
bool map_radar_to_grid(radar_grid_record& radar, const rain_grid_view& grid, const std::string& name);

// Reads the radar grid file of record `record` (radar_filenames[record - 1])
// of the current event with radar grid files.
//   record 1: called when the event is loaded; reads the header into
//     radar_grid, sizes precip_data and builds torva_to_precip for `grid`.
//   record 2..m: called by the distribution when interval record - 1 begins;
//     reads the values into precip_data.
// Prints its own messages and stores the error code of a failure that stops
// the run; returns false when the file could not be used.
bool read_radar_grid(precip_input& pin, const rain_grid_view& grid, int record);
