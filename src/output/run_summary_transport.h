// The end-of-run transport summaries appended to the summary file after
// the water balance: sediment, then the constituents.
#pragma once

#include <cstdio>

struct model_state;

// The overland sediment classes, the channel sand and wash load with their
// balances and the channel lakes (nothing without soil erosion).
void write_run_sediment_summary(std::FILE* f, const model_state& ms);

// Per constituent the soil, overland, channel, lake and global blocks with
// their balance errors, and the nutrient rates (nothing without constituent
// transport). Gathers the run's final masses into the totals of ms first.
void write_run_constituent_summary(std::FILE* f, model_state& ms);
