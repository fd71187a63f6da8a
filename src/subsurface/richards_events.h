// The Richards columns at an event's start and end: the soil water and node
// counts of the event balance, the root-zone saturation and the collected
// evaporation and recharge depths.
#pragma once

struct model_state;

// Water of a column's unsaturated nodes 1..numcells - 1, cm.
double richards_column_water(const model_state& ms, int cell);
// Mean saturation of the root zone of a column over the soil-moisture depth
// (at least the first node, at most the column).
double richards_root_saturation(const model_state& ms, int cell);
void start_richards_event(model_state& ms);
void end_richards_event(model_state& ms);
