// Two diagnostics files of the channel set-up: "short_links.out" lists the
// links with a single computational node; "bad_thalweg.out" lists the
// stream pieces whose bed lies above the ground of their cell.
#pragma once

#include <string>

#include "base/alloc.h"

struct channel_network;

// The text of "short_links.out": a header line, then every link whose nx
// is 1, ascending.
std::string short_links_text(const channel_network& net);
// The text of "bad_thalweg.out": two header lines, then a line per stream
// piece whose node's bed lies strictly above the elevation of its cell
// (`elevation` over the cells 1..N).
std::string bad_thalweg_text(const channel_network& net, const array1d<double>& elevation);

// Write the two files through the run's file naming; a file that cannot be
// written is refused (code 59, reported). False after a refusal.
bool write_short_links(const channel_network& net);
bool write_bad_thalweg(const channel_network& net, const array1d<double>& elevation);
