/*
 * Turns grain size, flow and section geometry into sand concentration, solids discharge, section
 * properties and bed level, keeping no state between calls. The grain terms come first and feed
 * the concentration, whose ppm figure the rate function converts to a discharge. The section and
 * bed functions stand apart from that chain. Unusable input gives zeros or the original bed level
 * instead of an error.
 */
#include "transport/chan_sed_kernels.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_network.h"

sand_grain sand_grain_terms(double sand_size_mm, double nu) {
  sand_grain g;
  g.d = sand_size_mm / 1000.0;
  g.nu = nu;
  // omega stays 0 here, and yang_concentration takes that as no transport before it divides by
  // omega.
  if (g.d <= 0.0 || nu <= 0.0) return g;
  // (2.65 - 1) x 9.81: quartz in water.
  const double dstar = std::pow(16.1865 / (nu * nu), 0.33333333) * g.d;
  g.omega = (std::sqrt(1.0 + 0.0139 * dstar * dstar * dstar) - 1.0) * 8.0 * nu / g.d;
  g.Lw = g.omega > 0.0 ? std::log10(g.omega * g.d / nu) : 0.0;
  return g;
}

double yang_critical_ratio(double re) {
  if (re < 1.2) return 0.0;
  if (re < 70.0) return 2.5 / (std::log10(re) - 0.06) + 0.66;
  return 2.05;
}

double yang_concentration(const sand_grain& g, double R, double S, double V) {
  if (g.omega <= 0.0 || V * S <= 1e-16) return 0.0;
  const double shear = R * 9810.0 * S;
  const double ustar = shear > 1e-16 ? std::sqrt(shear / 1000.0) : 0.0;
  const double re = ustar * g.d / g.nu;
  // Leaves before ustar reaches a logarithm, so zero shear cannot give log10(0).
  if (re < 1.2) return 0.0;
  const double vc = yang_critical_ratio(re);
  const double excess = V * S / g.omega - S * vc;
  if (V / g.omega < vc || excess <= 0.0) return 0.0;
  const double Lu = std::log10(ustar / g.omega);
  const double log_ct =
      5.435 - 0.286 * g.Lw - 0.457 * Lu + (1.799 - 0.409 * g.Lw - 0.314 * Lu) * std::log10(excess);
  return std::pow(10.0, log_ct);
}

double yang_sand_rate(double q, double ct) {
  // 2.59965e10 is 2.65 x 9810 x 1e6, so ppm by weight becomes a volume of solids: q = 10 and ct =
  // 2650 give 0.01 m3/s.
  const double r = std::fabs(q) * ct * 9810.0 / 2.59965e10;
  return q < -1e-16 ? -r : r;
}

section_props trapezoid_props(double b, double z, double h) {
  h = std::max(h, 0.0);
  return {z * h * h + b * h, 2.0 * h * std::sqrt(z * z + 1.0) + b};
}

section_props interp_xsec_props(const section_tables& tables, int t, double h) {
  section_props out;
  if (t < 1 || t > tables.num_tables || h <= 0.0) return out;
  const int m = tables.numhts[t];
  const double dh = tables.ht_spc[t];
  if (m < 1 || dh <= 0.0) return out;
  auto wet = [&](int e) { return tables.xtw[e][t] + tables.xp[e][t]; };
  if (h < dh) {
    const double f = std::pow(h / dh, 1.6666666666666667);
    return {tables.xarea[1][t] * f, wet(1) * f};
  }
  if (h >= m * dh) {
    // Above the table the top interval goes on; at its top, the top entry.
    const int below = m >= 2 ? m - 1 : 0;
    const double r = (h - m * dh) / dh;
    return {tables.xarea[m][t] + (tables.xarea[m][t] - tables.xarea[below][t]) * r, wet(m) + (wet(m) - wet(below)) * r};
  }
  // Just below the table top, rounding can bring h / dh up to m; the cap keeps e + 1 within the m
  // levels.
  const int e = std::min(static_cast<int>(h / dh), m - 1);
  const double r = (h - e * dh) / dh;
  return {tables.xarea[e][t] + (tables.xarea[e + 1][t] - tables.xarea[e][t]) * r, wet(e) + (wet(e + 1) - wet(e)) * r};
}

double trapezoid_bed_elevation(double v, double dx, double phi, double b, double z, double me, double org_bel) {
  if (b <= 0.0 || dx <= 0.0 || phi >= 1.0) return org_bel;
  const double a = v / dx / (1.0 - phi);
  const double full = b * me;
  // With b = 4 and me = 2 the full layer has area 8; a = 6 lowers the bed by 2 / 4 = 0.5.
  if (a <= full) return org_bel - std::min(me, (full - a) / b);
  const double extra = a - full;
  if (z <= 1e-16) return org_bel + extra / b;
  // Positive root y of z y^2 + b y = extra: b = 4, z = 2, extra = 6 give (8 - 4) / 4 = 1. The root
  // divides by z, hence the separate rectangle case above.
  return org_bel + (std::sqrt(b * b + 4.0 * z * extra) - b) / (2.0 * z);
}
