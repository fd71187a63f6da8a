// Running wash-load peak and volume at the sediment locations, for a
// calibration trial that scores sediment (card optimize_sed).
#pragma once

struct calibration_record;
struct sediment_view;

// Wash-load discharge leaving the node of sediment location i (m3/s): the
// sum over the fine classes of the node's rates; 0 on a link that carries
// no sediment (lake, structure) or for a location outside the network.
double sed_location_wash_rate(const sediment_view& v, int i);

// After the channel sediment step of dt seconds (a row of the driver):
// every sediment location's running volume gains dt x its wash-load rate
// and its running peak rises to that rate. Only in a trial that optimises
// sediment with sediment locations; locations beyond the running tables
// are left out.
void track_sed_locations(const sediment_view& v, calibration_record& calibration, double dt);
