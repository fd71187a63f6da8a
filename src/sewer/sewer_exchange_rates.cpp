#include "sewer/sewer_exchange_rates.h"

#include <algorithm>
#include <cmath>

double inlet_capture_rate(double d, double s, double dg) {
  if (!(d > 0.0)) return 0.0;
  const double h = 3.28 * d;                     // ft
  const double weir_length = 3.0 * 3.28 * s;     // ft
  const double orifice = 0.785 * dg * dg * 10.764;  // ft2
  const double weir = 3.0 * weir_length * std::pow(h, 1.5);
  const double orif = 0.67 * orifice * std::sqrt(64.4 * h);
  double q = 0.0;
  if (h <= 0.4)
    q = weir;
  else if (h >= 1.0)
    q = orif;
  else
    q = std::min(weir, orif);
  return q * 0.02832;  // ft3/s to m3/s
}

namespace {

// exp(-2nx) / (1 - exp(-2nx)) summed as the equivalent-depth correction.
double series_term(double x, double n) {
  const double e = std::exp(-2.0 * n * x);
  return 4.0 * e / (1.0 - e);
}

}  // namespace

double tile_inflow_rate(double h, double depth_to_bottom, double k, double spacing, double dia, double f,
                        double length, bool drainmod) {
  const double d = depth_to_bottom;
  if (!drainmod) {
    const double half = spacing * 0.5;
    const double x = 6.28 * d / half;
    const double F = series_term(x, 1.0) + series_term(x, 3.0) + series_term(x, 5.0);
    const double de = (3.14 * half * 0.125) / (std::log(half / (3.14 * dia * 0.5)) + F);
    return (2.0 * h * de + h * h) * (k / half) * 2.0 / 3600.0 * f * length;
  }
  const double r = d / spacing;
  double de = 0.0;
  if (r < 0.3) {
    const double alpha = 3.55 - 1.6 * d / spacing + 2.0 * (d / spacing) * (d / spacing);
    de = d / (1.0 + r * (2.5477707006369426 * std::log(d / (dia * 0.5)) - alpha));
  } else {
    de = 3.14 * spacing / (8.0 * (std::log(spacing / (dia * 0.5)) - 1.15));
  }
  return (8.0 * k * de * h + 4.0 * k * h * h) / (spacing * spacing) * (3.14 * dia / 3600.0) * f * length;
}
