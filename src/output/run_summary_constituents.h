// The pieces of the end-of-run constituent summaries shared by the files
// that write them: the run's switches, the constituent names and the
// balance that every block forms.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "output/mass_balance.h"

struct summary_view;

// The switches the constituent summaries read, taken once from the run.
struct constituent_summary_switches {
  bool soil = false;         // soil constituent transport
  bool overland = false;     // overland constituent transport
  bool channel = false;      // channel constituent transport with its rows
  bool any = false;          // any constituent transport
  bool sediment = false;     // constituents bound to sediment
  bool nutrients = false;    // the nutrient module
  bool contaminants = false; // the contaminant set-up ran
  bool water_table = false, stream_loss = false, explicit_routing = false;
  bool lakes = false;        // channel-network lakes with their constituent rows
  bool lake_seepage = false; // lakes exchange with groundwater
  bool static_conc = false;  // static soil concentrations
  int first_nutrient = -1;   // smallest constituent of type 2, -1 without one
};

constituent_summary_switches summary_switches(const summary_view& v);

// Type of constituent c: 1 contaminant, 2 nutrient aquatic species, 3
// nutrient soil pool; 0 for an index without one.
int summary_type(const summary_view& v, int c);
// The contaminant's description (type 1) or the nutrient name of set 0
// (aquatic species) or 1 (soil pools) at c's place among the nutrients.
std::string summary_name(const summary_view& v, const constituent_summary_switches& s, int c, int set);


// Per constituent (1..count), the channel's and the lakes' final dissolved
// masses, the mass attached to the channels' suspended sediment and that
// attached to the lakes' sediment, suspended or settled; kg, as the summary
// gathers them.
struct constituent_final_masses {
  std::vector<double> channel, lakes, attached, lake_attached;
};

// Run total t of constituent c's channel and lake totals, kg; 0 without them.
double run_chan_total(const summary_view& v, int c, int t);

// The channel section with each constituent's lake block.
void write_run_channel_section(std::FILE* f, const summary_view& v, const constituent_summary_switches& s,
                               const constituent_final_masses& m);
