// The verbs every process offers the run driver, and the table of processes
// that the set-up, the clock set-up, the event start and the event end walk
// in order. A verb does its work only when its process is on; a null verb is
// skipped.
#pragma once

#include <span>

struct model_state;
class water_ledger;

// The moments of set-up at which the processes do their own set-up, in the
// order the driver's set-up sequence reaches them. At each, the driver walks
// the process table and runs every step of that phase, row by row.
enum class setup_phase {
  ground,         // after the grid: dikes, wetlands, boundaries, canopy, soils, aquifer
  surface,        // then lakes, retention, roughness, constituents, output locations
  initial_water,  // the water the cells start with: surface, soil hot start, nutrient stores
  networks,       // the channel and sewer networks and what joins them
  outputs,        // output files and headers, before the cell connectivity
  events,         // after the slopes: the precipitation events, the soil state
  exchange,       // once the events are known: channel inflows, exchange maps, XY outputs, calibration
  volumes,        // the initial volumes, once the channel inputs are in
};

// One set-up step of a process: what it does at one phase.
struct setup_step {
  setup_phase phase;
  void (*run)(model_state&);
};

// What the clock set-up at the end of set-up hands every process.
struct clock_setup_context {
  double now = 0.0;          // current time, Julian days
  bool long_term = false;
  bool dated = false;        // a long-term run with a start date
  bool dry_start = false;    // a long-term run that starts dry waits for the first event
  bool rux_event = false;    // a RUX run of one given event
  double first_start = 0.0;  // start of the first event (now when there is none)
  double dated_start = 0.0;  // start of the first event after the start date
};

// What the event start hands every process for its clocks.
struct event_clock_context {
  double now = 0.0;       // current time, Julian days
  double ov_days = 0.0;   // the overland interval, days
};

struct process_verbs {
  const char* name;
  // Set-up: the process's steps, each at its phase; a process lists them in
  // the order they run.
  std::span<const setup_step> setup;
  // Clock set-up at the end of set-up: every clock of the process starts
  // never due; the process starts those it runs.
  void (*clock_setup)(model_state&, const clock_setup_context&);
  // At the start of an event: its clocks back in step with the overland clock.
  void (*event_clocks)(model_state&, const event_clock_context&);
  // At the start of an event, after every process's clocks: the event's
  // totals cleared, snapshots of the run totals, the initial stores.
  void (*start_event)(model_state&);
  // At the end of an event: final stores and the event's share of the run totals.
  void (*end_event)(model_state&);
  // The process's rows of the event's water ledger.
  void (*budget_lines)(const model_state&, water_ledger&);
  // At the run's end: the process's rows of the run's water ledger, its
  // stores at the run's start and end and its run totals.
  void (*run_budget_lines)(const model_state&, water_ledger&);
};

