#include "sewer/sewer_exchange_rates.h"

#include <algorithm>
#include <cmath>

namespace {

// One grate's weir and orifice, worked in feet: head h (ft), side s and
// diameter dg (m); ft3/s.
double weir_cfs(double h, double s) { return 3.0 * (3.0 * 3.28 * s) * h * std::sqrt(h); }
double orifice_cfs(double h, double dg) { return 0.67 * (0.785 * dg * dg * 10.764) * std::sqrt(64.4 * h); }
constexpr double cfs_to_m3s = 0.02832;
constexpr double orifice_head_ft = 1.0;  // the orifice alone from here
constexpr double weir_head_ft = 0.4;     // the weir alone up to here

}  // namespace

double inlet_capture_rate(double d, double s, double dg) {
  if (!(d > 0.0)) return 0.0;
  const double h = 3.28 * d;  // ft
  double q = 0.0;
  if (h <= weir_head_ft)
    q = weir_cfs(h, s);
  else if (h >= orifice_head_ft)
    q = orifice_cfs(h, dg);
  else
    q = std::min(weir_cfs(h, s), orifice_cfs(h, dg));
  return q * cfs_to_m3s;
}

namespace {

// Sub-steps of the capture re-run: up to eight while the depth moves against
// its level, so that the step's water comes on in a ramp (one on a steady
// cell), and short against the fastest relaxation the grates can have up to
// the deeper depth: 1.5 q / (A d), where q / d is at most the weir's at that
// depth (or at 1 ft), or the orifice's at 1 ft beyond it. At most 512.
int capture_substeps(double start, double end, double area, double dt, double grates, double s, double dg) {
  const double deepest = std::max(start, end);
  const double h = std::min(3.28 * deepest, orifice_head_ft);
  double per_depth = weir_cfs(h, s) * 3.28 / h;  // ft3/s per m, up to 1 ft
  if (3.28 * deepest >= orifice_head_ft) per_depth = std::max(per_depth, orifice_cfs(orifice_head_ft, dg) * 3.28);
  const double rate = 1.5 * grates * per_depth * cfs_to_m3s / area;
  const double ramp = std::ceil(8.0 * std::fabs(end - start) / deepest);
  const double wanted = std::max({std::ceil(dt * rate / 0.2), ramp, 1.0});
  return static_cast<int>(std::min(wanted, 512.0));
}

// exp(-2nx) / (1 - exp(-2nx)) summed as the equivalent-depth correction.
double series_term(double x, double n) {
  const double e = std::exp(-2.0 * n * x);
  return 4.0 * e / (1.0 - e);
}

}  // namespace

double inlet_capture_volume(double d_start, double d_end, double area, double dt, double grates, double s,
                            double dg) {
  if (!(d_end > 0.0) || !(area > 0.0) || !(dt > 0.0) || !(grates > 0.0)) return 0.0;
  const double start = std::isfinite(d_start) ? std::max(d_start, 0.0) : d_end;
  const int n = capture_substeps(start, d_end, area, dt, grates, s, dg);
  const double h = dt / n;
  const double gain = (d_end - start) / n;  // m of the step's water per sub-step
  double d = start, taken = 0.0;
  for (int i = 0; i < n; ++i) {
    // Half the sub-step's water comes on before its capture, half after, so
    // the grates see the depth of the sub-step's middle.
    d = std::max(d + 0.5 * gain, 0.0);
    // Heun's step where the grates lower the cell by more than a thousandth
    // in the sub-step: the rate at the depth it starts from and at the depth
    // it would leave, averaged.
    const double first = grates * inlet_capture_rate(d, s, dg) * h;
    double q = first;
    if (first > 0.001 * d * area) {
      const double left = std::max(d - first / area, 0.0);
      q = 0.5 * (first + grates * inlet_capture_rate(left, s, dg) * h);
    }
    q = std::min(q, d * area);
    d = std::max(d - q / area + 0.5 * gain, 0.0);
    taken += q;
  }
  return std::clamp(taken, 0.0, d_end * area);
}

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
