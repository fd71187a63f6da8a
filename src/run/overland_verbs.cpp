// The overland flow's and the overland lakes' verbs and time-loop steps in
// the driver: adapters that build the overland set-up view for their set-up
// readers and the overland view for the rest, and call the surface.
#include "run/overland_verbs.h"

#include "run/overland_setup_view_of.h"
#include "run/overland_view_of.h"
#include "surface/olake_extent.h"
#include "surface/olake_inputs.h"
#include "surface/overland_events.h"
#include "surface/overland_inputs.h"
#include "surface/overland_step.h"
#include "surface/surface_steps.h"

namespace {

using enum setup_phase;

// A set-up reader of the surface run on the set-up view of the run.
template <void (*reader)(const overland_setup_view&)>
void on_setup_view(model_state& ms) {
  reader(view_of_overland_setup(ms));
}

// The cell properties are read in two rounds; the overland lakes read their
// map between them.
const setup_step overland_setup[] = {
    {ground, on_setup_view<read_dike_map>},
    {ground, on_setup_view<read_wetlands>},
    {ground, on_setup_view<read_ov_boundary>},
    {ground, on_setup_view<read_interception>},
    {surface, on_setup_view<read_retention>},
    {surface, on_setup_view<read_roughness>},
    {initial_water, on_setup_view<init_surface_water>},
    {volumes, on_setup_view<init_ov_volume>},
};

const setup_step olake_setup[] = {{surface, on_setup_view<read_olake_map>}};

void clock_setup(model_state& ms, const clock_setup_context& c) { overland_clock_setup(view_of_overland(ms), c); }

void event_clocks(model_state& ms, const event_clock_context& c) { overland_event_clocks(ms, c); }

// The water left on the surface starts the event's rain count when the
// overland says it counts (the precipitation's start verb ran before).
void start_surface_event(model_state& ms) {
  if (!overland_start_event(view_of_overland(ms))) return;
  ms.first_rain_pending = 0;
  ms.step_rain_sum = ms.vol_init_ov;
}

void end_surface_event(model_state& ms) { overland_end_event(view_of_overland(ms)); }

void surface_budget_lines(const model_state& ms, water_ledger& ledger) { overland_budget(ms, ledger); }

surface_run_context surface_run_of(const model_state& ms) {
  return {ms, ms.project, ms.num_cells, ms.gridsize * ms.gridsize};
}

void surface_run_lines(const model_state& ms, water_ledger& ledger) {
  overland_run_budget(ms, ms, surface_run_of(ms), ledger);
}

void lake_run_lines(const model_state& ms, water_ledger& ledger) {
  olake_run_budget(ms, ms, surface_run_of(ms), ledger);
}

void start_lake_event(model_state& ms) { olake_start_event(ms); }

}  // namespace

const process_verbs overland_verbs = {"overland flow",     overland_setup,      clock_setup,         event_clocks,
                                      start_surface_event, end_surface_event, surface_budget_lines,
                                      surface_run_lines};
const process_verbs olake_verbs = {"overland lakes", olake_setup, nullptr,        nullptr,
                                   start_lake_event, nullptr,     nullptr,        lake_run_lines};

void overland_step(model_state& ms) { overland_step(view_of_overland(ms)); }

void olake_step(model_state& ms) { olake_step(view_of_overland(ms)); }

bool overland_routes_now(model_state& ms) { return overland_routes_now(view_of_overland(ms)); }

void ov_point_source_step(model_state& ms) { ov_point_source_step(view_of_overland(ms)); }
