// A run that reads another's hot starts goes on where that run ended, or
// says at set-up why not, through the real binary: its start against the
// state file's end (ended_at), the start cards an event run with a rain
// file does not use, a moisture map and a state file of two runs, water in
// transit to a lake that does not seep. Over the 7 x 7 cells of the
// hot-start fixture with gauge rain (tests/data/soil_chain: 20 mm/h at 0-2
// h and 8-10 h), without the aquifer, by INF_REDIST (whose state the map
// alone cannot give). A refused run leaves every file of the user's as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace hot_start_continuity {
namespace {

namespace fs = std::filesystem;

const fs::path projects = fs::path(TORVA_TEST_DATA) / "hot_start";
const fs::path rain = fs::path(TORVA_TEST_DATA) / "soil_chain";

// The gauge file of the storms from 00:37 on: what a second run after a
// first of TOT_TIME 37 at TIMESTEP 45 (which ends at 00:37:30) can be given.
const char* const from_37_min =
    "EVENT two storms, from 37 minutes\nNRGAG 1\nNRPDS 5\nCOORD 175 175\nRATES 2000 6 1 0 37 20\n"
    "RATES 2000 6 1 2 0 0\nRATES 2000 6 1 8 0 20\nRATES 2000 6 1 10 0 0\nRATES 2000 6 1 16 0 0\n";

std::string without_card(const std::string& text, const std::string& card) {
  return std::regex_replace(text, std::regex("(^|\n)" + card + "[^\n]*"), "");
}

// A copy of the fixture's `project` in `dir` on gauge rain `rain_text`
// without the aquifer, with `cards` set.
void prepare(const fs::path& dir, const std::string& project, const std::string& rain_text, const std::string& cards) {
  fs::copy(projects, dir, fs::copy_options::recursive);
  write_file(dir / "rain.txt", rain_text);
  std::string text = read_file(dir / project);
  for (const char* card : {"PRECIP_UNIF", "RAIN_INTENSITY", "RAIN_DURATION", "GW_SIMULATION", "GW_BOUNDFILE",
                           "GW_UNIF_HYCOND", "GW_UNIF_POROSITY", "GW_RELAX_COEFF", "GW_TIMESTEP", "AQUIFER_BOTTOM"})
    text = without_card(text, card);
  write_file(dir / project, with_cards(text, "PRECIP_FILE rain.txt\nRAIN_INV_DISTANCE\n" + cards));
}

// Every file of a folder with its text.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.is_regular_file()) files[f.path().filename().string()] = read_file(f.path());
  return files;
}

// The files of `dir` hold what they held in `before`, the summary aside.
void expect_files_kept(const std::map<std::string, std::string>& before, const fs::path& dir) {
  const auto after = files_of(dir);
  for (const auto& [name, text] : before)
    if (name != "summary.txt") {
      ASSERT_EQ(after.count(name), 1u) << name;
      EXPECT_EQ(after.at(name), text) << name;
    }
}

// The valley's continued run reads every hot start the first wrote.
const char* const valley_reads =
    "WATER_TABLE heads.map\nREAD_SM_HOTSTART sm.map\nREAD_OV_HOTSTART ov.map\nREAD_CHAN_HOTSTART chan.dht\n";

struct continuity_case {
  const char* name;
  const char* project;
  // The first run: its TOT_TIME and the cards it takes besides (none: no
  // first run, the second reads no hot start).
  int first_minutes;
  const char* first_cards;
  // The second run: its rain file (a file of tests/data/soil_chain, or the
  // text itself) and cards; it reads the first run's hot starts.
  std::string second_rain;
  std::string second_cards;
  bool refused;
  std::vector<std::string> stdout_has;
  std::vector<std::string> stdout_lacks = {};
  // The first run's soil-moisture map is taken from a run of this TOT_TIME
  // instead (0: the first run's own).
  int map_from_minutes = 0;
  bool without_state_file = false;
};

const char* const reads =
    "READ_SM_HOTSTART sm_hot.map\nREAD_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_next.map\n"
    "WRITE_OV_HOTSTART ov_next.map\n";

std::string rain_text(const std::string& rain_file) {
  return rain_file.find('\n') == std::string::npos ? read_file(rain / rain_file) : rain_file;
}

const std::string not_started_there = "this run starts at";

const continuity_case cases[] = {
    // The README's example: the second run's rain file begins at the split.
    {"rain_file_from_the_split",
     "redist.prj",
     60,
     "",
     "from_1h.txt",
     "TOT_TIME 60\nSTART_TIME 1 0\n",
     false,
     {},
     {not_started_there, "Warning: START_DATE"}},
    // The whole rain file again: the storm's first hour would rain twice.
    {"whole_rain_file_again",
     "redist.prj",
     60,
     "",
     "storms.txt",
     "TOT_TIME 60\nSTART_TIME 1 0\n",
     true,
     {"Warning: START_DATE and START_TIME (2000/06/01 01:00:00) are not used: an event run with a precipitation file "
      "starts at its first record, 2000/06/01 00:00:00. To start at 2000/06/01 01:00:00, give a precipitation file "
      "whose records begin then.",
      "Error: this run starts at 2000/06/01 00:00:00, 3600 s before the run that wrote the soil-moisture hot start's "
      "state file sm_hot.map.state ended (ended_at 2000/06/01 01:00:00): it would simulate those 3600 s again and "
      "take the rain in them a second time, on a soil and surface that already had it. An event run starts at the "
      "first record of its precipitation file (START_DATE and START_TIME are not used): give it a precipitation file "
      "whose records begin at 2000/06/01 01:00:00."}},
    // TIMESTEP 45 with TOT_TIME 37: the first run ends at 00:37:30, and a
    // rain file can begin at 00:37 at the latest.
    {"a_step_that_does_not_divide_the_split",
     "redist.prj",
     37,
     "TIMESTEP 45\n",
     from_37_min,
     "TIMESTEP 45\nTOT_TIME 60\nSTART_TIME 0 37\n",
     true,
     {"Error: this run starts at 2000/06/01 00:37:00, 30 s before the run that wrote the soil-moisture hot start's "
      "state file sm_hot.map.state ended (ended_at 2000/06/01 00:37:30)",
      "That run ended between two minutes, after a time step that does not divide its length: end it on a whole "
      "number of TIMESTEPs that falls on a minute (TOT_TIME or END_TIME), and start this run there."},
     {"Warning: START_DATE"}},
    // A second run from the next storm: the hours between are nobody's.
    {"start_after_the_end",
     "redist.prj",
     60,
     "",
     "from_8h.txt",
     "TOT_TIME 60\nSTART_TIME 8 0\n",
     false,
     {"Warning: this run starts at 2000/06/01 08:00:00, 25200 s after the run that wrote the soil-moisture hot "
      "start's state file sm_hot.map.state ended (ended_at 2000/06/01 01:00:00): the soil, surface and aquifer go on "
      "from that end, and the 25200 s between are simulated by neither run (the rain in them falls in neither)."}},
    // Without a hot start: the cards are said not to be used all the same.
    {"start_cards_not_used",
     "redist.prj",
     0,
     nullptr,
     "from_1h.txt",
     "TOT_TIME 30\nSTART_TIME 0 30\n",
     false,
     {"Warning: START_DATE and START_TIME (2000/06/01 00:30:00) are not used: an event run with a precipitation file "
      "starts at its first record, 2000/06/01 01:00:00."}},
    // The map a run of two hours wrote beside the state file of one hour.
    {"map_and_state_of_two_runs",
     "redist.prj",
     60,
     "",
     "from_1h.txt",
     "TOT_TIME 60\nSTART_TIME 1 0\n",
     true,
     {"Error in the soil-moisture hot start's state file sm_hot.map.state, line ",
      ": the soil-moisture map sm_hot.map (card READ_SM_HOTSTART) gives cell ",
      "The map and the state file are not of one run: give the map and the state file one run wrote together "
      "(WRITE_SM_HOTSTART)."},
     {},
     120},
    // Plain Green-Ampt without the aquifer needs no state file: the map alone
    // runs, and nothing is said of one.
    {"green_ampt_map_alone",
     "ga.prj",
     60,
     "",
     "from_1h.txt",
     "TOT_TIME 60\nSTART_TIME 1 0\n",
     false,
     {},
     {".state", "Error getting new filename"},
     0,
     true},
};

void PrintTo(const continuity_case& c, std::ostream* os) { *os << c.name; }

class HotStartContinuity : public ::testing::TestWithParam<continuity_case> {};

TEST_P(HotStartContinuity, RefusedOrSaidAsTheRunGoesOn) {
  const continuity_case& c = GetParam();
  temp_dir dir;
  const fs::path second = dir / "second";
  const std::string first_rain = read_file(rain / "storms.txt");
  if (c.first_cards) {
    const fs::path first = dir / "first";
    prepare(first, c.project, first_rain, "TOT_TIME " + std::to_string(c.first_minutes) + "\n" + c.first_cards);
    const e2e_result one = run_torva({.args = {c.project}}, first.string());
    ASSERT_EQ(one.status, 0) << one.out;
    prepare(second, c.project, rain_text(c.second_rain), c.second_cards + reads);
    for (const char* f : {"sm_hot.map", "sm_hot.map.state", "ov_hot.map"})
      fs::copy_file(first / f, second / f, fs::copy_options::overwrite_existing);
    if (c.without_state_file) fs::remove(second / "sm_hot.map.state");
    if (c.map_from_minutes > 0) {
      const fs::path other = dir / "other";
      prepare(other, c.project, first_rain, "TOT_TIME " + std::to_string(c.map_from_minutes) + "\n" + c.first_cards);
      const e2e_result o = run_torva({.args = {c.project}}, other.string());
      ASSERT_EQ(o.status, 0) << o.out;
      fs::copy_file(other / "sm_hot.map", second / "sm_hot.map", fs::copy_options::overwrite_existing);
    }
  } else {
    prepare(second, c.project, rain_text(c.second_rain), c.second_cards);
  }
  const auto before = files_of(second);
  const e2e_result two = run_torva({.args = {c.project}}, second.string());
  if (c.refused) {
    EXPECT_NE(two.status, 0) << two.out;
    EXPECT_FALSE(fs::exists(second / "outlet.hyd"));
    EXPECT_FALSE(fs::exists(second / "sm_next.map.state"));
  } else {
    EXPECT_EQ(two.status, 0) << two.out;
  }
  for (const std::string& s : c.stdout_has) {
    EXPECT_NE(two.out.find(s), std::string::npos) << s << "\n" << two.out;
    // Said in the summary too.
    if (s.starts_with("Warning") || s.starts_with("Error:")) {
      const fs::path summary = second / (fs::exists(second / "summary.txt.refused") ? "summary.txt.refused" : "summary.txt");
      EXPECT_NE(read_file(summary).find(s), std::string::npos) << s;
    }
  }
  for (const std::string& s : c.stdout_lacks) EXPECT_EQ(two.out.find(s), std::string::npos) << s << "\n" << two.out;
  // The user's files hold what they held.
  const auto after = files_of(second);
  for (const auto& [name, text] : before) {
    if (name == "summary.txt") continue;
    const auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name;
    EXPECT_EQ(it->second, text) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, HotStartContinuity, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Water in transit to a channel lake's seepage, left by a run whose lake
// seeps (MLAKE), has no receiver in a run whose lake does not: refused,
// naming the file, the line and the cell, the user's files as they were.
// The valley of subsurface_seams with its lake, split at 150 minutes.
TEST(HotStartContinuity, LakeSeepageInTransitToALakeThatDoesNotSeepIsRefused) {
  const fs::path valley = fs::path(TORVA_TEST_DATA) / "subsurface_seams" / "tiny_moved" / "lake_seepage_dt3600";
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  fs::copy(valley, first, fs::copy_options::recursive);
  set_cards(first / "run.prj", "TIMESTEP 60\nTOT_TIME 150\nWRITE_SM_HOTSTART sm.map\nWRITE_OV_HOTSTART ov.map\n"
                               "WRITE_CHAN_HOTSTART chan\n");
  const e2e_result one = run_torva({.args = {"run.prj"}}, first.string());
  ASSERT_EQ(one.status, 0) << one.out;
  const std::string state = read_file(first / "sm.map.state");
  // Some cell holds lake seepage in transit (the fifth value of its row).
  const std::regex lake_row(R"(\n(\d+) \S+ \S+ \S+ \S+ (-?[1-9]\S*|-?0\.\S*[1-9]\S*) \S+\n)");
  std::smatch held;
  const std::size_t block = state.find("tile_drains_m3\n");
  ASSERT_NE(block, std::string::npos) << state;
  const std::string rows = state.substr(block);
  ASSERT_TRUE(std::regex_search(rows, held, lake_row)) << rows;
  fs::copy(valley, second, fs::copy_options::recursive);
  for (const char* f : {"sm.map", "sm.map.state", "ov.map", "chan.dht", "chan.qht"}) fs::copy_file(first / f, second / f);
  fs::copy_file(first / "hotstart_file", second / "heads.map");
  write_file(second / "lake.chan", std::regex_replace(read_file(second / "lake.chan"), std::regex("\nMLAKE[^\n]*"), ""));
  set_cards(second / "run.prj",
            std::string("TIMESTEP 60\nTOT_TIME 60\nSTART_TIME 2 30\nRAIN_INTENSITY 0.001\n") + valley_reads);
  const auto before = files_of(second);
  const e2e_result two = run_torva({.args = {"run.prj"}}, second.string());
  EXPECT_NE(two.status, 0) << two.out;
  EXPECT_NE(two.out.find("Error in the soil-moisture hot start's state file sm.map.state, line "), std::string::npos)
      << two.out;
  EXPECT_NE(two.out.find(": cell " + held[1].str() + " holds "), std::string::npos) << two.out;
  EXPECT_NE(two.out.find("m3 in transit between the aquifer and the channel lakes that seep; this run has no such "
                         "exchange."),
            std::string::npos)
      << two.out;
  expect_files_kept(before, second);
}

// A channel pair written at another moment than the soil's state file and
// the overland map beside it: refused at set-up naming both files and both
// times, the user's files as they were. The valley of subsurface_seams with
// its lake, the pair from 60 minutes, the rest from 120.
TEST(HotStartContinuity, AChannelPairOfAnotherMomentIsRefused) {
  const fs::path valley = fs::path(TORVA_TEST_DATA) / "subsurface_seams" / "tiny_moved" / "lake_seepage_dt3600";
  temp_dir dir;
  const fs::path early = dir / "early", late = dir / "late", second = dir / "second";
  for (const auto& [folder, minutes] : {std::pair{early, 60}, std::pair{late, 120}}) {
    fs::copy(valley, folder, fs::copy_options::recursive);
    set_cards(folder / "run.prj", "TIMESTEP 60\nTOT_TIME " + std::to_string(minutes) +
                                      "\nWRITE_SM_HOTSTART sm.map\nWRITE_OV_HOTSTART ov.map\nWRITE_CHAN_HOTSTART chan\n");
    const e2e_result r = run_torva({.args = {"run.prj"}}, folder.string());
    ASSERT_EQ(r.status, 0) << r.out;
  }
  fs::copy(valley, second, fs::copy_options::recursive);
  for (const char* f : {"sm.map", "sm.map.state", "ov.map"}) fs::copy_file(late / f, second / f);
  for (const char* f : {"chan.dht", "chan.qht"}) fs::copy_file(early / f, second / f);
  fs::copy_file(late / "hotstart_file", second / "heads.map");
  set_cards(second / "run.prj",
            std::string("TIMESTEP 60\nTOT_TIME 60\nSTART_TIME 2 0\nRAIN_INTENSITY 0.001\n") + valley_reads);
  const auto before = files_of(second);
  const e2e_result two = run_torva({.args = {"run.prj"}}, second.string());
  EXPECT_NE(two.status, 0) << two.out;
  EXPECT_NE(two.out.find("Error: the hot starts this run reads are not of one moment: the soil-moisture hot start's "
                         "state file sm.map.state (card READ_SM_HOTSTART) was written by a run that ended at "
                         "2000/06/01 02:00:00"),
            std::string::npos)
      << two.out;
  EXPECT_NE(two.out.find("the channel hot start chan.dht (card READ_CHAN_HOTSTART) by a run that ended at 2000/06/01 "
                         "01:00:00"),
            std::string::npos)
      << two.out;
  EXPECT_FALSE(fs::exists(second / "outlet.hyd"));
  expect_files_kept(before, second);
}

// A value of the soil's state file beyond what a run can write, in a file a
// run over the aquifer wrote after an hour of the fixture's storm: refused
// at set-up naming the file, the line and the field, never a crash or a
// stop in mid-run.
struct damaged_value {
  const char* name;
  const char* project;
  bool transit;       // a row of the water in transit, else a cell's row
  std::size_t word;   // of cell 2's row, its cell number word 0
  const char* value;
  std::string message;
};

const std::string in_file = "Error in the soil-moisture hot start's state file ";

const damaged_value damaged_values[] = {
    // The first node of a Richards column (after the five lead values, the
    // node count and the nodes written).
    {"richards_node_of_1e40_cm", "richards.prj", false, 8, "1e40",
     in_file + "sm_hot.map.state, line 7: the node thickness 1e+40 cm of node 1 of cell 2 takes the column's nodes in use "
     "1e+40 cm deep; this run's column is "},
    {"richards_node_of_1e6_cm", "richards.prj", false, 8, "1e6",
     in_file + "sm_hot.map.state, line 7: the node thickness 1e+06 cm of node 1 of cell 2 takes the column's nodes in use "},
    {"green_ampt_event_infiltration_of_39726_m", "ga.prj", false, 2, "39726",
     in_file + "sm_hot.map.state, line 7: the event_infiltration_m 39726 of cell 2 is more than the cell could take in the "
     "3600 s from the writing run's start to its end (\"pass_origin\", \"ended_at\" lines): at most "},
    {"recharge_in_transit_of_1e5_cm", "redist.prj", true, 1, "1e5",
     in_file + "sm_hot.map.state, line 57: the recharge_cm 100000 of cell 2 is more than a step can move: at most "},
    {"recharge_in_transit_of_minus_1e6_cm", "redist.prj", true, 1, "-1e6",
     in_file + "sm_hot.map.state, line 57: the recharge_cm -1e+06 of cell 2 is more than a step can move"},
    {"surface_out_in_transit_of_1e4_m", "redist.prj", true, 2, "1e4",
     in_file + "sm_hot.map.state, line 57: the surface_out_m 10000 of cell 2 is more than a step can move"},
    {"lake_seepage_in_transit_of_1e12_m3", "redist.prj", true, 5, "1e12",
     in_file + "sm_hot.map.state, line 57: the lakes_m3 1e+12 of cell 2 is more than a step can move"},
    // The soil zone's depth half a centimetre off the one this run's table
    // gives (the stores belong to the depth they were written for).
    {"zone_depth_half_a_centimetre_off", "redist.prj", false, 2, "+0.5",
     "Error: the soil-moisture hot start's state file sm_hot.map.state gives the soil zone of cell 2 a depth of "},
};

std::string format_number(double x) {
  std::ostringstream out;
  out.precision(17);
  out << x;
  return out.str();
}

void PrintTo(const damaged_value& c, std::ostream* os) { *os << c.name; }

class DamagedStateValue : public ::testing::TestWithParam<damaged_value> {};

TEST_P(DamagedStateValue, IsRefusedAtSetUpNamingTheFileLineAndField) {
  const damaged_value& c = GetParam();
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  fs::copy(projects, first, fs::copy_options::recursive);
  set_cards(first / c.project, "TOT_TIME 60\n");
  const e2e_result one = run_torva({.args = {c.project}}, first.string());
  ASSERT_EQ(one.status, 0) << one.out;
  fs::copy(projects, second, fs::copy_options::recursive);
  for (const char* f : {"sm_hot.map", "sm_hot.map.state", "ov_hot.map"}) fs::copy_file(first / f, second / f);
  fs::copy_file(first / "hotstart_file", second / "hot_heads.map");
  set_cards(second / c.project, std::string("START_TIME 1 0\nTOT_TIME 20\n") + reads + "WATER_TABLE hot_heads.map\n");
  // Cell 2's row of the block, its word `word` replaced.
  std::istringstream in(read_file(second / "sm_hot.map.state"));
  std::string text, line;
  bool in_transit = false, edited = false;
  while (std::getline(in, line)) {
    if (line.starts_with("in_transit_to_aquifer")) in_transit = true;
    if (!edited && in_transit == c.transit && line.starts_with("2 ")) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      ASSERT_LT(c.word, w.size()) << line;
      // "+x": x added to the value written.
      w[c.word] = c.value[0] == '+' ? format_number(std::stod(w[c.word]) + std::stod(c.value + 1)) : c.value;
      line.clear();
      for (const std::string& x : w) line += (line.empty() ? "" : " ") + x;
      edited = true;
    }
    text += line + "\n";
  }
  ASSERT_TRUE(edited);
  write_file(second / "sm_hot.map.state", text);
  const auto before = files_of(second);
  const e2e_result two = run_torva({.args = {c.project}}, second.string());
  EXPECT_EQ(two.status, 1) << two.out;
  EXPECT_NE(two.out.find(c.message), std::string::npos)
      << c.message << "\n" << two.out;
  EXPECT_NE(two.out.find("ended during set-up"), std::string::npos) << two.out;
  EXPECT_FALSE(fs::exists(second / "outlet.hyd"));
  const auto after = files_of(second);
  for (const auto& [name, was] : before) {
    if (name != "summary.txt") {
      EXPECT_EQ(after.at(name), was) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Values, DamagedStateValue, ::testing::ValuesIn(damaged_values),
                         [](const auto& info) { return std::string(info.param.name); });

// The water in transit the state file gives is the next run's initial water
// in transit: the recharge and the zone's exchange with the table (cm) the
// aquifer is still to take, less the water the table displaced to the
// surface (m) it is still to give, over each cell. Cell 2's displaced water
// set to 1 mm (2.5 m3): the summary's initial volume follows, and both
// balances close on it.
TEST(HotStartContinuity, TheWaterInTransitIsTheNextRunsInitialVolumeInTransit) {
  temp_dir dir;
  const fs::path first = dir / "first", second = dir / "second";
  fs::copy(projects, first, fs::copy_options::recursive);
  set_cards(first / "redist.prj", "TOT_TIME 60\n");
  const e2e_result one = run_torva({.args = {"redist.prj"}}, first.string());
  ASSERT_EQ(one.status, 0) << one.out;
  fs::copy(projects, second, fs::copy_options::recursive);
  for (const char* f : {"sm_hot.map", "sm_hot.map.state", "ov_hot.map"}) fs::copy_file(first / f, second / f);
  fs::copy_file(first / "hotstart_file", second / "hot_heads.map");
  set_cards(second / "redist.prj", std::string("START_TIME 1 0\nTOT_TIME 20\n") + reads + "WATER_TABLE hot_heads.map\n");
  std::istringstream in(read_file(second / "sm_hot.map.state"));
  std::string text, line;
  bool in_transit = false;
  double volume = 0.0;
  constexpr double area = 50.0 * 50.0;
  while (std::getline(in, line)) {
    if (line.starts_with("in_transit_to_aquifer")) {
      in_transit = true;
    } else if (in_transit) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.size() != 7) {
        in_transit = false;
      } else {
        if (w[0] == "2") w[2] = "0.001";
        for (std::size_t j = 4; j < 7; ++j) EXPECT_EQ(std::stod(w[j]), 0.0) << line;
        volume += (std::stod(w[1]) / 100.0 - std::stod(w[2]) + std::stod(w[3]) / 100.0) * area;
        line.clear();
        for (const std::string& x : w) line += (line.empty() ? "" : " ") + x;
      }
    }
    text += line + "\n";
  }
  write_file(second / "sm_hot.map.state", text);
  const e2e_result two = run_torva({.args = {"redist.prj"}}, second.string());
  ASSERT_EQ(two.status, 0) << two.out;
  const std::string s2 = read_file(second / "summary.txt");
  EXPECT_NEAR(summary_number(s2, "GLOBAL MASS BALANCE CALCULATIONS", "Initial volume in transit to groundwater="),
              volume, 0.006)
      << s2;
  EXPECT_NEAR(summary_number(s2, "GLOBAL MASS BALANCE CALCULATIONS", "Overall mass balance error ="), 0.0, 1e-3) << s2;
}

}  // namespace
}  // namespace hot_start_continuity
}  // namespace torva_test
