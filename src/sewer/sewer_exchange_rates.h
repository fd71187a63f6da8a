// The two exchange rates of the storm-sewer network with its surroundings:
// the capture of one surface inlet grate and the groundwater inflow into a
// leaky pipe. Pure functions.
#pragma once

// Rate (m3/s) at which one grate of side length s (m) and diameter dg (m)
// takes water from a cell holding d metres: worked in feet, a weir below a
// head of 0.4 ft, an orifice from 1 ft, the smaller of the two between.
// A depth of 0 or less captures nothing.
double inlet_capture_rate(double d, double s, double dg);

// Water (m3) that `grates` grates of one cell of plan area `area` (m2) take
// over an update of dt seconds. The cell held d_start metres when the last
// update left it and holds d_end now, after the surface's water of the step
// (rain, inflow, what it routed away) came on it without any capture: the
// update re-runs the step with that water coming on evenly and the grates
// taking at the rate of the depth they see (up to eight sub-steps where the
// depth moves against its level, and short against the capture's own time:
// the cell's water over its capture rate), never more than the cell holds. A long update so no longer takes a
// whole step's water at the rate of its deepest moment. A d_start that is
// not a number (no update before) starts from d_end. At most area * d_end,
// never negative.
double inlet_capture_volume(double d_start, double d_end, double area, double dt, double grates, double s,
                            double dg);

// Groundwater inflow (m3/s) into the share f of a leaky pipe of length
// `length` and diameter dia (m) whose water level lies h below the water
// table and depth_to_bottom above the aquifer bottom; conductivity k (m/h),
// drain spacing spacing (m). `drainmod` picks the equivalent depth of the
// drain-spacing formula used by field drainage models.
double tile_inflow_rate(double h, double depth_to_bottom, double k, double spacing, double dia, double f,
                        double length, bool drainmod);
