// The soil set-up, the initial soil state and the infiltration step on a
// small run: unit conversions, area reduction, the multi-layer table, the
// hot start, the water table at the surface, exfiltration, the totals and
// the dry-period jump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "run/cell_arrays.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "run/subsurface_setup_view_of.h"
#include "run/soil_view_of.h"
#include "run/subsurface_verbs.h"
#include "subsurface/exfiltration.h"
#include "subsurface/infiltration_methods.h"
#include "subsurface/soil_layer_table.h"
#include "subsurface/soil_setup.h"
#include "subsurface/subsurface_steps.h"
#include "test_support.h"

namespace {

using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// A map of one row of three cells.
std::string row_map(const std::string& values) {
  return "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n" + values + "\n";
}

// One row of three active cells of 10 m, infiltration method `method`.
struct soil_run {
  std::unique_ptr<model_state> ms = init_model_state();
  temp_dir dir;
  std::string out;

  explicit soil_run(int method) {
    model_state& m = *ms;
    m.rows = 1;
    m.cols = 3;
    m.gridsize = 10.0;
    m.mask = array2d<int>::make_contiguous(3, 5);
    for (int c = 1; c <= 3; ++c) m.mask[1][c] = c;
    m.num_cells = 3;
    m.general.infil_method = method;
    m.infil = &infil_method_of(method);
    if (method == 1 || method == 2)
      m.conductivity_map = m.capillary_map = m.porosity_map = m.pore_index_map = m.residual_sat_map = 1;
    error_record.clear();
    summary_log = nullptr;
    alloc_cell_arrays(m);
    alloc_1d_double(m.elevation, 3, "elevation");
    for (int i = 1; i <= 3; ++i) m.elevation[static_cast<std::size_t>(i)] = 100.0;
  }
  ~soil_run() { error_record.clear(); }

  // Writes a map into the run's folder and opens it on a handle.
  std::string map(file_handle& h, const std::string& name, const std::string& values) {
    const std::string path = (dir / name).string();
    write_file(path, row_map(values));
    EXPECT_TRUE(open_file_handle(h, path, "r"));
    return path;
  }
  void run(void (*step)(model_state&)) {
    stdout_capture cap;
    step(*ms);
    out = cap.finish();
  }
  void loam() {
    for (int i = 1; i <= 3; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ms->ksat[k] = 1e-6;
      ms->cap_head[k] = 0.1;
      ms->soil_porosity[k] = 0.45;
      ms->theta_init[k] = 0.15;
      if (ms->infil->type == infil_type::redist) ms->pore_dist_index[k] = 0.3, ms->resid_sat[k] = 0.05;
    }
  }
};

TEST(SoilParams, MapsAreConvertedToMetresAndSecondsAndAreaReductionToItsFactor) {
  soil_run r(1);
  model_state& m = *r.ms;
  m.project.conductivity = r.map(m.conductivity_file, "ks.map", "36 3.6 0");
  m.project.capillary = r.map(m.capillary_file, "hc.map", "11 0 250");
  m.project.porosity = r.map(m.porosity_file, "phi.map", "0.45 0.3 1");
  m.moisture_map = 1;
  alloc_1d_double(m.area_red_factor, 3, "area_red_factor");
  m.project.area_reduction_on = 1;
  m.project.area_reduction = (r.dir / "area.map").string();
  write_file(m.project.area_reduction, row_map("0.25 0 1"));
  m.project.moisture = r.map(m.moisture_file, "theta.map", "0.1 0.2 0.3");
  r.run([](model_state& s) { init_soil_params(view_of_subsurface_setup(s)); });
  ASSERT_EQ(error_record.stop, 0) << r.out;
  EXPECT_DOUBLE_EQ(m.ksat[1], 1e-4);
  EXPECT_DOUBLE_EQ(m.ksat[2], 1e-5);
  EXPECT_EQ(m.ksat[3], 0.0);
  EXPECT_DOUBLE_EQ(m.cap_head[1], 0.11);
  EXPECT_DOUBLE_EQ(m.cap_head[3], 2.5);
  EXPECT_EQ(m.soil_porosity[2], 0.3);
  EXPECT_EQ(m.area_red_factor[1], 0.75);
  EXPECT_EQ(m.area_red_factor[2], 1.0);
  EXPECT_EQ(m.area_red_factor[3], 0.0);
  EXPECT_EQ(m.theta_init[3], 0.3);
  EXPECT_NE(r.out.find("reading saturated hydraulic conductivity map from file: " + m.project.conductivity),
            std::string::npos)
      << r.out;
}

TEST(SoilParams, NoMethodReadsNothing) {
  soil_run r(0);
  model_state& m = *r.ms;
  m.water_table = 1;
  m.project.water_table = "no_such.map";
  r.run([](model_state& s) { init_soil_params(view_of_subsurface_setup(s)); });
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(r.out, "");
}

TEST(SoilLayerTable, ALaterBlockOfAnIdReplacesTheEarlierOne) {
  temp_dir dir;
  const std::string path = (dir / "layers.txt").string();
  write_file(path,
             "2\n0\n"
             "4\n1 0.3 10 0.4 0.3 0.1 0.05 0.2 5\n2 0.3 20 0.4 0.3 0.1 0.05 0.2 10\n3 0.3 30 0.4 0.3 0.1 0.05 0.2\n"
             "4\n4 0.2 11 0.5 0.3 0.1 0.05 0.25 6\n5 0.2 21 0.5 0.3 0.1 0.05 0.25 12\n6 0.2 31 0.5 0.3 0.1 0.05 0.25\n");
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, path, "r"));
  std::vector<soil_params> table;
  std::vector<char> defined;
  ASSERT_TRUE(read_soil_layer_table(h, path, table, defined));
  close_file_handle(h);
  const auto& v = table[4].values;
  EXPECT_TRUE(defined[4]);
  EXPECT_FALSE(defined[0]);
  // Conductivities 4..6, capillary heads 0..2, porosities 7..9, initial
  // contents 10..12, thicknesses 22 and 23, in cm and cm/h as read.
  EXPECT_EQ(v[4], 4.0);
  EXPECT_EQ(v[6], 6.0);
  EXPECT_EQ(v[0], 11.0);
  EXPECT_EQ(v[2], 31.0);
  EXPECT_EQ(v[9], 0.5);
  EXPECT_EQ(v[12], 0.25);
  EXPECT_EQ(v[22], 6.0);
  EXPECT_EQ(v[23], 12.0);
  EXPECT_EQ(v[24], 0.0);
}

// Plain Green-Ampt without the aquifer takes the map alone (its soil is no
// store); the other methods read their state file beside it (tests/e2e/hot_start_test.cpp).
TEST(SoilHotStart, ContentsAreReadExactly) {
  soil_run r(1);
  model_state& m = *r.ms;
  const char* values = "0.12345678901234568 0.29999999999999999 0.41000000000000003";
  m.project.read_sm_hotstart_on = 1;
  m.project.read_sm_hotstart = r.map(m.read_sm_hotstart_file, "hot.map", values);
  r.run([](model_state& s) { load_sm_hotstart(view_of_subsurface_setup(s)); });
  ASSERT_EQ(error_record.stop, 0) << r.out;
  char* end = nullptr;
  const char* p = values;
  for (int i = 1; i <= 3; ++i) {
    const double v = std::strtod(p, &end);
    p = end;
    EXPECT_EQ(m.theta_init[static_cast<std::size_t>(i)], v);
  }
}

// Plain Green-Ampt fronts a hot start carried over the aquifer: the event the
// run starts with goes on from them, and its infiltration is only what it
// adds; an event that starts later drains them to the table as every event
// start does.
TEST(SoilHotStart, CarriedFrontsGoOnThroughTheFirstEventOnly) {
  const struct {
    const char* name;
    int pass;
    bool go_on;
  } cases[] = {{"the run's first pass", 1, true}, {"a later storm", 7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    soil_run r(1);
    model_state& m = *r.ms;
    m.gw_simulation = 1;
    m.water_table = 1;
    alloc_cell_arrays(m);
    r.loam();
    m.hot_state.fronts_pending = true;
    m.pass_started = c.pass;
    const double fronts[] = {0.0, 0.02, 0.05, 0.0};
    for (int i = 1; i <= 3; ++i) {
      const auto k = static_cast<std::size_t>(i);
      m.cum_inf[k] = m.cum_inf_old[k] = fronts[i];
      m.ga_passed[k] = i == 2 ? 0.01 : 0.0;
    }
    r.run([](model_state& s) { start_soil_event(view_of_soil(s)); });
    if (c.go_on) {
      EXPECT_EQ(m.cum_inf[2], 0.05);
      EXPECT_EQ(m.ga_passed[2], 0.01);
      EXPECT_EQ(m.gw_recharge[2], 0.0);
      EXPECT_NEAR(m.hot_state.carried_volume, 0.07 * 100.0, 1e-12);
      EXPECT_NEAR(soil_infiltrated_volume(view_of_soil(m)), 0.0, 1e-12);
      m.cum_inf[1] += 0.001;
      EXPECT_NEAR(soil_infiltrated_volume(view_of_soil(m)), 0.001 * 100.0, 1e-12);
    } else {
      // Cell 2 held 0.04 m above its front (the rest had passed), cell 1 0.02.
      EXPECT_EQ(m.cum_inf[2], 0.0);
      EXPECT_NEAR(m.gw_recharge[1], 2.0, 1e-12);
      EXPECT_NEAR(m.gw_recharge[2], 4.0, 1e-12);
      EXPECT_EQ(m.hot_state.carried_volume, 0.0);
      EXPECT_EQ(soil_infiltrated_volume(view_of_soil(m)), 0.0);
    }
    EXPECT_FALSE(m.hot_state.fronts_pending);
  }
}

// With a water table at the surface the soil is saturated and returns water
// (yes_exfil); 0.25 m below it the 40 cm zone shrinks to 25 cm.
TEST(SoilState, WaterTableSetsTheZoneAndTheExfiltratingCells) {
  soil_run r(2);
  model_state& m = *r.ms;
  r.loam();
  m.water_table = 1;
  alloc_1d_double(m.elevgw, 3, "elevgw");
  m.soil_moist_depth = 40.0;
  const double tables[] = {0.0, 100.0, 99.75, 90.0};
  for (int i = 1; i <= 3; ++i) m.elevgw[static_cast<std::size_t>(i)] = tables[i];
  r.run([](model_state& m) { init_soil_state(view_of_soil(m)); });
  EXPECT_EQ(m.yes_exfil[1], 1);
  EXPECT_EQ(m.exfil_on, 1);
  EXPECT_EQ(m.theta_init[1], 0.45);
  EXPECT_EQ(m.sm_depth[1], 0.0);
  EXPECT_EQ(m.yes_exfil[2], 0);
  EXPECT_DOUBLE_EQ(m.sm_depth[2], 25.0);
  EXPECT_EQ(m.sm_depth[3], 40.0);
  EXPECT_DOUBLE_EQ(m.sm_store[3], 0.15 * 40.0);
  EXPECT_DOUBLE_EQ(m.init_simple_soil_vol, (0.15 * 25.0 + 0.15 * 40.0) / 100.0 * 100.0);
}

TEST(SoilState, ContentsOutsideTheirBoundsAreMovedInsideNamingTheCell) {
  soil_run r(2);
  model_state& m = *r.ms;
  r.loam();
  m.theta_init[1] = 0.5;   // above porosity
  m.theta_init[3] = 0.01;  // below residual
  r.run([](model_state& m) { init_soil_state(view_of_soil(m)); });
  EXPECT_DOUBLE_EQ(m.theta_init[1], 0.44);
  EXPECT_DOUBLE_EQ(m.theta_init[3], 0.06);
  EXPECT_EQ(m.theta_wet[1], m.theta_init[1]);
  EXPECT_NE(r.out.find("grid cell 1 (row 1, column 1) is above the porosity 0.45; it is set to 0.44"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("grid cell 3 (row 1, column 3) is below the residual water content of 0.05; it is set to "
                       "0.06"),
            std::string::npos)
      << r.out;
}

// The layered soils' zone, by hand: the first two layers of the soil type
// (10 and 30 cm) under their own contents. A table at the ground saturates
// each layer to its own porosity; a table inside the second layer splits the
// zone there; one inside the first layer leaves the second empty; without a
// table the zone holds both layers whole. A content above its layer's
// porosity is moved below it first.
TEST(SoilState, LayeredZoneSplitsItsStoresAtTheLayersOfTheSoilType) {
  const auto set_up = [](soil_run& r) {
    model_state& m = *r.ms;
    m.soil_param_table.resize(1);
    auto& val = m.soil_param_table[0].values;
    val[7] = 0.40, val[8] = 0.35, val[9] = 0.30;  // porosities
    val[22] = 10.0, val[23] = 30.0;              // thicknesses, cm
    for (int i = 1; i <= 3; ++i) {
      const auto k = static_cast<std::size_t>(i);
      m.soiltype[k] = 0;
      m.THETA_ML[k][1] = 0.3, m.THETA_ML[k][2] = 0.2, m.THETA_ML[k][3] = 0.25;
    }
    m.THETA_ML[2][1] = 0.5;  // above the first layer's porosity
  };
  {
    soil_run r(3);
    model_state& m = *r.ms;
    set_up(r);
    m.water_table = 1;
    alloc_1d_double(m.elevgw, 3, "elevgw");
    const double tables[] = {0.0, 100.0, 99.75, 99.9375};  // at the ground, 25 cm and 6.25 cm below
    for (int i = 1; i <= 3; ++i) m.elevgw[static_cast<std::size_t>(i)] = tables[i];
    r.run([](model_state& m) { init_soil_state(view_of_soil(m)); });
    ASSERT_EQ(error_record.stop, 0) << r.out;
    EXPECT_EQ(m.THETA_ML[1][1], 0.40);
    EXPECT_EQ(m.THETA_ML[1][2], 0.35);
    EXPECT_EQ(m.THETA_ML[1][3], 0.30);
    EXPECT_EQ(m.sm_depth[1], 0.0);
    EXPECT_EQ(m.sm_store[1], 0.0);
    EXPECT_EQ(m.yes_exfil[1], 1);
    EXPECT_DOUBLE_EQ(m.THETA_ML[2][1], 0.39);
    EXPECT_NE(r.out.find("grid cell 2 (row 1, column 2) is above the porosity 0.4; it is set to 0.39"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(m.sm_depth[2], 25.0);
    EXPECT_DOUBLE_EQ(m.sm_top_store[2], 10.0 * 0.39);
    EXPECT_DOUBLE_EQ(m.sm_low_store[2], 15.0 * 0.2);
    EXPECT_DOUBLE_EQ(m.sm_store[2], 10.0 * 0.39 + 15.0 * 0.2);
    EXPECT_EQ(m.sm_depth[3], 6.25);
    EXPECT_DOUBLE_EQ(m.sm_top_store[3], 6.25 * 0.3);
    EXPECT_EQ(m.sm_low_store[3], 0.0);
    EXPECT_DOUBLE_EQ(m.init_simple_soil_vol, (10.0 * 0.39 + 15.0 * 0.2 + 6.25 * 0.3) / 100.0 * 100.0);
    EXPECT_EQ(m.surf_theta[3], 0.3);
  }
  {
    soil_run r(3);
    model_state& m = *r.ms;
    set_up(r);
    r.run([](model_state& m) { init_soil_state(view_of_soil(m)); });
    ASSERT_EQ(error_record.stop, 0) << r.out;
    EXPECT_EQ(m.sm_depth[3], 40.0);
    EXPECT_DOUBLE_EQ(m.sm_top_store[3], 10.0 * 0.3);
    EXPECT_DOUBLE_EQ(m.sm_low_store[3], 30.0 * 0.2);
    EXPECT_DOUBLE_EQ(m.sm_store[3], 10.0 * 0.3 + 30.0 * 0.2);
  }
}

// ---- Exfiltration ----

struct exfil_row {
  const char* name;
  double e, expected;
};

TEST(Exfiltration, FormsByHand) {
  const exfil_row rows[] = {
      // h K / L dt: 0.1 m x 1e-5 m/s / 0.4 m x 60 s.
      {"A, groundwater, table above", exfiltration::form_a(0.1, 1e-5, 0.4, 60.0, true, 0.36), 1.5e-4},
      // Leakage 0.36 cm/h for 100 s.
      {"A, groundwater, table below", exfiltration::form_a(-0.1, 1e-5, 0.4, 100.0, true, 0.36), -1e-4},
      {"A, no groundwater, table below", exfiltration::form_a(-0.1, 1e-5, 0.4, 60.0, false, 0.36), 0.0},
      // 0.1 m x 3.6 cm/h / 40 cm x 1 h.
      {"B, no groundwater", exfiltration::form_b(0.1, 3.6, 40.0, 3600.0, false, 0.0), 0.009},
      {"B, no groundwater, table below", exfiltration::form_b(-0.1, 3.6, 40.0, 3600.0, false, 0.0), 0.0},
      // Not clipped: -0.1 m x 3.6 / 100 x 1 h.
      {"C, no groundwater, table below", exfiltration::form_c(-0.1, 3600.0, false, 0.0, 0.0, 3.6, 100.0, 0.0),
       -0.0036},
      // h dt / dt_gw S: 0.2 x 60 / 600 x 0.3.
      {"C, groundwater", exfiltration::form_c(0.2, 60.0, true, 600.0, 0.3, 0.0, 0.0, 0.0), 0.006},
      {"A, no zone", exfiltration::form_a(0.1, 1e-5, 0.0, 60.0, false, 0.0), 0.0},
  };
  for (const exfil_row& row : rows) EXPECT_NEAR(row.e, row.expected, 1e-15) << row.name;
  double depth = 0.02;
  EXPECT_EQ(exfiltration::apply(-0.05, depth), -0.02);
  EXPECT_EQ(depth, 0.0);
  depth = 0.02;
  EXPECT_DOUBLE_EQ(exfiltration::apply(0.01, depth), 0.01);
  EXPECT_DOUBLE_EQ(depth, 0.03);
}

// ---- The step ----

constexpr double t0 = 2451697.5;

void start_clock(model_state& m, double interval_s) {
  clock_set_interval(m.infiltration_clock, interval_s);
  clock_set_interval(m.overland_clock, interval_s);
  clock_set_times(m.infiltration_clock, t0, t0 + m.infiltration_clock.interval_days);
  m.current_time = m.infiltration_clock.next;
  m.event_infil_steps = 1;
}

TEST(InfiltrationStep, BooksTheTotalsAndExfiltratesWhereTheTableReachesTheSurface) {
  soil_run r(2);
  model_state& m = *r.ms;
  r.loam();
  start_clock(m, 60.0);
  m.ov_active = 1;
  for (int i = 1; i <= 3; ++i) m.ov_depth[static_cast<std::size_t>(i)] = 0.01;
  m.yes_exfil[3] = 1;
  m.exfil_on = 1;
  m.soil_moist_depth = 40.0;
  m.water_table = 1;
  alloc_1d_double(m.elevgw, 3, "elevgw");
  m.elevgw[3] = 100.1;
  r.run(infiltration_step);
  double sum = 0.0;
  for (int i = 1; i <= 2; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_GT(m.cum_inf[k], 0.0);
    EXPECT_EQ(m.inf_depth_acc[k], m.cum_inf[k]);
    EXPECT_EQ(m.inf_since_et[k], m.cum_inf[k]);
    EXPECT_EQ(m.cum_inf_old[k], m.cum_inf[k]);
    EXPECT_DOUBLE_EQ(m.ov_depth[k] + m.cum_inf[k], 0.01);
    sum += m.cum_inf[k];
  }
  EXPECT_DOUBLE_EQ(m.run_infil_vol, sum * 100.0);
  // Cell 3 takes nothing in and gets h K / L dt back: (100.1 - 100.01) x
  // 1e-6 / 0.4 x 60 (dt comes from Julian times: 1e-6 relative).
  const double e = 0.09 * 1e-6 / 0.4 * 60.0;
  EXPECT_EQ(m.cum_inf[3], 0.0);
  EXPECT_NEAR(m.ov_depth[3], 0.01 + e, 1e-6 * e);
  EXPECT_NEAR(m.gw_surface_out[3], e, 1e-6 * e);
  EXPECT_NEAR(m.exfil_total, e * 100.0, 1e-6 * e * 100.0);
  EXPECT_EQ(m.event_infil_steps, 2);
  EXPECT_DOUBLE_EQ(m.infiltration_clock.last, m.current_time);
}

struct jump_row {
  const char* name;
  int method;
  int rain, water, exfil;
  bool jumps;
};

// With methods 2 and 3 a step without rain, surface water or exfiltration
// moves the next run to the next event's start plus one overland interval.
TEST(InfiltrationStep, DryPeriodJump) {
  const jump_row rows[] = {
      {"redistribution, dry", 2, 0, 0, 0, true},
      {"redistribution, rain", 2, 1, 0, 0, false},
      {"redistribution, surface water", 2, 0, 1, 0, false},
      {"redistribution, exfiltration", 2, 0, 0, 1, false},
      {"green_ampt, dry", 1, 0, 0, 0, false},
  };
  for (const jump_row& row : rows) {
    soil_run r(row.method);
    model_state& m = *r.ms;
    r.loam();
    start_clock(m, 30.0);
    m.rain_falling = row.rain;
    m.ov_water_present = row.water;
    m.exfil_on = row.exfil;
    m.redist_restart = 1;
    m.num_events = 2;
    m.event_number = 1;
    m.event_start_times[1] = t0 + 2.0;
    r.run(infiltration_step);
    const double expected = row.jumps ? t0 + 2.0 + m.overland_clock.interval_days
                                      : m.current_time + m.infiltration_clock.interval_days;
    EXPECT_DOUBLE_EQ(m.infiltration_clock.next, expected) << row.name;
    if (row.method == 2) {
      EXPECT_EQ(m.redist_restart, row.jumps ? 0 : 1) << row.name;
    }
  }
}

TEST(InfiltrationStep, NotDueDoesNothing) {
  soil_run r(1);
  model_state& m = *r.ms;
  r.loam();
  start_clock(m, 60.0);
  m.current_time -= 1.0 / 86400.0;
  m.ov_depth[1] = 0.01;
  r.run(infiltration_step);
  EXPECT_EQ(m.ov_depth[1], 0.01);
  EXPECT_EQ(m.infiltration_clock.last, t0);
}

// The plain method over a solved aquifer starts every event's profile afresh:
// what a profile held above its wetting front drains to the table first, as
// recharge of the new event; at the event's end the summary lists what the
// profiles hold.
TEST(SoilEvents, PlainGreenAmptOverAnAquiferDrainsTheHeldWaterAtTheNextEventStart) {
  soil_run r(1);
  model_state& m = *r.ms;
  r.loam();
  m.gw_simulation = 1;
  // Cell 1 held 3 of its 5 cm, cell 2 passed all 4 to the table, cell 3 took nothing.
  m.cum_inf[1] = 0.05;
  m.ga_passed[1] = 0.02;
  m.cum_inf[2] = m.ga_passed[2] = 0.04;
  m.downward_flux_total = 7.0;
  soil_verbs.start_event(m);
  const double drained[] = {0.0, 3.0, 0.0, 0.0};  // cm
  for (int i = 1; i <= 3; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_NEAR(m.gw_recharge[k], drained[k], 1e-12) << i;
    EXPECT_NEAR(m.cum_gw_recharge[k], drained[k], 1e-12) << i;
    EXPECT_EQ(m.cum_inf[k], 0.0) << i;
    EXPECT_EQ(m.ga_passed[k], 0.0) << i;
    EXPECT_DOUBLE_EQ(m.surf_theta[k], m.theta_init[k]) << i;
  }
  // The groundwater step takes the 3 cm of cell 1 (100 m2: 3 m3); cell 2
  // takes 1 cm in and holds it.
  m.downward_flux_total += 3.0;
  m.gw_recharge[1] = 0.0;
  m.cum_inf[2] = 0.01;
  soil_verbs.end_event(m);
  EXPECT_NEAR(m.event_recharge_vol, 3.0, 1e-12);
  EXPECT_NEAR(m.ga_held_vol, 1.0, 1e-12);
}

TEST(InfiltrationWarning, OneLineNamesTheFirstCell) {
  stdout_capture cap;
  warn_unconverged({250, 3, 17}, "Green-Ampt");
  warn_unconverged({12, 0, 0}, "Green-Ampt");
  EXPECT_EQ(cap.finish(),
            "Warning: the Green-Ampt iteration of grid cell 17 stopped after 100 iterations without converging; its "
            "last value is used (3 cell(s) this step).\n");
}

}  // namespace
