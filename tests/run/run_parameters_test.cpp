// The run parameters: what a project file turns into, and the option checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "run/run_parameters.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "base/run_record.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Reads a project of the given cards (after the header) into a fresh state.
struct project_run {
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();
  std::string out;

  // Each card needs its own newline, since the text goes into the file as it stands below the
  // header line. An empty string gives a project with the header alone, which shows the defaults.
  explicit project_run(const std::string& cards) {
    const std::string path = (dir / "p.prj").string();
    write_file(path, "TORVAPROJECT\n" + cards);
    // The error record is global, so a code left by an earlier project would look like this one's.
    // With two project_run objects in one test, check the first one's code before building the
    // second.
    error_record.clear();
    // Capture starts before the read, so `out` holds just what the reader printed.
    stdout_capture cap;
    read_run_parameters(path, *ms);
    out = cap.finish();
  }
  ~project_run() {
    error_record.clear();
    // Quiet mode is global as well and would outlast this object, hiding notices that later tests
    // look for.
    global_quiet = false;
  }
};

// Written without project_run, which would create the file. The reader names the project before it
// fails, so the opening line is printed and the closing one isn't.
TEST(ReadRunParameters, MissingProjectStoresCodeThreeAndStops) {
  auto ms = init_model_state();
  error_record.clear();
  stdout_capture cap;
  read_run_parameters("/nonexistent/folder/nope.prj", *ms);
  const std::string out = cap.finish();
  EXPECT_EQ(error_record.code, 3);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_NE(out.find("reading run parameters from project file: /nonexistent/folder/nope.prj\n"), std::string::npos);
  EXPECT_EQ(out.find("finished reading project file"), std::string::npos);
  error_record.clear();
}

TEST(ReadRunParameters, CalibrationTrialDoesNotAnnounceTheProject) {
  temp_dir dir;
  write_file(dir / "p.prj", "TORVAPROJECT\n");
  auto ms = init_model_state();
  // The switch has to be on before the read, and project_run reads in its constructor, so the
  // state is built by hand here.
  ms->optimize = 1;
  error_record.clear();
  stdout_capture cap;
  read_run_parameters((dir / "p.prj").string(), *ms);
  const std::string out = cap.finish();
  EXPECT_EQ(out.find("reading run parameters"), std::string::npos);
  EXPECT_NE(out.find("\nfinished reading project file\n"), std::string::npos);
}

TEST(ReadRunParameters, UniformRainStartsTheRunAtItsDate) {
  project_run r("PRECIP_UNIF\nRAIN_INTENSITY 12.5\nRAIN_DURATION 45\nSTART_DATE 2003 8 14\nSTART_TIME 6 30\n");
  const model_state& ms = *r.ms;
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(ms.uniform_rain, 1);
  EXPECT_EQ(ms.uniform_event, 1);
  EXPECT_EQ(ms.precip_from_file, 0);
  EXPECT_DOUBLE_EQ(ms.rain_intensity, 12.5);
  EXPECT_DOUBLE_EQ(ms.rain_duration, 45.0);
  const double start = julian_date(2003, 8, 14, 6, 30, 0.0);
  EXPECT_DOUBLE_EQ(ms.current_time, start);
  EXPECT_DOUBLE_EQ(ms.run_start, start);
  // The start date also becomes the start of the first event, at index 0, so the clock, the run
  // and the rain begin together.
  EXPECT_DOUBLE_EQ(ms.event_start_times[0], start);
  EXPECT_EQ(ms.current_date.year, 2003);
  EXPECT_EQ(ms.event_date.minute, 30);
}

TEST(ReadRunParameters, EventFileChoosesGaugeInterpolation) {
  project_run r("PRECIP_FILE rain.gag\nRAIN_THIESSEN\n");
  EXPECT_EQ(r.ms->precip_from_file, 1);
  EXPECT_EQ(r.ms->uniform_rain, 0);
  EXPECT_EQ(r.ms->rain_nearest, 1);
  EXPECT_EQ(r.ms->rain_inv_distance, 0);
}

TEST(ReadRunParameters, ConvertsCutoffAndDepths) {
  project_run none("");
  EXPECT_DOUBLE_EQ(none.ms->event_min_q, 0.1);       // the card's default
  EXPECT_DOUBLE_EQ(none.ms->soil_moist_depth, 40.0);  // default 0.4 m, kept in cm

  project_run zero("EVENT_MIN_Q 0\nSOIL_MOIST_DEPTH 0.25\nTOP_LAYER_DEPTH 0.1\nMIXING_LAYER_DEPTH 0.02\n");
  // A cutoff of 0 isn't kept: the reader puts 0.05 in its place, which differs from the 0.1 used
  // when the card is absent.
  EXPECT_DOUBLE_EQ(zero.ms->event_min_q, 0.05);
  // Depths are given in metres and kept in centimetres, so 0.25 becomes 25.
  EXPECT_DOUBLE_EQ(zero.ms->soil_moist_depth, 25.0);
  EXPECT_DOUBLE_EQ(zero.ms->top_layer_depth, 10.0);
  EXPECT_DOUBLE_EQ(zero.ms->mixing_layer_depth, 2.0);
}

// The predicate tests the switches a card must set and, for the channel cards, those it must leave
// off.
struct method_case {
  const char* card;
  std::function<bool(const model_state&)> switches;
};

// Every card is read alone in a fresh project. CHAN_PREISS leaves all three routing switches off,
// and CHAN_DRAIN and CHAN_BACKWATER both choose implicit routing, with only the drain switch
// telling them apart.
TEST(ReadRunParameters, ChannelAndInfiltrationMethodsSetTheirSwitches) {
  const method_case cases[] = {
      {"CHAN_PREISS", [](const model_state& m) { return !m.chan_explicit && !m.chan_implicit && !m.chan_mesh; }},
      {"CHAN_DRAIN", [](const model_state& m) { return m.chan_implicit && m.chan_implicit_drain && !m.chan_explicit; }},
      {"CHAN_EXPLIC", [](const model_state& m) { return m.chan_explicit && m.grid_stream && !m.chan_implicit; }},
      {"CHAN_MESH", [](const model_state& m) { return m.chan_mesh && !m.chan_explicit; }},
      {"CHAN_BACKWATER", [](const model_state& m) { return m.chan_implicit && !m.chan_implicit_drain; }},
      {"GREEN_AMPT", [](const model_state& m) { return m.infil->type == infil_type::green_ampt; }},
      {"INF_REDIST", [](const model_state& m) { return m.infil->type == infil_type::redist && m.infil->soil_zone; }},
      {"INF_LAYERED_SOIL",
       [](const model_state& m) { return m.infil->type == infil_type::layered && m.infil->soil_zone; }},
      {"INF_RICHARDS", [](const model_state& m) { return m.infil->type == infil_type::richards && m.infil->profile; }},
  };
  for (const method_case& c : cases) {
    project_run r(std::string(c.card) + "\n");
    // The card is printed on failure, since the predicate's result alone wouldn't tell which row
    // broke.
    EXPECT_TRUE(c.switches(*r.ms)) << c.card;
  }
}

TEST(ReadRunParameters, ChannelCardsCountOnlyWithExplicitRouting) {
  const std::string cards = "OVERBANK_FLOW\nK_RIVER 0.5\nSTREAM_LOSS\nCHAN_CON_TRANS 1\nHEAD_BOUND\n"
                            "BOUND_DEPTH 1.5\nWRITE_CHAN_HOTSTART hot\nEXPLIC_HOTSTART old\n";
  project_run off(cards);
  EXPECT_EQ(off.ms->overbank_flow, 0);
  EXPECT_EQ(off.ms->chan_con_trans, 0);
  EXPECT_EQ(off.ms->head_bound, 0);
  EXPECT_EQ(off.ms->write_chan_hotstart, 0);

  // The routing card comes last here, after the cards that depend on it, so they have to be judged
  // once the whole file is known and not as each line is read.
  project_run on(cards + "CHAN_EXPLIC\n");
  const model_state& ms = *on.ms;
  EXPECT_EQ(ms.overbank_flow, 1);
  EXPECT_DOUBLE_EQ(ms.k_river, 0.5);
  EXPECT_EQ(ms.stream_loss, 1);
  EXPECT_EQ(ms.chan_con_trans, 1);
  // No NUTRIENTS card is in the list; constituent transport in the channels has to turn this
  // switch on itself.
  EXPECT_EQ(ms.nutrient_switch, 1);
  EXPECT_EQ(ms.head_bound, 1);
  EXPECT_DOUBLE_EQ(ms.bound_depth, 1.5);
  EXPECT_EQ(ms.write_chan_hotstart, 1);
  EXPECT_EQ(ms.read_chan_hotstart, 1);
  // The card gives only the base name: "hot" becomes hot.qht for the flows and hot.dht for the
  // depths.
  EXPECT_EQ(ms.hotstart_out_q, "hot.qht");
  EXPECT_EQ(ms.hotstart_out_depth, "hot.dht");
  // One rule reading and writing: the card names the pair by its base.
  EXPECT_EQ(ms.hotstart_in_depth, "old.dht");
  EXPECT_EQ(ms.hotstart_in_q, "old.qht");
}

TEST(ReadRunParameters, GroundwaterNeedsTheWaterTable) {
  project_run without("GW_SIMULATION\nGW_TIMESTEP 600\n");
  EXPECT_EQ(without.ms->gw_simulation, 0);
  // The time step is dropped along with the simulation: the 600 on the card must not reach the
  // state when there is no water table.
  EXPECT_DOUBLE_EQ(without.ms->gw_timestep, 0.0);

  project_run with("WATER_TABLE wt.map\nGW_SIMULATION\nGW_TIMESTEP 600\nGW_ASSIGN_THETA\n");
  EXPECT_EQ(with.ms->gw_simulation, 1);
  EXPECT_EQ(with.ms->gw_assign_theta, 1);
  EXPECT_DOUBLE_EQ(with.ms->gw_timestep, 600.0);
  // There is no STREAM_LOSS card here; groundwater switches the loss on by itself.
  EXPECT_EQ(with.ms->stream_loss, 1);
}

TEST(ReadRunParameters, MapSwitchesAndMapFormat) {
  project_run r("ROUGHNESS n.map\nMANNING_N 0.05\nMOISTURE m.map\nALBEDO a.map\nINTERCEPTION\n"
                "RETENTION 0.002\nRATE_OF_INFIL ri\nMAP_TYPE 2\n");
  const model_state& ms = *r.ms;
  // MANNING_N is given as well, and the reader still sets the map switch. Finding that conflict is
  // left to check_project_options, which stores code 6.
  EXPECT_EQ(ms.roughness_map, 1);
  EXPECT_EQ(ms.moisture_map, 1);
  EXPECT_EQ(ms.albedo_map, 1);
  EXPECT_EQ(ms.vheight_map, 0);
  EXPECT_EQ(ms.interception, 1);
  EXPECT_DOUBLE_EQ(ms.uniform_retention, 0.002);
  EXPECT_EQ(ms.rate_of_infil, 0);  // no infiltration method
  // Map type 2 turns on two switches together, the dataset and the binary one, and leaves the grid
  // one off.
  EXPECT_EQ(ms.dataset_maps, 1);
  EXPECT_EQ(ms.binary_maps, 1);
  EXPECT_EQ(ms.grid_maps, 0);
}

TEST(ReadRunParameters, EndTimeNutrientsAndPause) {
  project_run r("END_TIME 2004 2 29 18 0\nNUTRIENTS\nPAUSE\n");
  const model_state& ms = *r.ms;
  EXPECT_EQ(ms.end_time_set, 1);
  EXPECT_DOUBLE_EQ(ms.end_time, julian_date(2004, 2, 29, 18, 0, 0.0));
  EXPECT_EQ(ms.nutrients, 1);
  EXPECT_NE(ms.vok, nullptr);
  // vok only points into the container that the project owns, so it must not be freed or used
  // after the project is gone.
  EXPECT_EQ(ms.vok, ms.project.nutrient_container.get());
  EXPECT_EQ(pause_on_error, 1);
  // project_run's destructor doesn't reset this global, so the test does; otherwise a later error
  // could pause the test program.
  pause_on_error = 0;
}

// The bad map type must stop the reader before it opens the output file, even though the Q5_INPUT
// card comes first.
TEST(ReadRunParameters, ZernMapTypeStopsWithoutOpeningQ5Inflow) {
  project_run r("Q5_INPUT q5in.txt\nMAP_TYPE 4\n");
  EXPECT_EQ(error_record.code, own_message_code);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_FALSE(q5_inflow_file.is_open());
}

TEST(ReadRunParameters, Q5InflowFileGetsItsHeading) {
  temp_dir out;
  const std::string name = (out / "q5in.txt").string();
  {
    project_run r("Q5_INPUT \"" + name + "\"\n");
    EXPECT_EQ(r.ms->q5_output, 1);
    // An ASSERT leaves the test at once, so the close below never runs on a file that isn't open.
    ASSERT_TRUE(q5_inflow_file.is_open());
    // The handle is global and not closed by project_run; closing it here makes the heading
    // complete on disk before it is read back.
    close_file_handle(q5_inflow_file);
  }
  EXPECT_EQ(torva_test::read_file(name), "  output from TORVA\n\n    JDAY     QIN\n");
}

TEST(ReadRunParameters, SuperQuietSilencesTheClosingNotice) {
  project_run r("SUPER_QUIET\n");
  EXPECT_EQ(r.ms->super_quiet, 1);
  EXPECT_EQ(r.out.find("finished reading project file"), std::string::npos);
}

// ---- Option checks ----

// A state that passes every check: an event run with uniform rain.
std::unique_ptr<model_state> passing_state() {
  auto ms = init_model_state();
  ms->uniform_rain = 1;
  ms->rain_intensity = 10.0;
  ms->rain_duration = 30.0;
  // Groundwater with the Richards method gives code 32 at this value and passes at 0.5, as two of
  // the cases below show.
  ms->project.aquifer_delta_z = -999.9;
  return ms;
}

// Holds just what a long-term run needs, so that a case can take away one item and meet one code:
// no weather gives 192, no evapotranspiration method 9, and no albedo map 21.
void long_term_base(model_state& m) {
  m.long_term = 1;
  m.project.hmet_zub_on = 1;  // its hourly weather
  m.project.et_calc_deardorff = 1;
  m.infil = &infil_method_of(infil_type::redist);
  m.albedo_map = 1;
}

void penman_base(model_state& m) {
  long_term_base(m);
  // Deardorff has to go off first, because both methods together are a conflict of their own, code
  // 7.
  m.project.et_calc_deardorff = 0;
  m.project.et_calc_penman = 1;
  m.vheight_map = m.tcoeff_map = m.canopy_map = m.wilting_point_map = 1;
}

// Porosity and conductivity each have one source. A map added to the uniform value is an error (38
// or 40), while no source at all only warns.
void groundwater_base(model_state& m) {
  m.gw_simulation = 1;
  m.project.gw_unif_porosity_on = 1;
  m.project.gw_unif_hycond_on = 1;
}

struct option_case {
  const char* name;
  std::function<void(model_state&)> edit;
  int code;  // pending after the checks; the driver's report stops the run
};

// Empty, but needed: TEST_P takes its fixture from here, and the suite below supplies the rows.
class ProjectOptions : public ::testing::TestWithParam<option_case> {};

TEST_P(ProjectOptions, StoresFirstConflict) {
  const option_case& c = GetParam();
  auto ms = passing_state();
  // The edit works on a state known to pass, so the code found comes from that edit.
  c.edit(*ms);
  error_record.clear();
  // The checks print warnings and notices; they are captured to keep them out of the test log, and
  // the text is dropped.
  stdout_capture cap;
  check_project_options(*ms);
  cap.finish();
  EXPECT_EQ(error_record.code, c.code);
  EXPECT_EQ(error_record.stop, 0);  // warnings were reported and cleared it
  error_record.clear();
}

// Where a row breaks two rules, its code also fixes the order of the checks: with both the tcoeff
// and canopy maps missing, 23 must win over 24. The lambda at the end turns each name into part of
// the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Codes, ProjectOptions,
    ::testing::Values(
        option_case{"passes", [](model_state&) {}, 0},
        option_case{"manning_and_roughness",
                    [](model_state& m) { m.project.manning_n_on = m.project.roughness_on = 1; }, 6},
        option_case{"both_et_methods", [](model_state& m) { long_term_base(m); m.project.et_calc_penman = 1; }, 7},
        option_case{"two_hmet_formats",
                    [](model_state& m) { m.project.hmet_samson_on = m.project.hmet_zub_on = 1; }, 8},
        option_case{"long_term_without_weather",
                    [](model_state& m) { long_term_base(m); m.project.hmet_zub_on = 0; }, 192},
        option_case{"long_term_without_et",
                    [](model_state& m) { long_term_base(m); m.project.et_calc_deardorff = 0; }, 9},
        option_case{"no_rain_card", [](model_state& m) { m.rain_intensity = m.rain_duration = 0.0; }, 11},
        option_case{"zero_rain_duration", [](model_state& m) { m.rain_duration = 0.0; }, 11},
        option_case{"negative_rain_intensity", [](model_state& m) { m.rain_intensity = -5.0; }, 11},
        option_case{"event_file_needs_no_intensity",
                    [](model_state& m) { m.uniform_rain = 0; m.rain_intensity = 0.0; }, 0},
        option_case{"long_term_green_ampt",
                    [](model_state& m) { long_term_base(m); m.infil = &infil_method_of(infil_type::green_ampt); }, 20},
        option_case{"long_term_no_albedo", [](model_state& m) { long_term_base(m); m.albedo_map = 0; }, 21},
        option_case{"long_term_richards_needs_no_albedo",
                    [](model_state& m) { long_term_base(m); m.albedo_map = 0; m.infil = &infil_method_of(infil_type::richards); }, 0},
        option_case{"penman_complete", [](model_state& m) { penman_base(m); }, 0},
        option_case{"penman_no_vheight", [](model_state& m) { penman_base(m); m.vheight_map = 0; }, 22},
        option_case{"penman_no_tcoeff_or_canopy",
                    [](model_state& m) { penman_base(m); m.tcoeff_map = m.canopy_map = 0; }, 23},
        option_case{"penman_no_canopy", [](model_state& m) { penman_base(m); m.canopy_map = 0; }, 24},
        option_case{"penman_no_wilting_point", [](model_state& m) { penman_base(m); m.wilting_point_map = 0; }, 25},
        option_case{"et_table_stands_for_the_maps",
                    [](model_state& m) {
                      penman_base(m);
                      // Clears the albedo map and the four Penman maps, which would otherwise give
                      // one of the codes 21 to 25; the table alone has to satisfy all five checks.
                      m.albedo_map = m.vheight_map = m.tcoeff_map = m.canopy_map = m.wilting_point_map = 0;
                      m.mapping_table_presence[presence_evapotranspiration] = 1;
                    }, 0},
        option_case{"richards_gw_without_delta_z",
                    [](model_state& m) { groundwater_base(m); m.infil = &infil_method_of(infil_type::richards); }, 32},
        option_case{"richards_gw_with_delta_z",
                    [](model_state& m) { groundwater_base(m); m.infil = &infil_method_of(infil_type::richards); m.project.aquifer_delta_z = 0.5; }, 0},
        option_case{"implicit_channel", [](model_state& m) { m.chan_implicit = 1; }, 35},
        option_case{"both_porosities",
                    [](model_state& m) { groundwater_base(m); m.project.gw_porosity_map_on = 1; }, 38},
        option_case{"no_porosity_warns", [](model_state& m) { groundwater_base(m); m.project.gw_unif_porosity_on = 0; }, 0},
        option_case{"groundwater_table_stands_for_porosity_and_conductivity",
                    [](model_state& m) {
                      groundwater_base(m);
                      // Neither quantity has a uniform value or a map now, so the groundwater
                      // table is the only source for both.
                      m.project.gw_unif_porosity_on = m.project.gw_unif_hycond_on = 0;
                      m.mapping_table_presence[presence_groundwater] = 1;
                    }, 0},
        option_case{"warning_then_error",
                    [](model_state& m) {
                      groundwater_base(m);
                      // Missing porosity only warns, and the second conductivity source is an
                      // error. Code 40 shows that the warning neither ends the checks nor stays in
                      // the record to block the later error.
                      m.project.gw_unif_porosity_on = 0;
                      m.project.gw_hycond_map_on = 1;
                    }, 40},
        option_case{"no_conductivity_warns",
                    [](model_state& m) { groundwater_base(m); m.project.gw_unif_hycond_on = 0; }, 0},
        option_case{"groundwater_and_sacramento",
                    [](model_state& m) { groundwater_base(m); m.sacramento = 1; }, 42},
        option_case{"rux_without_virn", [](model_state& m) { m.project.rux = 1; }, 43},
        option_case{"rux_event_without_value",
                    [](model_state& m) {
                      // Both are on because either one alone is refused, with 43 or 46, and this
                      // row is about the event number.
                      m.project.rux = m.project.virn_on = 1;
                      m.project.rux_event_num_on = 1;
                      m.project.rux_event_num = -1;
                    }, 44},
        option_case{"rux_with_groundwater",
                    [](model_state& m) { m.project.rux = m.project.virn_on = 1; groundwater_base(m); }, 45},
        option_case{"virn_without_rux", [](model_state& m) { m.project.virn_on = 1; }, 46}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectOptions, WarningsPrintAndChecksGoOn) {
  auto ms = passing_state();
  groundwater_base(*ms);
  // Both sources are missing, so two warnings must appear; the second proves that the checks went
  // on after the first.
  ms->project.gw_unif_porosity_on = ms->project.gw_unif_hycond_on = 0;
  error_record.clear();
  stdout_capture cap;
  check_project_options(*ms);
  const std::string out = cap.finish();
  EXPECT_NE(out.find("\nWarning: You have specified neither spatially-varied, uniform, or mapping table porosity"),
            std::string::npos);
  EXPECT_NE(out.find("\nWarning: You have specified neither spatially-varied, uniform, or mapping table hydraulic"),
            std::string::npos);
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(error_record.stop, 0);
}

TEST(ProjectOptions, RuxEventCallPrintsItsLinesAndPasses) {
  auto ms = passing_state();
  ms->project.rux = ms->project.virn_on = 1;
  ms->project.rux_event_num_on = 1;
  // Any number that was given must pass; the case table covers -1, which gives 44.
  ms->project.rux_event_num = 3;
  ms->project.virn = "exchange/virn.txt";
  error_record.clear();
  stdout_capture cap;
  check_project_options(*ms);
  // The whole output is compared, so a stray warning or a change in the order of the lines fails
  // too.
  EXPECT_EQ(cap.finish(),
            "Running TORVA in RUX environment\n"
            "TORVA will share data with VIRN through file: exchange/virn.txt\n"
            "This is an event call of TORVA by RUX, rux_event_num=3\n");
  EXPECT_EQ(error_record.code, 0);
}

TEST(ProjectOptions, SoilTablesReplaceMapsAndChannelSwitchesFollowRouting) {
  auto layered = passing_state();
  layered->infil = &infil_method_of(infil_type::layered);
  // All three switches start on, so the sum of 0 after the checks means that each was cleared in
  // favour of the soil tables.
  layered->moisture_map = layered->conductivity_map = layered->porosity_map = 1;
  layered->sed_options.erosion_on = 1;
  layered->project.chan_discharge_on = 1;
  error_record.clear();
  check_project_options(*layered);
  EXPECT_EQ(layered->moisture_map + layered->conductivity_map + layered->porosity_map, 0);
  // Erosion alone isn't enough: sediment in the channels also needs explicit routing, which only
  // the second state has.
  EXPECT_EQ(layered->chan_sediment, 0);
  EXPECT_EQ(layered->project.chan_discharge_on, 0);  // no explicit routing

  auto explicit_run = passing_state();
  explicit_run->infil = &infil_method_of(infil_type::green_ampt);
  explicit_run->conductivity_map = 1;
  explicit_run->chan_explicit = 1;
  explicit_run->sed_options.erosion_on = 1;
  explicit_run->project.chan_discharge_on = 1;
  check_project_options(*explicit_run);
  // Green-Ampt keeps its conductivity map, unlike the layered method above.
  EXPECT_EQ(explicit_run->conductivity_map, 1);
  EXPECT_EQ(explicit_run->chan_sediment, 1);
  EXPECT_EQ(explicit_run->project.chan_discharge_on, 1);
}

TEST(ProjectOptions, ProjectFileRowsFromEndToEnd) {
  // chan_preiss passes and routes nothing; chan_drain is refused.
  project_run preiss("PRECIP_UNIF\nRAIN_INTENSITY 5\nRAIN_DURATION 10\nCHAN_PREISS\n");
  check_project_options(*preiss.ms);
  // Must come before the next project_run, whose constructor clears the error record.
  EXPECT_EQ(error_record.code, 0);
  project_run drain("PRECIP_UNIF\nRAIN_INTENSITY 5\nRAIN_DURATION 10\nCHAN_DRAIN\n");
  check_project_options(*drain.ms);
  EXPECT_EQ(error_record.code, 35);
  // RUX_EVENT_NUM stands without a number, and the reader lets it through; the option checks then
  // refuse it with 44.
  project_run rux("PRECIP_UNIF\nRAIN_INTENSITY 5\nRAIN_DURATION 10\nRUX\nVIRN v.txt\nRUX_EVENT_NUM\n");
  // The constructor captured only the reading; the RUX lines are printed by the checks, so they
  // need a capture of their own.
  stdout_capture cap;
  check_project_options(*rux.ms);
  cap.finish();
  EXPECT_EQ(error_record.code, 44);
}

}  // namespace
