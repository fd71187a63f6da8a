/*
 * Stateless split in which to_receiver + to_boundary - from_boundary equals `passed`.
 */
#include "sewer/outfall_exchange.h"

#include <algorithm>

outfall_split split_outfall_volume(double passed, double held, bool has_receiver) {
  outfall_split s;
  if (!has_receiver) {
    if (passed >= 0.0)
      s.to_boundary = passed;
    else
      s.from_boundary = -passed;
    return s;
  }
  if (passed >= 0.0) {
    s.to_receiver = passed;
    return s;
  }
  // With passed = -5 and held = 3, the receiver gives 3 and the boundary 2.
  const double taken = std::min(-passed, std::max(held, 0.0));
  s.to_receiver = -taken;
  s.from_boundary = -passed - taken;
  return s;
}
