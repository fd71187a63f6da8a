// The hydrograph file of the pre- and post-processor (card kep_hydro),
// written at the end of a run from the outlet and location hydrographs.
//
// Layout: "TORVANA_KEP_HYDROGRAPH_FILE"; five integer lines (the location
// count L, the start date as YYYYMMDD, the start time as hhmm, the hydrograph
// interval in time steps, the outlet line count C); L name lines "link %d
// node %d"; the outlet discharges "%11.4lf", ten to a line with one blank
// between values; then per location "\n" and its discharges laid out alike.
#pragma once

#include <span>

struct file_handle;
struct output_view;

struct kep_header {
  int start_date = 0;  // year x 10000 + month x 100 + day
  int start_time = 0;  // hour x 100 (+ minute)
  int hyd_freq = 0;    // hydrograph interval in time steps
  int count = 0;       // outlet hydrograph lines written by the run
};

// A hydrograph location, named by its channel link and node.
struct kep_location {
  int link = 0, node = 0;
};

// Writes the file from the outlet hydrograph (open for reading, lines of a
// time and a discharge) and, when `location_file` is open, the location
// hydrograph (rows of a time and one value per location of `locations`).
// A short outlet or location file leaves the missing values out: nothing is
// written in their place. Neither input is closed here.
void write_kep_hydrograph_file(file_handle& outlet_file, file_handle& kep_file, file_handle& location_file,
                               const kep_header& header, std::span<const kep_location> locations);

// Makes the outlet (and location) hydrograph files readable, opens the
// kep_hydro file and writes it; prints the abort message when a file cannot
// be opened, stores the failure (the run exits non-zero) and lets the
// remaining end-of-run outputs go on.
void write_kep_step(const output_view& v);
