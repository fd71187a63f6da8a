// The channel sediment series of a hydrograph time: the outlet sediment
// discharges by class, the outlet suspended concentration, the sediment
// discharges and concentrations at the sediment locations, and the
// link/node sediment flux table.
#pragma once

struct output_view;
template <class T>
class array2d;

// Outlet and location lines at time t (the outlet's time value).
void write_channel_sediment_series(const output_view& v, double t);

// Every node's sediment discharge of the step (all classes, x 1e6) added to
// qsmax_total; the table for the link/node file, or none without channel
// sediment.
array2d<double>* channel_sediment_flux_table(const output_view& v);
