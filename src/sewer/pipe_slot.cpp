#include "sewer/pipe_slot.h"

#include <algorithm>

slot_geometry slot_section(double dia, double y, double w, int type) {
  slot_geometry s;
  if (y <= 0.0 || dia <= 0.0) {
    s.top_width = slot_width(std::max(dia, 0.0));
    return s;
  }
  pipe_geometry p;
  pipe_section(dia, std::min(y, dia), w, type, p);
  const double slot = slot_width(dia);
  s.flow_area = std::max(p.area, 0.0);
  s.wet_per = std::max(p.wet_per, 0.0);
  s.top_width = std::max(p.top_width, slot);
  s.area = s.flow_area + (y > dia ? slot * (y - dia) : 0.0);
  if (y >= dia) s.top_width = slot;
  return s;
}
