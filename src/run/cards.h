// The card records' set-up and release (run/cards.cpp): the driver's, since
// releasing the project cards closes the XY records' files (output/) and the
// nutrient container (transport/).
#pragma once

#include "base/cards.h"

// Every member back to its default.
void init_general_cards(general_cards& g);
// Releases what a previous use left, then every member back to its default.
void init_project_cards(project_cards& p);
// Releases the container, the sorption table, the XY records and the spare file.
void free_project_cards(project_cards& p);
// Closes the sediment output files and clears the options.
void init_sediment_options(sediment_options& s);
void close_sediment_files(sediment_options& s);
