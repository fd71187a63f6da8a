/*
 * Turns closed ledger blocks into percentage errors and books signed terms as inflow or outflow
 * rows.
 */
#include "output/mass_balance.h"

double mass_error(const mass_ledger& l, unsigned block, double floor) {
  const ledger_balance b = l.close(block);
  // In 200 and out 190 gives 5; more out than in gives a negative error.
  return b.in <= floor ? 0.0 : (b.in - b.out) / b.in * 100.0;
}

void add_signed(mass_ledger& l, const char* name, double x, unsigned block, double above) {
  if (x > above)
    l.add(name, ledger_side::inflow, x, block);
  else
    l.add(name, ledger_side::outflow, -x, block);
}
