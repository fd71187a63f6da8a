// The infiltration methods: one enum and one row per method, listed in
// subsurface/infil_methods.cpp. A row says what the method reads at set-up,
// what it keeps between steps and events, and holds its hooks; code elsewhere
// asks the row (`soil.infil->soil_zone`) or compares its type, never a card
// number. The soil record points at the chosen row (`soil_record::infil`);
// without an infiltration card it points at `no_infiltration`.
#pragma once

#include <cstddef>
#include <span>

struct soil_view;
struct soil_zone_layout;
struct subsurface_setup_view;

// The value the method's card stores in general_cards::infil_method (the card
// table's flag value; a test holds the two together).
enum class infil_type : int { none = 0, green_ampt = 1, redist = 2, layered = 3, richards = 4 };

struct infil_method {
  infil_type type = infil_type::none;
  const char* card = "";          // the project card that chooses it
  const char* name = "";          // in messages: "<name> (card <card>) needs ..."
  const char* summary_line = "";  // its line in the event summary
  // What it reads at set-up.
  bool green_ampt_maps = false;  // per cell: conductivity, capillary head, porosity, initial water content
  bool pore_maps = false;        // per cell: also the pore-size index and the residual water content
  bool soil_types = false;       // a table of soil types in place of the cell maps
  // What it keeps.
  bool soil_zone = false;  // a soil-moisture zone of two layers: evapotranspiration draws from it, it drains
                           // to the water table, its layers' water contents are the moisture outputs
  bool profile = false;    // a column of nodes per cell: the moisture outputs and the soil balance read it
  bool keeps_soil_water = false;  // the soil water carries over from event to event (zone or column)
  // How its soil zone lies in a cell (subsurface/soil_zone_layout.h): the
  // zone's parts and soils, the method's contents, the stores; null without a
  // zone. The zone's set-up, the aquifer's soil zone and evapotranspiration
  // read it.
  const soil_zone_layout* zone = nullptr;
  // Hooks; null for none.
  // One infiltration step over the cells, dt seconds.
  void (*step)(const soil_view&, double dt) = nullptr;
  // The hot-start water content of the cell's surface (card read_sm_hotstart).
  void (*hot_start)(const subsurface_setup_view&, std::size_t cell, double theta) = nullptr;
  // The run's starting state of the method: after the initial moisture is
  // settled, before the infiltration totals are cleared and the soil zone is
  // set up.
  void (*init_state)(const soil_view&) = nullptr;
  // The method's water at the run's start, in the starting volumes (area: a
  // cell's, m2).
  void (*init_volume)(const soil_view&, double area) = nullptr;
  // An event's start: the method's state afresh and the basin-average soil
  // water at the start (init_soil_water). It sees the last event's state: the
  // event's infiltration (cum_inf, cum_inf_old) is cleared after it.
  void (*start_event)(const soil_view&) = nullptr;
  // An event's end: the method's part of the event balance and the
  // basin-average soil water at the end (final_soil_water).
  void (*end_event)(const soil_view&) = nullptr;
  // The water table has reached the ground: the method's state restarted from
  // the soil zone; true when it was.
  bool (*surface_restart)(const soil_view&) = nullptr;
};

inline constexpr infil_method no_infiltration{};

// The row of a method; the card value of an unknown method gives no_infiltration.
const infil_method& infil_method_of(infil_type type);
const infil_method& infil_method_of(int card_value);
// The methods' rows, without no_infiltration.
std::span<const infil_method> infil_methods();
