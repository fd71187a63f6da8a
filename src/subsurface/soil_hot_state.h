// The soil's state file of a soil-moisture hot start: what one surface water
// content per cell cannot describe, written beside the hot-start map (the
// map's name + ".state") at a run's end and read back with the map by the
// next run, so that it goes on as if the run had not stopped. Per
// infiltration method it holds the state the method keeps between steps:
// plain Green-Ampt its initial content and the event's infiltration behind
// the fronts (over the aquifer with what of it passed into the aquifer);
// the soil-zone methods their contents and the zone's depth and stores, with
// the infiltration the zone has not yet taken, and the wetted profile
// (redistribution: its contents, the pulse, the step markers and the event's
// step counter; layered soils: the wetting front's depth and the event's
// infiltration); Richards every node of the columns with each column's
// sub-step and top boundary. Every method also carries whether the water
// table's return to the surface is switched on. The file names the method,
// whether the aquifer was simulated and the grid, and a run with another of
// them is refused at set-up. After the rows, the values behind the maps that
// run wrote with six decimals (the surface depths of its WRITE_OV_HOTSTART
// map, the heads of its aquifer's hotstart_file) in full, which the next run
// takes where its maps give them; then how the run ended: the event it was
// in, its time and process clocks, and where its passes counted from and how
// many it made ("pass_origin"), so that a run starting where it ended counts
// on from there; over the aquifer whether its water table had reached the
// ground; in a long-term run the potential evapotranspiration of the
// weather hour in force, as that hour's step computed it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/clock.h"
#include "base/run_clock.h"

struct grid_record;
struct groundwater_record;
struct soil_record;
struct soil_view;
struct subsurface_setup_view;

// The process clocks the state file carries, as the run that wrote it left
// them, so that a long-term run started where it ended goes on with them:
// what ran between its events runs on, what waited for the next event
// waits. In this order, named in the file as carried_clock_name gives. The
// weather clock (a long-term run's hourly step, which also evaporates the
// channel lakes) and the channel routing's come last; a file written before
// they were lacks them.
enum class carried_clock { overland, infiltration, evapotranspiration, groundwater, weather, channel, count };
inline constexpr std::size_t carried_clock_count = static_cast<std::size_t>(carried_clock::count);
using carried_clocks = std::array<process_clock, carried_clock_count>;
const char* carried_clock_name(carried_clock c);

// How the writing run ended: the event it was in (0: between events), its
// time (Julian) and its process clocks, the origin its passes counted from
// with the passes it made to its end, and the surface depths (m) it left.
struct hot_run_end {
  int open_event = 0;
  double ended_at = -1.0;
  carried_clocks clocks{};
  pass_origin passes;
  const array1d<double>* surface_depth = nullptr;
};

// The state read at set-up, until the run's starting state takes its stores.
struct soil_hot_state {
  bool pending = false;  // read, stores not yet placed
  // Read from a run over a simulated aquifer: the heads that run left (its
  // hotstart_file) go on where it left them, above the ground too.
  bool over_aquifer = false;
  // The methods with wetting fronts: the fronts and profiles the file gave go
  // on through the event the run starts with rather than starting afresh
  // (plain Green-Ampt over the aquifer: draining) at its start;
  // `carried_volume` (m3) is their infiltration, none of that event's.
  bool fronts_pending = false;
  // Richards: the columns' step state read goes on through the run's first
  // event, placed again after that event's start has set it afresh.
  bool columns_pending = false;
  double carried_volume = 0.0;
  // Over a simulated aquifer, what the soil had handed to the aquifer (or
  // taken from it) that the aquifer had not yet taken at the writing run's
  // end, per cell [0..N]: the recharge (cm), the water the table displaced
  // to the surface (m) and the soil zone's exchange with the table (cm). The
  // aquifer takes it at its first step; `transit_volume` (m3) is its water,
  // the run's starting water in transit.
  std::vector<double> transit_recharge, transit_surface_out, transit_table;
  // What the streams, the channel lakes and the tile drains took from the
  // aquifer (m3, below 0: gave it) that the aquifer had not yet taken, per
  // cell [0..N]; placed with the exchanges at set-up's volumes
  // (place_exchange_transit). `transit_line`: the block's first line.
  std::vector<double> transit_streams, transit_lakes, transit_tiles;
  int transit_line = 0;
  // Of the streams' and lakes' part (m3): what the aquifer gave them, and
  // what it took from them, which the surface's balance booked in the run
  // that wrote the file.
  double seepage_given = 0.0, seepage_taken = 0.0;
  double transit_volume = 0.0;
  double transit_recharge_volume = 0.0;  // m3, of it the recharge
  // The event's step counter the profiles' markers count in (0: none read).
  int event_steps = 0;
  // How the writing run ended: in event `open_event` of the precipitation
  // file (its number, from 1), which a long-term run started where it ended
  // goes on with; 0 between events (or a file written before the line was).
  int open_event = 0;
  // When it ended and its process clocks, when the file gives them.
  bool clocks_read = false;
  bool weather_clock_read = false;  // the weather clock among them
  bool channel_clock_read = false;  // the channel routing's among them
  double ended_at = -1.0;
  carried_clocks clocks{};
  // Where the writing run's passes counted from, and the passes it made to
  // its end: the origin of a run that starts there (a file without the
  // pass_origin line leaves the run on its own start).
  bool origin_read = false;
  pass_origin origin;
  // The line order the aquifer's next sweeps under the Richards columns
  // take (1 first to last, 2 last to first; 0: a file without the line).
  int sweep_order = 0;
  // Over a simulated aquifer, whether the writing run's water table had
  // reached the ground in some cell (1) or not (0); -1: a file without the
  // line. A run that goes on from it keeps the surface and the soil running
  // between events as the writing run would have.
  int table_reached_ground = -1;
  // A long-term run's potential evapotranspiration of the weather hour in
  // force at the writing run's end, per cell [0..N] (cm/s; empty: a file
  // without the block), as that hour's step computed it from the surface
  // at the hour's start. A run that starts within that hour takes these
  // rates rather than computing them again from its own start's surface.
  std::vector<double> hour_pet_rate, hour_et_demand_rate;
  // The surface depths (m) and, over a simulated aquifer, the heads (m) the
  // writing run ended with, in full, per cell [0..N] (empty: none read).
  std::vector<double> surface_depth_in_full, heads_in_full;
  // The water contents the soil-moisture map beside it rounds, in full (a
  // file written before they were: empty), and the block's first line.
  std::vector<double> moisture_in_full;
  int in_full_line = 0;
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
// method.
bool soil_hot_state_written(const soil_record& soil, const groundwater_record& gw);

// What the aquifer's exchanges with the other processes hold for its next
// step, per cell [0..N] (m3, taken from the aquifer): the streams' seepage
// (with channel routing), the channel lakes' seepage, and the tile drains'
// water the storm sewer took, which joins the aquifer's tile volumes before
// its step. Null where the run has no such exchange.
struct exchange_transit {
  const array1d<double>* streams = nullptr;
  const array1d<double>* lakes = nullptr;
  const array1d<double>* tiles_waiting = nullptr;
};

// Writes the state file beside the map `map_name` (card write_sm_hotstart)
// when soil_hot_state_written; false when it could not be opened or a write
// of it failed.
// `end`: how the run ended (the event it was in, event_open_at_run_end; its
// time, clocks and passes; the surface depths and the aquifer's heads in
// full); `exchanges`: the water in transit between the aquifer and the
// streams, lakes and tile drains, written with the soil's.
bool write_soil_hot_state(const std::string& map_name, const soil_record& soil, const groundwater_record& gw,
                          const grid_record& grid, double gridsize, const hot_run_end& end,
                          const exchange_transit& exchanges);

// Reads the state file of the map `map_name` (card read_sm_hotstart) and
// places the method's contents (the initial content, the layers' contents,
// the Richards columns); the rest waits for restore_soil_hot_stores. Over
// a simulated aquifer a block of the water in transit to it follows the
// rows, one row per cell. A
// missing file (where the method needs one), another method, aquifer or grid,
// a line that does not read whole or a value outside its range stops the
// set-up naming the file. True when the map alone serves (plain Green-Ampt
// without the aquifer and no state file: a user's own moisture map, the
// initial content with fresh fronts) or the state was read.
bool load_soil_hot_state(const subsurface_setup_view& v, const std::string& map_name);

// The run's starting state takes the state read (the contents again, over
// what the zone's set-up made of them; the event's infiltration and what
// passed the fronts; the zone's stores and the infiltration it has not
// taken; the profiles and fronts; the run's switches), after the zone was
// laid out on this run's water table and before the starting volumes are
// taken; the water in transit to the aquifer goes back where the aquifer's
// next step takes it. A zone whose depth on this run's
// table differs from the one written stops the set-up naming the cell.
void restore_soil_hot_stores(const soil_view& v);

// Before the run's starting state is built: this run's surface depth
// (READ_OV_HOTSTART) and heads (WATER_TABLE over a simulated aquifer) are the
// six-decimal values of the ones the state file holds in full, and take the
// full values, as the run that wrote them had them. A value the map gives
// otherwise (a map of another moment, or of the user's own) stops the
// set-up naming the state file's line, the map, the cell and the moment
// the state file was written at; a surface the card INIT_ELEV_HEAD raised
// stays as it is.
void place_map_values_in_full(const soil_view& v);

// At an event's start: true on the event an event run starts with when its
// hot start carried wetting fronts (Green-Ampt, redistribution, layered soils);
// that event goes on from them (the event start leaves them as they are, the
// redistribution's step counter goes on from the one read), as the run that
// wrote them would have. False at any other event start (a later one, or
// any of a long-term run, whose runs end after their last event: the method
// starts it afresh as every event), which clears the carried volume.
bool continue_hot_fronts(const soil_view& v);

// After the start of the event an event run starts with: the Richards columns' step
// state the hot start carried (sub-step, top flux and boundary), which the
// event start set afresh, as the run that wrote it had them.
void resume_hot_columns(const soil_view& v);

// At set-up's volumes, once the exchanges are sized: the water the hot start
// held in transit between the aquifer and the streams, lakes and tile drains
// goes back where the aquifer's first step takes it, and into the run's
// starting water in transit. A volume for an exchange this run lacks stops
// the set-up naming the file, its line and the cell; false then (the lakes'
// volumes need `lakes_seep`: channel lakes with seepage, MLAKE).
bool place_exchange_transit(soil_hot_state& state, groundwater_record& gw, int cells, bool lakes_seep);
