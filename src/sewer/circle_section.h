// The part-full circular section, taken at every new depth of every
// circular pipe: inline pure functions, so its callers (the section, the
// slot, the control depths) keep each quantity in hand and pay no call.
#pragma once

#include <algorithm>
#include <cmath>

#include "sewer/arc_cosine.h"
#include "sewer/pipe_hydraulics.h"

// Angle at the centre of a circle of diameter dia between the vertical and
// the water's edge at depth y, held inside the circle: cos(angle) =
// 1 - 2 y / dia. Within a quarter of the height of the invert or the crown
// it comes from sin(angle / 2) = sqrt(y / dia) (or of the height left
// above), so the depth's last digits are not lost in 1 - 2 y / dia.
inline double circle_angle(double dia, double y) {
  using namespace arc_cosine_detail;
  y = std::min(std::max(y, 0.0), dia);
  if (4.0 * y <= dia) return 2.0 * arc_sine_of_root(y / dia);
  if (4.0 * y >= 3.0 * dia) return pi_less(2.0 * arc_sine_of_root((dia - y) / dia));
  return arc_cosine_middle((dia - 2.0 * y) / dia);
}

// Half the width of the water surface at depth y in a circle of radius r,
// r sin(angle), 0 outside the circle.
inline double half_chord(double r, double y) { return std::sqrt(std::max(y * (2.0 * r - y), 0.0)); }

// Flow area of a circle of radius r at depth y from its angle and half chord.
inline double circle_area(double r, double y, double theta, double half) { return r * r * theta - (r - y) * half; }

// Flow area, wetted perimeter and top width of a circle of diameter dia at
// a depth 0 <= y < dia.
inline pipe_geometry circle_part_full(double dia, double y) {
  const double r = 0.5 * dia, theta = circle_angle(dia, y), half = half_chord(r, y);
  return {circle_area(r, y, theta, half), theta * dia, 2.0 * half};
}
