// The Richards columns at an event's start and end: the soil water and node
// counts of the event balance, the root-zone saturation and the collected
// evaporation and recharge depths.
#pragma once

struct soil_record;
struct soil_view;

// Water of a column's unsaturated nodes 1..numcells - 1, cm.
double richards_column_water(const soil_record& soil, int cell);
// Mean saturation of the root zone of a column over the soil-moisture depth
// (at least the first node, at most the column).
double richards_root_saturation(const soil_record& soil, int cell);
// The method's event hooks (infil_methods.cpp): the columns' boundary and
// event infiltration afresh, then the event balance's start; its end.
void start_richards_event(const soil_view& v);
void end_richards_event(const soil_view& v);
