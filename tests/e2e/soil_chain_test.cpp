// A run split by a hot start goes on as if it had not stopped: per
// infiltration method, with and without the aquifer, chained runs (each
// writes its hot starts, the next reads them and the heads it left) against
// one whole run. Over the 7 x 7 cells of 50 m of the hot-start fixture, a
// gauge gives 20 mm/h at 0-2 h and again at 8-10 h, and the runs last 16 h;
// a run ends between the storms (8 h), in the first (1 h), or at both. The
// chain's discharge and infiltration summed over its runs, and every store
// its last run ends with, must be the whole run's; the chain exfiltrates
// nothing where the whole run exfiltrates nothing. Each run counts its steps
// on from the one before and takes its state whole, so the chain goes on bit
// for bit: every total and store agrees to the summary's last digit, and its
// last run writes the hot starts the whole run writes.
// Long-term runs in chunks do the same over 35 days of hourly weather
// (tests/data/long_chain: four storms, on 2, 9 and 14 June and 2 July): each
// chunk starts where the one before ended, at the time its summary prints,
// and one chunk ends in the middle of the third storm.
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
namespace soil_chain {
namespace {

namespace fs = std::filesystem;

const fs::path projects = fs::path(TORVA_TEST_DATA) / "hot_start";
const fs::path rain = fs::path(TORVA_TEST_DATA) / "soil_chain";

struct chain_row {
  const char* name;
  const char* project;
  bool aquifer;
  std::vector<int> splits_h;  // where one run ends and the next starts
  // A layer table of tests/data/soil_chain in place of the fixture's (whose
  // three layers are alike, so that no step depends on the layer the
  // wetting front is in).
  const char* layers = nullptr;
};

const chain_row rows[] = {
    {"green_ampt_aquifer", "ga.prj", true, {8}},
    {"green_ampt_aquifer_mid_storm", "ga.prj", true, {1}},
    {"green_ampt", "ga.prj", false, {8}},
    {"green_ampt_mid_storm", "ga.prj", false, {1}},
    {"green_ampt_three_runs", "ga.prj", false, {1, 8}},
    {"redist_aquifer", "redist.prj", true, {8}},
    {"redist_aquifer_mid_storm", "redist.prj", true, {1}},
    {"redist_aquifer_three_runs", "redist.prj", true, {1, 8}},
    {"redist", "redist.prj", false, {8}},
    {"redist_mid_storm", "redist.prj", false, {1}},
    {"layered_aquifer", "layered.prj", true, {8}},
    {"layered_aquifer_mid_storm", "layered.prj", true, {1}},
    {"layered", "layered.prj", false, {8}},
    {"layered_mid_storm", "layered.prj", false, {1}},
    {"layered_three_runs", "layered.prj", false, {1, 8}},
    // Layers of their own conductivity, capillary head and porosity, the
    // first 6 cm deep: the wetting front is in the second at each split.
    {"layered_unlike_layers_aquifer", "layered.prj", true, {1, 8}, "layers_unlike.txt"},
    {"layered_unlike_layers", "layered.prj", false, {1, 8}, "layers_unlike.txt"},
    {"richards", "richards.prj", false, {8}},
    {"richards_mid_storm", "richards.prj", false, {1}},
    {"richards_three_runs", "richards.prj", false, {1, 8}},
    {"richards_aquifer", "richards.prj", true, {8}},
    {"richards_aquifer_mid_storm", "richards.prj", true, {1}},
    {"richards_aquifer_three_runs", "richards.prj", true, {1, 8}},
};

void PrintTo(const chain_row& r, std::ostream* os) { *os << r.name; }

// The cards that take the aquifer model away (the table stays, as a fixed table).
const char* const aquifer_cards[] = {"GW_SIMULATION", "GW_BOUNDFILE", "GW_UNIF_HYCOND", "GW_UNIF_POROSITY",
                                     "GW_RELAX_COEFF", "GW_TIMESTEP",  "AQUIFER_BOTTOM"};

std::string without_card(const std::string& text, const std::string& card) {
  return std::regex_replace(text, std::regex("(^|\n)" + card + "[^\n]*"), "");
}

// The gauge file of a run that starts at `start_h`.
const char* gauge_from(int start_h) {
  return start_h == 0 ? "storms.txt" : start_h == 1 ? "from_1h.txt" : "from_8h.txt";
}

// A copy of the fixture in `dir` running `minutes` from `start_h`; `reads`
// turns the hot-start cards into READ_ cards, starts on the heads the run
// before left and writes its own hot starts as sm_next.map and ov_next.map.
void prepare(const chain_row& r, const fs::path& dir, int start_h, int minutes, bool reads) {
  fs::copy(projects, dir, fs::copy_options::recursive);
  fs::copy_file(rain / gauge_from(start_h), dir / "rain.txt");
  if (r.layers) fs::copy_file(rain / r.layers, dir / "layers.txt", fs::copy_options::overwrite_existing);
  const fs::path project = dir / r.project;
  std::string text = read_file(project);
  for (const char* card : {"PRECIP_UNIF", "RAIN_INTENSITY", "RAIN_DURATION"}) text = without_card(text, card);
  if (!r.aquifer)
    for (const char* card : aquifer_cards) text = without_card(text, card);
  std::string cards = "PRECIP_FILE rain.txt\nRAIN_INV_DISTANCE\nTOT_TIME " + std::to_string(minutes) +
                      "\nSTART_TIME " + std::to_string(start_h) + " 0\n";
  if (reads) {
    text = std::regex_replace(text, std::regex("WRITE_(SM|OV)_HOTSTART"), "READ_$1_HOTSTART");
    cards += "WRITE_SM_HOTSTART sm_next.map\nWRITE_OV_HOTSTART ov_next.map\n";
    if (r.aquifer) cards += "WATER_TABLE hot_heads.map\n";
  }
  write_file(project, with_cards(text, cards));
}

// The hot starts the run in `before` wrote (the first run under the
// fixture's names, the others as sm_next.map and ov_next.map), and the heads
// it left, as the run in `run` reads them.
void take_hot_starts(const fs::path& before, const fs::path& run, bool first, bool aquifer) {
  fs::copy_file(before / (first ? "sm_hot.map" : "sm_next.map"), run / "sm_hot.map");
  fs::copy_file(before / (first ? "sm_hot.map.state" : "sm_next.map.state"), run / "sm_hot.map.state");
  fs::copy_file(before / (first ? "ov_hot.map" : "ov_next.map"), run / "ov_hot.map");
  if (aquifer) fs::copy_file(before / "hotstart_file", run / "hot_heads.map");
}

// What the chain is held to: a total summed over its runs or a store its
// last run ends with (the columns' water and the aquifer's apart), within
// the share of the whole run's value it may differ by.
struct compared {
  const char* label;
  bool summed;
  double share;
};

const compared compared_values[] = {
    {"Total amount of discharge=", true, 0.01},
    {"Total amount of infiltration=", true, 0.005},
    {"Total amount of evaporation=", true, 0.005},
    {"Final volume on surface=", false, 1e-3},
    {"Final volume in channels=", false, 1e-3},
    // Over the aquifer and for Richards the soil's own line; for the zone
    // methods without the aquifer the soil over the simple soil depth.
    {"Final volume in soils=", false, 1e-3},
    {"Final volume in soil over simple soil depth", false, 1e-3},
    {"Final volume in groundwater=", false, 1e-3},
    {"Final volume in transit to groundwater=", false, 1e-3},
};

// The chain's summed totals and its last run's stores against the whole
// run's (see the file's head); `to_the_digit`: a chain that goes on bit for
// bit, which ends where the whole run does to the summary's last digit.
void expect_chain_as_whole(const std::string& all, const std::vector<std::string>& chain, bool to_the_digit) {
  const std::string& last = chain.back();
  const auto value = [&](const compared& c, const std::string& summary) { return global_total(summary, c.label); };
  const auto chained = [&](const compared& c) {
    if (!c.summed) return value(c, last);
    double sum = 0.0;
    for (const std::string& s : chain) sum += value(c, s);
    return sum;
  };
  ASSERT_GT(global_total(all, "Total amount of discharge="), 100.0) << all;
  for (const compared& c : compared_values) {
    const double single = value(c, all), split = chained(c);
    // Within the share the chain may differ by (and the 0.01 m3 the summary prints).
    EXPECT_NEAR(split, single, c.share * std::fabs(single) + 0.01) << c.label << "\n" << last;
    // Half a hundredth each value the summary prints.
    const double printed = 0.005 * (c.summed ? static_cast<double>(chain.size()) + 1.0 : 2.0) + 1e-9;
    if (to_the_digit) {
      EXPECT_NEAR(split, single, printed) << c.label << " to the printed digit\n" << last;
    }
  }
  if (global_total(all, "Total amount of exfiltration=") == 0.0) {
    double exfiltrated = 0.0;
    for (const std::string& s : chain) exfiltrated += global_total(s, "Total amount of exfiltration=");
    EXPECT_EQ(exfiltrated, 0.0) << last;
  }
}

// The first line where two texts differ, with both lines; empty when they
// are the same.
std::string first_line_apart(const std::string& a, const std::string& b) {
  if (a == b) return {};
  std::istringstream in_a(a), in_b(b);
  std::string line_a, line_b;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a) line_a = "(the end)";
    if (!more_b) line_b = "(the end)";
    if (line_a != line_b || !more_a || !more_b)
      return "line " + std::to_string(n) + ":\n  " + line_a.substr(0, 200) + "\n  " + line_b.substr(0, 200);
  }
}

// The hot starts a run leaves: what the whole run writes, what a chained run
// writes.
struct hot_start_file {
  const char* whole;
  const char* chained;
  bool aquifer_only;
};
const hot_start_file hot_start_files[] = {{"sm_hot.map.state", "sm_next.map.state", false},
                                          {"sm_hot.map", "sm_next.map", false},
                                          {"ov_hot.map", "ov_next.map", false},
                                          {"hotstart_file", "hotstart_file", true}};

// The last run in `end` leaves the hot starts the whole run in `whole`
// leaves, byte for byte: every value each method keeps, every node of the
// columns, the surface and the heads, how the run ended and its passes (a
// value written and not read back, or read back and not used as the whole
// run uses it, shows here).
void expect_hot_starts_as_whole(const fs::path& whole, const fs::path& end, bool aquifer) {
  for (const hot_start_file& f : hot_start_files) {
    if (f.aquifer_only && !aquifer) continue;
    const std::string apart = first_line_apart(read_file(whole / f.whole), read_file(end / f.chained));
    EXPECT_TRUE(apart.empty()) << f.chained << " against the whole run's " << f.whole << ", " << apart;
  }
}

class SoilChain : public ::testing::TestWithParam<chain_row> {};

TEST_P(SoilChain, ChainedRunsEndWhereOneRunDoes) {
  const chain_row& r = GetParam();
  temp_dir dir;
  const int end_h = 16;
  prepare(r, dir / "whole", 0, end_h * 60, false);
  const std::string all = run_summary(dir / "whole", r.project);
  // The chain: each run starts where the one before ended, on its hot starts.
  std::vector<int> starts = {0};
  starts.insert(starts.end(), r.splits_h.begin(), r.splits_h.end());
  std::vector<std::string> chain;
  for (std::size_t n = 0; n < starts.size() && !HasFailure(); ++n) {
    const fs::path run = dir / ("run" + std::to_string(n + 1));
    const int until = n + 1 < starts.size() ? starts[n + 1] : end_h;
    prepare(r, run, starts[n], (until - starts[n]) * 60, n > 0);
    if (n > 0) take_hot_starts(dir / ("run" + std::to_string(n)), run, n == 1, r.aquifer);
    chain.push_back(run_summary(run, r.project));
  }
  if (HasFailure()) return;
  expect_chain_as_whole(all, chain, true);
  expect_hot_starts_as_whole(dir / "whole", dir / ("run" + std::to_string(chain.size())), r.aquifer);
}

INSTANTIATE_TEST_SUITE_P(Methods, SoilChain, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Long-term runs in chunks ----

const fs::path long_chain = fs::path(TORVA_TEST_DATA) / "long_chain";

struct long_chain_row {
  const char* name;
  const char* project;
  bool aquifer;
  // How the first chunk ends (10 June 12:01): still in the second storm's
  // event (over the aquifer its flow stays above EVENT_MIN_Q) or after it.
  const char* first_chunk_ended;
  // Each chunk's weather file begins at the hour it starts in (otherwise
  // every chunk has the whole file and its START_DATE passes over the hours
  // before it).
  bool weather_from_start = false;
  const char* event_min_q = nullptr;  // in place of the fixture's 0.001 m3/s
  // A folder of tests/data whose files take the place of the fixture's.
  const char* variant = nullptr;
};

// The long-term methods (plain Green-Ampt does not run long-term). Richards
// over the aquifer takes half a minute a run on the fixture's 49 columns of
// 1 cm nodes: its row runs on tests/data/long_chain_richards, three columns
// of cells (21) with nodes of 10 cm, where the table still reaches the
// ground and the cells exfiltrate, in about two seconds a run.
constexpr const char* in_event_2 = "run_ended in_event 2";
constexpr const char* between = "run_ended between_events";

const long_chain_row long_rows[] = {
    {"redist_aquifer", "redist.prj", true, in_event_2},
    {"redist", "redist.prj", false, between},
    {"layered_aquifer", "layered.prj", true, between},
    {"layered", "layered.prj", false, between},
    {"richards", "richards.prj", false, between},
    {"richards_aquifer", "richards.prj", true, between, false, nullptr, "long_chain_richards"},
    {"redist_aquifer_weather_in_pieces", "redist.prj", true, in_event_2, true},
    // The flow between the storms falls below the cutoff: the aquifer, the
    // exfiltration and the surface run on between the events.
    {"redist_aquifer_events_ended_between_storms", "redist.prj", true, between, false, "0.05"},
};

void PrintTo(const long_chain_row& r, std::ostream* os) { *os << r.name; }

// The END_TIMEs of the chunks before the last, which runs to its last
// event's end: in the tail of the second storm (its flow still above
// EVENT_MIN_Q over the aquifer), and an hour into the third storm's rain.
const char* const chunk_ends[] = {"2000 6 10 12 0", "2000 6 14 15 0"};

// A long-term copy of the fixture in `dir` starting at `start` ("2000 6 1 0
// 0": year, month, day, hour, minute), ending at `end` when given; `reads`
// as in prepare.
void prepare_long(const long_chain_row& r, const fs::path& dir, const std::string& start, const char* end,
                  bool reads) {
  fs::copy(projects, dir, fs::copy_options::recursive);
  for (const auto& f : fs::directory_iterator(long_chain))
    fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
  if (r.variant)
    for (const auto& f : fs::directory_iterator(fs::path(TORVA_TEST_DATA) / r.variant))
      fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
  const fs::path project = dir / r.project;
  std::string text = read_file(project);
  for (const char* card : {"PRECIP_UNIF", "RAIN_INTENSITY", "RAIN_DURATION", "TOT_TIME"}) text = without_card(text, card);
  if (!r.aquifer)
    for (const char* card : aquifer_cards) text = without_card(text, card);
  std::istringstream when(start);
  std::string year, month, day, hour, minute;
  when >> year >> month >> day >> hour >> minute;
  if (r.weather_from_start) {
    // The hours before the one the chunk starts in left out.
    std::istringstream all(read_file(dir / "weather.txt"));
    const std::string first = year + " " + month + " " + day + " " + hour + " ";
    std::string kept, line;
    while (std::getline(all, line))
      if (!kept.empty() || line.starts_with(first)) kept += line + "\n";
    ASSERT_FALSE(kept.empty()) << first;
    write_file(dir / "weather.txt", kept);
  }
  std::string cards = read_file(dir / "long_term_cards.txt") + "START_DATE " + year + " " + month + " " + day +
                      "\nSTART_TIME " + hour + " " + minute + "\n";
  if (end) cards += std::string("END_TIME ") + end + "\n";
  if (r.event_min_q) cards += std::string("EVENT_MIN_Q ") + r.event_min_q + "\n";
  // The Richards soil table of a long-term run leads each soil with its
  // evapotranspiration values.
  if (std::string(r.project) == "richards.prj") cards += "SOIL_LAYER_INPUT_FILE rich_long.txt\n";
  if (reads) {
    text = std::regex_replace(text, std::regex("WRITE_(SM|OV)_HOTSTART"), "READ_$1_HOTSTART");
    cards += "WRITE_SM_HOTSTART sm_next.map\nWRITE_OV_HOTSTART ov_next.map\n";
    if (r.aquifer) cards += "WATER_TABLE hot_heads.map\n";
  }
  write_file(project, with_cards(text, cards));
}

// The time the summary says the run ended at, as the next chunk's start
// ("2000 6 10 12 1"); empty when it says none.
std::string printed_end(const std::string& summary) {
  std::smatch m;
  if (!std::regex_search(summary, m, std::regex(R"(The run ended at (\d{4})/(\d\d)/(\d\d) (\d\d):(\d\d))")))
    return {};
  std::string when;
  for (std::size_t k = 1; k <= 5; ++k) {
    if (k > 1) when.push_back(' ');
    when.append(std::to_string(std::stoi(m[k].str())));
  }
  return when;
}

class LongTermChain : public ::testing::TestWithParam<long_chain_row> {};

TEST_P(LongTermChain, ChunksChainedAtTheirPrintedEndsEndWhereOneRunDoes) {
  const long_chain_row& r = GetParam();
  temp_dir dir;
  prepare_long(r, dir / "whole", "2000 6 1 0 0", nullptr, false);
  const std::string all = run_summary(dir / "whole", r.project);
  ASSERT_FALSE(HasFailure());
  // At least 30 days: the whole run ends after the storm of 2 July.
  const std::string whole_end = printed_end(all);
  ASSERT_EQ(whole_end.rfind("2000 7 2 ", 0), 0u) << all;
  std::vector<std::string> chain;
  std::vector<std::string> ended_in;  // each chunk's state file's run_ended line: how it ended
  std::string start = "2000 6 1 0 0";
  const std::size_t chunks = std::size(chunk_ends) + 1;
  for (std::size_t n = 0; n < chunks && !HasFailure(); ++n) {
    const fs::path run = dir / ("run" + std::to_string(n + 1));
    prepare_long(r, run, start, n + 1 < chunks ? chunk_ends[n] : nullptr, n > 0);
    if (n > 0) take_hot_starts(dir / ("run" + std::to_string(n)), run, n == 1, r.aquifer);
    chain.push_back(run_summary(run, r.project));
    start = printed_end(chain.back());
    ASSERT_FALSE(start.empty()) << chain.back();
    const std::string state = read_file(run / (n == 0 ? "sm_hot.map.state" : "sm_next.map.state"));
    const std::size_t line = state.find("\nrun_ended ");
    ASSERT_NE(line, std::string::npos) << state;
    ended_in.push_back(state.substr(line + 1, state.find('\n', line + 1) - line - 1));
  }
  if (HasFailure()) return;
  EXPECT_EQ(start, whole_end);
  // The second chunk ended in the rain of the third storm; the last after
  // its last event.
  EXPECT_EQ(ended_in[0], r.first_chunk_ended);
  EXPECT_EQ(ended_in[1], "run_ended in_event 3");
  EXPECT_EQ(ended_in[2], between);
  expect_chain_as_whole(all, chain, true);
  expect_hot_starts_as_whole(dir / "whole", dir / ("run" + std::to_string(chain.size())), r.aquifer);
}

INSTANTIATE_TEST_SUITE_P(Methods, LongTermChain, ::testing::ValuesIn(long_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A record extended by a storm, the ordinary way to go on with one: the
// first chunk's precipitation file holds the first three storms, and the
// chunk runs to the end of the third storm's flow (its flow below
// EVENT_MIN_Q, after the last event of its file); the next chunk, given
// the whole record, goes on from there through the fourth storm. The
// clocks the first chunk left waiting for a next event wait for the fourth
// storm: the chunks infiltrate, evaporate and discharge what one run over
// the whole record does (within 1 %: the last event of a file may hold its
// end for the water left on the surface, which one run does not).
class RecordExtendedByAStorm : public ::testing::TestWithParam<long_chain_row> {};

TEST_P(RecordExtendedByAStorm, GoesOnAtTheNewStormAsOneRunDoes) {
  const long_chain_row& r = GetParam();
  temp_dir dir;
  prepare_long(r, dir / "whole", "2000 6 1 0 0", nullptr, false);
  const std::string all = run_summary(dir / "whole", r.project);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(printed_end(all).rfind("2000 7 2 ", 0), 0u) << all;
  prepare_long(r, dir / "run1", "2000 6 1 0 0", nullptr, false);
  write_file(dir / "run1" / "rain.txt", first_precip_events(read_file(long_chain / "rain.txt"), 3));
  const std::string first = run_summary(dir / "run1", r.project);
  const std::string start = printed_end(first);
  ASSERT_EQ(start.rfind("2000 6 ", 0), 0u) << first;
  ASSERT_NE(read_file(dir / "run1" / "sm_hot.map.state").find("\nrun_ended between_events\n"), std::string::npos);
  prepare_long(r, dir / "run2", start, nullptr, true);
  take_hot_starts(dir / "run1", dir / "run2", true, r.aquifer);
  const std::string second = run_summary(dir / "run2", r.project);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(printed_end(second), printed_end(all));
  for (const char* label :
       {"Total amount of infiltration=", "Total amount of evaporation=", "Total amount of discharge="}) {
    const double whole = global_total(all, label), chunks = global_total(first, label) + global_total(second, label);
    EXPECT_GT(global_total(second, label), 0.0) << label << "\n" << second;
    EXPECT_NEAR(chunks, whole, 0.01 * whole) << label << "\n" << second;
  }
}

const long_chain_row extended_rows[] = {
    {"redist", "redist.prj", false, between},
    {"redist_aquifer", "redist.prj", true, between},
    {"layered", "layered.prj", false, between},
    {"layered_aquifer", "layered.prj", true, between},
    {"richards", "richards.prj", false, between},
    {"richards_aquifer", "richards.prj", true, between, false, nullptr, "long_chain_richards"},
};

INSTANTIATE_TEST_SUITE_P(Methods, RecordExtendedByAStorm, ::testing::ValuesIn(extended_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A channel lake over the aquifer (tests/data/long_chain_lake: the lake,
// its rating-curve outlet and a stream on five cells of 100 m, with the
// weather and storms of long_chain) in three chunks run in one folder as
// the README's example runs them: each reads the hot starts the chunk
// before wrote and its heads (WATER_TABLE hotstart_file), and writes its
// own, hotstart_file over the one it read. The weather hour in force at a
// chunk's start (on the hour, or a minute past it) is the one the chunk
// before took: the lake evaporates it once, and the chunks' lake
// evaporation is the whole run's.
TEST(LongTermLakeChain, ChunksInOneFolderEvaporateTheLakeAsOneRunDoes) {
  const fs::path fixture = fs::path(TORVA_TEST_DATA) / "long_chain_lake";
  temp_dir dir;
  const fs::path whole = dir / "whole", chunks = dir / "chunks";
  for (const fs::path& d : {whole, chunks}) fs::copy(fixture, d, fs::copy_options::recursive);
  const std::string all = run_summary(whole, "run.prj");
  ASSERT_FALSE(HasFailure());
  const std::string lake_evap = "Volume of lake evap=";
  const auto last = [](const std::string& summary, const std::string& label) {
    const std::size_t at = summary.rfind(label);
    return at == std::string::npos ? std::nan("") : std::strtod(summary.c_str() + at + label.size(), nullptr);
  };
  ASSERT_GT(last(all, lake_evap), 1000.0) << all;
  const std::string project = read_file(chunks / "run.prj");
  // The first chunk ends on the hour (12:00), the second a minute past it.
  const char* const ends[] = {"2000 6 10 11 59", "2000 6 20 0 0", nullptr};
  std::string start = "2000 6 1 0 0";
  double evaporated = 0.0, discharge = 0.0;
  for (std::size_t n = 0; n < std::size(ends) && !HasFailure(); ++n) {
    std::istringstream when(start);
    std::string year, month, day, hour, minute;
    when >> year >> month >> day >> hour >> minute;
    const std::string k = std::to_string(n + 1), before = std::to_string(n);
    std::string cards = "START_DATE " + year + " " + month + " " + day + "\nSTART_TIME " + hour + " " + minute +
                        "\nWRITE_SM_HOTSTART sm" + k + ".map\nWRITE_OV_HOTSTART ov" + k + ".map\n" +
                        "WRITE_CHAN_HOTSTART chan" + k + "\n";
    if (ends[n]) cards += std::string("END_TIME ") + ends[n] + "\n";
    if (n > 0)
      cards += "READ_SM_HOTSTART sm" + before + ".map\nREAD_OV_HOTSTART ov" + before + ".map\nREAD_CHAN_HOTSTART chan" +
               before + ".dht\nWATER_TABLE hotstart_file\n";
    write_file(chunks / "run.prj", with_cards(project, cards));
    const std::string summary = run_summary(chunks, "run.prj");
    EXPECT_EQ(summary.find("Warning: this run starts at"), std::string::npos) << summary;
    evaporated += last(summary, lake_evap);
    discharge += last(summary, "Total amount of discharge=");
    start = printed_end(summary);
    ASSERT_FALSE(start.empty()) << summary;
    if (n == 0) {
      EXPECT_EQ(start, "2000 6 10 12 0");
    }
    const std::string state = read_file(chunks / ("sm" + k + ".map.state"));
    EXPECT_NE(state.find("\nprocess_clock weather 3600 "), std::string::npos);
    EXPECT_NE(state.find("\nprocess_clock channel "), std::string::npos);
  }
  if (HasFailure()) return;
  EXPECT_EQ(start, printed_end(all));
  // Each chunk's total as printed (to 0.01 m3), no hour evaporated twice.
  EXPECT_NEAR(evaporated, last(all, lake_evap), 0.02) << all;
  const double whole_discharge = last(all, "Total amount of discharge=");
  EXPECT_NEAR(discharge, whole_discharge, 2e-4 * whole_discharge) << all;
}

// With a TIMESTEP of 45 s a chunk ends between two minutes (12:00:45 for an
// END_TIME of 12:00), and the next, started at the printed minute, runs
// those seconds again: said at set-up (console and summary), within one
// step; a start earlier than that would take the weather and rain of more
// than a step again and is refused, naming both times, the user's files as
// they were. The warned chunk evaporates the lake as one run does.
TEST(LongTermLakeChain, AChunkStartedBeforeTheEndIsWarnedWithinAStepAndRefusedBeyondIt) {
  const fs::path fixture = fs::path(TORVA_TEST_DATA) / "long_chain_lake";
  temp_dir dir;
  const fs::path first = dir / "first";
  fs::copy(fixture, first, fs::copy_options::recursive);
  set_cards(first / "run.prj", "TIMESTEP 45\nEND_TIME 2000 6 10 12 0\nWRITE_SM_HOTSTART sm1.map\n"
                               "WRITE_OV_HOTSTART ov1.map\nWRITE_CHAN_HOTSTART chan1\n");
  const std::string one = run_summary(first, "run.prj");
  ASSERT_EQ(printed_end(one), "2000 6 10 12 0") << one;
  ASSERT_NE(read_file(first / "sm1.map.state").find("\nended_at 2451706.0005208333"), std::string::npos);
  const std::string ended = "the run that wrote the soil-moisture hot start's state file sm1.map.state ended (ended_at "
                            "2000/06/10 12:00:45)";
  struct start_case {
    const char* start_time;
    bool refused;
    std::string said;
  };
  const start_case starts[] = {
      {"12 0", false,
       "Warning: this run starts at 2000/06/10 12:00:00, 45 s before " + ended +
           ": it runs those 45 s again (within one TIMESTEP of 45 s), with the rain in them, and starts its process "
           "clocks afresh (the weather hour that run took last is not taken again)."},
      {"11 59", true,
       "Error: this run starts at 2000/06/10 11:59:00, 105 s before " + ended +
           ": it would simulate those 105 s again and take the weather hours and the rain in them a second time, on "
           "a soil and surface that already had them. Start it at 2000/06/10 12:00:45 (START_DATE, START_TIME"},
  };
  for (const start_case& c : starts) {
    const fs::path second = dir / (std::string("second_") + c.start_time);
    fs::copy(first, second, fs::copy_options::recursive);
    set_cards(second / "run.prj", std::string("START_DATE 2000 6 10\nSTART_TIME ") + c.start_time +
                                      "\nEND_TIME 2000 6 15 0 0\nREAD_SM_HOTSTART sm1.map\nREAD_OV_HOTSTART ov1.map\n"
                                      "READ_CHAN_HOTSTART chan1.dht\nWATER_TABLE hotstart_file\n"
                                      "WRITE_SM_HOTSTART sm2.map\nWRITE_OV_HOTSTART ov2.map\nWRITE_CHAN_HOTSTART chan2\n");
    const std::string heads = read_file(second / "hotstart_file");
    const e2e_result r = run_torva({.args = {"run.prj"}}, second.string());
    EXPECT_EQ(r.status, c.refused ? 1 : 0) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << c.said << "\n" << r.out;
    const fs::path summary = second / (fs::exists(second / "summary.txt.refused") ? "summary.txt.refused" : "summary.txt");
    EXPECT_NE(read_file(summary).find(c.said), std::string::npos) << c.said;
    if (c.refused) {
      EXPECT_EQ(read_file(second / "hotstart_file"), heads);
      EXPECT_FALSE(fs::exists(second / "sm2.map.state"));
      continue;
    }
    // The hour in force at 12:00 the first chunk took: the lake evaporates it
    // once, and the two chunks evaporate what one run to the same end does.
    const fs::path whole = dir / "whole";
    fs::copy(fixture, whole, fs::copy_options::recursive);
    set_cards(whole / "run.prj", "TIMESTEP 45\nEND_TIME 2000 6 15 0 0\n");
    const std::string all = run_summary(whole, "run.prj");
    const std::string label = "Volume of lake evap=";
    const auto value = [&label](const std::string& summary) {
      const std::size_t at = summary.rfind(label);
      return at == std::string::npos ? std::nan("") : std::strtod(summary.c_str() + at + label.size(), nullptr);
    };
    EXPECT_NEAR(value(one) + value(read_file(second / "summary.txt")), value(all), 0.02) << all;
  }
}

// A chunk written in an event goes on with that event only from where it
// ended: a run that cannot is refused at set-up, naming the state file and
// the event. The first chunk ends in the first storm (2 June, 10-12 h).
struct open_event_refusal {
  const char* name;
  const char* start;                  // the next run's start; nullptr: no START_DATE
  std::pair<std::string, std::string> state_edit;  // of the state file's line
  std::string message;
};

const open_event_refusal open_event_refusals[] = {
    {"no_start_date",
     nullptr,
     {},
     "was written by a run that ended in event 1 of its precipitation file, which this run goes on with from where "
     "that run ended; give that time with START_DATE and START_TIME"},
    {"start_before_the_event",
     "2000 6 2 9 0",
     {},
     "ended in event 1 of its precipitation file, which starts at 2000/06/02 10:00; this run starts before it, at "
     "2000/06/02 09:00."},
    {"event_the_file_lacks",
     "2000 6 2 11 1",
     {"run_ended in_event 1", "run_ended in_event 7"},
     "ended in event 7 of its precipitation file, and this run's precipitation file holds 4 events."},
};

void PrintTo(const open_event_refusal& c, std::ostream* os) { *os << c.name; }

class OpenEventRefusal : public ::testing::TestWithParam<open_event_refusal> {};

TEST_P(OpenEventRefusal, StopsTheSetUpNamingTheStateFileAndTheEvent) {
  const open_event_refusal& c = GetParam();
  const long_chain_row r{"redist", "redist.prj", false, in_event_2};
  temp_dir dir;
  prepare_long(r, dir / "run1", "2000 6 1 0 0", "2000 6 2 11 0", false);
  const std::string first = run_summary(dir / "run1", r.project);
  ASSERT_EQ(printed_end(first), "2000 6 2 11 1") << first;
  const fs::path run = dir / "run2";
  prepare_long(r, run, c.start ? c.start : "2000 6 2 11 1", nullptr, true);
  if (!c.start) write_file(run / r.project, without_card(without_card(read_file(run / r.project), "START_DATE"), "START_TIME"));
  take_hot_starts(dir / "run1", run, true, false);
  std::string state = read_file(run / "sm_hot.map.state");
  ASSERT_NE(state.find("\nrun_ended in_event 1\n"), std::string::npos) << state;
  if (!c.state_edit.first.empty()) write_file(run / "sm_hot.map.state", edited_text(state, {c.state_edit}));
  check_case_in(setup_refusal(c.name, "", {r.project}, {}, {"The soil-moisture hot start's state file sm_hot.map.state", c.message}),
                run.string());
  EXPECT_FALSE(fs::exists(run / "sm_next.map.state"));
}

INSTANTIATE_TEST_SUITE_P(Starts, OpenEventRefusal, ::testing::ValuesIn(open_event_refusals),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace soil_chain
}  // namespace torva_test
