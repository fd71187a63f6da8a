#include "surface/overland_dispatch.h"

#include "run/model_state.h"
#include "surface/ade_routing.h"
#include "surface/chan_lake_routing.h"
#include "surface/explicit_lakes.h"
#include "surface/explicit_routing.h"

overland_scheme overland_scheme_of(const model_state& ms) {
  switch (ms.project.overtype) {
    case static_cast<int>(overland_scheme::explicit_faces): return overland_scheme::explicit_faces;
    case static_cast<int>(overland_scheme::ade_pc): return overland_scheme::ade_pc;
    default: return overland_scheme::ade;
  }
}

lake_kind overland_lakes_of(const model_state& ms) {
  if (ms.chan_lakes_on) return lake_kind::channel;
  if (ms.project.overland_lake_map_on && ms.olakes.size() > 1 && ms.oland_lake_new) return lake_kind::overland;
  return lake_kind::none;
}

double route_overland(model_state& ms, double dt) {
  if (overland_scheme_of(ms) != overland_scheme::explicit_faces) return route_overland_ade(ms, dt);
  switch (overland_lakes_of(ms)) {
    case lake_kind::channel: return route_overland_explicit_chan_lakes(ms, dt);
    case lake_kind::overland: return route_overland_explicit_olakes(ms, dt);
    case lake_kind::none: break;
  }
  return route_overland_explicit(ms, dt);
}
