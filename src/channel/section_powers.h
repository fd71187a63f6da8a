// The fractional powers of the channel section laws, without the library
// pow: the Manning two-thirds power of the hydraulic radius and the
// three-fifths power that turns the flow area of a section below its first
// table level back into a depth. Pure inline functions.
//
// Both come within about four units in the last place of the true power,
// closer than pow with the rounded exponents 2.0 / 3.0 and 0.6, which lie
// up to several units off (far more for tiny arguments, where the exponent's
// own rounding is multiplied by the logarithm).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "surface/overland_kernels.h"

namespace section_powers {

// x^(2/3) for x >= 0: the cube root of x^2 (to the precision above while
// x^2 is a normal number, x from 1e-150 to 1e150).
inline double two_thirds(double x) { return overland::cube_root(x * x); }

// True when three_fifths takes x through its own iteration: x^3 normal and
// at most 1e300.
inline bool three_fifths_in_range(double x) { return x >= 3e-103 && x <= 1e100; }

// x^(3/5) for x >= 0: the fifth root t of c = x^3, from a first guess off
// by at most 7 % (the exponent bits of c divided by five) and three Halley
// steps t <- t (4 t^5 + 6 c) / (6 t^5 + 4 c), each of which triples the
// correct digits. Zero, tiny, huge and non-finite arguments go to the
// library.
inline double three_fifths(double x) {
  if (!three_fifths_in_range(x)) return std::pow(x, 0.6);
  const double c = x * x * x;
  double t = std::bit_cast<double>(std::bit_cast<std::uint64_t>(c) / 5u + 0x3326666666666666ull);
  for (int k = 0; k < 3; ++k) {
    const double t5 = (t * t) * (t * t) * t;
    t *= (4.0 * t5 + 6.0 * c) / (6.0 * t5 + 4.0 * c);
  }
  return t;
}

}  // namespace section_powers
