// The most a soil hot start's state file may hold where a run could have
// written it: pure functions of this run's set-up, which the state file's
// reader holds each value to.
#pragma once

#include <cstddef>

struct soil_record;

// The depth (cm) of a cell's Richards column as set-up laid it out: its
// nodes' thicknesses and one node more (a node the water table cut short
// gives its part back to the node above it, nodes merge as the table
// moves). No node, and no set of the nodes in use, is thicker.
double richards_column_depth_cm(const soil_record& soil, std::size_t cell);

// The most Green-Ampt infiltration (m) a cell can take in `seconds` of an
// event: its infiltration under water ponded from the event's first moment,
// at saturated conductivity `ksat` (m/s, times the area factor) and the
// largest suction deficit `deficit_head` (m: the porosity times the
// capillary head). No rain, run-on or state gives more, since the rate
// falls as the infiltration grows.
double most_green_ampt_infiltration_m(double ksat, double deficit_head, double seconds);

// The most water (m of depth over a cell) a step can move between the soil
// and the aquifer, or between the aquifer and the surface, a stream, a lake
// or a drain: the whole depth from the ground to the aquifer's bottom, all
// of it water. At least 1 m, so that a shallow aquifer still takes what its
// surface water can give.
double most_transit_depth_m(double ground, double aquifer_bottom);
