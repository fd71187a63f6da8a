// Link/node time-series files: one channel quantity for every node of every
// link, one block per output time.
//
// A file is a header (kind line "TORVA_LINKNODE_<name>", NUM_LINKS,
// TIME_STEP in minutes, NUM_TS, START_TIME) followed by blocks: "TS    n",
// one line per link, an empty line. A link line holds, by its type bits, a
// lake field ("-1 value" or the missing field "0  -999.999"), a structure
// field ("-2  value" or missing) or a node count followed by one field per
// node ("1  value" or missing).
//
// The channel files (depth, discharge, stage, velocity, sediment flux, flood
// depth) and the superlink files get their headers at set-up
// (write_linknode_headers) and their blocks from the hydrograph step;
// `linknode_writer` carries one further output (a constituent quantity) from
// its binding to its release.
#pragma once

#include <cstdio>
#include <string>

#include "output/output_parts.h"
#include "base/alloc.h"
#include "base/file_handle.h"
#include "base/safe_array.h"

struct output_view;
struct channel_record;

enum linknode_kind : int {
  linknode_stream_depth = 0,
  linknode_stream_flow = 1,
  linknode_stream_stage = 2,
  linknode_stream_velocity = 3,
  linknode_flood_stream_stage = 4,
  linknode_superlink_flow = 5,
  linknode_superlink_head = 6,
  linknode_superlink_tile_flow = 7,
  linknode_no2_mass = 8,
  linknode_mass = 26,
  linknode_concentration = 27,
  linknode_total_phosphorus = 30,
  linknode_stream_sed_flux = 31,
};

// The name after "TORVA_LINKNODE_" of a kind 0..31; empty outside.
const char* linknode_kind_name(int kind);

// What a header states: the output interval in whole minutes, the number of
// output times (the blocks the file holds) and the start of the run.
struct linknode_timing {
  int time_step = 0;
  int count = 0;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

// Header lines: the kind line (kinds 0..31 only), NUM_LINKS, TIME_STEP,
// NUM_TS and START_TIME (day, month, year, hour, minute, 0). NUM_TS is
// written in a field of ten characters so that the end of the run can state
// the blocks written in its place (restate_linknode_count).
void write_linknode_header(std::FILE* file, int kind, int links, const linknode_timing& timing);
// Overwrites the NUM_TS value of the header at the start of `file` (written
// with that kind, link count and interval) and returns to the end.
void restate_linknode_count(std::FILE* file, int kind, int links, int time_step, int count);

// How a block takes its node values from the two arrays.
enum linknode_value_mode : int {
  linknode_first = 0,       // first array; lake links missing, structures their node-1 value
  linknode_difference = 1,  // first minus second; lake links their lake's value, structures missing
  linknode_ratio = 2,       // first / second (0 when second <= 1e-7); lakes and structures as mode 1
};

// The per-link description of a network as a block needs it. Arrays are
// indexed by link 1..links; `printed` may be null (every channel link then
// prints its valid count); `lake_of_link` and `lake_values` may be null
// (lake links then print the missing field).
struct linknode_links {
  int links = 0;
  const int* valid = nullptr;    // nx1: nodes that hold values
  const int* printed = nullptr;  // og_nx1: nodes printed
  const int* ltype = nullptr;
  const int* lake_of_link = nullptr;
  const double* lake_values = nullptr;
  int lake_count = 0;
};

// Node values [node][link]; a node outside the array prints the missing field.
struct linknode_values {
  const array2d<double>* first = nullptr;
  const array2d<double>* second = nullptr;  // modes 1 and 2
};

// Writes one block "TS    block", one line per link and an empty line.
void write_linknode_ts(std::FILE* file, const linknode_links& net, int block, const linknode_values& values,
                       int mode);

// The channel network of a run as a block needs it.
linknode_links channel_linknode_links(const channel_record& channel);

void init_linknode_writer(linknode_writer& w);
void bind_linknode_flat(linknode_writer& w, int kind, const double* source, const int* nx1, const int* og_nx1,
                        const int* ltype, const int* lake2link, const double* lake_values, int lake_count,
                        int links, int node_stride);
void bind_linknode_rows(linknode_writer& w, int kind, const array2d<double>* source, const int* nx1,
                        const int* og_nx1, const int* ltype, const int* lake2link, const double* lake_values,
                        int lake_count, int links, int node_stride);
// Opens name + part + extension for writing; a failed open prints "Error:
// unable to open file NAME" and the run goes on. The header follows once the
// run's start is known (write_linknode_writer_header).
void open_linknode_writer(linknode_writer& w, const std::string& name, const std::string& part,
                          const std::string& extension, double factor);
void write_linknode_writer_header(linknode_writer& w, const linknode_timing& timing);
// States the blocks the writer wrote in its header's NUM_TS.
void restate_linknode_writer_count(linknode_writer& w);
// Fills the node table from the source, each value divided by the factor
// (both source kinds: a mass in g with factor 1000 is written in kg), and
// writes one block; without a file
// prints "Error writing to link/node file..." instead. The block count rises.
void write_linknode_step(linknode_writer& w);
void close_linknode_writer(linknode_writer& w);
