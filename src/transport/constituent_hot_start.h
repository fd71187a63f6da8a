// The constituents of a run continued from hot starts. The hot starts carry
// the water (the overland depths, the channel depths and discharges, the soil
// state); the constituent stores go in a file of their own written beside
// them, "<name>.constituents", <name> the first hot start the run writes of
// WRITE_OV_HOTSTART, WRITE_CHAN_HOTSTART (the base of the channel pair, its
// name without ".dht" or ".qht") and WRITE_SM_HOTSTART. A run that reads hot
// starts looks for it beside the first of READ_OV_HOTSTART,
// READ_CHAN_HOTSTART (the pair's base again, so that every name of the pair
// finds it) and READ_SM_HOTSTART it reads, and starts those stores
// from it: the contaminant dissolved in the overland water and held by the
// land, in the soil column's layers, dissolved in the channel nodes and in
// the lakes, the nutrient species in the overland water and the channel
// nodes, the sediment of
// every class suspended in and deposited by the overland water and the
// contaminant sorbed to that suspension, and the sand and wash load of every
// class at every channel node. The sediment of a network with erodible beds
// or channel lakes, the contaminant sorbed to the channels' sediment, the
// nutrient species in the lakes and the nutrient pools of the soil are not
// carried: those stores start afresh from their tables, and the
// run says so at set-up and in its summary's warnings, as it does for
// every store when the file is not there (a hot start of an older run).
//
// File layout (text, values in full precision; masses g, concentrations g/m3):
//   TORVA_CONSTITUENT_STATE
//   ended_at <Julian days>              the moment its run ended (a file
//                                       written before it was lacks it)
//   constituents <n> <type of each>     (1 a contaminant)
//   cells <N> layers <L>
//   overland <lines>    then lines "<c> <cell> <dissolved> <conc> <land>", for
//                       the contaminants and the nutrient species
//   soil <lines>        then lines "<c> <cell> <layer> <mass> <conc>"
//   channel <lines>     then lines "<c> <link> <node> <mass> <conc>", for the
//                       contaminants and the nutrient species
//   lakes <lines>       then lines "<c> <lake> <mass> <conc>"
//   sediment <lines> flowing <0|1>
//                       then lines "<class> <cell> <suspended> <deposited>" (m3);
//                       flowing 1 when the surface's faces carried water at
//                       the end (the overland hot start keeps no discharges)
//   sorbed <lines>      then lines "<c> <cell> <mass>": the contaminant sorbed
//                       to the cell's suspended sediment (g)
//   channel_sediment <lines>
//                       then lines "<link> <node> <sand of each sand class>
//                       <wash load of each fine class>" (m3), every node of
//                       every link; not for a network with erodible beds or
//                       channel lakes
//   end
// The sections stand when the run held the store, in this order. A file
// without the sediment section (written before the sediment was carried)
// still reads: the sediment starts afresh and the run says so.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct project_cards;
struct constituents_record;
struct channel_record;
struct constituents_view;
struct sediment_record;

// Where the file stands: its name and the card of the hot start beside
// which it stands; an empty name when the run writes (reads) no hot start.
struct constituent_state_place {
  std::string name;
  const char* card = "";
  std::string project_cards::*member = nullptr;
};
constituent_state_place constituent_state_written(const project_cards& p);
constituent_state_place constituent_state_read(const project_cards& p);

// True when the run's cards may give it contaminant stores to carry (known
// before the tables are read, for the check of the files the run writes).
bool may_carry_constituents(const project_cards& p);
// True when the run holds contaminant stores a continued run could carry.
bool holds_carried_contaminants(const constituents_record& con, const project_cards& p);
// True when the run erodes its surface into sediment classes of its own
// (SOIL_EROSION below 10), whose suspension and deposits a continued run carries.
bool carries_overland_sediment(const project_cards& p);
// True when the run carries nutrient species in its overland water.
bool holds_carried_nutrients(const constituents_record& con);
// True when the run holds any store the file carries.
bool holds_carried_constituents(const constituents_record& con, const project_cards& p);

// The contaminant c sorbed to the suspended sediment of cell j (g): the
// cell's whole mass (ov_sed_contam_mass, after the transport) less its
// dissolved mass; 0 in a channel lake's cell. The summary prints it and the
// state carries it.
double ov_sorbed_mass(const constituents_record& con, const channel_record& ch, int c, int j);

// The stores read from the file, for the set-up to start them from.
struct carried_constituents {
  std::string file;  // the file read, empty when none
  double written_at = -1.0;  // the moment its run ended (Julian days); -1 none given
  bool overland = false, soil = false, channel = false, lakes = false, sediment = false, sorbed = false,
       chan_sediment = false;
  bool surface_flowing = false;  // with the sediment
  bool overland_nutrients = false;  // the overland section holds the nutrient species too
  bool channel_nutrients = false;   // the channel section holds them too
  int cells = 0, layers = 0, lake_count = 0, sed_classes = 0;
  std::size_t node_slots = 0;  // flat channel node index extent
  // Per constituent row c and cell j at c * (cells + 1) + j; the soil
  // layers at that times (layers + 1) + k; the nodes at c * node_slots + e;
  // the lakes at c * (lake_count + 1) + L.
  std::vector<double> ov_mass, ov_conc, land_mass, soil_mass, soil_conc, node_mass, node_conc, lake_mass,
      lake_conc;
  // The overland sediment per class k and cell j at k * (cells + 1) + j, m3.
  std::vector<double> sed_suspended, sed_deposited;
  // The contaminant sorbed to the overland suspension, at cell_at(c, j), g.
  std::vector<double> sorbed_mass;
  // The channel sand (sand slots 1..nsand) and wash load (fine positions
  // 1..nfine) of the flat node e at e * (nsand + 1) + s and e * (nfine + 1) + m.
  int nsand = 0, nfine = 0;
  std::vector<double> chan_sand, chan_wash;
  std::size_t cell_at(int c, int j) const {
    return static_cast<std::size_t>(c) * static_cast<std::size_t>(cells + 1) + static_cast<std::size_t>(j);
  }
  std::size_t layer_at(int c, int j, int k) const {
    return cell_at(c, j) * static_cast<std::size_t>(layers + 1) + static_cast<std::size_t>(k);
  }
  std::size_t node_at(int c, std::size_t e) const { return static_cast<std::size_t>(c) * node_slots + e; }
  std::size_t lake_at(int c, int L) const {
    return static_cast<std::size_t>(c) * static_cast<std::size_t>(lake_count + 1) + static_cast<std::size_t>(L);
  }
};

// What the file is written from.
struct constituent_state_source {
  const constituents_record& con;
  const channel_record& ch;
  const sediment_record& sed;
  const project_cards& p;
  int cells = 0;
  bool surface_flowing = false;  // some face of the surface carries water at the end
};
// Writes the file `name` (the run's end puts it in place with the other
// hot starts), stamped with the moment `ended_at` (Julian days) its run
// ended; false when it does not open or a write fails.
bool write_constituent_state(const std::string& name, const constituent_state_source& from, double ended_at);

// Reads the file into v.constituents.carried when the run reads a hot start
// and the file is there; every line is checked whole against the run
// (counts, constituent types, cells, layers, links, nodes, lakes, values
// finite and 0 or more, each place once) and a fault stops the set-up
// naming the file and line. A missing file is no fault (see the note).
void load_constituent_state(const constituents_view& v);

// The switches that decide which stores a run holds and which hot starts it reads.
struct constituent_restart_switches {
  bool reads_surface = false;   // READ_OV_HOTSTART (or OV_INIT_DEPTH)
  bool reads_channel = false;   // READ_CHAN_HOTSTART
  bool reads_soil = false;      // READ_SM_HOTSTART
  bool erosion = false;         // SOIL_EROSION
  bool channel_sediment = false;
  bool contaminants = false;    // contaminants among the constituents
  bool channel_transport = false;  // CHAN_CON_TRANS
  bool soil_transport = false;     // SOIL_CON_TRANS
  bool sediment_contam = false;    // SEDIMENT_CONTAM
  bool nutrients = false;          // NUTRIENTS
  // The stores the constituent state file gave.
  bool carried_overland = false, carried_soil = false, carried_channel = false, carried_sediment = false;
  bool carried_sorbed = false, carried_chan_sediment = false, carried_nutrients = false;
  bool carried_channel_nutrients = false;
  bool lakes = false;  // the network has channel lakes
};

// The stores, in the balances' words, that start afresh although the run
// reads the hot start of the water holding them; empty for a run that
// reads none or carries every store it holds.
std::vector<std::string> constituent_stores_started_afresh(const constituent_restart_switches& s);

// The stores joined into one line: "a, b and c".
std::string joined_store_list(const std::vector<std::string>& stores);
