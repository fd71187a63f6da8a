// The Richards columns and the water table of the groundwater model kept
// consistent: the storage coefficient of a cell for the table's move in a
// sub-step, and the column rebuilt once the table has moved.
#pragma once

struct groundwater_view;
struct groundwater_record;
struct soil_record;

// Sets gw_storage[cell] for the table moving from start_head to new_head (m).
void value_at_water_table(const groundwater_view& v, int cell, double new_head, double start_head);
// Rebuilds the Richards column of `cell` for the table at elevgw[cell]; sets
// gw_trickery[cell] to the water the column handed to the aquifer (cm,
// positive into the aquifer): what the column's water changed by, so the
// column and the aquifer book the same volume. Returns 0.
int adjust_moisture_profile(const groundwater_view& v, int cell);

// The coefficients the summary states under the Richards columns.
struct richards_yield {
  // The saturated content the tables stand in at the end, the mean over the
  // free cells: what the aquifer gives per metre its table moves.
  double coefficient = 0.0;
  // Over the cells whose table fell since the run's start: the water the
  // aquifer and the columns together gave up per metre of fall (the columns
  // hold back part of what the aquifer gives, and drain it later); 0 where
  // no table fell.
  double net_yield = 0.0;
};

// Keeps each cell's head and the water of its aquifer and column at the run's start.
void keep_richards_start(const groundwater_view& v);

// The coefficients at the end of the run, with the ground elevations of cells 1..n.
richards_yield richards_yield_of(const soil_record& soil, const groundwater_record& gw, const double* ground, int n);
