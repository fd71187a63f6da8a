// Set-up and time-loop steps of overland flow and lakes (the precipitation's:
// run/rainfall_verbs.h).
#pragma once

struct overland_setup_view;
struct overland_view;

// The initial volumes of the balance: initial_surface_volume, the water on
// the cells outside the overland lakes' initial extent, and
// olake_init_volume, the lakes' water standing at their levels over their
// cells.
void init_ov_volume(const overland_setup_view& v);

// When the point sources' clock (an overland constituent clock) is due:
// adds their inflow since its last run to the depths and the event and run
// totals, pulls the overland clock back to run within one overland interval
// and leaves that time in point_source_wake_time for the infiltration.
void ov_point_source_step(const overland_view& v);
