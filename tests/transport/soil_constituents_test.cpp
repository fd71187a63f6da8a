// The constituents' initial state and the soil step on a one-cell grid,
// against hand values: a land mass in mg/kg becomes grams in the top soil
// layer, and first-order soil loss takes its share at the step's length.
#include <gtest/gtest.h>

#include <memory>

#include "run/constituents_view_of.h"
#include "run/model_state.h"
#include "transport/constituent_arrays.h"
#include "transport/transport_steps.h"

namespace {

// One 10 m cell of porosity 0.4 under Green-Ampt with a 10 cm mixing layer,
// and one contaminant whose land value is 5.
std::unique_ptr<model_state> one_cell(bool soil_transport) {
  auto ms = init_model_state();
  ms->num_cells = 1;
  ms->gridsize = 10.0;
  ms->ov_con_trans = ms->project.ov_con_trans = 1;
  ms->project.soil_con_trans = soil_transport ? 1 : 0;
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->soil_moist_depth = 40.0;
  ms->mixing_layer_depth = 10.0;
  ms->num_soil_layers = 1;
  alloc_1d_double(ms->ov_depth, 1, "ov_depth");
  alloc_1d_double(ms->soil_porosity, 1, "soil_porosity");
  alloc_1d_double(ms->surf_theta, 1, "surf_theta");
  alloc_2d_double(1, 1, ms->THETA, "THETA");
  ms->soil_porosity[1] = 0.4;
  alloc_constituent_arrays(view_of_constituents(*ms), 1, 1, 0);
  ms->land_mass.at(1, 1) = 5.0;
  return ms;
}

TEST(SoilConstituents, LandMassBecomesTheTopLayersGrams) {
  struct row {
    bool soil;
    double land_g, land_kg;
  };
  // 5 mg/kg x 0.1 m x 100 m2 x 2650 kg/m3 x 0.6 = 79,500 mg; without the
  // soil column the value is a mass of 5 kg.
  for (const row& r : {row{true, 79.5, 0.0795}, row{false, 5000.0, 5.0}}) {
    auto ms = one_cell(r.soil);
    ms->ov_decay.at(1, 1) = 8.64;
    init_soil_constituents(view_of_constituents(*ms));
    EXPECT_NEAR(ms->land_mass.at(1, 1), r.land_g, 1e-9) << r.soil;
    EXPECT_NEAR(ms->OV_LAND_MASS_INIT[1], r.land_kg, 1e-12);
    EXPECT_NEAR(ms->GLOBAL_MASS_INIT[1], r.land_kg, 1e-12);
    EXPECT_NEAR(ms->ov_decay.at(1, 1), 1e-4, 1e-15);
    if (r.soil) {
      EXPECT_NEAR(ms->soil_mass.at(1, 1, 1), 79.5, 1e-9);
      EXPECT_NEAR(ms->soil_conc.at(1, 1, 1), 5.0, 1e-12);
      EXPECT_NEAR(ms->soil_decay.at(1, 1), 1e-4, 1e-15);
      EXPECT_NEAR(ms->soil_layer_thickness[1], 0.1, 1e-12);
    }
  }
}

TEST(SoilConstituents, DryCellStartsWithoutDissolvedMass) {
  auto ms = one_cell(false);
  ms->ov_conc.at(1, 1) = 3.0;
  init_soil_constituents(view_of_constituents(*ms));
  EXPECT_DOUBLE_EQ(ms->ov_conc.at(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(ms->ov_mass.at(1, 1), 0.0);
  // Ponded 0.02 m: 0.02 x 100 m2 x 3 g/m3 = 6 g.
  auto wet = one_cell(false);
  wet->ov_depth[1] = 0.02;
  wet->ov_conc.at(1, 1) = 3.0;
  init_soil_constituents(view_of_constituents(*wet));
  EXPECT_NEAR(wet->ov_mass.at(1, 1), 6.0, 1e-12);
  EXPECT_NEAR(wet->OV_MASS_INIT[1], 0.006, 1e-15);
  EXPECT_NEAR(wet->GLOBAL_MASS_INIT[1], 5.006, 1e-12);
}

TEST(SoilConstituents, SoilStepDecaysAtItsOwnIntervalAndSendsNothingDown) {
  auto ms = one_cell(true);
  ms->ov_decay.at(1, 1) = 0.24;  // per day: 0.01 over an hour
  init_soil_constituents(view_of_constituents(*ms));
  ms->surf_theta[1] = 0.3;  // no sorption: all of the layer's mass is dissolved
  const double t0 = 2450000.0, hour = 1.0 / 24.0;
  ms->soil_contam_clock.last = t0;
  ms->soil_contam_clock.next = t0 + hour;
  ms->et_clock.next = t0 + 2 * hour;
  ms->current_time = t0 + hour;
  ms->cell_soil_infil_mass.at(1, 1) = 2.0;  // infiltration brings 2 g
  soil_contam_step(view_of_constituents(*ms));
  // The step's length comes from Julian days: good to about 1e-8 of an hour.
  const double decay = 79.5 * 0.01;
  EXPECT_NEAR(ms->soil_mass.at(1, 1, 1), 79.5 - decay + 2.0, 1e-7);
  EXPECT_NEAR(ms->land_mass.at(1, 1), 79.5 - decay + 2.0, 1e-7);
  EXPECT_NEAR(ms->soil_decay_mass[1], decay / 1000.0, 1e-10);
  EXPECT_NEAR(ms->GLOBAL_MASS_DECAY[1], decay / 1000.0, 1e-10);
  EXPECT_NEAR(ms->soil_infil_mass[1], 0.002, 1e-15);
  EXPECT_DOUBLE_EQ(ms->soil_gw_down_mass[1], 0.0);  // Green-Ampt drains nothing
  EXPECT_DOUBLE_EQ(ms->cell_soil_infil_mass.at(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(ms->soil_step_decay_mass[1], 0.0);
  EXPECT_DOUBLE_EQ(ms->soil_contam_clock.last, t0 + hour);
  EXPECT_DOUBLE_EQ(ms->soil_contam_clock.next, t0 + 2 * hour);
  // Not due again before the next time: nothing moves.
  soil_contam_step(view_of_constituents(*ms));
  EXPECT_NEAR(ms->soil_decay_mass[1], decay / 1000.0, 1e-10);
  // Soil balance: initial + infiltration = final + decay.
  EXPECT_NEAR(0.0795 + 0.002, ms->land_mass.at(1, 1) / 1000.0 + ms->soil_decay_mass[1], 1e-12);
}

}  // namespace
