// The hydrograph file of the pre- and post-processor (card kep_hydro),
// written at the end of a run from the outlet and location hydrographs.
#pragma once

struct model_state;

// Makes the outlet (and location) hydrograph files readable, opens the
// kep_hydro file and writes it; prints the abort message when a file cannot
// be opened and lets the run go on.
void write_kep_step(model_state& ms);
