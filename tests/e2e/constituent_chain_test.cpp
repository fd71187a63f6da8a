// Constituents across hot starts: a run split into two or three by hot
// starts goes on with its contaminant as with its water. Each chained run
// writes the overland, channel or soil hot starts and the constituent state
// beside them; the next starts there with the rain from there on and reads
// them. The stores the last run ends with are the whole run's, within the
// rounding of their print (0.01 kg); the water too. The stores a hot start
// cannot carry (the sediment, the contaminant sorbed to it) are named at
// set-up and under the summary's warnings, and a hot start without the
// constituent state (one of an older run) says that every store starts
// afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace constituent_chain {
namespace {

namespace fs = std::filesystem;

// A store the summary's run totals print: the block and the line, and how
// near the chain comes to the whole run: the rounding of a mass's print
// (0.01 kg); for a sediment volume (m3), what the overland hot start's
// depths, written to a micrometre, leave (a few 1e-6 m3 on the plane).
struct store {
  const char* block;
  const char* label;
  double within = 0.0101;
};

constexpr double sediment_within = 2e-5;

struct chain_row {
  const char* name;
  const char* fixture;
  const char* project;
  int minutes;             // the whole run
  int rain_minutes;        // uniform rain from the start
  std::vector<int> splits;  // minutes where one run ends and the next starts
  const char* hot_cards;   // the hot starts, as WRITE_ cards
  const char* read_cards;  // the same as READ_ cards
  std::vector<store> stores;
  const char* afresh;      // what the continued runs say starts afresh, or nullptr
};

constexpr const char* overland = "Overland Constituent Transport Summary";
constexpr const char* channel = "Channel Contaminant Transport Summary";
constexpr const char* soil = "Soil Constituent Transport Summary";
constexpr const char* sediment = "Overland Sediment Summary";
constexpr const char* chan_sediment = "Channel sediment routing mass quantities";

// The suspended and deposited sediment of both classes of the eroding plane.
const std::vector<store> plane_sediment = {
    {sediment, "Total sediment 1 deposited on surface:", sediment_within},
    {sediment, "Total sediment 1 remaining in suspension:", sediment_within},
    {sediment, "Total sediment 2 deposited on surface:", sediment_within},
    {sediment, "Total sediment 2 remaining in suspension:", sediment_within},
};

const std::vector<store> ammonium = {
    {"Overland Constituent Transport Summary for Ammonium", "Final Dissolved mass on ov"},
    {"Overland Constituent Transport Summary for Nitrate", "Final Dissolved mass on ov"},
    {"Global Summary for Ammonium", "Total final Mass"},
};

std::vector<store> with(std::vector<store> a, const std::vector<store>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The eroding plane's stores on the land and in the channels: the
// contaminant dissolved, undissolved and on the suspended sediment, the
// sediment of every class, the channels' sand and wash load.
const std::vector<store> plane_land_and_channels =
    with({{overland, "Final Dissolved mass on ov"}, {overland, "Final undissolved mass"},
          {overland, "Attached to susp sediments"}, {channel, "Final Mass in Channels"},
          {"Global Summary", "Total final Mass"}},
         with(plane_sediment, {{chan_sediment, "Final sand in channels:", sediment_within},
                               {chan_sediment, "Final wash-load remaining in suspension:", sediment_within}}));

const chain_row rows[] = {
    {"soil_column_and_land", "soil_contam", "ga_soil.prj", 120, 60, {30},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_SM_HOTSTART sm_hot.map\n",
     {{soil, "Final Mass in Soil Column"}, {overland, "Final Dissolved mass on ov"},
      {"Global Summary", "Total final Mass"}},
     nullptr},
    {"soil_column_and_land_three_runs", "soil_contam", "ga_soil.prj", 120, 60, {30, 45},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_SM_HOTSTART sm_hot.map\n",
     {{soil, "Final Mass in Soil Column"}, {overland, "Final Dissolved mass on ov"},
      {"Global Summary", "Total final Mass"}},
     nullptr},
    // Rain bringing a decaying contaminant onto a plane: the dissolved mass
    // on the surface goes on.
    {"dissolved_on_the_surface", "ov_contam", "decay.prj", 20, 10, {5}, "WRITE_OV_HOTSTART ov_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\n",
     {{overland, "Final Dissolved mass on ov"}, {"Global Summary", "Total final Mass"}}, nullptr},
    {"dissolved_on_the_surface_three_runs", "ov_contam", "decay.prj", 20, 10, {5, 8},
     "WRITE_OV_HOTSTART ov_hot.map\n", "READ_OV_HOTSTART ov_hot.map\n",
     {{overland, "Final Dissolved mass on ov"}, {"Global Summary", "Total final Mass"}}, nullptr},
    // The decaying tracer of the stream runs, started from the steady
    // stream's hot start, until just before the clean water reaches the
    // outlet.
    {"decaying_tracer_in_the_channel", "chan_contam", "fine.prj", 12, 1, {6},
     "WRITE_CHAN_HOTSTART chan_hot\n", "READ_CHAN_HOTSTART chan_hot.dht\n",
     {{channel, "Final Mass in Channels"}, {"Global Summary", "Total final Mass"}}, nullptr},
    {"decaying_tracer_in_the_channel_three_runs", "chan_contam", "fine.prj", 12, 1, {4, 8},
     "WRITE_CHAN_HOTSTART chan_hot\n", "READ_CHAN_HOTSTART chan_hot.dht\n",
     {{channel, "Final Mass in Channels"}, {"Global Summary", "Total final Mass"}}, nullptr},
    // A tracer beside the nutrients of the stream runs: the tracer and the
    // nutrient species in the channels go on.
    {"tracer_beside_nutrients", "nutrients_chan", "trap.prj", 2, 1, {1}, "WRITE_CHAN_HOTSTART chan_hot\n",
     "READ_CHAN_HOTSTART chan_hot.dht\n",
     {{channel, "Final Mass in Channels"},
      {"Channel Contaminant Transport Summary for Ammonium", "Final Mass in Channels"},
      {"Channel Contaminant Transport Summary for Nitrate", "Final Mass in Channels"},
      {"Global Summary for Ammonium", "Total final Mass"}},
     nullptr},
    {"tracer_beside_nutrients_three_runs", "nutrients_chan", "trap.prj", 3, 1, {1, 2}, "WRITE_CHAN_HOTSTART chan_hot\n",
     "READ_CHAN_HOTSTART chan_hot.dht\n",
     {{channel, "Final Mass in Channels"},
      {"Channel Contaminant Transport Summary for Ammonium", "Final Mass in Channels"},
      {"Global Summary for Ammonium", "Total final Mass"}},
     nullptr},
    // The nutrient species on a wet plane, ammonium decaying as it drains:
    // the species in the overland water go on.
    {"nutrients_on_the_surface", "nutrients", "nutr.prj", 60, 30, {20}, "WRITE_OV_HOTSTART ov_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\n", ammonium, nullptr},
    {"nutrients_on_the_surface_three_runs", "nutrients", "nutr.prj", 60, 30, {10, 20},
     "WRITE_OV_HOTSTART ov_hot.map\n", "READ_OV_HOTSTART ov_hot.map\n", ammonium, nullptr},
    {"eroding_plane_land_and_channels", "chan_contam", "plane.prj", 360, 120, {60},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_CHAN_HOTSTART chan_hot\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_CHAN_HOTSTART chan_hot.dht\n",
     plane_land_and_channels,
     "these start afresh from the tables and initial cards: the contaminant sorbed to the sediment in the "
     "channels.\n"},
    // Erosion alone: the suspended and deposited sediment of every class
    // goes on with the water, mid-storm.
    {"eroding_plane_sediment_alone", "erosion", "plane.prj", 240, 180, {90}, "WRITE_OV_HOTSTART ov_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\n", plane_sediment, nullptr},
    {"eroding_plane_sediment_alone_three_runs", "erosion", "plane.prj", 240, 180, {90, 150},
     "WRITE_OV_HOTSTART ov_hot.map\n", "READ_OV_HOTSTART ov_hot.map\n", plane_sediment, nullptr},
    {"eroding_plane_three_runs", "chan_contam", "plane.prj", 360, 120, {60, 90},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_CHAN_HOTSTART chan_hot\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_CHAN_HOTSTART chan_hot.dht\n",
     plane_land_and_channels,
     "these start afresh from the tables and initial cards: the contaminant sorbed to the sediment in the "
     "channels.\n"},
};

void PrintTo(const chain_row& r, std::ostream* os) { *os << r.name; }

// The run totals of a summary.
std::string totals(const std::string& summary) {
  const std::size_t at = summary.find("SIMULATION TOTALS");
  return at == std::string::npos ? std::string() : summary.substr(at);
}

double value(const std::string& summary, const store& s) { return summary_number(totals(summary), s.block, s.label); }

// The project of one run from `start` for `minutes`; `reads` when it goes on
// from the hot starts of the run before.
void prepare(const chain_row& r, const fs::path& dir, int start, int minutes, bool reads, bool writes) {
  fs::copy(fs::path(TORVA_TEST_DATA) / r.fixture, dir, fs::copy_options::recursive);
  // A run after the storm takes a minute of the fixture's rain: only the
  // stream runs do, whose rain is a trace (0.001 mm/h).
  const int rain = std::max(r.rain_minutes - start, 1);
  std::string cards = "TOT_TIME " + std::to_string(minutes) + "\nSTART_TIME " + std::to_string(start / 60) + " " +
                      std::to_string(start % 60) + "\nRAIN_DURATION " + std::to_string(rain) + "\n";
  if (writes) cards += r.hot_cards;
  if (reads) cards += r.read_cards;
  set_cards(dir / r.project, cards);
}

std::string run_in(const fs::path& dir, const char* project, std::string* out = nullptr) {
  e2e_case c;
  c.args = {project};
  const e2e_result result = run_torva(c, dir.string());
  EXPECT_EQ(result.status, 0) << dir << "\n" << result.out;
  if (out) *out = result.out;
  return read_file(dir / "summary.txt");
}

// Copies what the run in `before` wrote beside its hot starts into `run`.
void take_hot_starts(const fs::path& before, const fs::path& run) {
  for (const auto& entry : fs::directory_iterator(before)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ov_hot.map", 0) == 0 || name.rfind("sm_hot.map", 0) == 0 || name.rfind("chan_hot", 0) == 0)
      fs::copy_file(entry.path(), run / name, fs::copy_options::overwrite_existing);
  }
}

// Every balance of the run totals closes on the numbers it prints: each
// line that gives an error reads 0 to its print (its last number).
void expect_balances_close(const std::string& summary) {
  std::istringstream lines(totals(summary));
  std::string line;
  int checked = 0;
  while (std::getline(lines, line)) {
    if (line.find("error") == std::string::npos || line.find("Note:") != std::string::npos) continue;
    std::istringstream words(line);
    std::string word, last;
    while (words >> word)
      if (word.find_first_not_of("-+.0123456789") == std::string::npos &&
          word.find_first_of("0123456789") != std::string::npos)
        last = word;
    if (last.empty()) continue;
    ++checked;
    EXPECT_LE(std::fabs(std::stod(last)), 1e-4) << line;
  }
  EXPECT_GT(checked, 0) << summary;
}

class ConstituentChainE2E : public ::testing::TestWithParam<chain_row> {};

TEST_P(ConstituentChainE2E, GoesOnWithItsContaminantAsWithItsWater) {
  const chain_row& r = GetParam();
  temp_dir whole_dir;
  prepare(r, whole_dir.path(), 0, r.minutes, false, false);
  const std::string whole = run_in(whole_dir.path(), r.project);
  std::vector<int> starts = {0};
  for (int s : r.splits) starts.push_back(s);
  std::vector<temp_dir> dirs(starts.size());
  std::string last, last_out;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const int end = k + 1 < starts.size() ? starts[k + 1] : r.minutes;
    const bool reads = k > 0, writes = k + 1 < starts.size();
    prepare(r, dirs[k].path(), starts[k], end - starts[k], reads, writes);
    if (reads) take_hot_starts(dirs[k - 1].path(), dirs[k].path());
    last = run_in(dirs[k].path(), r.project, &last_out);
    if (writes && !r.stores.empty()) {
      bool written = false;
      for (const auto& entry : fs::directory_iterator(dirs[k].path()))
        written = written || entry.path().extension() == ".constituents";
      EXPECT_TRUE(written) << "run " << k + 1 << " wrote no constituent state";
    }
    if (reads && r.afresh == nullptr) {
      EXPECT_EQ(last_out.find("not with all its constituents"), std::string::npos) << last_out;
    }
  }
  for (const store& s : r.stores) {
    const double w = value(whole, s), c = value(last, s);
    ASSERT_FALSE(std::isnan(w)) << s.block << " / " << s.label << "\n" << totals(whole);
    EXPECT_NEAR(c, w, s.within) << s.block << " / " << s.label << "\n" << totals(last);
  }
  expect_balances_close(last);
  EXPECT_NEAR(value(last, {"GLOBAL MASS BALANCE", "Final volume on surface="}),
              value(whole, {"GLOBAL MASS BALANCE", "Final volume on surface="}), 0.02);
  EXPECT_NEAR(value(last, {"GLOBAL MASS BALANCE", "Final volume in channels="}),
              value(whole, {"GLOBAL MASS BALANCE", "Final volume in channels="}), 0.02);
  if (r.afresh != nullptr) {
    EXPECT_NE(last_out.find(r.afresh), std::string::npos) << last_out;
    EXPECT_NE(last.find("-Continued from hot starts without all its constituents; these started afresh from the tables: "), std::string::npos) << last;
    EXPECT_EQ(last.find("No Warnings."), std::string::npos) << last;
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, ConstituentChainE2E, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<chain_row>& i) { return std::string(i.param.name); });

// A hot start of an older run, without the constituent state beside it: the
// run goes on with the water and says that its contaminant starts afresh,
// naming the file it looked for.
TEST(ConstituentChainE2E, AnOlderHotStartSaysItsConstituentsStartAfresh) {
  const chain_row& r = rows[0];
  temp_dir first, second;
  prepare(r, first.path(), 0, 30, false, true);
  run_in(first.path(), r.project);
  prepare(r, second.path(), 30, 90, true, false);
  take_hot_starts(first.path(), second.path());
  fs::remove(second.path() / "ov_hot.map.constituents");
  std::string out;
  const std::string summary = run_in(second.path(), r.project, &out);
  const std::string said =
      "Warning: the run goes on from hot starts with their water, but not with all its constituents (no constituent "
      "state ov_hot.map.constituents stands beside the hot start of card READ_OV_HOTSTART); these start afresh from "
      "the tables and initial cards: the contaminant on the land and dissolved in the overland water and the "
      "contaminant in the soil column.\n";
  EXPECT_NE(out.find(said), std::string::npos) << out;
  EXPECT_NE(summary.find(said), std::string::npos) << summary;
  EXPECT_NE(summary.find("-Continued from hot starts without all its constituents; these started afresh from the tables: "), std::string::npos) << summary;
}

// The eroding plane with its channels, split at 60 minutes: run 1's state.
const chain_row& eroding_plane() {
  for (const chain_row& r : rows)
    if (std::string(r.name) == "eroding_plane_land_and_channels") return r;
  return rows[0];
}

// Run 2 of the eroding plane from a constituent state edited by `edit`.
e2e_result go_on_from(const chain_row& r, const fs::path& first, const fs::path& second,
                      const std::function<std::string(std::string)>& edit) {
  prepare(r, second, 60, 300, true, false);
  take_hot_starts(first, second);
  write_file(second / "ov_hot.map.constituents", edit(read_file(first / "ov_hot.map.constituents")));
  e2e_case c;
  c.args = {r.project};
  return run_torva(c, second.string());
}

// The text without the section that begins with `head` (its line count
// after the word) and its lines.
std::string without_section(const std::string& text, const std::string& head) {
  const std::size_t at = text.find("\n" + head + " ");
  if (at == std::string::npos) return text;
  const std::size_t line_end = text.find('\n', at + 1);
  const int lines = std::stoi(text.substr(at + 1 + head.size() + 1));
  std::size_t end = line_end;
  for (int k = 0; k < lines; ++k) end = text.find('\n', end + 1);
  return text.substr(0, at) + text.substr(end);
}

// A state written before the sediment went on (without its sections)
// still reads: the contaminant goes on, the sediment starts afresh and the
// run says which stores.
TEST(ConstituentChainE2E, AStateWithoutTheSedimentSectionsStillReads) {
  const chain_row& r = eroding_plane();
  temp_dir first, second;
  prepare(r, first.path(), 0, 60, false, true);
  run_in(first.path(), r.project);
  const e2e_result result = go_on_from(r, first.path(), second.path(), [](std::string text) {
    for (const char* head : {"sediment", "sorbed", "channel_sediment"}) text = without_section(text, head);
    return text;
  });
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("these start afresh from the tables and initial cards: the sediment of every class on "
                            "the surface, the sediment in the channels (sand and wash load of every class), the "
                            "contaminant sorbed to the sediment on the surface and the contaminant sorbed to the "
                            "sediment in the channels.\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("Initial sediment 1"), std::string::npos);
}

// Faults of the sediment sections stop the run naming the file and line.
TEST(ConstituentChainE2E, AFaultySedimentLineStopsTheRunNamingIt) {
  const chain_row& r = eroding_plane();
  temp_dir first;
  prepare(r, first.path(), 0, 60, false, true);
  run_in(first.path(), r.project);
  const std::string state = read_file(first.path() / "ov_hot.map.constituents");
  struct fault {
    const char* name;
    const char* line_start;  // the line to replace begins so
    const char* to;
    const char* message;
  };
  const fault faults[] = {
      {"a class the run lacks", "1 3 ", "3 3 0 0", "a sediment line holds the class (1 to 2)"},
      {"a negative deposit", "1 3 ", "1 3 0 -1", "a sediment line holds the class"},
      {"a value cut short", "1 3 ", "1 3 0", "a sediment line holds the class"},
      {"no flowing word", "sediment ", "sediment 20", "the \"sediment\" line gives its line count, then"},
      {"a sorbed mass with text after it", "sorbed ", "", "a sorbed line holds the contaminant"},
      {"a node the link lacks", "channel_sediment ", "", "a channel_sediment line holds a link"},
  };
  for (const fault& f : faults) {
    SCOPED_TRACE(f.name);
    temp_dir second;
    const e2e_result result = go_on_from(r, first.path(), second.path(), [&f](std::string text) {
      const std::string start = f.line_start;
      std::size_t at = text.find("\n" + start) + 1;
      if (start == "sorbed " || start == "channel_sediment ") {
        // The first line of the section.
        at = text.find('\n', at) + 1;
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        line += start == "sorbed " ? "x" : "";
        if (start == "channel_sediment ") line.replace(0, line.find(' ', line.find(' ') + 1), "1 99");
        return text.replace(at, end - at, line);
      }
      if (start == "1 3 ") at = text.find("\n1 3 ", text.find("\nsediment ")) + 1;
      return text.replace(at, text.find('\n', at) - at, f.to);
    });
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.out.find("Error: constituent state file ov_hot.map.constituents, line "), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(f.message), std::string::npos) << result.out;
  }
}

// A constituent state that does not fit the run, or does not read whole,
// stops the continued run at set-up naming the file and line.
struct bad_state {
  const char* name;
  const char* from;
  const char* to;
  const char* message;
};

TEST(ConstituentChainE2E, AStateThatDoesNotFitStopsTheRunNamingTheLine) {
  const chain_row& r = rows[0];
  temp_dir first;
  prepare(r, first.path(), 0, 30, false, true);
  run_in(first.path(), r.project);
  const std::string state = read_file(first.path() / "ov_hot.map.constituents");
  const bad_state cases[] = {
      {"another header", "TORVA_CONSTITUENT_STATE", "TORVA_STATE", "line 1: the file does not begin with"},
      {"another constituent count", "constituents 1 1", "constituents 2 1 1",
       "line 3: the file holds 2 constituents; this run has 1"},
      {"another grid", "cells 5 layers", "cells 6 layers", "line 4: the file is of 6 cells; this run's watershed has 5"},
      {"a cell the grid lacks", "\n1 1 ", "\n1 12 ", "line 6: an overland line holds the contaminant, the cell (1 to 5)"},
      {"a negative mass", "line 6", "1 1 -1 0 0", "line 6: an overland line holds"},
      {"a value with text after it", "line 6", "1 1 0x 0 0", "line 6: an overland line holds"},
      {"a place given twice", "line 7", "1 1 0 0 0", "line 7: the place of this line is given again"},
      // The moment line after the first: a value split, or a day before any.
      {"a moment split by a comma", "ended_at ", "ended_at 2451696,5 ", "line 2: the second line gives \"ended_at\""},
      {"cut short", "\nend\n", "\n", "the file ends before its \"end\" line"},
  };
  for (const bad_state& b : cases) {
    SCOPED_TRACE(b.name);
    temp_dir second;
    prepare(r, second.path(), 30, 90, true, false);
    take_hot_starts(first.path(), second.path());
    std::string text = state;
    const std::string from = b.from;
    if (from.rfind("line ", 0) == 0) {
      // The whole line of that number.
      std::size_t at = 0;
      for (int n = std::stoi(from.substr(5)); n > 1; --n) at = text.find('\n', at) + 1;
      text.replace(at, text.find('\n', at) - at, b.to);
    } else {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos);
      text.replace(at, from.size(), b.to);
    }
    write_file(second.path() / "ov_hot.map.constituents", text);
    e2e_case c;
    c.args = {r.project};
    const e2e_result result = run_torva(c, second.path().string());
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.out.find("Error: constituent state file ov_hot.map.constituents, line "), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(b.message), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace constituent_chain
}  // namespace torva_test
