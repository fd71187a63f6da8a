// The channel sediment files of the end of a run: the bed elevation table
// ("new_bed_elevations.txt") and the channel sediment inflow table (card
// fyssi).
#pragma once

#include <cstdio>

struct summary_view;

// The table of every node's new and starting bed. False when the file cannot
// be opened (message printed, `own_message_code` stored and reported).
bool write_bed_elevations(const summary_view& v);
// The table written to an open file.
void write_bed_elevation_table(std::FILE* f, const summary_view& v);

// Appends the lateral sediment of every node over the run, one line per
// class; nothing when the file cannot be opened.
void write_fyssi_table(const summary_view& v);
