// The table of infiltration methods: one row per method, in the order of
// their card values (no card: no_infiltration, in the header). A new method is a value of infil_type, a row here, its
// card in the card table and its own code.
#include "subsurface/infil_method.h"

#include "subsurface/infil_event_hooks.h"
#include "subsurface/infiltration_methods.h"
#include "subsurface/richards_events.h"

namespace {

// A field a row leaves out keeps its default from the header, false or null, so callers must test
// a hook before calling it, as infiltration_step does with step. Designated initializers have to
// follow the member order of infil_method. A row with soil_zone also sets zone and
// surface_restart; the Richards row sets profile instead.
const infil_method rows[] = {
    {.type = infil_type::green_ampt,
     .card = "GREEN_AMPT",
     .name = "Green-Ampt infiltration",
     .summary_line = "Green & Ampt infiltration.\n",
     .green_ampt_maps = true,
     .step = green_ampt_step,
     .hot_start = green_ampt_hot_start,
     .init_volume = green_ampt_init_volume,
     .start_event = green_ampt_start_event,
     .end_event = green_ampt_end_event},
    {.type = infil_type::redist,
     .card = "INF_REDIST",
     .name = "Green-Ampt infiltration with redistribution",
     .summary_line = "Infiltration with redistribution.\n",
     .green_ampt_maps = true,
     .pore_maps = true,
     .soil_zone = true,
     .keeps_soil_water = true,
     .zone = &redistribution_zone,
     .step = redistribution_step,
     .hot_start = redistribution_hot_start,
     .init_state = redistribution_init_state,
     .start_event = redistribution_start_event,
     .end_event = end_event_at_surface,
     .surface_restart = redistribution_surface_restart},
    {.type = infil_type::layered,
     .card = "INF_LAYERED_SOIL",
     .name = "Green-Ampt infiltration through layered soils",
     .summary_line = "G&A Infiltration through layered soils.\n",
     .soil_types = true,
     .soil_zone = true,
     .keeps_soil_water = true,
     .zone = &layered_zone,
     .step = layered_step,
     .hot_start = layered_hot_start,
     .init_state = layered_init_state,
     .start_event = layered_start_event,
     .end_event = end_event_at_surface,
     .surface_restart = layered_surface_restart},
    {.type = infil_type::richards,
     .card = "INF_RICHARDS",
     .name = "Richards infiltration",
     .summary_line = "Infiltration by Richards Eq.\n",
     .soil_types = true,
     .profile = true,
     .keeps_soil_water = true,
     .step = richards_step,
     .hot_start = richards_hot_start,
     .init_state = richards_init_state,
     .init_volume = richards_init_volume,
     .start_event = start_richards_event,
     .end_event = end_richards_event},
};

}  // namespace

// Going through int lets both lookups share one search; infil_type::none becomes 0, which no row
// carries.
const infil_method& infil_method_of(infil_type type) { return infil_method_of(static_cast<int>(type)); }

// The search compares each row's type, not its position, so card value 3 finds the layered row
// wherever it stands. The reference is to a static row and stays valid for the whole run, so the
// soil record can keep a pointer to it.
const infil_method& infil_method_of(int card_value) {
  for (const infil_method& m : rows)
    if (static_cast<int>(m.type) == card_value) return m;
  // Its step hook is null, so infiltration_step then runs no method and goes straight to booking
  // the totals.
  return no_infiltration;
}

// The span takes its length from the array, so an added row is included without further change.
std::span<const infil_method> infil_methods() { return rows; }
