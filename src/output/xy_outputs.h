// The outer model's XY boundary outputs: the overland depth and groundwater
// head at chosen points (a point file, or the boundary cells of an inset
// model's mask) and the stream flow where the channel links cross the inset's
// boundary, one line per hydrograph time. The inset run reads them back
// (xy_records.h).
#pragma once

#include <cstdio>
#include <string>

#include "base/xy_cards.h"

struct output_view;

// Point file: a first line with the count, then x, y and an integer id per
// line. A file that ends early keeps the points it holds (one warning).
void read_xy_output_points(xy_output& x);
// Inset mask: a raster map; every active cell on its boundary becomes a point
// at its centre with the inset's own cell number as id.
void read_xy_output_mask(xy_output& x);
void add_xy_output_point(xy_output& x, double px, double py, int id);

// Reads the points, opens the overland and groundwater outputs whose arrays
// exist (a name that does not open leaves that output off), weights the
// points and writes the headers.
void setup_xy_output(xy_output& x, bool have_depth, bool have_head);
// The links crossing the inset's boundary, from the X_Y points of the channel
// input file; opens and heads the stream output. Off without routing.
void find_stream_boundary_crossings(xy_output& x, const std::string& channel_input, bool have_flow);

void write_xy_output_header(std::FILE* f, const xy_output& x);
void write_xy_stream_header(std::FILE* f, const xy_output& x);
// The set-up step setup_xy_outputs (output_steps.h) stores the outer grid,
// then runs setup_xy_output and find_stream_boundary_crossings with the
// arrays the run has (depths; heads with groundwater; flows with routing).
// One line per open output for the time (Julian days), from the run's arrays.
void write_xy_outputs(const output_view& v, double time);
