/*
 * Takes the flow section at a depth capped at the crown, then adds the slot's water and width
 * above it.
 */
#include "sewer/pipe_slot.h"

#include <algorithm>

#include "sewer/circle_section.h"

slot_geometry slot_section(double dia, double y, double w, int type) {
  slot_geometry s;
  if (y <= 0.0 || dia <= 0.0) {
    s.top_width = slot_width(std::max(dia, 0.0));
    return s;
  }
  // A part-full circle, the common case, without the section's dispatch.
  pipe_geometry p;
  if (type == pipe_circular && y < dia)
    p = circle_part_full(dia, y);
  else
    pipe_section(dia, std::min(y, dia), w, type, p);
  const double slot = slot_width(dia);
  s.flow_area = std::max(p.area, 0.0);
  s.wet_per = std::max(p.wet_per, 0.0);
  s.top_width = std::max(p.top_width, slot);
  s.area = s.flow_area + (y > dia ? slot * (y - dia) : 0.0);
  // The arch fit still leaves about 0.16 w at the crown, which the maximum above would keep.
  if (y >= dia) s.top_width = slot;
  return s;
}
