// The random numbers of the SCE-UA search: the minimal standard generator
// behind a 32-entry shuffle table, and normal numbers by the polar method.
// The generator state (`state`) belongs to one search; the shuffle table and
// the cached normal value (`sce_shared_random`) to its caller, which keeps
// them from one search to the next.
#pragma once

#include <array>

struct sce_shared_random {
  std::array<int, 32> table{};
  int last = 0;             // last output of the table
  bool has_cached = false;  // a normal value is waiting
  double cached = 0.0;
};

// One step of x -> 16807 x mod (2^31 - 1) by Schrage's method.
int sce_generator_step(int state);
// A number in [0, 0.99999988]. A state at or below 0 (or an empty table)
// starts the table again from max(-state, 1).
double uniform_random(int& state, sce_shared_random& shared);
// A standard normal number.
double gaussian_random(int& state, sce_shared_random& shared);
