// Set-up of an inset model's XY boundary points: their cells checked against
// the grid, and the stream points tied to the channel links and nodes they
// fall on.
#pragma once

struct output_view;

// Refuses an overland or groundwater point outside the watershed's cells
// (naming the file and the cell, `own_message_code`, reported). A set-up step.
void check_xy_input_points(const output_view& v);

// Attaches every stream boundary point of the XY input to a link and node:
// a point given its link and node keeps them when the network holds them
// (refused naming them otherwise); the others take the nearest node of a
// trapezoid, break-point or compound link by the node coordinates (X_Y) of
// the channel input file, the first such node among equals. False after a
// refusal (reported).
bool attach_xy_stream_points(const output_view& v);
