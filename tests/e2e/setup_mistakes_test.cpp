// Ordinary mistakes in a project, said out loud at set-up: a time step
// longer than the run, channel cards without a routing method, a no-data
// elevation inside the mask, a negative output interval, a mapping-table id
// without its row, cards of processes this build lacks, a latitude or
// longitude outside the globe. Each names the card or the cell and what to
// do; a refusal exits non-zero before the run starts. Then what must hold
// when a run is cut short: link/node headers count the blocks written, and
// a Monte Carlo run whose console is lost starts no further trial.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

int mistake_count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class SetupMistakesE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(SetupMistakesE2E, Case) { check_case(GetParam()); }

const std::vector<std::string> mistake_not_run = {"Running....", "finished event"};

e2e_case mistake_minimal(std::string name, text_edits edits, int status, std::vector<std::string> has,
                 std::vector<std::pair<std::string, text_edits>> other_files = {}) {
  e2e_case c{.name = std::move(name),
             .fixture = "minimal_project",
             .args = {"minimal.prj"},
             .exit_status = status,
             .stdout_has = std::move(has),
             .stdout_lacks = status != 0 ? mistake_not_run : std::vector<std::string>{}};
  c.edits.emplace_back("minimal.prj", std::move(edits));
  for (auto& f : other_files) c.edits.push_back(std::move(f));
  return c;
}

// The minimal project's roughness from a table whose ids 1 and 3 have rows
// and whose index map gives the middle cell id 2.
// A row of a mapping table: the id in columns 1 to 6, the description in the 80 after.
std::string mistake_table_row(const std::string& id, const std::string& description, const std::string& values) {
  return id + std::string(6 - id.size(), ' ') + description + std::string(80 - description.size(), ' ') + values +
         "\n";
}
const text_edits mistake_roughness_table = {
    {"", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP rough.idx \"Land use\"\nROUGHNESS \"Land use\"\nNUM_IDS 2\n" +
             mistake_table_row("ID", "DESCRIPTION", "VALUES") + mistake_table_row("1", "Grass", "0.05") +
             mistake_table_row("3", "Forest", "0.2")}};
const text_edits mistake_roughness_map = {
    {"", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n0 1 0\n1 2 3\n0 1 0\n"}};

const e2e_case mistake_cases[] = {
    // A time step longer than the whole run would run one step past it.
    mistake_minimal("time_step_longer_than_the_run", {{"TIMESTEP            30", "TIMESTEP            7200"}}, 1,
            {"\nError: card TIMESTEP gives 7200 s, longer than the whole run (TOT_TIME 60 min = 3600 s): the run "
             "would end after one step, at 120 min.\n  Give a time step of at most 3600 s, or a longer TOT_TIME."}),
    // A run that cannot end on TOT_TIME says once where it ends.
    [] {
      e2e_case c = mistake_minimal("run_not_a_whole_number_of_steps", {{"TIMESTEP            30", "TIMESTEP            2700"}},
                           0,
                           {"Warning: TOT_TIME 60 min is not a whole number of TIMESTEP steps of 2700 s: the run ends "
                            "at 90 min, after its last full step.\n",
                            "finished event"});
      c.file_has = {{"summary.txt", "the run ends at 90 min"}};
      return c;
    }(),
    mistake_minimal("time_step_dividing_the_run_passes_quietly", {}, 0, {"finished event"}),

    // Negative output intervals are mistakes, not "not given".
    mistake_minimal("negative_hydrograph_interval", {{"HYD_FREQ            10", "HYD_FREQ            -10"}}, 1,
            {"\nError: card HYD_FREQ gives -10 minutes: the hydrograph output interval cannot be negative.\n"}),
    mistake_minimal("negative_map_interval", {{"", "MAP_FREQ -5\n"}}, 1,
            {"\nError: card MAP_FREQ gives -5 minutes: the map output interval cannot be negative.\n"}),

    // A no-data value inside the mask is no land surface.
    mistake_minimal("no_data_elevation_inside_the_mask", {}, 1,
            {"\nError: elevation map elev.map, row 2, column 3: elevation -9999 m lies below -500 m, lower than "
             "any land surface\n"},
            {{"elev.map", {{"9.0 8.0 9.0", "9.0 8.0 -9999"}}}}),
    mistake_minimal("no_data_elevation_outside_the_mask_is_ignored", {}, 0, {"finished event"},
            {{"elev.map", {{"10.0 9.0 10.0", "-9999 9.0 10.0"}}}}),
    mistake_minimal("deep_but_real_elevation_passes", {}, 0, {"finished event"},
            {{"elev.map", {{"9.0 8.0 9.0", "-410.0 -411.0 -410.0"}, {"10.0 7.0 10.0", "-409 -412.0 -409"}}}}),

    // The id a cell holds must have a row of the table.
    mistake_minimal("mapping_table_id_without_its_row",
            {{"MANNING_N           0.05", "ROUGHNESS\nMAPPING_TABLE rough.cmt"}}, 1,
            {"Error: index map rough.idx, row 2, column 2: the cell holds id 2, but table ROUGHNESS of the mapping "
             "table file rough.cmt has no row with id 2.\n  Add a row for id 2 to the table or give the cell an id "
             "the table holds.\n"},
            {{"rough.cmt", mistake_roughness_table}, {"rough.idx", mistake_roughness_map}}),
    mistake_minimal("mapping_table_with_every_id_runs",
            {{"MANNING_N           0.05", "ROUGHNESS\nMAPPING_TABLE rough.cmt"}}, 0, {"finished event"},
            {{"rough.cmt", mistake_roughness_table}, {"rough.idx", {{"", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\n"
                                                                 "rows: 3\ncols: 3\n0 1 0\n1 3 3\n0 1 0\n"}}}}),

    // Cards whose process this build lacks are refused, not ignored.
    mistake_minimal("evapotranspiration_demand_from_virn", {{"", "ET_DEMAND_FROM_VIRN missing.map\n"}}, 1,
            {"not available in this build: ET_DEMAND_FROM_VIRN\n"}),
    mistake_minimal("stream_inflow_of_an_outer_model", {{"", "XYBDYINPUT_STFLOW outer.xy\n"}}, 1,
            {"not available in this build: XYBDYINPUT_STFLOW\n"},
            {{"outer.xy", {{"", "XY_STREAM_HYDROGRAPHS\n"}}}}),

    // Latitude and longitude outside the globe, in any run.
    mistake_minimal("latitude_beyond_the_pole", {{"", "LATITUDE 95\n"}}, 1,
            {"\nError: card LATITUDE gives 95 degrees: a latitude lies between -90 (south pole) and 90 (north "
             "pole).  Correct the card in the project file.\n"}),
    mistake_minimal("longitude_beyond_the_globe", {{"", "LONGITUDE -200\n"}}, 1,
            {"\nError: card LONGITUDE gives -200 degrees: a longitude lies between -180 and 360"}),

    // A long-term run without its weather file names the cards that give one,
    // not one the user never wrote.
    [] {
      e2e_case c = setup_refusal(
          "long_term_run_without_a_weather_file", "long_term", {"long_term.prj"},
          {{"long_term.prj", {{"HMET_ZUB            weather.txt\n", ""}}}},
          {"Error: a long-term run (card LONG_TERM) is driven by hourly weather, but the project file names no\n"
           "weather file.  Give it with one of the cards HMET_SURFAWAYS, HMET_SAMSON or HMET_ZUB (by the\nfile's "
           "format), or leave out LONG_TERM for an event run.\n"});
      c.stdout_lacks.push_back("no file given for card");
      return c;
    }(),

    // A uniform rain beyond the world's records for its duration is said; a
    // heavy but recorded storm passes quietly.
    mistake_minimal("rain_above_the_world_records", {{"RAIN_INTENSITY      10.0", "RAIN_INTENSITY      2500"}}, 0,
            {"Warning: card RAIN_INTENSITY gives 2500 mm/h for 30 min (1250 mm): more than the heaviest rain ever "
             "measured over 30 min, about 304 mm (607 mm/h). The run goes on; check the unit (mm/h) and "
             "RAIN_DURATION (min).\n  (project file minimal.prj, line 16: \"RAIN_INTENSITY      2500\")\n",
             "finished event"}),
    [] {
      e2e_case c = mistake_minimal("heavy_recorded_rain_passes", {{"RAIN_INTENSITY      10.0", "RAIN_INTENSITY      600"}},
                                   0, {"finished event"});
      c.stdout_lacks = {"RAIN_INTENSITY gives"};
      return c;
    }(),

    // A pond over its rim: 8.60 m on the format reference's pond, 0.1 m
    // above its lowest neighbour, swallows the outlet's water; said, and run.
    {.name = "pond_over_its_rim",
     .fixture = "format_reference",
     .args = {"lake.prj"},
     .stdout_has = {"Warning: lake 1 of the overland lake file pond.txt (line 3) starts at 8.6 m, 0.1 m above the "
                    "ground of grid cell 8 (row 3, column 2) next to it (8.5 m, outside every lake): the lake does not "
                    "spill there; it takes that cell in as soon as it gains water, and the water that reaches it "
                    "stays in the lake. A lake that should spill starts at or below 8.5 m.\n",
                    "finished event"},
     .file_has = {{"summary.txt", "Warning: lake 1 of the overland lake file pond.txt (line 3) starts at 8.6 m"}},
     .edits = {{"pond.txt", {{"LAKE 1 8.20", "LAKE 1 8.60"}}}}},
    {.name = "pond_below_its_rim_is_quiet",
     .fixture = "format_reference",
     .args = {"lake.prj"},
     .stdout_has = {"finished event"},
     .stdout_lacks = {"Warning: lake 1"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, SetupMistakesE2E, ::testing::ValuesIn(mistake_cases),
                         [](const auto& info) { return info.param.name; });

// Channel cards without a routing method: the run goes on over the land
// surface alone, but says which card is missing; with CHAN_EXPLIC it is quiet.
TEST(SetupMistakes, ChannelCardsWithoutARoutingMethodAreWarnedNamingChanExplic) {
  const std::string warning =
      "Warning: the channel cards (CHANNEL_INPUT, STREAM_CELL) are given without a channel routing method:\n"
      "the channel network is not read and water reaching the streams stays on the land surface.\n"
      "Add the card CHAN_EXPLIC to route it through the channels.\n";
  {
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "channel_runs", "rect.prj", {{"CHAN_EXPLIC\n", ""}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(warning), std::string::npos) << r.out;
  }
  {
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "channel_runs", "rect.prj", {});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("without a channel routing method"), std::string::npos);
  }
}

// The example's project routes its streams.
TEST(SetupMistakes, TheExampleNamesItsChannelRoutingMethod) {
  const std::string prj = read_file(fs::path(TORVA_TEST_DATA) / "../../examples/jacksboro/jacksboro.prj");
  EXPECT_NE(prj.find("\nCHAN_EXPLIC\n"), std::string::npos);
  EXPECT_NE(prj.find("\nCHANNEL_INPUT "), std::string::npos);
}

// ---- Long-term runs anywhere on the globe ----

// Copies the long-term fixture and runs long_term.prj with the edits.
e2e_result run_long_term_at(const temp_dir& dir, const text_edits& edits) {
  return run_fixture_project(dir.path(), "long_term", "long_term.prj", edits);
}

// The potential evapotranspiration of the run's hourly lines, summed (cm).
double mistake_pet_sum(const std::string& out) {
  const std::regex pet("PET cm/h ([0-9.]+) ");
  double sum = 0.0;
  for (std::sregex_iterator it(out.begin(), out.end(), pet), end; it != end; ++it) sum += std::stod((*it)[1].str());
  return sum;
}

TEST(SetupMistakes, LongTermRunsSouthOfTheEquatorAndEastOfGreenwich) {
  const text_edits north = {{"LATITUDE            40.0", "LATITUDE            33.9"}};
  temp_dir north_dir;
  const e2e_result n = run_long_term_at(north_dir, north);
  ASSERT_EQ(n.status, 0) << n.out;
  // Sydney: 33.9 S, 151.2 E, written west positive (-151.2), or counted
  // westward round the globe (208.8); the east-positive 151.2 is a longitude
  // too. The sun does not read it, so each gives the same run.
  std::string first_out;
  for (const char* longitude : {"-151.2", "208.8", "151.2", "0"}) {
    SCOPED_TRACE(longitude);
    temp_dir dir;
    const e2e_result s = run_long_term_at(dir, {{"LATITUDE            40.0", "LATITUDE            -33.9"},
                                             {"LONGITUDE           105.0", std::string("LONGITUDE ") + longitude},
                                             {"GMT                 -7", "GMT 10"}});
    ASSERT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(s.out.find("Latitude and longitude"), std::string::npos);
    if (first_out.empty()) first_out = progress_lines(s.out) + std::to_string(mistake_pet_sum(s.out));
    EXPECT_EQ(progress_lines(s.out) + std::to_string(mistake_pet_sum(s.out)), first_out);
    // 1 and 2 June are winter days at 33.9 S: shorter and with a lower sun
    // than at 33.9 N under the same weather, so less evaporative demand.
    EXPECT_GT(mistake_pet_sum(s.out), 0.0);
    EXPECT_LT(mistake_pet_sum(s.out), 0.9 * mistake_pet_sum(n.out)) << mistake_pet_sum(s.out) << " " << mistake_pet_sum(n.out);
  }
  // The equator is a latitude as well.
  temp_dir equator;
  const e2e_result e = run_long_term_at(equator, {{"LATITUDE            40.0", "LATITUDE            0"}});
  EXPECT_EQ(e.status, 0) << e.out;
}

TEST(SetupMistakes, LongTermRunRefusesALatitudeOrLongitudeLeftOut) {
  for (const char* card : {"LATITUDE            40.0\n", "LONGITUDE           105.0\n"}) {
    SCOPED_TRACE(card);
    temp_dir dir;
    const e2e_result r = run_long_term_at(dir, {{card, ""}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: Latitude and longitude of basin centroid required for long-term simulations.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Running...."), std::string::npos);
  }
}

// ---- Runs cut short ----

// A run stopped by a signal keeps its link/node files, and each header's
// NUM_TS counts the blocks the file holds.
TEST(SetupMistakes, InterruptedRunsLinkNodeHeadersCountTheirBlocks) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "channel_runs", dir.path(), fs::copy_options::recursive);
  const fs::path project = dir / "trap.prj";
  write_file(project, edited_text(read_file(project), {{"TOT_TIME            360", "TOT_TIME            5000000"},
                                                        {"", "CHAN_DEPTH depth.lnk\nCHAN_DISCHARGE flow.lnk\n"}}));
  e2e_case c{.args = {"trap.prj"}, .signal = "TERM", .signal_when = "elapsed time"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 143) << r.out;
  for (const char* file : {"depth.lnk", "flow.lnk"}) {
    SCOPED_TRACE(file);
    const std::string text = read_file(dir / file);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("\nNUM_TS +([0-9]+) *\n"))) << text.substr(0, 200);
    const int blocks = mistake_count(text, "\nTS ");
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(std::stoi(m[1].str()), blocks);
  }
}

// A Monte Carlo run whose console is cut (`| head -c 200`) stops after the
// trial in progress instead of running every trial to a closed pipe.
TEST(SetupMistakes, MonteCarloRunWhoseConsoleIsLostStartsNoFurtherTrial) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "calibration", dir.path(), fs::copy_options::recursive);
  const std::string cmd = "cd " + dir.path().string() + " && (" + std::string(TORVA_BINARY) +
                          " -m20 mc.in 2> .stderr; echo $? > .status) | head -c 200 > .stdout";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(std::atoi(read_file(dir / ".status").c_str()), 0);
  EXPECT_EQ(read_file(dir / ".stdout").size(), 200u);
  // The cost log holds its header and the trials run before the lost console
  // was met: the pipe holds what the run writes until `head` has exited,
  // which on a busy machine can take a few trials, but never all twenty.
  const std::string log = fs::exists(dir / "0000_log_file_p0.log") ? read_file(dir / "0000_log_file_p0.log") : "";
  EXPECT_LE(mistake_count(log, "\n"), 8) << log;
}

}  // namespace
}  // namespace torva_test
