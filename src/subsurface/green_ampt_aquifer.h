// The plain Green-Ampt method over a solved aquifer: the infiltration that
// passes the wetting front, where the front has reached the water table, is
// the aquifer's recharge.
#pragma once

struct groundwater_view;

// Every cell's infiltration of the event that has passed its wetting front
// since the last call goes to gw_recharge (cm) and cum_gw_recharge; the
// soil keeps the rest (surf_theta follows it).
void pass_wetting_fronts(const groundwater_view& v);
