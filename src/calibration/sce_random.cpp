/*
 * Supplies uniform and normal draws to the search. Each uniform draw steps the caller's state,
 * uses the previous output to pick a table slot, returns that slot and refills it with the new
 * state. Normal draws are made in pairs from uniform ones, with the second kept in the shared
 * struct for the next call.
 */
#include "calibration/sce_random.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int modulus = 2147483647;  // 2^31 - 1
constexpr int quotient = 127773;     // modulus / 16807
constexpr int schrage_rest = 2836;     // modulus % 16807
constexpr int table_divisor = 1 + (modulus - 1) / 32;  // 67,108,864
constexpr double largest_draw = 0.99999988;
}  // namespace

int sce_generator_step(int state) {
  const int k = state / quotient;
  // The product stays within int: at most 16807 * 127772 = 2,147,464,004, just below the modulus.
  state = 16807 * (state - k * quotient) - schrage_rest * k;
  if (state < 0) state += modulus;
  return state;
}

double uniform_random(int& state, sce_shared_random& shared) {
  if (state <= 0 || shared.last == 0) {
    state = std::max(-state, 1);
    // Forty steps: the first eight are discarded, the other 32 fill the table from entry 31 down
    // to 0.
    for (int j = 39; j >= 0; --j) {
      state = sce_generator_step(state);
      if (j < 32) shared.table[static_cast<std::size_t>(j)] = state;
    }
    shared.last = shared.table[0];
  }
  state = sce_generator_step(state);
  const int j = shared.last / table_divisor;
  shared.last = shared.table[static_cast<std::size_t>(j)];
  shared.table[static_cast<std::size_t>(j)] = state;
  return std::min(shared.last * (1.0 / modulus), largest_draw);
}

double gaussian_random(int& state, sce_shared_random& shared) {
  if (shared.has_cached) {
    shared.has_cached = false;
    return shared.cached;
  }
  double s1 = 0.0, s2 = 0.0, r = 0.0;
  do {
    s1 = 2.0 * uniform_random(state, shared) - 1.0;
    s2 = 2.0 * uniform_random(state, shared) - 1.0;
    // Rejects pairs outside the unit circle, and r = 0, for which the logarithm and the division
    // below would fail.
    r = s1 * s1 + s2 * s2;
  } while (r >= 1.0 || r == 0.0);
  const double f = std::sqrt(-2.0 * std::log(r) / r);
  shared.cached = s1 * f;
  shared.has_cached = true;
  return s2 * f;
}
