// The basin averages of one weather hour and the lines that report them.
#pragma once

#include <string>

struct weather_view;

struct basin_hour {
  int cells = 0;  // cells outside the lakes
  double inf_rate = 0.0;      // cm/h
  double bottom_drain = 0.0;  // cm
  double theta = 0.0;
  double pet = 0.0;  // cm/h
  double cfgi = 0.0;
  double layer1 = 999.99, layer2 = 999.99;  // water content of the accounting layers
};

// Averages over the cells outside the lakes (all 0, the layers 999.99,
// when every cell lies in a lake); sets surf_theta of those cells, and
// prints "Theta_all for cell %d is not a number" for a content that is not
// a number.
basin_hour basin_averages(const weather_view& v);

// The hour's line of "evap_out" (date, water content, PET, AET,
// infiltration, bottom drainage, frozen ground index, air temperature; the
// two layer averages with the accounting zone), ending in a line end.
std::string evap_out_line(int year, int month, int day, int hour, const basin_hour& b, double aet_hour,
                          double air_temp, bool layers);
