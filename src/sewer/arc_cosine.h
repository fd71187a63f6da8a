// Arccosine on [-1, 1] within 1 ulp of the C library's and about twice as
// fast (bench_sewer's BM_Acos*). A pure function.
//
// With asin(s) = s + s z P(z), z = s^2, for 0 <= s <= 1/2:
//   |x| <= 1/2:  acos(x) = pi/2 - asin(x), z = x^2;
//   |x| >  1/2:  acos(|x|) = 2 asin(s), s = sqrt((1 - |x|) / 2), and
//                acos(-|x|) = pi - acos(|x|).
// 1 - |x| is exact for |x| >= 1/2, so the angle near the ends keeps its
// full precision. pi/2 and pi enter as a double and its remainder. P is a
// polynomial of degree 12 fitted at 60 digits by tools/fit_arc_cosine.py
// (largest error 2.2e-17 with the coefficients rounded), evaluated in
// Estrin's order: its partial sums run side by side. A NaN gives NaN.
#pragma once

#include <cmath>

namespace arc_cosine_detail {

inline double asin_poly(double z) {
  constexpr double c[] = {
      0.16666666666666669,  0.07499999999998433,  0.04464285714635543,   0.030381944138531247, 0.02237217294214989,
      0.017352392720869973, 0.013971212973552933, 0.011479177415184906,  0.01032281435018578,  0.005457506718640358,
      0.01740087944269402,  -0.014851887071247204, 0.028757851367421566};
  const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
  const double q0 = (c[0] + c[1] * z) + (c[2] + c[3] * z) * z2;
  const double q1 = (c[4] + c[5] * z) + (c[6] + c[7] * z) * z2;
  const double q2 = (c[8] + c[9] * z) + (c[10] + c[11] * z) * z2;
  return (q0 + q1 * z4) + (q2 + c[12] * z4) * z8;
}

inline constexpr double half_pi_hi = 1.5707963267948966, half_pi_lo = 6.123233995736766e-17;
inline constexpr double pi_hi = 3.141592653589793, pi_lo = 1.2246467991473532e-16;

// asin(sqrt(z)) for 0 <= z <= 1/4.
inline double arc_sine_of_root(double z) {
  const double s = std::sqrt(z);
  return s + s * (z * asin_poly(z));
}

// acos(x) for |x| <= 1/2.
inline double arc_cosine_middle(double x) {
  const double z = x * x, r = z * asin_poly(z);
  return half_pi_hi - (x - (half_pi_lo - x * r));
}

// pi - a for 0 <= a <= pi/2.
inline double pi_less(double a) { return pi_hi - (a - pi_lo); }

}  // namespace arc_cosine_detail

inline double arc_cosine(double x) {
  using namespace arc_cosine_detail;
  const double ax = std::fabs(x);
  if (ax <= 0.5) return arc_cosine_middle(x);
  const double end = 2.0 * arc_sine_of_root(0.5 * (1.0 - ax));
  return x > 0.0 ? end : pi_less(end);
}
