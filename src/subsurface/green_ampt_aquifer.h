// The plain Green-Ampt method over a solved aquifer: the infiltration that
// passes the wetting front, where the front has reached the water table, is
// the aquifer's recharge.
#pragma once

#include <cstddef>

struct groundwater_view;
struct soil_record;

// Every cell's infiltration of the event that has passed its wetting front
// since the last call goes to gw_recharge (cm) and cum_gw_recharge; the
// soil keeps the rest (surf_theta follows it).
void pass_wetting_fronts(const groundwater_view& v);

// Cell k's infiltration of the event that has not passed its wetting front:
// the water the wetted profile holds (m), 0 without the passed record.
double held_above_front(const soil_record& s, std::size_t k);

// At an event's start the plain method's profile returns to the initial
// content: the water every cell's profile held above it drains to the table,
// into gw_recharge (cm) and cum_gw_recharge, for the next groundwater step.
void drain_held_water(soil_record& s, int cells);
