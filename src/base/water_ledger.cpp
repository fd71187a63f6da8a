/*
 * Sums ledger rows by block: a row takes part when it shares a bit with the mask asked for. Rows
 * of the same name add up in value(), and close() gathers totals, residual and water moved in one
 * pass.
 */
#include "base/water_ledger.h"

#include <cmath>

#include "base/balance_error.h"

double water_ledger::value(std::string_view name, unsigned block) const {
  double v = 0.0;
  for (const ledger_row& r : rows_)
    if ((r.blocks & block) != 0 && name == r.name) v += r.value;
  return v;
}

ledger_balance water_ledger::close(unsigned block) const {
  double initial = 0.0, inflow = 0.0, outflow = 0.0, final = 0.0, net = 0.0, moved = 0.0;
  ledger_balance b;
  for (const ledger_row& r : rows_) {
    if ((r.blocks & block) == 0) continue;
    // A flow counts in the water moved by its size, whatever its sign: a
    // row that came out negative moved water all the same.
    switch (r.side) {
      case ledger_side::initial_store: initial += r.value; b.residual += r.value; break;
      case ledger_side::inflow: inflow += r.value; b.residual += r.value; moved += std::fabs(r.value); break;
      case ledger_side::outflow: outflow += r.value; b.residual -= r.value; moved += std::fabs(r.value); break;
      case ledger_side::final_store: final += r.value; b.residual -= r.value; break;
      case ledger_side::net_inflow: net += r.value; b.residual += r.value; break;
      case ledger_side::gross: moved += std::fabs(r.value); break;
    }
  }
  // With 10 at the start, 5 in, 4 out and 10.5 at the end, in is 15, out 14.5, the residual 0.5
  // and moved 9.
  b.in = initial + inflow + net;
  b.out = outflow + final;
  b.moved = moved;
  b.error = balance_percent(b.in - b.out, b.moved);
  return b;
}
