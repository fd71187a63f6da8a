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
#include <map>
#include <utility>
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
  // How near the masses of the state the chain's last run writes come to
  // the whole run's, relative (0: not compared): where the chain follows
  // the whole run to a few 1e-8, the state must carry every digit.
  double state_within = 0.0;
  const char* cards = "";  // further cards of every run
  // A text of the fixture's mapping table replaced in every run.
  const char* table_file = nullptr;
  const char* table_from = nullptr;
  const char* table_to = nullptr;
};

constexpr double full_digits = 2e-7;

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
     nullptr, full_digits},
    {"soil_column_and_land_three_runs", "soil_contam", "ga_soil.prj", 120, 60, {30, 45},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_SM_HOTSTART sm_hot.map\n",
     {{soil, "Final Mass in Soil Column"}, {overland, "Final Dissolved mass on ov"},
      {"Global Summary", "Total final Mass"}},
     nullptr, full_digits},
    // Rain bringing a decaying contaminant onto a plane: the dissolved mass
    // on the surface goes on.
    {"dissolved_on_the_surface", "ov_contam", "decay.prj", 20, 10, {5}, "WRITE_OV_HOTSTART ov_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\n",
     {{overland, "Final Dissolved mass on ov"}, {"Global Summary", "Total final Mass"}}, nullptr, full_digits},
    {"dissolved_on_the_surface_three_runs", "ov_contam", "decay.prj", 20, 10, {5, 8},
     "WRITE_OV_HOTSTART ov_hot.map\n", "READ_OV_HOTSTART ov_hot.map\n",
     {{overland, "Final Dissolved mass on ov"}, {"Global Summary", "Total final Mass"}}, nullptr, full_digits},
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
     nullptr, full_digits},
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
    // Rain bringing the tracer onto the soil, split mid-storm: what has
    // infiltrated but not yet reached the soil's layers goes on.
    {"soil_column_split_mid_storm", "soil_contam", "ga_soil.prj", 120, 60, {30},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_SM_HOTSTART sm_hot.map\n",
     {{soil, "Final Mass in Soil Column"}, {overland, "Final Dissolved mass on ov"},
      {"Global Summary", "Total final Mass"}},
     nullptr, full_digits, "", "tables.cmt", "PRECIP_CONC 0.0", "PRECIP_CONC 10.0"},
    {"soil_column_split_mid_storm_three_runs", "soil_contam", "ga_soil.prj", 120, 60, {20, 45},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_hot.map\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_SM_HOTSTART sm_hot.map\n",
     {{soil, "Final Mass in Soil Column"}, {overland, "Final Dissolved mass on ov"},
      {"Global Summary", "Total final Mass"}},
     nullptr, full_digits, "", "tables.cmt", "PRECIP_CONC 0.0", "PRECIP_CONC 10.0"},
    // The channel pair written by its depth file's name and read by the
    // discharge file's: the state beside it is found by every name.
    {"decaying_tracer_by_the_pair_s_other_names", "chan_contam", "fine.prj", 12, 1, {6},
     "WRITE_CHAN_HOTSTART chan_hot.dht\n", "READ_CHAN_HOTSTART chan_hot.qht\n",
     {{channel, "Final Mass in Channels"}, {"Global Summary", "Total final Mass"}}, nullptr},
    {"decaying_tracer_written_by_the_discharge_name", "chan_contam", "fine.prj", 12, 1, {6},
     "WRITE_CHAN_HOTSTART chan_hot.qht\n", "READ_CHAN_HOTSTART chan_hot\n",
     {{channel, "Final Mass in Channels"}, {"Global Summary", "Total final Mass"}}, nullptr},
    // The nutrient species beside a lake with the soil's pools, the channels
    // started at INIT_CHAN_CONC: the contaminants' card seeds no species
    // and no soil pool, and what the channels hold goes on.
    {"nutrients_with_soil_pools_and_init_chan_conc", "nutrients_chan", "trap.prj", 3, 1, {1},
     "WRITE_CHAN_HOTSTART chan_hot\n", "READ_CHAN_HOTSTART chan_hot.dht\n",
     {{channel, "Final Mass in Channels"},
      {"Channel Contaminant Transport Summary for Ammonium", "Final Mass in Channels"},
      {"Channel Contaminant Transport Summary for Nitrite", "Final Mass in Channels"},
      {"Global Summary for Ammonium", "Total final Mass"},
      {"Global Summary for the soil's Organic Active Phosphorus", "Total final Mass"}},
     nullptr, 0.0,
     "GREEN_AMPT\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n"
     "SOIL_CON_TRANS\nMIXING_LAYER_DEPTH 0.1\n",
     "trap.prj", "CHAN_POINT_INPUT    inflow.src\n", ""},
    // The tracer sorbed to nothing (PARTITION 0) beside the eroding
    // plane's sediment, rain bringing it onto the surface, split mid-storm:
    // its dissolved mass is booked once, as the water's.
    {"sediment_contam_tracer_that_does_not_sorb", "chan_contam", "plane.prj", 360, 120, {60},
     "WRITE_OV_HOTSTART ov_hot.map\nWRITE_CHAN_HOTSTART chan_hot\n",
     "READ_OV_HOTSTART ov_hot.map\nREAD_CHAN_HOTSTART chan_hot.dht\n", plane_land_and_channels,
     "these start afresh from the tables and initial cards: the contaminant sorbed to the sediment in the "
     "channels.\n",
     0.0, "", "plane.cmt", "PRECIP_CONC 0.0\nPARTITION 1000000", "PRECIP_CONC 5.0\nPARTITION 0"},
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
  if (r.table_from != nullptr) {
    std::string table = read_file(dir / r.table_file);
    const std::size_t at = table.find(r.table_from);
    ASSERT_NE(at, std::string::npos) << r.table_from;
    write_file(dir / r.table_file, table.replace(at, std::string(r.table_from).size(), r.table_to));
  }
  // A run after the storm takes a minute of the fixture's rain: only the
  // stream runs do, whose rain is a trace (0.001 mm/h).
  const int rain = std::max(r.rain_minutes - start, 1);
  std::string cards = "TOT_TIME " + std::to_string(minutes) + "\nSTART_TIME " + std::to_string(start / 60) + " " +
                      std::to_string(start % 60) + "\nRAIN_DURATION " + std::to_string(rain) + "\n";
  cards += r.cards;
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

// A continued run starts with the stores the run before ended with, each
// booked once: its initial prints are the last run's final ones.
struct carried_store {
  const char* block;
  const char* initial;
  const char* final;
};
const carried_store carried_stores[] = {
    {overland, "Initial Dissolved mass on ov", "Final Dissolved mass on ov"},
    {overland, "Initial attached to sediments", "Attached to susp sediments"},
    {soil, "Initial Mass in Soil Column", "Final Mass in Soil Column"},
    {channel, "Initial Mass in Channels", "Final Mass in Channels"},
    {"Channel Contaminant Transport Summary for Nitrite", "Initial Mass in Channels", "Final Mass in Channels"},
    {"Global Summary", "Total initial mass", "Total final Mass"},
};

// The initial and final masses of every global block (one per constituent,
// in constituent order).
std::vector<std::pair<double, double>> global_masses(const std::string& summary) {
  const std::string text = totals(summary);
  std::vector<std::pair<double, double>> masses;
  for (std::size_t at = text.find("Global Summary for"); at != std::string::npos;
       at = text.find("Global Summary for", at + 1)) {
    const std::string block = text.substr(at, text.find("Global Summary for", at + 1) - at);
    masses.emplace_back(summary_number(block, "", "Total initial mass"), summary_number(block, "", "Total final Mass"));
  }
  return masses;
}

void expect_starts_where_the_last_ended(const std::string& before, const std::string& after, std::size_t run) {
  const auto ended = global_masses(before), starts = global_masses(after);
  EXPECT_EQ(ended.size(), starts.size());
  for (std::size_t c = 0; c < ended.size() && c < starts.size(); ++c)
    EXPECT_NEAR(starts[c].first, ended[c].second, 0.0101)
        << "run " << run + 1 << ", the global block of constituent " << c + 1 << "\n" << totals(after);
  for (const carried_store& s : carried_stores) {
    const double ended = value(before, {s.block, s.final}), starts = value(after, {s.block, s.initial});
    if (std::isnan(ended) || std::isnan(starts)) continue;
    EXPECT_NEAR(starts, ended, 0.0101) << "run " << run + 1 << ": " << s.block << " / " << s.initial << "\n"
                                       << totals(after);
  }
}

// The values of a constituent state file by their place: the section and
// the numbers that name the place on the line (the constituent, cell,
// layer, link, node, lake or class).
std::map<std::string, std::vector<double>> state_values(const std::string& text) {
  const std::map<std::string, std::size_t> place_words = {{"overland", 2}, {"soil", 3},     {"channel", 3},
                                                          {"lakes", 2},    {"sediment", 2}, {"sorbed", 2},
                                                          {"channel_sediment", 2}};
  std::map<std::string, std::vector<double>> values;
  std::istringstream lines(text);
  std::string line, section;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (place_words.count(w[0]) != 0) {
      section = w[0];
      continue;
    }
    const auto places = place_words.find(section);
    if (places == place_words.end() || w.size() <= places->second) continue;
    std::string key = section;
    for (std::size_t k = 0; k < places->second; ++k) key += " " + w[k];
    for (std::size_t k = places->second; k < w.size(); ++k) values[key].push_back(std::stod(w[k]));
  }
  return values;
}

// The masses (g) of the state the chain's last run wrote are the whole
// run's, value by value, within `within` of each (and a microgram); the
// concentrations and volumes follow from the water, which the hot starts
// round.
void expect_same_state(const fs::path& whole, const fs::path& chain, double within) {
  const auto w = state_values(read_file(whole)), c = state_values(read_file(chain));
  ASSERT_FALSE(w.empty()) << whole;
  EXPECT_EQ(w.size(), c.size());
  int shown = 0;
  for (const auto& [key, values] : w) {
    const auto other = c.find(key);
    if (other == c.end() || other->second.size() != values.size()) {
      ADD_FAILURE() << "the chain's state has no line " << key;
      continue;
    }
    const std::string section = key.substr(0, key.find(' '));
    for (std::size_t k = 0; k < values.size(); ++k) {
      const bool mass = (k == 0 && section != "sediment" && section != "channel_sediment") ||
                        (k == 2 && section == "overland");
      if (!mass) continue;
      const double a = values[k], b = other->second[k];
      if (std::fabs(a - b) <= 1e-6 + within * std::max(std::fabs(a), std::fabs(b))) continue;
      if (++shown <= 5) ADD_FAILURE() << key << " value " << k + 1 << ": whole " << a << ", chain " << b;
    }
  }
  EXPECT_EQ(shown, 0) << shown << " values differ";
}

class ConstituentChainE2E : public ::testing::TestWithParam<chain_row> {};

TEST_P(ConstituentChainE2E, GoesOnWithItsContaminantAsWithItsWater) {
  const chain_row& r = GetParam();
  temp_dir whole_dir;
  // The whole run and the chain's last run write their state at the end too.
  prepare(r, whole_dir.path(), 0, r.minutes, false, true);
  const std::string whole = run_in(whole_dir.path(), r.project);
  std::vector<int> starts = {0};
  for (int s : r.splits) starts.push_back(s);
  std::vector<temp_dir> dirs(starts.size());
  std::string last, last_out;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::string before = last;
    const int end = k + 1 < starts.size() ? starts[k + 1] : r.minutes;
    const bool reads = k > 0, writes = k + 1 < starts.size();
    prepare(r, dirs[k].path(), starts[k], end - starts[k], reads, true);
    if (reads) take_hot_starts(dirs[k - 1].path(), dirs[k].path());
    last = run_in(dirs[k].path(), r.project, &last_out);
    if (reads) expect_starts_where_the_last_ended(before, last, k);
    expect_balances_close(last);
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
  for (const auto& entry : fs::directory_iterator(whole_dir.path()))
    if (r.state_within > 0.0 && entry.path().extension() == ".constituents")
      expect_same_state(entry.path(), dirs.back().path() / entry.path().filename(), r.state_within);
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
      {"a suspension of 1e30 m3", "1 3 ", "1 3 1e30 0", "the suspended volume (field 3, "},
      {"more suspension than the cell's water", "1 3 ", "1 3 100000 0", "m3 of water, and its classes' suspension"},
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
      {"1e30 g dissolved in a cell", "line 6", "1 1 1e30 0 0", "line 6: the dissolved mass (field 3, "},
      {"a concentration beyond any water", "line 6", "1 1 0 2e6 0", "line 6: the concentration (field 4, "},
      {"a soil concentration beyond the soil's own mass", "line 12", "1 1 1 0 2e6",
       "line 12: the concentration (field 5, "},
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

// The first run of a channel chain row, and the second set up to go on
// from its hot starts (which a test may then change).
void channel_chain_halves(const chain_row& r, const fs::path& first, const fs::path& second) {
  prepare(r, first, 0, 6, false, true);
  run_in(first, r.project);
  prepare(r, second, 6, 6, true, false);
  take_hot_starts(first, second);
}

// A channel line whose mass is not what its concentration gives in the
// node's water stops the continued run naming the line and both fields.
TEST(ConstituentChainE2E, AChannelLineWhoseMassAndConcentrationDisagreeStopsTheRun) {
  const chain_row& r = rows[4];
  ASSERT_EQ(std::string(r.name), "decaying_tracer_in_the_channel");
  temp_dir first, second;
  channel_chain_halves(r, first.path(), second.path());
  std::string state = read_file(first.path() / "chan_hot.constituents");
  // The first channel line's mass, doubled.
  const std::size_t line = state.find('\n', state.find("\nchannel ") + 1) + 1;
  std::istringstream words(state.substr(line, state.find('\n', line) - line));
  std::string c, link, node, mass, conc;
  words >> c >> link >> node >> mass >> conc;
  state.replace(line, state.find('\n', line) - line,
                c + " " + link + " " + node + " " + std::to_string(2.0 * std::stod(mass) + 1.0) + " " + conc);
  write_file(second.path() / "chan_hot.constituents", state);
  e2e_case run;
  run.args = {r.project};
  const e2e_result result = run_torva(run, second.path().string());
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.out.find("Error: constituent state file chan_hot.constituents, line "), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("and the concentration (field 5, " + conc + " g/m3) disagree"), std::string::npos)
      << result.out;
}

// A channel node that dried keeps its contaminant on its bed at no
// concentration, and its hot start says so: the continued run takes that
// line (it used to refuse it as more mass than no water can hold) and the
// mass goes on with the run.
TEST(ConstituentChainE2E, ADryNodesMassOnItsBedGoesOnWithTheRun) {
  const chain_row& r = rows[4];
  ASSERT_EQ(std::string(r.name), "decaying_tracer_in_the_channel");
  temp_dir first, second;
  channel_chain_halves(r, first.path(), second.path());
  // The first node of the channel hot start holds no water: its surface at
  // its bed (which the refusal of a line with no area at the old surface
  // names) ...
  std::string dht = read_file(first.path() / "chan_hot.dht");
  const std::size_t first_node = dht.find('\n') + 1;
  std::istringstream node(dht.substr(first_node, dht.find('\n', first_node) - first_node));
  std::string k, link, level, area;
  node >> k >> link >> level >> area;
  const auto dry_at = [&](const std::string& surface) {
    std::string text = dht;
    text.replace(first_node, text.find('\n', first_node) - first_node, k + " " + link + " " + surface + " 0");
    write_file(second.path() / "chan_hot.dht", text);
  };
  // (and passes no water)
  std::string qht = read_file(first.path() / "chan_hot.qht");
  const std::size_t first_flow = qht.find('\n') + 1;
  qht.replace(first_flow, qht.find('\n', first_flow) - first_flow, k + " " + link + " 0");
  write_file(second.path() / "chan_hot.qht", qht);
  dry_at(level);
  e2e_case run;
  run.args = {r.project};
  const std::string refused = run_torva(run, second.path().string()).out;
  const std::size_t bed = refused.find("(the bed lies at ");
  ASSERT_NE(bed, std::string::npos) << refused;
  dry_at(refused.substr(bed + 17, refused.find(" m)", bed) - bed - 17));
  // ... and its contaminant lies on its bed.
  std::string state = read_file(first.path() / "chan_hot.constituents");
  const std::string key = "\n1 " + link + " " + k + " ";
  const std::size_t line = state.find(key, state.find("\nchannel ")) + 1;
  ASSERT_NE(line, std::string::npos + 1);
  std::istringstream words(state.substr(line, state.find('\n', line) - line));
  std::string c, l, n, mass, conc;
  words >> c >> l >> n >> mass >> conc;
  ASSERT_GT(std::stod(mass), 0.0);
  state.replace(line, state.find('\n', line) - line, c + " " + l + " " + n + " " + mass + " 0");
  write_file(second.path() / "chan_hot.constituents", state);
  const e2e_result result = run_torva(run, second.path().string());
  ASSERT_EQ(result.status, 0) << result.out;
  expect_balances_close(read_file(second.path() / "summary.txt"));
}

// INIT_CHAN_CONC starts the contaminants in the channels: a nutrient
// species starts at its own ST_INIT_ card's value, nothing without one, and
// the soil-only pools hold nothing there.
TEST(ConstituentChainE2E, InitChanConcStartsTheContaminantsAlone) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "nutrients_chan", dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir.path() / "trap.prj");
  project.replace(project.find("CHAN_POINT_INPUT    inflow.src\n"), 31, "");
  write_file(dir.path() / "trap.prj", project);
  set_cards(dir.path() / "trap.prj",
            "TOT_TIME 1\nGREEN_AMPT\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\n"
            "MOISTURE moist.map\nSOIL_CON_TRANS\nMIXING_LAYER_DEPTH 0.1\n");
  const std::string s = totals(run_in(dir.path(), "trap.prj"));
  const auto initial = [&s](const std::string& block) { return summary_number(s, block, "Initial Mass in Channels"); };
  // 200 g/m3 and 2 g/m3 of the same water.
  const double tracer = initial(channel), ammonium = initial("Channel Contaminant Transport Summary for Ammonium");
  EXPECT_GT(tracer, 1.0) << s;
  EXPECT_NEAR(ammonium, tracer / 100.0, 0.011) << s;
  for (const char* species : {"Nitrite", "Nitrate", "Organic Nitrogen", "Dissolved Oxygen"})
    EXPECT_EQ(initial(std::string("Channel Contaminant Transport Summary for ") + species), 0.0) << species << s;
  EXPECT_EQ(summary_number(s, "Global Summary for the soil's Organic Stable Phosphorus", "Total initial mass"), 0.0)
      << s;
}

}  // namespace
}  // namespace constituent_chain
}  // namespace torva_test
