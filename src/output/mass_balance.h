// A constituent's mass balances close on the rows of a mass ledger (kg), the
// sediment balances on a ledger of sediment volumes (m3); both take their
// error against what came in.
#pragma once

#include "base/water_ledger.h"

// The error of the balance `block` closed on its rows: (in - out) / in x
// 100, taken against the mass it started with and received; 0 when that is
// not above the floor.
double mass_error(const mass_ledger& l, unsigned block, double floor);
// A signed term of a mass balance: a row in when above `above`, else its
// magnitude a row out.
void add_signed(mass_ledger& l, const char* name, double x, unsigned block, double above = 0.0);
