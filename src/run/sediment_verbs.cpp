// Set-up and event start and end of soil erosion and sediment transport in
// the driver. The set-up reads the per-cell erosion properties (a mapping
// table of the input readers) between the sediment's own steps.
#include "run/sediment_verbs.h"

#include "input/mapping_table_special.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "run/input_view_of.h"
#include "run/sediment_view_of.h"
#include "transport/chan_sed_steps.h"
#include "transport/overland_sediment.h"

namespace {

// Overland sediment classes and erosion parameters (card soil_erosion).
void init_overland_sediment(model_state& ms) {
  const sediment_view v = view_of_sediment(ms);
  if (!open_overland_sediment(v)) return;
  setup_notice(ms, "Reading sediments table from mapping table file\n");
  const int n = read_sediment_classes(v);
  if (n <= 0) return;
  setup_notice(ms, "Reading soil erosion properties table from mapping table file\n");
  if (!erosion_props_listed(v)) return;
  read_soil_erosion_table(view_of_input(ms), ms.project.mapping_table, *ms.ov_sediment, n);
  if (error_record.stop) return;
  finish_overland_sediment(v, n);
}

const setup_step sediment_setup[] = {{setup_phase::surface, init_overland_sediment}};

void sediment_start_event(model_state& ms) {
  const sediment_view v = view_of_sediment(ms);
  if (ms.project.soil_erosion) settle_overland_sediment(v);
  start_chan_sed_event(v);
}

void sediment_end_event(model_state& ms) {
  const sediment_view v = view_of_sediment(ms);
  if (ms.project.soil_erosion) end_overland_sediment_event(v);
  end_chan_sed_event(v);
}

}  // namespace

const process_verbs sediment_verbs = {"sediment",           sediment_setup,     nullptr, nullptr,
                                      sediment_start_event, sediment_end_event, nullptr, nullptr};
