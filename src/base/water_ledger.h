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
};
// The row of the rain on the channel lakes, which the Sacramento form of the
// event balance reads by name.
inline constexpr const char* lake_rain_row = "rain on the channel lakes";

// Every form of the event balance, and the two that route channels.
inline constexpr unsigned every_event_form = event_overland | event_channel | event_sacramento;
inline constexpr unsigned channel_event_forms = event_channel | event_sacramento;

struct ledger_row {
  const char* name;
  ledger_side side;
  double value;  // m3
  unsigned blocks;
};

// One balance closed on its rows (m3; the error in percent).
struct ledger_balance {
  double in = 0.0;     // initial stores + inflows
  double out = 0.0;    // outflows + final stores
  double moved = 0.0;  // inflows + outflows + the gross rows' sizes: the water moved, the stores left out
  double error = 0.0;  // balance_percent(in - out, moved): positive when water was lost
};

class water_ledger {
 public:
  water_ledger() { rows_.reserve(48); }
  void add(const char* name, ledger_side side, double value, unsigned blocks) {
    rows_.push_back({name, side, value, blocks});
  }
  const std::vector<ledger_row>& rows() const { return rows_; }
  // The value of the row of that name in `block`; 0 when it has none.
  double value(std::string_view name, unsigned block) const;
  // The balance of `block` over its rows, summed in the order they were added.
  ledger_balance close(unsigned block) const;

 private:
  std::vector<ledger_row> rows_;
};
