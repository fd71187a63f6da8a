// The dike low spots checked against the grid they lie on: each spot must lie
// inside the grid on a cell with a dike, cross that dike (not run along it)
// toward a cell of the watershed that carries the facing dike, and have a
// crest no lower than the ground on either side.
//
// Side codes, shared with the dike map and the low-spot file: 1 top
// (abovecon), 2 right (rightcon), 4 bottom (belowcon), 8 left (leftcon).
#pragma once

#include <string>

struct grid_record;
struct overland_record;

// Checks the low spots 1..low_spot_count of `overland` in file order against
// the grid's neighbour tables, the dike map and the elevations, clearing each
// spot's flow. Returns the lines that explain the first failing spot, or an
// empty text when every spot passes; `lowspot_file` names the file in them.
// Prints nothing.
std::string check_low_spots(overland_record& overland, const grid_record& grid, const std::string& lowspot_file);
