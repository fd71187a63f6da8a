// The end-of-run summary: the run's final stores and water balances appended
// to the summary file, then the end-of-run files.
#pragma once

#include <cstdio>

#include "base/water_ledger.h"

struct output_view;
struct summary_view;
struct transport_stores;

// The run's ledger (m3) with its four water balances closed: every process
// adds its rows at the run's end (blocks run_overall, run_surface,
// run_simple_soil, run_aquifer, run_olakes, run_chan_lakes, run_drains and
// run_drained_column); with the Sacramento zones, the soil's rows are the
// zones' and the overall and surface flows take the accounting's form.
struct run_balance {
  water_ledger ledger;
  ledger_balance overall, surface, simple_soil, aquifer;
  // The value of row `name` of the overall balance.
  double row(const char* name) const { return ledger.value(name, run_overall); }
};

// What the run's end adds to the run totals before the processes give their
// rows: the long run's direct evaporation of the soil-zone methods, per cell.
void close_run_totals(const summary_view& v);

// The run's balances closed on the processes' rows.
run_balance compute_run_balance(water_ledger rows);

// The run's balance `block` closed on its rows, its error 0 when what it
// leaves unaccounted for is not worth naming: below 0.01 m3, or below one
// part in a million of the water its stores held (round-off of the stores).
ledger_balance judge_run_balance(const water_ledger& l, unsigned block);
// The line of the summary that says which residuals the run's errors ignore.
inline constexpr const char* negligible_residual_note =
    "Note: a run balance that leaves less than 0.01 m3, or less than one part in a million of the water its stores "
    "held, unaccounted for prints an error of 0 and gives no warning.\n";

// The run's block of the summary file, then the end-of-run files, which
// close the writers' files (w). `rows`: every process's rows of the run's
// ledger, taken after close_run_totals.
void write_summary(const summary_view& v, const output_view& w, const transport_stores& stores, water_ledger rows);

// The groundwater, Sacramento and global blocks and the lake and drain
// balances; the Sacramento block books its form's terms in the records
// (the soil's initial volume and evaporation, the aquifer's initial volume
// and the deep recharge in m3).
void write_water_balance(std::FILE* f, const summary_view& v, const run_balance& b);
