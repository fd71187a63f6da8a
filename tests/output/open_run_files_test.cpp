// Opening of the run's card-named files at set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "output/open_run_files.h"
#include "output/output_steps.h"
#include "base/error_record.h"
#include "run/model_state.h"
#include "run/output_verbs.h"
#include "run/output_view_of.h"
#include "base/run_record.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// The infiltration method and the switches the run parameters derive from it.
void set_infil_method(model_state& m, int method) {
  // The method number and the switches looked up for it are set as a pair. Changing one alone
  // would leave a state whose number says one method while infil points at the switches of
  // another.
  m.general.infil_method = method;
  m.infil = &infil_method_of(method);
}

// Each test runs in a fresh working folder holding the mask and elevation
// files, with a run whose four always-opened cards are set.
class RunFiles : public ::testing::Test {
 protected:
  // The old folder is saved before the change so that TearDown can go back to it. The naming
  // state, the prefix switches, error_record and summary_log live outside the model state, so each
  // is put back to a known value before a new state is made.
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    reset_file_naming();
    prefix_files = false;
    prefix_number = 0;
    error_record.clear();
    error_record.text1.clear();
    error_record.text2.clear();
    summary_log = nullptr;
    ms_ = init_model_state();
    // The two input files must exist for their rows to open, but a few bytes will do, since the
    // opening does not check what is in them. The other two cards name outputs, which the step
    // itself creates.
    write_file("mask.map", "mask");
    write_file("elev.map", "elev");
    p().watershed_mask = "mask.map";
    p().elevation = "elev.map";
    p().summary = "sum.out";
    p().outlet_hydro = "out.hyd";
  }
  // The state is released first, then the working folder is moved back while dir_ still exists,
  // and last the shared values are cleared for the next test.
  void TearDown() override {
    ms_.reset();
    fs::current_path(saved_);
    reset_file_naming();
    prefix_files = false;
    prefix_number = 0;
    error_record.clear();
    // summary_log pointed at a file inside the state released above, so it must not keep that
    // address.
    summary_log = nullptr;
  }
  // The accessors go through ms_ on every call, so they follow when a test replaces the whole
  // state halfway, as ExcusedByTable does.
  project_cards& p() { return ms_->project; }
  general_cards& g() { return ms_->general; }
  model_state& ms() { return *ms_; }
  // Runs the step with the console captured; returns what it printed.
  std::string open() {
    // The capture has to stand before the call, or the lines printed by the opening would go to
    // the real console and be missing from the returned text.
    stdout_capture cap;
    open_run_files(view_of_output(ms()));
    return cap.finish();
  }

  // Declared first, the folder is destroyed last, after the state that may hold open files in it.
  temp_dir dir_;
  fs::path saved_;
  std::unique_ptr<model_state> ms_;
};

TEST_F(RunFiles, MinimalProjectOpensOnlyTheFourFiles) {
  EXPECT_EQ(open(), "");
  EXPECT_EQ(error_record.code, 0);
  EXPECT_TRUE(ms().watershed_mask_file.is_open());
  EXPECT_TRUE(ms().elevation_file.is_open());
  EXPECT_TRUE(ms().summary_file.is_open());
  EXPECT_TRUE(ms().outlet_hydro_file.is_open());
  EXPECT_EQ(summary_log, &ms().summary_file);
  // Counting over the whole row table catches a file opened by mistake without naming it here.
  // Rows with a null member pointer have no handle to look at and must be skipped before the
  // pointer is applied.
  int open_handles = 0;
  for (const run_file_row& row : run_file_rows())
    if (row.handle != nullptr && (ms().*row.handle).is_open()) ++open_handles;
  EXPECT_EQ(open_handles, 4);
  EXPECT_TRUE(fs::exists("sum.out"));
  EXPECT_TRUE(fs::exists("out.hyd"));
  // No card names this file. It is made for certain infiltration methods, and this run has not
  // chosen one.
  EXPECT_FALSE(fs::exists("evap_out"));
}

// The summary opens first, so that it keeps the failure's message; no other
// output is made.
TEST_F(RunFiles, MissingElevationStopsBeforeTheOutputsAreCreatedButTheSummary) {
  // SetUp wrote this file and its card still names it, so the row is tried and fails. The record
  // then holds the role in text1 and the file name in text2, from which error_message builds its
  // two lines.
  fs::remove("elev.map");
  open();
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "elevation data");
  EXPECT_EQ(error_record.text2, "elev.map");
  EXPECT_TRUE(ms().watershed_mask_file.is_open());  // nothing is closed on failure
  EXPECT_TRUE(fs::exists("sum.out"));
  // The hydrograph row comes after the elevation row, so the stop there leaves its file uncreated.
  EXPECT_FALSE(fs::exists("out.hyd"));
  EXPECT_EQ(summary_log, &ms().summary_file);
  EXPECT_EQ(error_message(error_record), "Error: Unable to open elevation data file.\n  (File: elev.map)\n");
}

// The folder nodir is not created by any test, so a path below it cannot be opened for writing.
// The summary is open by then and takes both the reason and the report.
TEST_F(RunFiles, SummaryFileReceivesTheReportOfALaterFailure) {
  p().outlet_hydro = "nodir/out.hyd";
  open();
  ASSERT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "output hydrograph");
  // The report also goes to the console; this second capture keeps it out of the test's own
  // output.
  stdout_capture cap;
  report_error(error_record);
  cap.finish();
  // The summary is still open, so its text may sit in the stream's buffer. Without the flush,
  // reading the file by name could miss the lines.
  std::fflush(ms().summary_file.stream);
  // The reason the file did not open, then the report.
  EXPECT_EQ(read_file("sum.out"),
            "Error: unable to write the file nodir/out.hyd: the folder nodir does not exist\n"
            "\nError: Unable to open output hydrograph file.\n  (File: nodir/out.hyd)\n");
}

// One failing row per case: the cards that reach it, and what it stores.
// A row whose card gave no file name prints its own message naming the
// card (held in text1 here) and stores the own-message code.
struct failure_case {
  const char* name;
  // A plain function pointer, to which the lambdas below convert because they capture nothing. It
  // runs inside the fixture, so the files it writes land in the fresh folder.
  void (*setup)(model_state&);
  int code;
  std::string text1, text2;
};

class RowFailure : public RunFiles, public ::testing::WithParamInterface<failure_case> {};

// The case's setup adds its cards to the four set by the fixture, then the opening runs once and
// the record is compared.
TEST_P(RowFailure, StoresItsCodeAndTexts) {
  GetParam().setup(ms());
  const std::string said = open();
  EXPECT_EQ(error_record.code, GetParam().code);
  // With an own message the record's texts are not compared; the printed line is. For SUMMARY the
  // search is for "no file given for card SUMMARY (", so the bracket also proves that the card
  // name ends there.
  if (GetParam().code == own_message_code) {
    EXPECT_NE(said.find("\nError: no file given for card " + GetParam().text1 + " ("), std::string::npos) << said;
    return;
  }
  EXPECT_EQ(error_record.text1, GetParam().text1);
  EXPECT_EQ(error_record.text2, GetParam().text2);
}

// Gives a groundwater run whose files all open: the switches are set both in the state and in the
// cards, and empty files are enough. A case calls this first and then spoils one card; in the
// other order its change would be overwritten here.
void groundwater_on(model_state& m) {
  m.water_table = m.project.water_table_on = 1;
  m.project.water_table = "wt.map";
  m.gw_simulation = m.project.gw_simulation = 1;
  m.project.gw_boundfile_on = 1;
  m.project.gw_boundfile = "bound.map";
  m.project.aquifer_bottom = "bottom.map";
  write_file("wt.map", "");
  write_file("bound.map", "");
  write_file("bottom.map", "");
}

// Input files that should fail are named but not written, and outputs that should fail lie below
// the missing nodir. Files that come earlier in the opening are written, so that the failure is
// the one the case is named for.
const failure_case failure_cases[] = {
    {"outlet_hydrograph_folder_missing", [](model_state& m) { m.project.outlet_hydro = "nodir/q.out"; }, 4,
     "output hydrograph", "nodir/q.out"},
    {"summary_not_named", [](model_state& m) { m.project.summary.clear(); }, own_message_code, "SUMMARY", ""},
    {"groundwater_boundary_missing",
     [](model_state& m) {
       // bound.map was written by the helper, but the card now names none.map, which was not, so
       // the boundary row is the one that fails.
       groundwater_on(m);
       m.project.gw_boundfile = "none.map";
     },
     4, "groundwater boundary", "none.map"},
    {"aquifer_bottom_not_named",
     [](model_state& m) {
       groundwater_on(m);
       m.project.aquifer_bottom.clear();
     },
     own_message_code, "AQUIFER_BOTTOM", ""},
    {"well_level_output_folder_missing",
     [](model_state& m) {
       groundwater_on(m);
       // The well list must open, otherwise its own failure could be recorded in place of the
       // output's.
       write_file("wells.txt", "");
       m.project.out_well_location = "wells.txt";
       m.project.gw_well_level_on = 1;
       m.project.gw_well_level = "nodir/wl.out";
     },
     4, "well level output", "nodir/wl.out"},
    {"conductivity_map_missing",
     [](model_state& m) {
       set_infil_method(m, 1);
       m.conductivity_map = 1;
       m.project.conductivity = "ks.map";
     },
     4, "Ks", "ks.map"},
    {"residual_saturation_missing_with_redistribution",
     [](model_state& m) {
       // Method 2 is needed beside the map switch: the residual saturation map belongs to a
       // redistribution run.
       set_infil_method(m, 2);
       m.residual_sat_map = 1;
       m.project.residual_sat = "rs.map";
     },
     4, "residual saturation", "rs.map"},
    {"hydromet_file_missing",
     [](model_state& m) {
       m.long_term = 1;
       m.project.hmet_file = "weather.txt";
     },
     4, "hydromet data", "weather.txt"},
    {"canopy_map_missing_with_penman",
     [](model_state& m) {
       // The weather file is there this time, so the hydromet row passes and the canopy map is the
       // file found missing.
       write_file("weather.txt", "");
       m.long_term = 1;
       m.project.hmet_file = "weather.txt";
       m.project.et_calc_penman = 1;
       m.canopy_map = 1;
       m.project.canopy = "cr.map";
     },
     4, "canopy resist.", "cr.map"},
    {"precipitation_file_missing",
     [](model_state& m) {
       // The rain file's name is held with the precipitation data, not with the project cards.
       m.precip_from_file = 1;
       m.precip.precip_file = "rain.gag";
     },
     4, "raingage data", "rain.gag"},
    {"grid_stream_file_missing_with_explicit_routing", [](model_state& m) { m.chan_explicit = 1; },
     own_message_code, "STREAM_CELL", ""},
    {"interception_storage_missing",
     [](model_state& m) {
       m.interception = 1;
       m.project.storage_capacity = "sc.map";
     },
     4, "interception storage", "sc.map"},
    {"overland_lake_file_missing",
     [](model_state& m) {
       // The lake map exists and the lake data file does not, which separates the two rows of the
       // same process.
       write_file("lakes.map", "");
       m.project.overland_lake_map_on = 1;
       m.project.overland_lake_map = "lakes.map";
       m.project.overland_lake_file = "lakes.txt";
     },
     4, "overland lake data", "lakes.txt"},
    {"hydrograph_location_output_folder_missing",
     [](model_state& m) {
       // Code 51 stores the output that failed in text1 and the location list it belongs to in
       // text2, unlike code 4, where text1 is a role.
       write_file("hyd.loc", "0\n");
       m.project.in_hyd_location_on = 1;
       m.project.in_hyd_location = "hyd.loc";
       m.project.out_hyd_location = "nodir/hyd.out";
     },
     51, "nodir/hyd.out", "hyd.loc"},
    {"groundwater_flux_output_names_its_own_list",
     [](model_state& m) {
       // The second text must be gw.loc, the flux output's own list, and not the hydrograph list
       // that shares code 51.
       write_file("gw.loc", "0\n");
       m.project.in_gwflux_location_on = 1;
       m.project.in_gwflux_location = "gw.loc";
       m.project.out_gwflux_location = "nodir/gw.out";
     },
     51, "nodir/gw.out", "gw.loc"},
    {"superlink_node_flow_folder_missing",
     [](model_state& m) {
       m.project.superlink_node_flow_on = 1;
       m.project.superlink_node_flow = "nodir/sn.out";
       m.project.superlink_node_location = "sn.loc";
     },
     51, "nodir/sn.out", "sn.loc"},
    {"depth_location_output_folder_missing",
     [](model_state& m) {
       // The depth output has no list of its own and reports the hydrograph list. That list's
       // switch is off and the file is not written; its name is just quoted in the record.
       m.project.in_hyd_location = "hyd.loc";
       m.project.out_dep_location_on = 1;
       m.project.out_dep_location = "nodir/dep.out";
     },
     50, "nodir/dep.out", "hyd.loc"},
    {"mass_location_output_uses_the_concentration_code",
     [](model_state& m) {
       m.project.in_hyd_location = "hyd.loc";
       m.project.out_mass_location_on = 1;
       m.project.out_mass_location = "nodir/mass.out";
     },
     49, "nodir/mass.out", "hyd.loc"},
    {"theta_location_output_names_the_list_first",
     [](model_state& m) {
       // Code 48 turns the order round: the list comes first, and the output follows with the name
       // of its handle in brackets.
       write_file("theta.loc", "0\n");
       m.project.in_theta_location_on = 1;
       m.project.in_theta_location = "theta.loc";
       m.project.out_theta_location = "nodir/theta.out";
     },
     48, "theta.loc", "nodir/theta.out (out_theta_location_file)"},
    {"flood_stream_folder_missing",
     [](model_state& m) {
       m.project.flood_stream_on = 1;
       m.project.flood_stream = "nodir/fs.out";
     },
     4, "output flood stream stage", "nodir/fs.out"},
    {"contaminant_map_missing",
     [](model_state& m) {
       m.project.contam_map_on = 1;
       m.project.contam_map = "c.map";
     },
     4, "contam", "c.map"},
};

// The generator puts the case name into the test's name instead of a number. GoogleTest accepts
// letters, digits and underscores there and wants each name once, which the names in the table
// must respect.
INSTANTIATE_TEST_SUITE_P(Rows, RowFailure, ::testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Maps that a table of the mapping table file can stand in for: a failed
// open is no error while the table is there.
struct excused_case {
  const char* name;
  void (*setup)(model_state&);
  // Index into mapping_table_presence; a 1 there says that the table is given.
  int table_entry;
  std::string role;  // reported without the table
  // Rows that name a file leave this out, and the empty default selects the code 4 branch of the
  // test.
  std::string card = {};  // when no file is named: the card the message asks for
};

class ExcusedByTable : public RunFiles, public ::testing::WithParamInterface<excused_case> {};

// The same cards are opened twice, first with the table marked present and then on a new state
// without it. The pair shows that the table, and nothing else in the setup, excuses the failure.
TEST_P(ExcusedByTable, FailureCountsOnlyWithoutTheTable) {
  GetParam().setup(ms());
  ms().mapping_table_presence[GetParam().table_entry] = 1;
  open();
  EXPECT_EQ(error_record.code, 0) << error_record.text1;

  // The new state drops the presence mark and all cards, so the four basic ones are given again,
  // with other output names than in the first pass.
  ms_ = init_model_state();
  // The check above does not end the test when it fails, so the record is cleared to keep a
  // first-pass error out of the second pass.
  error_record.clear();
  p().watershed_mask = "mask.map";
  p().elevation = "elev.map";
  p().summary = "sum2.out";
  p().outlet_hydro = "out2.hyd";
  GetParam().setup(ms());
  const std::string said = open();
  // A named file that is missing gives code 4 and the role; a map switched on without a name gives
  // the message with card and role, such as "card ALBEDO (albedo file)".
  if (GetParam().card.empty()) {
    EXPECT_EQ(error_record.code, 4);
    EXPECT_EQ(error_record.text1, GetParam().role);
  } else {
    // No card named the map: the message names the card to give.
    EXPECT_EQ(error_record.code, own_message_code);
    EXPECT_NE(said.find("Error: no file given for card " + GetParam().card + " (" + GetParam().role + " file)"),
              std::string::npos)
        << said;
  }
}

const excused_case excused_cases[] = {
    {"conductivity",
     [](model_state& m) {
       set_infil_method(m, 1);
       m.conductivity_map = 1;
       m.project.conductivity = "ks.map";
     },
     4, "Ks"},
    {"initial_moisture",
     [](model_state& m) {
       set_infil_method(m, 2);
       m.moisture_map = 1;
       m.project.moisture = "theta.map";
     },
     5, "soil moisture"},
    {"albedo",
     [](model_state& m) {
       // The weather file is written so that the albedo map is the one thing wanting. The map is
       // switched on but no card names it, hence the card in this row.
       write_file("weather.txt", "");
       m.long_term = 1;
       m.project.hmet_file = "weather.txt";
       m.albedo_map = 1;
     },
     8, "albedo", "ALBEDO"},
    {"interception_coefficient",
     [](model_state& m) {
       // The storage map exists, so the coefficient map, which is named but not written, is left
       // as the failure.
       write_file("sc.map", "");
       m.interception = 1;
       m.project.storage_capacity = "sc.map";
       m.project.interception_coeff = "ic.map";
     },
     2, "interception coeff."},
    {"retention_map_without_a_name", [](model_state& m) { m.project.reten_depth_on = 1; }, 3, "retention depth",
     "RETEN_DEPTH"},
    {"roughness", [](model_state& m) { m.roughness_map = 1; }, 1, "Manning roughness", "ROUGHNESS"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ExcusedByTable, ::testing::ValuesIn(excused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each card set here would fail or make a file if its row were tried, since the inputs are not
// written and the output folder is missing. A code of 0 therefore shows that the rows were
// skipped.
TEST_F(RunFiles, RowsWhoseProcessIsOffAreNotOpened) {
  // Groundwater cards without water_table, channel files without explicit
  // routing, storm-sewer outputs without the network: all skipped.
  ms().gw_simulation = 1;
  p().gw_boundfile_on = 1;
  p().gw_boundfile = "none.map";
  ms().write_chan_hotstart = 1;
  ms().hotstart_out_depth = "hs.dht";
  p().stream_cell = "none.stm";
  p().pipe_head_on = 1;
  p().pipe_head = "nodir/head.out";
  open();
  EXPECT_EQ(error_record.code, 0);
  EXPECT_FALSE(fs::exists("hs.dht"));
}

// The boundary map is opened only when its card is given: without it the
// opening goes on (the groundwater set-up then asks for the card or the
// GROUNDWATER_BOUNDARY table).
TEST_F(RunFiles, GroundwaterBoundaryMapIsOpenedOnlyWithItsCard) {
  // The helper switches the boundary map on and names it, so both the switch and the name are
  // taken back afterwards.
  groundwater_on(ms());
  p().gw_boundfile_on = 0;
  p().gw_boundfile.clear();
  open();
  EXPECT_EQ(error_record.code, 0) << error_record.text1;
  EXPECT_FALSE(ms().gw_boundfile_file.is_open());
}

// Neither hot start file is written, so both rows fail. The second failure replaces the first in
// the record, and the location files, which come later, are still opened.
TEST_F(RunFiles, HotStartFailuresLetTheOpeningGoOnAndTheLastOneIsReported) {
  write_file("hyd.loc", "0\n");
  p().read_ov_hotstart_on = 1;
  p().read_ov_hotstart = "ov.hot";
  p().read_sm_hotstart_on = 1;
  p().read_sm_hotstart = "sm.hot";
  p().in_hyd_location_on = 1;
  p().in_hyd_location = "hyd.loc";
  p().out_hyd_location = "hyd.out";
  open();
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "soil moisture hotstart");
  EXPECT_EQ(error_record.text2, "sm.hot");
  EXPECT_TRUE(ms().in_hyd_location_file.is_open());
  EXPECT_TRUE(ms().out_hyd_location_file.is_open());
}

// The pair to write is written beside its names at the run's end, not
// opened at set-up (an earlier pair stays whole until the new one is); the
// depth file read is opened, and its discharge file when there.
TEST_F(RunFiles, ChannelHotStartsAreWrittenAtTheEndAndReadAsAPair) {
  // The stream and channel files are needed because explicit routing is switched on; without them
  // the opening would report those before the hot starts matter.
  write_file("net.stm", "");
  write_file("net.chn", "");
  write_file("old.dht", "1 1 2.0\n");
  write_file("old.qht", "1 1 0.5\n");
  ms().chan_explicit = 1;
  p().stream_cell = "net.stm";
  p().channel_input = "net.chn";
  ms().write_chan_hotstart = 1;
  ms().hotstart_out_depth = "hs.dht";
  ms().hotstart_out_q = "hs.qht";
  ms().read_chan_hotstart = 1;
  ms().hotstart_in_depth = "old.dht";
  ms().hotstart_in_q = "old.qht";
  open();
  ASSERT_EQ(error_record.code, 0);
  EXPECT_FALSE(fs::exists("hs.dht"));
  EXPECT_FALSE(fs::exists("hs.qht"));
  // The handles' names show which file went where: the depths to chan_hotstart_in_file and the
  // discharges to explic_hotstart_file. Checking just that both are open would not notice a swap.
  EXPECT_EQ(ms().chan_hotstart_in_file.name, "old.dht");
  EXPECT_EQ(ms().explic_hotstart_file.name, "old.qht");
  EXPECT_TRUE(ms().chan_hotstart_in_file.is_open());
  EXPECT_TRUE(ms().explic_hotstart_file.is_open());
}

// A depth file that is not there is refused naming the file looked for,
// without the naming step's lines before it.
TEST_F(RunFiles, AMissingChannelHotStartIsNamed) {
  write_file("net.stm", "");
  write_file("net.chn", "");
  ms().chan_explicit = 1;
  p().stream_cell = "net.stm";
  p().channel_input = "net.chn";
  ms().read_chan_hotstart = 1;
  // The card holds the bare name ch1 and the state the two names made from it. The message quotes
  // all three, so they have to agree here.
  p().read_chan_hotstart = "ch1";
  ms().hotstart_in_depth = "ch1.dht";
  ms().hotstart_in_q = "ch1.qht";
  const std::string out = open();
  // This refusal is read from the stop mark and the printed line. The comparison ends at "looked
  // for it in: ", because what follows depends on the folder the test runs in.
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_NE(out.find("Error: the channel hot start ch1.dht is not there (card READ_CHAN_HOTSTART ch1: the pair "
                     "ch1.dht and ch1.qht); looked for it in: "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Error getting new filename"), std::string::npos) << out;
}

TEST_F(RunFiles, EvapOutGetsItsHeaderAndLayerColumnsOnlyForMethodsTwoAndThree) {
  set_infil_method(ms(), 2);
  EXPECT_EQ(open(), "");
  ASSERT_EQ(error_record.code, 0);
  // The file is still open, so the header has to be flushed before it is read back by name.
  std::fflush(ms().evap_out_file.stream);
  EXPECT_EQ(read_file("evap_out"),
            "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav      avgbottomfav  CFGI         "
            "temp(C)   avg_theta_L1  avg_theta_L2\n");
  // The header function needs just the method's switches, so the other methods are checked without
  // a run of their own. The Richards line ends after the temperature and has no layer columns.
  EXPECT_EQ(evap_out_header(infil_method_of(infil_type::richards)),
            "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav      avgbottomfav  CFGI         "
            "temp(C)  \n");
  EXPECT_EQ(evap_out_header(infil_method_of(infil_type::layered)),
            evap_out_header(infil_method_of(infil_type::redist)));
}

TEST_F(RunFiles, SoilFilesOfARedistributionRunMayBeMissing) {
  // Without a soil type map or layer table the soil reader works without them.
  set_infil_method(ms(), 3);
  // Both files are named but not written. The code stays 0 and evap_out is open, so the opening
  // accepted their absence and went on.
  p().soil_type_map = "soil.map";
  p().soil_layer_input_file = "layers.txt";
  open();
  EXPECT_EQ(error_record.code, 0);
  EXPECT_TRUE(ms().evap_out_file.is_open());
}

TEST_F(RunFiles, RichardsRunWithoutSoilTableNeedsTheSoilTypeMap) {
  // The same missing soil map that method 3 puts up with is an error for method 4 when no soil
  // table is given.
  set_infil_method(ms(), 4);
  p().soil_type_map = "soil.map";
  open();
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "soil type");
  EXPECT_EQ(error_record.text2, "soil.map");
}

TEST_F(RunFiles, RichardsRunWithASoilTableNeedsNoSoilTypeMap) {
  set_infil_method(ms(), 4);
  // The table needs its switch, its file name and the mark of the entry that holds the Richards
  // soils. No soil map is named at all, and the run still opens.
  p().mapping_table_on = 1;
  p().mapping_table = "tables.idx";
  ms().mapping_table_presence[7] = 1;  // RICHARDS_EQN_INFILTRATION_BROOKS
  open();
  EXPECT_EQ(error_record.code, 0);
  EXPECT_TRUE(ms().evap_out_file.is_open());
}

TEST_F(RunFiles, WaterTableOpenedByTheGroundwaterRowsIsNotOpenedAgain) {
  // The groundwater rows and those of a redistribution run both want the water table map, and they
  // share one handle.
  groundwater_on(ms());
  set_infil_method(ms(), 2);
  std::string printed = open();
  EXPECT_EQ(error_record.code, 0);
  // This text is what a second opening of a handle in use would print, so its absence shows that
  // the map was opened once.
  EXPECT_EQ(printed.find("previous file was not closed"), std::string::npos) << printed;
  EXPECT_TRUE(ms().water_table_file.is_open());
  EXPECT_TRUE(ms().aquifer_bottom_file.is_open());
}

TEST_F(RunFiles, BatchRunPrefixesEveryWrittenFileButNoInput) {
  // The prefix is the run number in four digits and an underscore, so number 0 turns sum.out into
  // 0000_sum.out. The fixed name evap_out gets it too, while an input keeps the name on its card.
  prefix_files = true;
  prefix_number = 0;
  set_infil_method(ms(), 2);
  open();
  ASSERT_EQ(error_record.code, 0);
  EXPECT_TRUE(fs::exists("0000_sum.out"));
  EXPECT_TRUE(fs::exists("0000_out.hyd"));
  EXPECT_TRUE(fs::exists("0000_evap_out"));
  EXPECT_FALSE(fs::exists("sum.out"));
  EXPECT_EQ(ms().elevation_file.name, "elev.map");
}

// The nitrogen output fails, but the contaminant map comes later and its file exists. That it is
// open shows that the rows after the nutrients were still tried.
TEST_F(RunFiles, NutrientFailureLeavesTheLaterRowsToBeTried) {
  write_file("c.map", "");
  p().nutrients = 1;
  p().total_chan_n_on = 1;
  p().total_chan_n = "nodir/tn.out";
  p().contam_map_on = 1;
  p().contam_map = "c.map";
  open();
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "output total channel nitrogen");
  EXPECT_TRUE(ms().contam_map_file.is_open());
}

// Two outputs fail here. The record has room for one failure, and the later one, the pipe flow, is
// what remains.
TEST_F(RunFiles, AFailureAfterTheNutrientsOverwritesTheirs) {
  p().nutrients = 1;
  p().total_chan_kn_on = 1;
  p().total_chan_kn = "nodir/tkn.out";
  p().storm_sewer_on = 1;
  p().pipe_flow_on = 1;
  p().pipe_flow = "nodir/pf.out";
  open();
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "superlink flow");
  EXPECT_EQ(error_record.text2, "nodir/pf.out");
}

TEST_F(RunFiles, NutrientSpeciesFilesAreOpenedInPairs) {
  p().nutrients = 1;
  // The cards own the container and the state holds a plain pointer to it, so both have to be set,
  // and the container must outlive the opening.
  p().nutrient_container = std::make_unique<vok_container>();
  ms().vok = p().nutrient_container.get();
  vok_container& vok = *ms().vok;
  // An entry is a switch and a base name, to which .conc and .mass are added: no3 gives two files.
  // Entry 7 has its base name in the missing folder, so its .conc file fails.
  vok.hyd_outputs[1] = {1, "no3"};
  vok.hyd_outputs[7] = {1, "nodir/cbod"};
  std::string printed = open();
  EXPECT_TRUE(fs::exists("no3.conc"));
  EXPECT_TRUE(fs::exists("no3.mass"));
  EXPECT_TRUE(ms().out_hyd_conc_files[1].is_open());
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "nutrient concentration");
  EXPECT_EQ(error_record.text2, "nodir/cbod.conc");
  // The printed text names the species in full, which ties entry 7 to its name; the record holds
  // just the role and the file.
  EXPECT_NE(printed.find("Error opening nutrient concentration output file (hydrograph style )\nfor the "
                         "Carbonaceous Biochemical Oxygen Demand hydrograph file. \nGiven filename: "
                         "nodir/cbod.conc\n"),
            std::string::npos)
      << printed;
}

}  // namespace
