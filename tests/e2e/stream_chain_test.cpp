// A chain of hot-started runs over a watershed with a stream, a structure
// and a seeping channel lake is the whole run (tests/data/chain_stream: 5 x
// 8 cells of 50 m, a 6-node stream losing through its bed, a rating-curve
// outlet of a 2-cell channel lake seeping through its bed, rain from a
// gauge at 0-60 and 240-300 min, 480 min at steps of 15 s), for every soil
// method with and without the aquifer: split in the storm (37 min), at the
// end of the rain (60 min) and between the storms (127 min), in two, three
// and four runs; asked to end at a minute no step falls on (37 min at steps
// of 120 s: the run goes on to 38 min and says so), the next starting at
// the printed end; and long-term chunks over 35 days of hourly weather
// (tests/data/long_chain's weather and storms; tests/data/chain_stream_long
// holds the albedo map and a Richards table of 10 cm nodes) chained at the
// ends their summaries print, and in two chunks of which the first has the
// first three storms and runs to its last one's end, the next the whole
// record; the redistribution over the aquifer also where the table reaches
// the ground (tests/data/chain_stream_pit), split in a storm and between
// storms, and split within weather hours whose surface changed after the
// hour's start. Each run after the first starts from a gauge
// file that begins at its start, reads the channel pair, the overland map,
// the soil-moisture map with its state file and the heads the run before
// left. Its last run leaves the hot starts the whole run leaves, byte for
// byte, and the chain's totals (summed over its runs) and final stores are
// the whole run's within 0.02 % (and the 0.01 m3 the summary prints).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace stream_chain {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "chain_stream";
const fs::path long_weather = fs::path(TORVA_TEST_DATA) / "long_chain";
const fs::path long_variant = fs::path(TORVA_TEST_DATA) / "chain_stream_long";

struct stream_chain_row {
  const char* name;
  const char* project;
  // Event runs: where each run but the last is asked to end (TOT_TIME from
  // its start, minutes from the storm's start); the next starts where the
  // summary says it ended. Long-term runs: the chunks' END_TIMEs.
  std::vector<int> splits_min;
  int timestep_s = 0;  // in place of the fixture's 15 s
  bool long_term = false;
  // Long-term, in two chunks: the first on a record of the first three
  // storms, to the end of the last one's flow (EVENT_MIN_Q); the next on
  // the whole record, extended by the fourth storm.
  bool record_extended = false;
  // Long-term: the chunks' END_TIMEs in place of chunk_ends (below).
  std::vector<const char*> ends = {};
  // tests/data/chain_stream_pit: a cell 50 cm lower than its row, its water
  // table 5 cm below its ground, which the first storm's recharge raises to
  // the ground (the table reaches the ground once, and from then on the run
  // keeps its surface and soil running between events); a satsource_file
  // is left.
  bool pit = false;
  bool lake_seeps = true;  // false: the lake without MLAKE
};

void PrintTo(const stream_chain_row& r, std::ostream* os) { *os << r.name; }

constexpr int whole_min = 480;

const stream_chain_row rows[] = {
    // In the storm, at its end and between the storms: four runs.
    {"green_ampt_four_runs", "ga.prj", {37, 60, 127}},
    {"green_ampt_aquifer_four_runs", "ga_aquifer.prj", {37, 60, 127}},
    {"redist_four_runs", "redist.prj", {37, 60, 127}},
    {"redist_aquifer_four_runs", "redist_aquifer.prj", {37, 60, 127}},
    {"layered_four_runs", "layered.prj", {37, 60, 127}},
    {"layered_aquifer_four_runs", "layered_aquifer.prj", {37, 60, 127}},
    {"richards_four_runs", "richards.prj", {37, 60, 127}},
    {"richards_aquifer_four_runs", "richards_aquifer.prj", {37, 60, 127}},
    // Two and three runs: in the storm, at the end of the rain, and at the
    // start of the second storm.
    {"green_ampt_mid_storm", "ga.prj", {37}},
    {"redist_aquifer_end_of_rain", "redist_aquifer.prj", {60}},
    {"layered_mid_storm", "layered.prj", {37}},
    {"richards_aquifer_mid_storm", "richards_aquifer.prj", {37}},
    {"green_ampt_aquifer_three_runs", "ga_aquifer.prj", {60, 240}},
    {"richards_three_runs", "richards.prj", {37, 240}},
    {"layered_aquifer_three_runs", "layered_aquifer.prj", {37, 270}},
    // Asked to end at 37 min, which no step of 120 s falls on: each run
    // ends at 38 min, and the next starts there.
    {"green_ampt_between_steps", "ga.prj", {37}, 120},
    {"green_ampt_aquifer_between_steps", "ga_aquifer.prj", {37}, 120},
    {"redist_between_steps", "redist.prj", {37}, 120},
    {"redist_aquifer_between_steps", "redist_aquifer.prj", {37}, 120},
    {"layered_between_steps", "layered.prj", {37}, 120},
    {"layered_aquifer_between_steps", "layered_aquifer.prj", {37}, 120},
    {"richards_between_steps", "richards.prj", {37}, 120},
    {"richards_aquifer_between_steps", "richards_aquifer.prj", {37}, 120},
    // Long-term chunks (plain Green-Ampt does not run long-term).
    {"long_term_redist", "redist.prj", {}, 0, true},
    {"long_term_redist_aquifer", "redist_aquifer.prj", {}, 0, true},
    {"long_term_layered", "layered.prj", {}, 0, true},
    {"long_term_layered_aquifer", "layered_aquifer.prj", {}, 0, true},
    {"long_term_richards", "richards.prj", {}, 0, true},
    {"long_term_richards_aquifer", "richards_aquifer.prj", {}, 0, true},
    // A record extended by a storm after a chunk that ended after its last
    // event: the clocks that wait for a next event wait for the new storm.
    {"long_term_redist_aquifer_record_extended", "redist_aquifer.prj", {}, 0, true, true},
    {"long_term_layered_aquifer_record_extended", "layered_aquifer.prj", {}, 0, true, true},
    // The redistribution over the aquifer, where the water table reached the
    // ground in the first storm: a chunk that starts in the second storm's
    // rain, by a lake that does not seep; and chunks split between the
    // storms by the seeping lake.
    {"long_term_redist_aquifer_table_reached_ground_in_event", "redist_aquifer.prj", {}, 0, true, false,
     {"2000 6 9 6 30"}, true, false},
    {"long_term_redist_aquifer_table_reached_ground_between_events", "redist_aquifer.prj", {}, 0, true, false,
     {"2000 6 13 0 0", "2000 6 17 0 0"}, true},
    // Chunks that start within a weather hour on a surface that has changed
    // since the hour's start: twenty minutes after the first storm's rain
    // (the ponded water of its hour's start gone from some cells), and after
    // the rain of the last event, in it.
    {"long_term_redist_aquifer_mid_hour", "redist_aquifer.prj", {}, 0, true, false,
     {"2000 6 2 12 20", "2000 7 2 6 20"}},
};

// The chunks' END_TIMEs: in the tail of the second storm (its flow still
// above EVENT_MIN_Q) and an hour into the third storm's rain; the last
// chunk runs to the end of its last event.
const char* const chunk_ends[] = {"2000 6 10 12 0", "2000 6 14 15 0"};

bool over_aquifer(const stream_chain_row& r) { return std::string(r.project).find("aquifer") != std::string::npos; }

// The gauge file of a run that starts at minute `start` of the storms: the
// rate in force then, from `start`, and the records after it.
std::string gauges_from(int start) {
  std::istringstream in(read_file(fixture / "storms.txt"));
  std::string line, head;
  std::vector<std::string> before, after;
  while (std::getline(in, line)) {
    if (line.rfind("NRPDS", 0) == 0) continue;
    if (line.rfind("RATES", 0) != 0) {
      head += line + "\n";
      continue;
    }
    std::istringstream f(line);
    std::string word, year, month, day, rate;
    int hour = 0, minute = 0;
    f >> word >> year >> month >> day >> hour >> minute >> rate;
    if (hour * 60 + minute > start) {
      after.push_back(line);
      continue;
    }
    before.push_back("RATES " + year + " " + month + " " + day + " " + std::to_string(start / 60) + " " +
                     std::to_string(start % 60) + " " + rate);
  }
  std::string text = head;
  const std::size_t at = text.find("NRGAG");
  const std::size_t line_end = text.find('\n', at);
  text.insert(line_end + 1, "NRPDS " + std::to_string(after.size() + 1) + "\n");
  text += before.back() + "\n";
  for (const std::string& r : after) text += r + "\n";
  return text;
}

// The hot starts: as the first run (and the whole run) writes them, as a
// run that reads them writes its own.
struct hot_start_file {
  const char* first;
  const char* chained;
};
const hot_start_file hot_start_files[] = {{"hot.dht", "next.dht"},
                                          {"hot.qht", "next.qht"},
                                          {"ov_hot.map", "ov_next.map"},
                                          {"sm_hot.map", "sm_next.map"},
                                          {"sm_hot.map.state", "sm_next.map.state"}};

// A copy of the fixture in `dir` for a run from `start` (event runs: the
// minute; long-term: "2000 6 1 0 0"), `until` (event runs: TOT_TIME;
// long-term: its END_TIME, none when empty); `reads`: it takes the hot
// starts of the run before.
void prepare(const stream_chain_row& r, const fs::path& dir, const std::string& start, const std::string& until,
             bool reads) {
  fs::copy(fixture, dir, fs::copy_options::recursive);
  if (r.pit)
    fs::copy_file(fs::path(TORVA_TEST_DATA) / "chain_stream_pit" / "elev.map", dir / "elev.map",
                  fs::copy_options::overwrite_existing);
  if (!r.lake_seeps)
    write_file(dir / "stream.chan", std::regex_replace(read_file(dir / "stream.chan"), std::regex("MLAKE[^\n]*\n"), ""));
  std::string cards;
  if (r.long_term) {
    for (const char* f : {"weather.txt", "rain.txt", "long_term_cards.txt"}) fs::copy_file(long_weather / f, dir / f);
    for (const auto& f : fs::directory_iterator(long_variant))
      fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
    std::istringstream when(start);
    std::string year, month, day, hour, minute;
    when >> year >> month >> day >> hour >> minute;
    cards = read_file(dir / "long_term_cards.txt") + "START_DATE " + year + " " + month + " " + day +
            "\nSTART_TIME " + hour + " " + minute + "\n";
    if (!until.empty()) cards += "END_TIME " + until + "\n";
    if (std::string(r.project).starts_with("richards")) cards += "SOIL_LAYER_INPUT_FILE rich_long.txt\n";
  } else {
    const int minute = std::stoi(start);
    write_file(dir / "rain.txt", gauges_from(minute));
    cards = "PRECIP_FILE rain.txt\nTOT_TIME " + until + "\nSTART_TIME " + std::to_string(minute / 60) + " " +
            std::to_string(minute % 60) + "\n";
    if (r.timestep_s > 0) cards += "TIMESTEP " + std::to_string(r.timestep_s) + "\n";
  }
  if (reads) {
    cards += "READ_CHAN_HOTSTART hot\nREAD_OV_HOTSTART ov_hot.map\nREAD_SM_HOTSTART sm_hot.map\n"
             "WRITE_CHAN_HOTSTART next\nWRITE_OV_HOTSTART ov_next.map\nWRITE_SM_HOTSTART sm_next.map\n";
    if (over_aquifer(r)) cards += "WATER_TABLE hot_heads.map\n";
  } else {
    cards += "WRITE_CHAN_HOTSTART hot\nWRITE_OV_HOTSTART ov_hot.map\nWRITE_SM_HOTSTART sm_hot.map\n";
  }
  set_cards(dir / r.project, cards);
}

void take_hot_starts(const fs::path& before, const fs::path& run, bool first, bool aquifer) {
  for (const hot_start_file& f : hot_start_files)
    fs::copy_file(before / (first ? f.first : f.chained), run / f.first, fs::copy_options::overwrite_existing);
  if (aquifer) fs::copy_file(before / "hotstart_file", run / "hot_heads.map");
}

// Where the summary says the run ended: an event run's minute of its
// length ("The run ended at 38.0 of 37.0 minutes"), a long-term run's date
// ("2000 6 10 12 1"); empty when it says neither.
std::string printed_end(const std::string& summary, bool long_term) {
  std::smatch m;
  if (!long_term) {
    if (!std::regex_search(summary, m, std::regex(R"(The run ended at ([0-9.]+) of [0-9.]+ minutes)"))) return {};
    const double minutes = std::stod(m[1].str());
    return minutes == std::floor(minutes) ? std::to_string(static_cast<int>(minutes)) : m[1].str();
  }
  if (!std::regex_search(summary, m, std::regex(R"(The run ended at (\d{4})/(\d\d)/(\d\d) (\d\d):(\d\d))")))
    return {};
  std::string when;
  for (std::size_t k = 1; k <= 5; ++k) {
    if (k > 1) when.push_back(' ');
    when.append(std::to_string(std::stoi(m[k].str())));
  }
  return when;
}

// Summed over the chain's runs, or the last run's store.
struct compared {
  const char* label;
  bool summed;
};
const compared compared_values[] = {
    {"Total amount of discharge=", true},
    {"Total amount of infiltration=", true},
    {"Total amount of evaporation=", true},
    {"Total recharge inputs to groundwater=", true},
    {"Total flux from river to gw=", true},
    {"Total flux from lakes to gw=", true},
    {"Volume of lake evap=", true},
    {"Final volume on surface=", false},
    {"Final volume in channels=", false},
    {"Final volume in perennial lakes", false},
    {"Final volume in soils=", false},
    {"Final volume in soil over simple soil depth", false},
    {"Final volume in groundwater=", false},
    {"Final volume in transit to groundwater=", false},
};

class StreamChain : public ::testing::TestWithParam<stream_chain_row> {};

TEST_P(StreamChain, ChainedRunsLeaveTheWholeRunsHotStartsAndTotals) {
  const stream_chain_row& r = GetParam();
  const bool aquifer = over_aquifer(r);
  temp_dir dir;
  const std::string origin = r.long_term ? "2000 6 1 0 0" : "0";
  prepare(r, dir / "whole", origin, r.long_term ? "" : std::to_string(whole_min), false);
  const std::string all = run_summary(dir / "whole", r.project);
  ASSERT_FALSE(HasFailure());
  const std::string whole_end = printed_end(all, r.long_term);
  // Long-term: at least 30 days, to the storm of 2 July.
  if (r.long_term) {
    ASSERT_EQ(whole_end.rfind("2000 7 ", 0), 0u) << all;
  }
  const std::vector<const char*> ends =
      r.ends.empty() ? std::vector<const char*>(std::begin(chunk_ends), std::end(chunk_ends)) : r.ends;
  const std::size_t runs = r.record_extended ? 2 : (r.long_term ? ends.size() : r.splits_min.size()) + 1;
  std::vector<std::string> chain;
  std::string start = origin;
  for (std::size_t n = 0; n < runs && !HasFailure(); ++n) {
    const fs::path run = dir / ("run" + std::to_string(n + 1));
    const bool last = n + 1 == runs;
    std::string until;
    if (r.long_term)
      until = last || r.record_extended ? "" : ends[n];
    else
      until = std::to_string((last ? whole_min : r.splits_min[n]) - std::stoi(start));
    prepare(r, run, start, until, n > 0);
    if (r.record_extended && n == 0)
      write_file(run / "rain.txt", first_precip_events(read_file(long_weather / "rain.txt"), 3));
    if (n > 0) take_hot_starts(dir / ("run" + std::to_string(n)), run, n == 1, aquifer);
    chain.push_back(run_summary(run, r.project));
    const std::string ended = printed_end(chain.back(), r.long_term);
    ASSERT_FALSE(ended.empty()) << chain.back();
    // An event run starts at a minute of its gauge file.
    if (!r.long_term && !last) {
      ASSERT_EQ(ended.find('.'), std::string::npos) << chain.back();
    }
    start = r.long_term ? ended : std::to_string(std::stoi(start) + std::stoi(ended));
  }
  if (HasFailure()) return;
  EXPECT_EQ(start, r.long_term ? whole_end : std::to_string(whole_min));
  ASSERT_GT(global_total(all, "Total amount of discharge="), 100.0) << all;
  if (r.lake_seeps) {
    ASSERT_GT(global_total(all, "Total flux from lakes to gw="), 10.0) << all;
  }
  for (const compared& c : compared_values) {
    double split = 0.0;
    if (c.summed)
      for (const std::string& s : chain) split += global_total(s, c.label);
    else
      split = global_total(chain.back(), c.label);
    const double single = global_total(all, c.label);
    EXPECT_NEAR(split, single, 2e-4 * std::fabs(single) + 0.01 * static_cast<double>(chain.size()))
        << c.label << "\n" << chain.back();
  }
  const fs::path end = dir / ("run" + std::to_string(chain.size()));
  for (const hot_start_file& f : hot_start_files) {
    const std::string whole = read_file(dir / "whole" / f.first), chained = read_file(end / f.chained);
    EXPECT_FALSE(whole.empty()) << f.first;
    EXPECT_TRUE(chained == whole) << f.chained << " against the whole run's " << f.first;
  }
  if (aquifer) {
    EXPECT_TRUE(read_file(end / "hotstart_file") == read_file(dir / "whole" / "hotstart_file")) << "hotstart_file";
    // Where the table reached the ground, the cells it stands at: the chain
    // leaves the map the whole run leaves, or neither leaves one.
    EXPECT_EQ(fs::exists(end / "satsource_file"), fs::exists(dir / "whole" / "satsource_file"));
    EXPECT_TRUE(read_file(end / "satsource_file") == read_file(dir / "whole" / "satsource_file")) << "satsource_file";
  }
  if (r.pit) {
    EXPECT_TRUE(fs::exists(dir / "whole" / "satsource_file"));
  }
}

INSTANTIATE_TEST_SUITE_P(Splits, StreamChain, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A run asked to end at 37 min with steps of 45 s ends at 37.5 min; the
// next, on a gauge file that starts at 00:37, would take the 30 s between
// again (their rain a second time): it is refused at set-up, naming both
// times, and writes nothing.
TEST(StreamChainBetweenSteps, ARunStartingBeforeTheEndOfTheRunBeforeIsRefused) {
  const stream_chain_row r{"green_ampt_45_s", "ga.prj", {37}, 45};
  temp_dir dir;
  prepare(r, dir / "run1", "0", "37", false);
  const std::string first = run_summary(dir / "run1", r.project);
  ASSERT_EQ(printed_end(first, false), "37.5") << first;
  prepare(r, dir / "run2", "37", std::to_string(whole_min - 37), true);
  take_hot_starts(dir / "run1", dir / "run2", true, false);
  const e2e_result second = run_torva({.args = {r.project}}, (dir / "run2").string());
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_NE(second.out.find("this run starts at 2000/06/01 00:37:00, 30 s before the run that wrote the "
                            "soil-moisture hot start's state file sm_hot.map.state ended (ended_at 2000/06/01 "
                            "00:37:30)"),
            std::string::npos)
      << second.out;
  for (const char* written : {"next.dht", "next.qht", "ov_next.map", "sm_next.map", "sm_next.map.state"})
    EXPECT_FALSE(fs::exists(dir / "run2" / written)) << written;
}

}  // namespace
}  // namespace stream_chain
}  // namespace torva_test
