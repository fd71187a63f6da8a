// The error of a water balance: what it leaves unaccounted for (its initial
// stores and inputs less its outputs and final stores; positive when water
// was lost, negative when water was made) over the water it moved (its
// inputs and outputs, the stores left out), in percent.
#pragma once

inline double balance_percent(double unaccounted, double moved) {
  return moved > 0.0 ? unaccounted / moved * 100.0 : 0.0;
}

// The line of the summaries that states the basis of every balance error.
inline constexpr const char* balance_basis_note =
    "Note: every water balance error is taken against the water that balance moved (its inputs + outputs, the "
    "stores left out); positive means water was lost, negative that water was created.\n";
