// The overland constituent transport step on a row of three 10 m cells whose
// last cell lies under a channel lake: the sweep order alternates from step
// to step, the mass the flow carries into the lake (and the mass of a lake
// cell that dries) is the event's flux to the lake whether or not the run
// keeps lake masses, and the lake flags live in work storage that the steps
// reuse.
#include <gtest/gtest.h>

#include <memory>

#include "run/constituents_view_of.h"
#include "run/model_state.h"
#include "transport/constituent_arrays.h"
#include "transport/ov_contam_cells.h"
#include "transport/transport_steps.h"

namespace {

constexpr double dt = 10.0;  // s

// Cells 1 and 2 hold 0.1 m of water at 4 g/m3 and pass 0.01 m3/s eastward;
// cell 3 is the lake's.
std::unique_ptr<model_state> row_into_lake() {
  auto ms = init_model_state();
  const int n = 3;
  ms->num_cells = n;
  ms->gridsize = 10.0;
  ms->ov_con_trans = ms->project.ov_con_trans = 1;
  ms->chan_explicit = 1;  // the cells' mass leaves by the streams, not an outlet cell
  for (array1d<int>* a : {&ms->rightcon, &ms->leftcon, &ms->belowcon, &ms->abovecon})
    alloc_1d_int(*a, n, "neighbours");
  ms->rightcon[1] = 2, ms->rightcon[2] = 3, ms->leftcon[2] = 1, ms->leftcon[3] = 2;
  for (array1d<double>* a : {&ms->ov_depth, &ms->ov_qx, &ms->ov_qy}) alloc_1d_double(*a, n, "cells");
  ms->ov_depth[1] = ms->ov_depth[2] = 0.1, ms->ov_depth[3] = 2.0;
  ms->ov_qx[1] = ms->ov_qx[2] = 0.01;
  ms->chan_lakes_on = 1;
  ms->chan_lake_count = 1;
  alloc_1d_int(ms->lake_mask, n, "lake_mask");
  ms->lake_mask[3] = 1;
  alloc_1d_int(ms->new_flooded_grid, n, "new_flooded_grid");
  alloc_constituent_arrays(view_of_constituents(*ms), 1, n, 0);
  for (int i = 1; i <= 2; ++i) {
    ms->ov_conc.at(1, i) = 4.0;
    ms->ov_mass.at(1, i) = 4.0 * 0.1 * 100.0;
  }
  init_ov_contam_steps(view_of_constituents(*ms));
  ms->time_tolerance = 0.01 / 86400.0;
  return ms;
}

// One transport step at the next time of the transport clock.
void step(model_state& ms) {
  process_clock& k = ov_contam_clock(view_of_constituents(ms));
  k.interval_s = dt;
  k.interval_days = dt / 86400.0;
  k.last = ms.current_time;
  ms.current_time += dt / 86400.0;
  k.next = ms.current_time;
  ov_contam_transport_step(view_of_constituents(ms));
}

double cell_mass(model_state& ms) { return ms.ov_mass.at(1, 1) + ms.ov_mass.at(1, 2); }

TEST(OvContamStep, FlowIntoALakeIsTheEventsFluxToTheLake) {
  auto ms = row_into_lake();
  const double m0 = cell_mass(*ms);
  const unsigned char* flags = ms->con_cell_work.lake_settled.data();
  EXPECT_EQ(ms->ov_sweep_order, 1);
  for (int s = 1; s <= 4; ++s) {
    step(*ms);
    EXPECT_EQ(ms->ov_sweep_order, s % 2 == 1 ? 2 : 1) << s;
  }
  // The lake flags were refilled in place, not made anew at every step.
  EXPECT_EQ(ms->con_cell_work.lake_settled.data(), flags);
  const double given = m0 - cell_mass(*ms);
  EXPECT_GT(given, 0.0);
  // Without lake masses (no channel constituents) the overland still books
  // what its cells gave the lake, in kg, for the event and the run.
  EXPECT_NEAR(ms->event_ov_lake_mass[1], given / 1000.0, 1e-12);
  EXPECT_NEAR(ms->OV_LAKE_MASS[1], given / 1000.0, 1e-12);
  EXPECT_EQ(ms->ov_mass.at(1, 3), 0.0);  // the lake cell itself is left alone
}

TEST(OvContamStep, ALakeCellThatDriesHandsItsMassToTheLake) {
  // Cell 2 belongs to the lake but was just released (flood flag 1), so the
  // transport moves it; with no water left its mass goes to the lake.
  auto ms = row_into_lake();
  ms->lake_mask[2] = 1;
  ms->new_flooded_grid[2] = 1;
  ms->ov_depth[2] = 0.0;
  ms->ov_qx[1] = ms->ov_qx[2] = 0.0;
  const double held = ms->ov_mass.at(1, 2);
  step(*ms);
  EXPECT_EQ(ms->ov_mass.at(1, 2), 0.0);
  EXPECT_EQ(ms->ov_conc.at(1, 2), 0.0);
  EXPECT_NEAR(ms->event_ov_lake_mass[1], held / 1000.0, 1e-12);
  EXPECT_NEAR(ms->ov_mass.at(1, 1), 4.0 * 0.1 * 100.0, 1e-9);  // no flow: cell 1 keeps its mass
}

}  // namespace
