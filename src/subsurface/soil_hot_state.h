// The soil's state file of a soil-moisture hot start: what one surface water
// content per cell cannot describe, written beside the hot-start map (the
// map's name + ".state") at a run's end and read back with the map by the
// next run. Per infiltration method it holds the water the soil carries:
// plain Green-Ampt its initial content and the event's infiltration with
// what of it passed into the aquifer (the water held above the fronts); the
// soil-zone methods their contents and the zone's depth and stores, with the
// infiltration the zone has not yet taken; Richards every node of the
// columns. The file names the method, whether the aquifer was simulated and
// the grid, and a run with another of them is refused at set-up.
#pragma once

#include <string>
#include <vector>

struct grid_record;
struct groundwater_record;
struct soil_record;
struct soil_view;
struct subsurface_setup_view;

// The state read at set-up, until the run's starting state takes its stores.
struct soil_hot_state {
  bool pending = false;  // read, stores not yet placed
  // Read from a run over a simulated aquifer: the heads that run left (its
  // hotstart_file) go on where it left them, above the ground too.
  bool over_aquifer = false;
  // Plain Green-Ampt over the aquifer: the wetted profiles the file gave go
  // on through the event the run starts with rather than draining at its
  // start; `carried_volume` (m3) is their infiltration, none of that event's.
  bool fronts_pending = false;
  double carried_volume = 0.0;
  // Over a simulated aquifer, what the soil had handed to the aquifer (or
  // taken from it) that the aquifer had not yet taken at the writing run's
  // end, per cell [0..N]: the recharge (cm), the water the table displaced
  // to the surface (m) and the soil zone's exchange with the table (cm). The
  // aquifer takes it at its first step; `transit_volume` (m3) is its water,
  // the run's starting water in transit.
  std::vector<double> transit_recharge, transit_surface_out, transit_table;
  double transit_volume = 0.0;
  double transit_recharge_volume = 0.0;  // m3, of it the recharge
  std::string file;      // the state file's name, for messages
  std::vector<std::string> fields;
  // One row per cell [0..N] (row 0 empty): the fields' values in order; the
  // Richards rows: node count, nodes written, then per node its thickness,
  // content and head.
  std::vector<std::vector<double>> cells;
};

// The state file of a hot-start map: "<map>.state".
std::string soil_state_file_name(const std::string& map_name);

// True when a run writes the state file with its map: with an infiltration
// method, the plain Green-Ampt method only over a simulated aquifer (without
// it the method's soil is no store and the map describes its state).
bool soil_hot_state_written(const soil_record& soil, const groundwater_record& gw);

// Writes the state file beside the map `map_name` (card write_sm_hotstart)
// when soil_hot_state_written; false when it could not be opened.
bool write_soil_hot_state(const std::string& map_name, const soil_record& soil, const groundwater_record& gw,
                          const grid_record& grid, double gridsize);

// Reads the state file of the map `map_name` (card read_sm_hotstart) and
// places the method's contents (the initial content, the layers' contents,
// the Richards columns); the stores wait for restore_soil_hot_stores. Over
// a simulated aquifer a block of the water in transit to it follows the
// rows, one row per cell. A
// missing file (where the method needs one), another method, aquifer or grid,
// or a line that does not read whole stops the set-up naming the file. True
// when the map alone serves (plain Green-Ampt without the aquifer and no
// state file) or the state was read.
bool load_soil_hot_state(const subsurface_setup_view& v, const std::string& map_name);

// The run's starting state takes the stores read (the event's infiltration
// and what passed the fronts; the zone's stores and the infiltration it has
// not taken), after the zone was laid out on this run's water table and
// before the starting volumes are taken; the water in transit to the
// aquifer goes back where the aquifer's next step takes it. A zone whose
// depth on this run's table differs from the one written stops the set-up
// naming the cell.
void restore_soil_hot_stores(const soil_view& v);

// At an event's start: true on the event a run starts with when its hot
// start carried plain Green-Ampt's wetted profiles over the aquifer; that
// event goes on from them (the event start leaves them as they are), as the
// run that wrote them would have. False at any other event start (one that
// starts after the run's first pass drains them as every event does), which
// clears the carried volume.
bool continue_hot_fronts(const soil_view& v);
