// The sections of the event summary, in the order write_event_summary
// writes them after the main section.
#pragma once

#include <cstdio>

#include "base/water_ledger.h"

struct summary_view;

// Richards runs: the soil columns' event balance.
void write_richards_section(std::FILE* f, const summary_view& v);
// Saturated groundwater runs: the aquifer's exchanges in the event.
void write_groundwater_section(std::FILE* f, const summary_view& v);
// Soil, overland, channel and lake constituent balances; keeps their errors.
void write_constituent_sections(std::FILE* f, const summary_view& v);
// Overland and channel sediment balances (soil erosion on).
void write_sediment_sections(std::FILE* f, const summary_view& v);
// The channel sediment balance lines under `heading` (the event's or the
// run's), closed on the rows of `sediment` (m3): wash load (sediment_wash),
// sand (sediment_sand) and both, each (in - out) / in in percent.
void write_channel_sediment_errors(std::FILE* f, const char* heading, const water_ledger& sediment);
// The error of one overland class's sediment over the rows of `eroded`
// (block sediment_class): (eroded - where it went) / eroded in percent; 0
// for a class with nothing eroded.
double sediment_class_error(const water_ledger& eroded);
// The warning count and its lines.
void write_event_warnings(std::FILE* f, const summary_view& v);
// The inputs read, the processes simulated and the outputs written.
void write_event_lists(std::FILE* f, const summary_view& v);
