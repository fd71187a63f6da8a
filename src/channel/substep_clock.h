// Time control of the channel routing inside one channel step: a sub-step
// length that only shrinks (by the Courant limit, by the stability limit or
// by halving after a negative area) and the time still to route.
#pragma once

#include <cmath>

// Smallest sub-step the routing takes, s; a remainder this small joins the
// sub-step that ends the channel step.
inline constexpr double min_substep = 0.001;

struct substep_clock {
  double dt = 0.0;         // current sub-step, s
  double remaining = 0.0;  // time left to route, s

  explicit substep_clock(double step) : dt(step), remaining(step) {}

  // Cuts dt for the largest Courant number c of the network: at or above the
  // limit, dt / floor(c / limit + 1). The limit is above 0.
  void limit(double c, double max_courant) {
    if (c >= max_courant) dt /= std::floor(c / max_courant + 1.0);
  }
  // Cuts dt into `parts` equal parts (nothing for one part or fewer).
  void split(int parts) {
    if (parts > 1) dt /= parts;
  }
  // Starts a sub-step of dt; false when dt has fallen below min_substep.
  bool begin() {
    if (dt < min_substep) return false;
    remaining -= dt;
    if (remaining <= min_substep) {
      dt += remaining;
      remaining = 0.0;
    }
    return true;
  }
  // Gives the sub-step back and halves it (a pass left a negative area).
  void halve() {
    remaining += dt;
    dt *= 0.5;
  }
  bool done() const { return remaining <= 1e-16; }
};
