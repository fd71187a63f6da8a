// The water ledger: every process adds its own named rows (the water a
// balance starts with, what came in, what went out, what it ends with), each
// tagged with the balances it belongs to, and every balance closes on its
// rows alone. A process brings its lines without touching a shared struct.
#pragma once

#include <string_view>
#include <vector>

enum class ledger_side {
  initial_store,  // water held at the start
  inflow,         // water that came in
  outflow,        // water that went out
  final_store,    // water held at the end
  // What came in net of what went out, for a balance that books the parts
  // as gross rows: counts in the totals, not in the water moved.
  net_inflow,
  // One part of a net row: counts in the water moved alone, by its size.
  gross,
};

// The balances a row belongs to, a bit each; a row may belong to several.
enum ledger_block : unsigned {
  event_overland = 1u << 0,    // the event without channel routing
  event_channel = 1u << 1,     // the event with channel routing
  event_sacramento = 1u << 2,  // the event with channel routing and the Sacramento zones as stores
  run_overall = 1u << 3,       // the run's overall balance
  run_surface = 1u << 4,       // the run's surface components
  run_simple_soil = 1u << 5,   // the run's soil zone of the redistribution and layered methods
  run_aquifer = 1u << 6,       // the run's aquifer
  run_olakes = 1u << 7,        // the run's overland lakes
  run_chan_lakes = 1u << 8,    // the run's perennial lakes of the channel network
  run_drains = 1u << 9,        // the run's storm-sewer drains
  sac_zones = 1u << 10,        // the run's Sacramento zones, from their depth totals (mm)
  sac_zone_volumes = 1u << 11, // the same zones from their volume totals (mm over the basin)
  // The drained column between the soil zone and the table: its water at
  // the run's start and end, which the aquifer's block prints; no balance
  // closes on it alone.
  run_drained_column = 1u << 12,
  // The balances of one constituent's mass (kg), each in its own ledger.
  mass_soil = 1u << 13,        // in the soil column
  mass_overland = 1u << 14,    // dissolved on the cells
  mass_channel = 1u << 15,     // dissolved in the channels
  mass_lakes = 1u << 16,       // dissolved in the lakes of the channel network
  mass_watershed = 1u << 17,   // in the whole watershed
  // The sediment balances (m3 of sediment), each in its own ledger.
  sediment_class = 1u << 18,   // one class eroded from the surface
  sediment_wash = 1u << 19,    // the channels' wash load
  sediment_sand = 1u << 20,    // the channels' sand
  event_richards = 1u << 21,   // the event's Richards soil columns
};

// What a ledger's rows are kept in: volumes (of water, or of sediment),
// depths over the basin, or a constituent's mass.
enum class ledger_unit { m3, mm, kg };
// The row of the rain on the channel lakes, which the Sacramento form of the
// event balance reads by name.
inline constexpr const char* lake_rain_row = "rain on the channel lakes";

// The rows of the run's ledger that the run summary prints by name, and the
// blocks they are read in.
namespace run_row {
inline constexpr const char* surface_start = "surface water at the start";
inline constexpr const char* olakes_start = "overland lakes at the start";
inline constexpr const char* channels_start = "channel water at the start";
inline constexpr const char* soil_start = "soil water at the start";
inline constexpr const char* groundwater_start = "groundwater at the start";
inline constexpr const char* lakes_start = "perennial lakes at the start";
inline constexpr const char* snow_start = "snow at the start";
inline constexpr const char* channels_end = "channel water at the end";
inline constexpr const char* surface_end = "surface water at the end";
inline constexpr const char* olakes_end = "overland lakes at the end";
inline constexpr const char* soil_end = "soil water at the end";
inline constexpr const char* groundwater_end = "groundwater at the end";
inline constexpr const char* snow_end = "snow at the end";
inline constexpr const char* lakes_end = "perennial lakes at the end";
inline constexpr const char* drains_start = "drain water at the start";
inline constexpr const char* drains_end = "drain water at the end";
inline constexpr const char* in_transit = "in transit to groundwater";
inline constexpr const char* in_transit_start = "in transit to groundwater at the start";
inline constexpr const char* boundary_loss = "overland boundaries, out less in";
inline constexpr const char* olakes_in = "flow into the overland lakes";
inline constexpr const char* olakes_out = "flow from the overland lakes";
inline constexpr const char* drained_start = "drained column at the start";
inline constexpr const char* drained_end = "drained column at the end";
}  // namespace run_row

// Every form of the event balance, and the two that route channels.
inline constexpr unsigned every_event_form = event_overland | event_channel | event_sacramento;
inline constexpr unsigned channel_event_forms = event_channel | event_sacramento;

struct ledger_row {
  const char* name;
  ledger_side side;
  double value;  // in the ledger's unit
  unsigned blocks;
};

// One balance closed on its rows (the ledger's unit; the error in percent).
struct ledger_balance {
  double in = 0.0;     // initial stores + inflows
  double out = 0.0;    // outflows + final stores
  double moved = 0.0;  // the sizes of the inflows, outflows and gross rows: the water moved, the stores left out
  double error = 0.0;  // balance_percent(in - out, moved): positive when water was lost
  // What the block leaves unaccounted for, in - out, summed row by row in
  // the order the rows were added (the residual lines print it): positive
  // when water was lost.
  double residual = 0.0;
};

class water_ledger;
// A constituent's mass is booked in the same rows, in kg.
using mass_ledger = water_ledger;

class water_ledger {
 public:
  explicit water_ledger(ledger_unit unit = ledger_unit::m3) : unit_(unit) { rows_.reserve(48); }
  ledger_unit unit() const { return unit_; }
  void add(const char* name, ledger_side side, double value, unsigned blocks) {
    rows_.push_back({name, side, value, blocks});
  }
  const std::vector<ledger_row>& rows() const { return rows_; }
  // The value of the row of that name in `block`; 0 when it has none.
  double value(std::string_view name, unsigned block) const;
  // The balance of `block` over its rows, summed in the order they were added.
  ledger_balance close(unsigned block) const;

 private:
  ledger_unit unit_;
  std::vector<ledger_row> rows_;
};
