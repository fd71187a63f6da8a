/*
 * Sends one interval of overland flow to one of four routing functions: the scheme is settled
 * first, and only the explicit scheme is then split by the lakes beside it.
 */
#include "surface/overland_dispatch.h"

#include "surface/overland_view.h"
#include "surface/ade_routing.h"
#include "surface/chan_lake_routing.h"
#include "surface/explicit_lakes.h"
#include "surface/explicit_routing.h"

overland_scheme overland_scheme_of(const overland_view& v) {
  switch (v.project.overtype) {
    case static_cast<int>(overland_scheme::explicit_faces): return overland_scheme::explicit_faces;
    case static_cast<int>(overland_scheme::ade_pc): return overland_scheme::ade_pc;
    default: return overland_scheme::ade;
  }
}

lake_kind overland_lakes_of(const overland_view& v) {
  if (v.channel.chan_lakes_on) return lake_kind::channel;
  // Entry 0 of olakes is unused, so a size of 1 means no lake.
  if (v.project.overland_lake_map_on && v.olake.olakes.size() > 1 && v.olake.oland_lake_new) return lake_kind::overland;
  return lake_kind::none;
}

double route_overland(const overland_view& v, double dt) {
  // ADE and ADE-PC share one function and leave here before the lakes are looked at.
  if (overland_scheme_of(v) != overland_scheme::explicit_faces) return route_overland_ade(v, dt);
  switch (overland_lakes_of(v)) {
    case lake_kind::channel: return route_overland_explicit_chan_lakes(v, dt);
    case lake_kind::overland: return route_overland_explicit_olakes(v, dt);
    case lake_kind::none: break;
  }
  return route_overland_explicit(v, dt);
}
