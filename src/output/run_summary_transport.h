// The end-of-run transport summaries appended to the summary file after
// the water balance: sediment, then the constituents.
#pragma once

#include <cstdio>
#include <functional>

struct summary_view;

// What the channel network holds of the sediment and the constituents at
// the end of the run, measured by the transport's own sums when a summary
// asks; the driver supplies the measures (run/output_verbs.cpp).
struct transport_stores {
  std::function<double()> sand_stored, wash_stored;  // m3 in the channels
  // Mass of constituent c (g): dissolved in the channels and in the channel
  // lakes, bound to the sediment of the channels and of the lakes.
  std::function<double(int c)> channel_dissolved, lakes_dissolved, channel_bound, lakes_bound;
};

// The overland sediment classes, the channel sand and wash load with their
// balances and the channel lakes (nothing without soil erosion).
void write_run_sediment_summary(std::FILE* f, const summary_view& v, const transport_stores& stores);

// Per constituent the soil, overland, channel, lake and global blocks with
// their balance errors, and the nutrient rates (nothing without constituent
// transport). Gathers the run's final masses into the constituents' totals first.
void write_run_constituent_summary(std::FILE* f, const summary_view& v, const transport_stores& stores);
