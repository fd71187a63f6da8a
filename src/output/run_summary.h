// The end-of-run summary: the run's final stores and water balances appended
// to the summary file, then the end-of-run files.
#pragma once

#include <cstdio>

struct output_view;
struct summary_view;
struct transport_stores;

// What the end of a run computes from the run totals (m3; errors in percent).
struct run_balance {
  double final_lakes = 0.0;       // channel-network (perennial) lakes
  double gw_end = 0.0;            // aquifer water
  double gw_in_transit = 0.0;     // handed to or taken from the aquifer, not yet solved
  double gw_error = 0.0;
  double final_surface = 0.0;     // overland water outside the channel and overland lakes
  double final_olakes = 0.0;      // overland lakes
  double final_soil = 0.0, final_simple_soil = 0.0;
  double final_drained = 0.0;     // of final_soil: the drained column between the soil zone and the table
  double final_channels = 0.0;
  double final_snow = 0.0;
  double net_boundary_loss = 0.0; // overland boundaries, out minus in
  double initial_total = 0.0, final_storage = 0.0;
  double inputs = 0.0, outputs = 0.0;  // of the overall balance
  double overall_error = 0.0, surface_error = 0.0, simple_soil_error = 0.0;
  // The water each balance moved (its inputs and outputs, the stores left
  // out), which its error is taken against, m3.
  double gw_moved = 0.0, overall_moved = 0.0, surface_moved = 0.0, simple_soil_moved = 0.0;
};

// Steps 1 to 9 of the balance: the final stores and the general form of the
// overall, surface and simple-soil errors. Reads the run only.
run_balance compute_run_balance(const summary_view& v);

// The groundwater, Sacramento and global blocks and the lake and drain
// balances; the Sacramento form replaces the balance terms in the records and in b.
// The run's block of the summary file, then the end-of-run files, which
// close the writers' files (w).
void write_summary(const summary_view& v, const output_view& w, const transport_stores& stores);

void write_water_balance(std::FILE* f, const summary_view& v, run_balance& b);
