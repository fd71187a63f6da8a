// Sediment-bound constituents in a still channel node: the linear partition
// at a known K x SS, a coefficient of 0 leaving everything dissolved, and
// the transport step taking the dissolved change so that dissolved plus
// attached mass stays what it was.
#include <gtest/gtest.h>

#include "chan_sediment_network.h"
#include "run/constituents_view_of.h"
#include "run/model_state.h"
#include "transport/chan_contam_steps.h"
#include "transport/transport_steps.h"

namespace {

using torva_test::sediment_network;

TEST(ChanSedContam, LinearPartitionAtAKnownKTimesSS) {
  // One link of 2 nodes, 15 m3 each, 2 g/m3 (30 g). Fine sediment of 15e-6
  // m3 in node 1: 2.65 x 998.2 x 1000 g/m3 x 15e-6 / 15 = 2.64523 g/m3
  // suspended. With Kd = 1e5 L/kg, K SS = 0.264523 and the attached
  // fraction 0.264523 / 1.264523.
  struct row {
    double kd, attached;
  } rows[] = {{1e5, 0.264523 / 1.264523}, {0.0, 0.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.kd);
    auto ms = sediment_network({{ltype_trapezoid, 2, 0, {}}}, 10.0, 1.5);
    for (array2d<double>* a : {&ms->area_old, &ms->qp_vol}) alloc_2d_double(ms->node_extent, ms->link_extent, *a, "t");
    ms->area_old[1][1] = ms->area_old[2][1] = 1.5;
    ms->chan_explicit = ms->chan_con_trans = 1;
    ms->project.sediment_contam = 1;
    ms->init_chan_conc = 2.0;
    ms->num_constituents = 1;
    grow_fill_safe_array(ms->constituent_type, 1, 1);
    for (safe_array<double>* a : {&ms->GLOBAL_MASS_INIT, &ms->GLOBAL_MASS_OUT, &ms->water_soil_partition_coef})
      grow_safe_array(*a, 1);
    init_channel_constituents(view_of_constituents(*ms));
    ASSERT_EQ(ms->chan_contam_ready, 1);
    ms->chan_soil_water_partition[1] = r.kd;
    ms->chan_sed.ch_wash_vol[1][1][1] = ms->chan_sed.ch_wash_vol[1][1][0] = 15e-6;
    ms->current_time = 2451697.5;
    ms->time_tolerance = clock_tolerance_days;
    for (process_clock& k : ms->chan_contam_clocks) {
      k.last = ms->current_time - 30.0 / seconds_per_day;
      k.next = ms->current_time;
    }
    ms->channel_clock.next = ms->current_time + 30.0 / seconds_per_day;
    const int e = ms->node_extent + 1;  // link 1, node 1
    chan_sed_contam_step(view_of_constituents(*ms));
    EXPECT_NEAR(ms->chan_node_fraction_dissolved[1][e], 1.0 - r.attached, 1e-12);
    EXPECT_NEAR(ms->chan_tot_node_mass[1][e], 30.0 * r.attached, 1e-9);
    EXPECT_NEAR(ms->chan_node_sed_source_mass[1][e], -30.0 * r.attached, 1e-9);
    chan_contam_transport_step(view_of_constituents(*ms));
    EXPECT_NEAR(ms->chan_node_mass.at(1, e), 30.0 * (1.0 - r.attached), 1e-9);
    EXPECT_NEAR(ms->chan_tot_node_mass[1][e], 30.0, 1e-9);  // dissolved + attached
    EXPECT_NEAR(ms->chan_totals[1][ct_sed_exchange], -0.03 * r.attached, 1e-12);
  }
}

}  // namespace
