// The slot above a pipe's crown: below the crown the section is the pipe's
// own; above it the head stands in a slot of 1 % of the height, which holds a
// little water and never carries more flow than the full pipe.
#include <gtest/gtest.h>

#include <cmath>

#include "sewer/pipe_slot.h"

namespace {

constexpr double pi = 3.14159265358979;

struct slot_case {
  const char* name;
  int type;
  double dia, w, y;
  double area, flow_area, top_width;
};

TEST(PipeSlot, SectionsBelowAtAndAboveTheCrown) {
  const double d = 0.6, full = pi * d * d / 4.0;
  const slot_case cases[] = {
      {"circle dry", pipe_circular, d, 0.0, 0.0, 0.0, 0.0, 0.006},
      {"circle half full", pipe_circular, d, 0.0, 0.3, full / 2.0, full / 2.0, 0.6},
      // Near the crown the circle's own top width is below the slot's.
      {"circle just below the crown", pipe_circular, d, 0.0, 0.59999, full, full, 0.006},
      {"circle at the crown", pipe_circular, d, 0.0, 0.6, full, full, 0.006},
      {"circle 2 m over the crown", pipe_circular, d, 0.0, 2.6, full + 0.006 * 2.0, full, 0.006},
      {"box half full", pipe_box, 0.5, 2.0, 0.25, 0.5, 0.5, 2.0},
      {"box 1 m over the crown", pipe_box, 0.5, 2.0, 1.5, 1.0 + 0.005, 1.0, 0.005},
  };
  for (const slot_case& c : cases) {
    SCOPED_TRACE(c.name);
    const slot_geometry s = slot_section(c.dia, c.y, c.w, c.type);
    EXPECT_NEAR(s.area, c.area, 1e-5);
    EXPECT_NEAR(s.flow_area, c.flow_area, 1e-5);
    EXPECT_NEAR(s.top_width, c.top_width, 1e-4);
    EXPECT_GE(s.top_width, slot_width(c.dia));
  }
}

// What a rising head stores above the crown is the slot's width times the
// rise: the secant of the area is the slot width, as the solver's node
// continuity counts it.
TEST(PipeSlot, StorageAboveTheCrownGrowsByTheSlotWidth) {
  for (int type : {pipe_circular, pipe_arch, pipe_box}) {
    SCOPED_TRACE(type);
    const double a1 = slot_section(0.3, 0.8, 0.4, type).area, a2 = slot_section(0.3, 3.8, 0.4, type).area;
    EXPECT_NEAR((a2 - a1) / 3.0, slot_width(0.3), 1e-12);
    EXPECT_DOUBLE_EQ(slot_section(0.3, 3.8, 0.4, type).flow_area, slot_section(0.3, 0.3, 0.4, type).flow_area);
  }
}

}  // namespace
