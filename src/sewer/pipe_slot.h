// A closed pipe carries pressurised flow through a narrow slot above its
// crown: the free-surface equations then hold for a surcharged pipe, its head
// standing in the slot, and the water a rising head stores is the slot's
// small volume. The slot is as wide as the pipe's top width where that is
// wider, so the storage width never falls to 0 near the crown.
#pragma once

#include "sewer/pipe_hydraulics.h"

// Width of the slot above the crown of a pipe of height dia (m).
inline constexpr double slot_share = 0.01;
inline double slot_width(double dia) { return slot_share * dia; }

struct slot_geometry {
  double area = 0.0;        // water held per metre of pipe, slot included (m2)
  double flow_area = 0.0;   // area that carries the flow: at most the full section (m2)
  double wet_per = 0.0;     // wetted perimeter of the flow area (m)
  double top_width = 0.0;   // storage width at the water surface, never below the slot (m)
};

// Section of a pipe at depth y above its invert (y may stand above the crown);
// a depth below 0 holds nothing.
slot_geometry slot_section(double dia, double y, double w, int type);
