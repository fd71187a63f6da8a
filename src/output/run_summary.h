// The end-of-run summary: the run's final stores and water balances appended
// to the summary file, then the end-of-run files.
#pragma once

#include <cstdio>

#include "base/water_ledger.h"

struct output_view;
struct summary_view;
struct transport_stores;

// The rows of the run's ledger that the summary prints by name.
namespace run_row {
inline constexpr const char* surface_start = "surface water at the start";
inline constexpr const char* olakes_start = "overland lakes at the start";
inline constexpr const char* channels_start = "channel water at the start";
inline constexpr const char* soil_start = "soil water at the start";
inline constexpr const char* groundwater_start = "groundwater at the start";
inline constexpr const char* lakes_start = "perennial lakes at the start";
inline constexpr const char* snow_start = "snow at the start";
inline constexpr const char* channels_end = "channel water at the end";
inline constexpr const char* surface_end = "surface water at the end";
inline constexpr const char* olakes_end = "overland lakes at the end";
inline constexpr const char* soil_end = "soil water at the end";
inline constexpr const char* groundwater_end = "groundwater at the end";
inline constexpr const char* snow_end = "snow at the end";
inline constexpr const char* lakes_end = "perennial lakes at the end";
inline constexpr const char* drains_end = "drain water at the end";
inline constexpr const char* in_transit = "in transit to groundwater";
inline constexpr const char* boundary_loss = "overland boundaries, out less in";
}  // namespace run_row

// What the end of a run computes from the run totals: the rows of its
// balances (m3) in one ledger, blocks run_overall, run_surface,
// run_simple_soil and run_aquifer.
struct run_balance {
  water_ledger ledger;
  // Of the soil water at the end: the drained column between the soil zone
  // and the table, which the simple-soil balance leaves out.
  double final_drained = 0.0;
  // The value of row `name` of the overall balance.
  double row(const char* name) const { return ledger.value(name, run_overall); }
};

// The final stores and the rows of the overall, surface, simple-soil and
// aquifer balances; with the Sacramento zones, their stores and the overall
// and surface flows come with the Sacramento block. Reads the run only.
run_balance compute_run_balance(const summary_view& v);

// The run's block of the summary file, then the end-of-run files, which
// close the writers' files (w).
void write_summary(const summary_view& v, const output_view& w, const transport_stores& stores);

// The groundwater, Sacramento and global blocks and the lake and drain
// balances; the Sacramento block sets the balance terms of its form in the
// records and adds their rows to b.
void write_water_balance(std::FILE* f, const summary_view& v, run_balance& b);
