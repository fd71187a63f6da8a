// sac_data: the parameters and zone contents of the lumped Sacramento
// soil-moisture accounting, depths in mm, as its parameter file gives them
// (contents turned from fractions of their capacities into depths).
#pragma once

#include <array>

struct sac_data {
  double uztwm = 0.0, uzfwm = 0.0;  // upper zone tension and free water capacities
  double uzk = 0.0;                 // upper zone free water depletion, per hour step
  double zperc = 0.0, rexp = 0.0;   // percolation multiplier and exponent
  double lztwm = 0.0, lzfsm = 0.0, lzfpm = 0.0;  // lower zone tension, supplementary, primary capacities
  double lzsk = 0.0, lzpk = 0.0;    // supplementary and primary depletion coefficients
  double pfree = 0.0;               // share of percolation going straight to the lower free stores
  double saved = 0.0;               // lower zone free water not available
  double uztwc = 0.0, uzfwc = 0.0, lztwc = 0.0, lzfsc = 0.0, lzfpc = 0.0;  // zone contents
  double balance_error = 0.0;       // cumulative residual of the accounting
  double outflow = 0.0;             // outflow of the last step
  double lz_coef = 0.0;             // lzsk x lzfsm + lzpk x lzfpm
};

// The five contents at the start of the run, in the order uztwc, uzfwc,
// lztwc, lzfpc, lzfsc.
inline std::array<double, 5> sac_init_store(const sac_data& s) {
  return {s.uztwc, s.uzfwc, s.lztwc, s.lzfpc, s.lzfsc};
}
