// Gridded map data sets at the end of a run: the flood grid's last step and
// the closing record of every open data set.
#pragma once

struct model_state;

// The flood grid's one step (maximum flood depths) and its end record.
void write_flood_grid_final(model_state& ms);
// The end record of every open gridded data set, in the order of the map
// output cards: the integer 210 in binary form, "ENDDS\n" otherwise.
void end_map_datasets(model_state& ms);
