// The storm sewer through the real binary at the step lengths a user picks
// (tests/data/sewer_corners and the regime fixtures): no node stands below
// its invert and the network keeps its water at TIMESTEP 1, 10, 60 and 300;
// a long step's peaks stay those of a short one; a steady inflow leaves
// through two outfalls, one free and one under a fixed head, at a steady
// split; a sewer beside a stream hands the channel its water, and the
// channel takes its cells' water, alike at every step and in a run of one
// step; a storm that rises and falls within a long step reaches the pipes
// as it falls; and network files without a network are refused at set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const fs::path data = TORVA_TEST_DATA;

struct step_run {
  e2e_result result;
  std::string summary;
  double continuity_percent = 0.0;  // the network's continuity error, percent of its inflow
  fs::path dir;
};

// Copies `fixture` (a folder of tests/data) into `dir`, sets TIMESTEP to
// `step` seconds (and with `every_update` HYD_FREQ to one step, with `rain`
// RAIN_INTENSITY to it), sets the `extra` cards and runs `project`.
step_run run_at(const temp_dir& dir, const std::string& fixture, const std::string& project, int step,
                const std::string& extra = "", bool every_update = false, const std::string& rain = "") {
  fs::copy(data / fixture, dir.path(), fs::copy_options::recursive);
  std::string cards = "TIMESTEP " + std::to_string(step) + "\n" + extra;
  if (!rain.empty()) cards += "RAIN_INTENSITY " + rain + "\n";
  if (every_update) {
    std::ostringstream minutes;
    minutes.precision(17);
    minutes << step / 60.0;
    cards += "HYD_FREQ " + minutes.str() + "\n";
  }
  set_cards(dir / project, cards);
  e2e_case c;
  c.args = {project};
  step_run r;
  r.dir = dir.path();
  r.result = run_torva(c, dir.path().string());
  if (r.result.status != 0) return r;
  r.summary = read_file(dir / "summary.txt");
  const std::string label = "Subsurface drain continuity error m^3=";
  const std::size_t line = r.summary.find(label);
  const std::size_t open = r.summary.find('(', line);
  r.continuity_percent = line == std::string::npos || open == std::string::npos
                             ? std::nan("")
                             : std::stod(r.summary.substr(open + 1));
  return r;
}

// The run ended well and its network kept its water (within 0.01 % of its
// inflow).
testing::AssertionResult ran_keeping_water(const step_run& r) {
  if (r.result.status != 0) return testing::AssertionFailure() << "exit " << r.result.status << ": " << r.result.out;
  if (!(std::fabs(r.continuity_percent) < 0.01)) return testing::AssertionFailure() << r.summary;
  return testing::AssertionSuccess();
}

// The inverts of every superlink's nodes, as the network file lists them.
std::vector<std::vector<double>> node_inverts(const std::string& network) {
  std::vector<std::vector<double>> inverts;
  std::istringstream in(network);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kw;
    words >> kw;
    if (kw == "SLINK") inverts.emplace_back();
    if (kw != "NODE" || inverts.empty()) continue;
    std::size_t k = 0;
    double ground = 0.0, invert = 0.0;
    words >> k >> ground >> invert;
    if (inverts.back().size() < k) inverts.back().resize(k);
    inverts.back()[k - 1] = invert;
  }
  return inverts;
}

struct depths {
  double lowest = 1e300;
  std::vector<double> highest;  // per node of the first superlink
  std::vector<double> peaks;    // per node of every superlink in turn
};

// The lowest depth of any node, the highest of each node of the first
// superlink and of every node over the blocks of head.lnd.
depths node_depths(const step_run& r, const std::string& network) {
  const std::vector<std::vector<double>> inverts = node_inverts(read_file(r.dir / network));
  const linknode_blocks heads(read_file(r.dir / "head.lnd"));
  depths d;
  d.highest.assign(inverts.empty() ? 0 : inverts[0].size(), -1e300);
  for (const auto& block : heads.blocks)
    for (std::size_t l = 0; l < block.size() && l < inverts.size(); ++l)
      for (std::size_t k = 0; k < block[l].size() && k < inverts[l].size(); ++k) {
        const double y = block[l][k] - inverts[l][k];
        d.lowest = std::min(d.lowest, y);
        if (l == 0) d.highest[k] = std::max(d.highest[k], y);
      }
  for (std::size_t l = 0; l < inverts.size(); ++l)
    for (std::size_t k = 0; k < inverts[l].size(); ++k) {
      double peak = -1e300;
      for (const auto& block : heads.blocks)
        if (l < block.size() && k < block[l].size()) peak = std::max(peak, block[l][k] - inverts[l][k]);
      d.peaks.push_back(peak);
    }
  return d;
}

// A surge to three times the pipes' capacity and back to nothing: at every
// step length no node falls below its invert (the long steps once drew the
// inlet node 0.06 mm below it), the network keeps its water, and a 300 s
// step's peaks stand within 5 % of a 10 s step's (the free end's peak once
// rose 17 % above it, into the slot).
TEST(SewerStepLengths, ASurgeHasNoNegativeDepthAndItsPeaksAtEveryStep) {
  std::vector<double> at_ten;
  for (int step : {10, 1, 60, 300}) {
    SCOPED_TRACE("TIMESTEP " + std::to_string(step));
    temp_dir dir;
    const step_run r = run_at(dir, "sewer_corners/surge", "net.prj", step);
    ASSERT_TRUE(ran_keeping_water(r));
    const depths d = node_depths(r, "net.net");
    EXPECT_GE(d.lowest, 0.0);
    ASSERT_EQ(d.highest.size(), 3u);
    // The pipes run full at the peak: the inlet well above the crown, the
    // free end near it and never in the slot above it.
    EXPECT_GT(d.highest[0], 2.0);
    EXPECT_LE(d.highest[2], 0.3 + 1e-9);
    if (step == 10) at_ten = d.highest;
    for (std::size_t k = 0; k < at_ten.size(); ++k)
      EXPECT_NEAR(d.highest[k], at_ten[k], 0.05 * at_ten[k]) << "node " << k + 1;
  }
}

// The flows to the two outfalls of tests/data/sewer_corners/two_outfalls
// (superjunction flows, negative out of the network), one row an update:
// minutes, the free outfall's, the fixed head's.
std::vector<std::vector<double>> outfall_rows(const step_run& r) {
  std::vector<std::vector<double>> rows = number_rows(read_file(r.dir / "outfalls.out"));
  std::erase_if(rows, [](const std::vector<double>& row) { return row.size() != 3; });
  return rows;
}

// A steady 0.02 m3/s leaves through a free outfall and an outfall whose
// fixed head stands 0.15 m above its pipe's crown, that pipe on 2 % with
// water near critical depth running into the submerged end. Over the last
// hour the flow to each outfall stays within 1 % from update to update (it
// once alternated between 0.0165 and 0.0099 m3/s to the fixed head at a 10 s
// step, and at 60 and 300 s the split swung or settled a third away), the
// split is the one the 10 s step gives, and the network keeps its water.
TEST(SewerStepLengths, ASteadyInflowLeavesTwoOutfallsAtASteadySplit) {
  std::vector<double> split_at_ten;
  for (int step : {10, 1, 60, 300}) {
    SCOPED_TRACE("TIMESTEP " + std::to_string(step));
    temp_dir dir;
    const step_run r = run_at(dir, "sewer_corners/two_outfalls", "net.prj", step, "", true);
    ASSERT_TRUE(ran_keeping_water(r));
    const std::vector<std::vector<double>> rows = outfall_rows(r);
    ASSERT_FALSE(rows.empty());
    const double end = rows.back()[0];
    ASSERT_NEAR(end, 180.0, 1e-6);
    std::vector<double> last;
    std::size_t updates = 0;
    for (const std::vector<double>& row : rows) {
      if (row[0] < end - 60.0 - 1e-6) continue;
      ++updates;
      for (std::size_t c = 1; c <= 2 && !last.empty(); ++c) {
        EXPECT_NEAR(row[c], last[c], 0.01 * std::fabs(last[c])) << "outfall " << c << " at " << row[0] << " min";
      }
      last = row;
    }
    EXPECT_EQ(updates, static_cast<std::size_t>(3600 / step) + 1);
    // Both outfalls take water, together the inflow.
    EXPECT_LT(last[1], -0.002);
    EXPECT_LT(last[2], -0.002);
    EXPECT_NEAR(last[1] + last[2], -0.02, 1e-4);
    if (step == 10) split_at_ten = last;
    for (std::size_t c = 1; c <= 2; ++c) EXPECT_NEAR(last[c], split_at_ten[c], 0.01 * std::fabs(split_at_ten[c]));
  }
}

struct regime_set {
  const char* fixture;
  const char* project;
  const char* network;
  const char* extra;
  int peaks_up_to;   // the longest step (s) whose every node's peak stands within 5 % of the 10 s run's
  const char* rain;  // RAIN_INTENSITY (mm/h) in place of the project's, or ""
  bool captures;     // fed by inlet grates alone: their peak capture within 5 % of the 10 s run's at every step
};

// The largest rate at which the inlets took water into the network in an
// update ("superlink_flows.out", m3/s).
double peak_capture(const step_run& r) {
  double peak = 0.0;
  for (const std::vector<double>& row : number_rows(read_file(r.dir / "superlink_flows.out")))
    if (row.size() >= 4) peak = std::max(peak, row[3]);
  return peak;
}

// The regime networks (a dendritic storm, a surcharged trunk with and
// without release over the manhole's cell, flat and adverse pipes, a tail
// water at the outfall) at every step length a user may pick; at the longer
// steps every node's peak depth (of those above 1 cm at 10 s) stands within
// 5 % of the 10 s run's (the surcharged inlet's head once rose from 10 m to
// 53 m at 300 s, the adverse pipe's nodes 63 % at 60 s).
// The dendritic storm: its inlets once took a whole step's water at the rate
// of the cell's depth at the step's end, so at 300 s a 20 minute storm
// entered within three updates and the 80 mm/h storm's heads stood 24 % high
// (16 % at 60 s under 100 mm/h). Under 100 mm/h its branches run at their
// full-pipe capacity, where a few per cent more flow surcharges them and
// stacks metres of head in the 1 m2 inlets; under 80 mm/h they do not. At
// 300 s the surface and the network take the step in minute slices, the
// step's rain coming on slice by slice, so under both the peaks hold at 60
// and 300 s (with a twentieth-hour of rain put on the cells at the step's
// start and one update's mean inflow, the 100 mm/h storm's third branch
// peaked 29-44 % low at 300 s). The inlets' peak capture stands within 5 %
// of the 10 s run's at every step (it was 34 % high at 300 s).
TEST(SewerStepLengths, RegimeNetworksKeepTheirWaterAtEveryStep) {
  const regime_set sets[] = {
      {"sewer_dendritic", "storm.prj", "dend.net", "", 300, "", true},
      {"sewer_dendritic", "storm.prj", "dend.net", "", 300, "80.0", true},
      {"sewer_outfalls/surcharge", "sur.prj", "sur.net", "", 300, "", false},
      {"sewer_outfalls/surcharge", "sur.prj", "sur.net", "HIGH_HEAD_RELEASE\n", 300, "", false},
      {"sewer_adverse", "fa.prj", "fa.net", "", 300, "", false},
      {"sewer_outfalls/tailwater", "tw.prj", "tw.net", "", 300, "", false},
  };
  for (const regime_set& set : sets) {
    std::vector<double> at_ten;
    double capture_at_ten = 0.0;
    for (int step : {10, 1, 60, 300}) {
      SCOPED_TRACE(std::string(set.fixture) + " " + set.extra + " " + set.rain + " TIMESTEP " + std::to_string(step));
      temp_dir dir;
      const step_run r = run_at(dir, set.fixture, set.project, step, set.extra, false, set.rain);
      ASSERT_TRUE(ran_keeping_water(r));
      const depths d = node_depths(r, set.network);
      EXPECT_GE(d.lowest, 0.0);
      if (step == 10) at_ten = d.peaks, capture_at_ten = peak_capture(r);
      if (set.captures) {
        EXPECT_NEAR(peak_capture(r), capture_at_ten, 0.05 * capture_at_ten) << "the inlets' peak capture";
      }
      if (step < 60 || step > set.peaks_up_to) continue;
      ASSERT_EQ(d.peaks.size(), at_ten.size());
      for (std::size_t i = 0; i < at_ten.size(); ++i) {
        if (!(at_ten[i] > 0.01)) continue;
        EXPECT_NEAR(d.peaks[i], at_ten[i], 0.05 * at_ten[i]) << "node " << i + 1 << " in turn";
      }
    }
  }
}

struct long_step_set {
  const char* fixture;
  const char* project;
  const char* network;
  const char* rain;   // RAIN_INTENSITY (mm/h) in place of the project's, or ""
  int peaks_up_to;    // the longest step (s) whose every node's peak stands within 10 % of the 10 s run's
};

// The heads head.lnd printed (per superlink, per node), by the minute of the
// run they stand at.
std::map<int, std::vector<std::vector<double>>> heads_by_minute(const step_run& r) {
  const linknode_blocks heads(read_file(r.dir / "head.lnd"));
  std::map<int, std::vector<std::vector<double>>> by_minute;
  const std::string interval = "TIME_STEP";
  if (heads.header.size() < 3 || !heads.header[2].starts_with(interval)) return by_minute;
  const int minutes = std::stoi(heads.header[2].substr(interval.size()));
  for (std::size_t b = 0; b < heads.blocks.size(); ++b) by_minute[static_cast<int>(b) * minutes] = heads.blocks[b];
  return by_minute;
}

// The steps a user takes for long runs, 1 to 10 minutes, on the dendritic
// storm (its branches at their full-pipe capacity) and on a loop of two paths
// with two outfalls. No inlet or junction stacks an update's water before the
// pipes below pass it on: the inlets once stood 3.5-3.9 m deep after the
// first 5-minute update while the next nodes held 1 mm, nine to eleven times
// the 10 s run's peaks, because the update was solved in one sub-step from
// dry pipes; no node's peak now stands more than 10 % above the 10 s run's at
// any of these steps, and up to `peaks_up_to` every node's peak stands within
// 10 % of it.
// A step longer than a minute is taken by the surface and the network
// together in slices of a minute, the step's rain coming on slice by slice,
// so every head a 2, 5 or 10 minute step prints stands within 1 mm of the
// 1 minute step's at that minute. Before, the inlets took the mean of an
// update's water over the whole update from a surface that had all the
// step's rain at its start: at 5 minutes the third branch's nodes peaked
// 29-44 % below the 10 s run's (under 110 mm/h the second branch's 13-16 %),
// at 10 minutes every node 9-58 %, and the printed heads stood 0.14-0.37 m
// from the 1 minute step's at the same minute (the loop's 0.03-0.18 m).
// At 10 minutes head.lnd prints every tenth minute, and the dendritic storm's
// third branch surcharges for about three minutes between two prints
// (minutes 22 to 26 of the 10 s run, 0.80 m at its inlet against 0.44 m at
// minute 20): the peak is reached within the step but not printed, so the
// printed peaks are checked against the 1 minute step's heads at the same
// minutes, not against the 10 s run's peak.
TEST(SewerStepLengths, LongStepsStackNoWaterAndKeepTheShortStepsPeaks) {
  const long_step_set sets[] = {
      {"sewer_dendritic", "storm.prj", "dend.net", "", 300},
      {"sewer_dendritic", "storm.prj", "dend.net", "110.0", 300},
      {"sewer_outfalls/loop", "loop.prj", "loop.net", "", 600},
  };
  for (const long_step_set& set : sets) {
    std::vector<double> at_ten;
    std::map<int, std::vector<std::vector<double>>> at_one_minute;
    for (int step : {10, 60, 120, 300, 600}) {
      SCOPED_TRACE(std::string(set.fixture) + " " + set.rain + " TIMESTEP " + std::to_string(step));
      temp_dir dir;
      const step_run r = run_at(dir, set.fixture, set.project, step, "", false, set.rain);
      ASSERT_TRUE(ran_keeping_water(r));
      const depths d = node_depths(r, set.network);
      EXPECT_GE(d.lowest, 0.0);
      if (step == 10) at_ten = d.peaks;
      ASSERT_EQ(d.peaks.size(), at_ten.size());
      for (std::size_t i = 0; i < at_ten.size(); ++i) {
        if (!(at_ten[i] > 0.01)) continue;
        EXPECT_LE(d.peaks[i], 1.1 * at_ten[i]) << "node " << i + 1 << " in turn";
        if (step <= set.peaks_up_to) {
          EXPECT_NEAR(d.peaks[i], at_ten[i], 0.1 * at_ten[i]) << "node " << i + 1 << " in turn";
        }
      }
      const std::map<int, std::vector<std::vector<double>>> heads = heads_by_minute(r);
      ASSERT_GT(heads.size(), 10u);
      if (step == 60) at_one_minute = heads;
      if (step <= 60) continue;
      std::size_t compared = 0;
      for (const auto& [minute, links] : heads) {
        const auto same = at_one_minute.find(minute);
        ASSERT_NE(same, at_one_minute.end()) << "minute " << minute;
        ASSERT_EQ(links.size(), same->second.size());
        for (std::size_t l = 0; l < links.size(); ++l) {
          ASSERT_EQ(links[l].size(), same->second[l].size());
          for (std::size_t k = 0; k < links[l].size(); ++k)
            EXPECT_NEAR(links[l][k], same->second[l][k], 0.001)
                << "superlink " << l + 1 << " node " << k + 1 << " at minute " << minute;
        }
        ++compared;
      }
      EXPECT_EQ(compared, heads.size());
    }
  }
}

// The number that follows `label` in `text` (the first line holding it), or
// NaN.
double figure_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return std::nan("");
  std::istringstream in(text.substr(at + label.size()));
  double value = std::nan("");
  in >> value;
  return value;
}

struct stream_totals {
  double intake = 0.0;     // the inlets' take from the cells, m3
  double lateral = 0.0;    // the cells' water into the channel, m3
  double to_stream = 0.0;  // the network's outfall into the stream, m3
};

stream_totals stream_totals_of(const step_run& r) {
  return {figure_after(r.summary, "overland inputs to superlink:"), figure_after(r.summary, "volume of lateral inflow:"),
          figure_after(r.summary, "volume of superlink to channels:")};
}

// A sewer beside a stream (tests/data/sewer): stream.prj's inlet lies on a
// stream cell, upland.prj's on a cell above the stream, and both outfalls
// hand their water to a stream node. At every step a user may pick, and as
// one step of an hour, every balance closes and the inlets, the channel's
// lateral inflow and the outfall's delivery stay within 10 % of the 60 s
// run's. A run of one step once booked 14.1 m3 (upland: 8.0 m3) to the
// channels that the channel never got and took no cell's water into it (a
// mass error of 1.56 %), the sewer's wake having put the channel's clock
// past the step's end; and with the inlet on a stream cell the inlet took
// the cell's water slice by slice while the channel took it only at the
// step's end, so the run's intake was 30 % low at 300 s and six times the
// 60 s run's at 1,800 s.
TEST(SewerStepLengths, AStreamTakesTheNetworksWaterAndItsCellsAtEveryStep) {
  for (const char* project : {"stream.prj", "upland.prj"}) {
    stream_totals at_sixty;
    std::vector<double> intake_at_sixty;
    for (int step : {60, 10, 300, 600, 1800, 3600}) {
      SCOPED_TRACE(std::string(project) + " TIMESTEP " + std::to_string(step));
      temp_dir dir;
      const step_run r = run_at(dir, "sewer", project, step, "", true);
      ASSERT_TRUE(ran_keeping_water(r));
      EXPECT_LT(std::fabs(figure_after(r.summary, "mass conservation error:")), 0.001) << r.summary;
      EXPECT_LT(std::fabs(figure_after(r.summary, "Overall mass balance error =")), 0.001) << r.summary;
      const stream_totals t = stream_totals_of(r);
      EXPECT_GT(t.intake, 1.0);
      EXPECT_GT(t.lateral, 100.0);
      EXPECT_GT(t.to_stream, 1.0);
      // One update a minute at 60 s and in the minute slices of the longer
      // steps: the inlet's take at each (VtoSL, m3) stays within 10 % of
      // the 60 s run's in the same minute (at 300 s it once built to 0.233
      // m3 a minute over a step's slices and fell back to 0.016).
      std::vector<double> intake;
      for (const std::vector<double>& row : number_rows(read_file(r.dir / "superlink_flows.out")))
        if (row.size() >= 4) intake.push_back(row[1]);
      if (step == 60) at_sixty = t, intake_at_sixty = intake;
      if (step < 60) continue;
      ASSERT_EQ(intake.size(), intake_at_sixty.size());
      for (std::size_t i = 0; i < intake.size(); ++i)
        if (intake_at_sixty[i] > 0.01) {
          EXPECT_NEAR(intake[i], intake_at_sixty[i], 0.1 * intake_at_sixty[i]) << "update " << i;
        }
      EXPECT_NEAR(t.intake, at_sixty.intake, 0.1 * at_sixty.intake);
      EXPECT_NEAR(t.lateral, at_sixty.lateral, 0.1 * at_sixty.lateral);
      EXPECT_NEAR(t.to_stream, at_sixty.to_stream, 0.1 * at_sixty.to_stream);
    }
  }
}

// A sewer run of one 60 s step under 360 mm/h: the pipe's first water
// reaches the outfall within the step, and the channel, due at the step's
// end, still takes the stream cells' water then (the sewer's wake once put
// its clock a step further, past the run's end, and it took none).
TEST(SewerStepLengths, TheChannelTakesItsCellsWaterInASewerRunsFirstStep) {
  temp_dir dir;
  const step_run r = run_at(dir, "sewer", "stream.prj", 60, "TOT_TIME 1\nHYD_FREQ 1\n", false, "360.0");
  ASSERT_TRUE(ran_keeping_water(r));
  EXPECT_GT(figure_after(r.summary, "volume of lateral inflow:"), 40.0) << r.summary;
  EXPECT_LT(std::fabs(figure_after(r.summary, "mass conservation error:")), 0.001) << r.summary;
}

// upland.prj's stream outfall with its fixed level at 8.5 m, above its
// pipe's end (8.0 m): the level pushes water back into the pipe, drawn from
// the stream node as far as it holds water, the rest from the fixed level
// itself. At a 600 s step the surface and the network take the step in
// minute slices, and the stream cells' water of the earlier slices, which
// the channel takes in at the step's end, stands in the node for the draw as
// it does after the 60 s run's first minute: the fixed level's supply stays
// within 1 % of the 60 s run's (5.7 m3; it was 8.2 m3 from 300 s on, the
// stream's share supplied by the fixed level).
TEST(SewerStepLengths, AStreamOutfallAboveItsPipeDrawsFromTheStreamAtEveryStep) {
  double at_sixty = 0.0;
  for (int step : {60, 600}) {
    SCOPED_TRACE("TIMESTEP " + std::to_string(step));
    temp_dir dir;
    std::string sl = read_file(data / "sewer" / "upland.sl");
    sl.replace(sl.find("SJUNC 2 11.7 7.5"), 16, "SJUNC 2 11.7 8.5");
    const e2e_result r = run_fixture_project(dir.path(), "sewer", "upland.prj",
                                             {{"TIMESTEP            30", "TIMESTEP            " + std::to_string(step)}},
                                             {{"upland.sl", sl}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string summary = read_file(dir.path() / "summary.txt");
    const double from_level = figure_after(summary, "Volume of outfall fixed heads to drains");
    EXPECT_LT(std::fabs(figure_after(summary, "Overall mass balance error =")), 0.001) << summary;
    ASSERT_GT(from_level, 0.1) << summary;
    if (step == 60) at_sixty = from_level;
    EXPECT_NEAR(from_level, at_sixty, 0.01 * at_sixty);
  }
}

// The depth above its invert of every node head.lnd printed (per superlink,
// per node), by the minute of the run.
std::map<int, std::vector<std::vector<double>>> depths_by_minute(const step_run& r, const std::string& network) {
  const std::vector<std::vector<double>> inverts = node_inverts(read_file(r.dir / network));
  std::map<int, std::vector<std::vector<double>>> by_minute = heads_by_minute(r);
  for (auto& [minute, links] : by_minute)
    for (std::size_t l = 0; l < links.size() && l < inverts.size(); ++l)
      for (std::size_t k = 0; k < links[l].size() && k < inverts[l].size(); ++k) links[l][k] -= inverts[l][k];
  return by_minute;
}

// A storm that rises and falls within a step: a gauge's 1-minute records
// rising to 200 mm/h at minute 10 and back to nothing at minute 20, and the
// uniform storm ending at minute 17, inside a 5 and a 10 minute step. Each
// slice of a long step gets the rain of its own minutes, so every depth
// head.lnd prints at 300 and 600 s stands within 10 % of the 60 s run's at
// the same minute (of those above 1 cm). The slices once shared the step's
// rain evenly: the triangle's third inlet stood 0.24 m (300 s) and 0.40 m
// (600 s) below the 60 s run's at minute 20, and its depths up to four times
// the 60 s run's at minute 10.
TEST(SewerStepLengths, EachSliceGetsTheRainOfItsOwnMinutes) {
  const std::pair<const char*, const char*> storms[] = {{"triangle.prj", ""}, {"storm.prj", "RAIN_DURATION 17\n"}};
  for (const auto& [project, extra] : storms) {
    std::map<int, std::vector<std::vector<double>>> at_sixty;
    for (int step : {60, 300, 600}) {
      SCOPED_TRACE(std::string(project) + " " + extra + " TIMESTEP " + std::to_string(step));
      temp_dir dir;
      const step_run r = run_at(dir, "sewer_dendritic", project, step, extra);
      ASSERT_TRUE(ran_keeping_water(r));
      EXPECT_LT(std::fabs(figure_after(r.summary, "mass conservation error:")), 0.001) << r.summary;
      const std::map<int, std::vector<std::vector<double>>> depths = depths_by_minute(r, "dend.net");
      ASSERT_GT(depths.size(), 10u);
      if (step == 60) {
        at_sixty = depths;
        continue;
      }
      std::size_t compared = 0;
      for (const auto& [minute, links] : depths) {
        const auto same = at_sixty.find(minute);
        ASSERT_NE(same, at_sixty.end()) << "minute " << minute;
        ASSERT_EQ(links.size(), same->second.size());
        for (std::size_t l = 0; l < links.size(); ++l) {
          ASSERT_EQ(links[l].size(), same->second[l].size());
          for (std::size_t k = 0; k < links[l].size(); ++k) {
            const double want = same->second[l][k];
            if (!(want > 0.01)) continue;
            EXPECT_NEAR(links[l][k], want, 0.1 * want)
                << "superlink " << l + 1 << " node " << k + 1 << " at minute " << minute;
            ++compared;
          }
        }
      }
      EXPECT_GT(compared, 50u);
    }
  }
}

// The dendritic storm's outfall hands its water to the watershed's outlet
// cell, which drains on its outlet slope. At 10, 30 and 60 s the outlet
// hydrograph rises to one peak and falls, as the outfall's delivery does
// (within 1 L/s from minute to minute), and peaks within 5 % of it. The cell
// once took each step's delivery in one lump and drained it explicitly over
// one or two sub-steps as the flow asked: the count flipped between minutes
// and the hydrograph at 60 s swung 0.588, 0.506, 0.566 and 0.516, 0.594,
// 0.505 m3/s while the delivery fell smoothly.
TEST(SewerStepLengths, TheOutletAnOutfallFeedsFollowsItsDelivery) {
  for (int step : {10, 30, 60}) {
    SCOPED_TRACE("TIMESTEP " + std::to_string(step));
    temp_dir dir;
    const step_run r = run_at(dir, "sewer_dendritic", "storm.prj", step);
    ASSERT_TRUE(ran_keeping_water(r));
    std::vector<double> q;
    for (const std::vector<double>& row : number_rows(read_file(r.dir / "outlet.hyd")))
      if (row.size() == 2) q.push_back(row[1]);
    ASSERT_GT(q.size(), 100u);
    const std::size_t peak = static_cast<std::size_t>(std::max_element(q.begin(), q.end()) - q.begin());
    for (std::size_t i = 1; i < q.size(); ++i) {
      if (i <= peak) {
        EXPECT_GE(q[i], q[i - 1] - 0.001) << "minute " << i;
      } else {
        EXPECT_LE(q[i], q[i - 1] + 0.001) << "minute " << i;
      }
    }
    double delivered = 0.0;
    for (const std::vector<double>& row : number_rows(read_file(r.dir / "superlink_flows.out")))
      if (row.size() >= 5) delivered = std::max(delivered, row[4]);
    EXPECT_NEAR(q[peak], delivered, 0.05 * delivered);
  }
}

// The middle node of the pipe below a fixed tail water 0.6 m above the end
// invert (tests/data/sewer_outfalls/tailwater): at a 10 s step it passes
// 0.3 m within 2 minutes; at 1 to 10 minute steps it stands at 0.3 m or more
// at the first update that ends at or after the fifth minute (it once stayed
// at 0.1-20 mm for 13, 22 and 24 minutes at 60, 120 and 180 s steps, the
// water from the fixed head reaching the pipe behind it a solve at a time).
TEST(SewerStepLengths, TailWaterFillsThePipeBehindItAtEveryStep) {
  for (int step : {10, 60, 120, 180, 300, 600}) {
    SCOPED_TRACE("TIMESTEP " + std::to_string(step));
    temp_dir dir;
    const int minutes = std::max(step / 60, 1);
    const step_run r =
        run_at(dir, "sewer_outfalls/tailwater", "tw.prj", step, "HYD_FREQ " + std::to_string(minutes) + "\n");
    ASSERT_TRUE(ran_keeping_water(r));
    const linknode_blocks heads(read_file(r.dir / "head.lnd"));
    const int by = std::max(5, minutes);
    int first = -1;
    for (std::size_t b = 0; b < heads.blocks.size() && first < 0; ++b) {
      ASSERT_FALSE(heads.blocks[b].empty());
      ASSERT_EQ(heads.blocks[b][0].size(), 3u);
      if (heads.blocks[b][0][1] - 95.8 >= 0.3) first = static_cast<int>(b) * minutes;
    }
    EXPECT_GE(first, 0);
    EXPECT_LE(first, step == 10 ? 2 : by);
  }
}

struct bad_file {
  const char* name;
  std::string network;
  std::string said;
};

// Network files that hold no network, or a junction that no superlink
// joins, or a mistyped keyword: the run stops at set-up naming the file and
// what is missing or wrong, exits non-zero and writes no network output.
TEST(SewerStepLengths, NetworkFilesWithoutANetworkAreRefused) {
  const std::string network = read_file(data / "sewer_corners/two_outfalls/net.net");
  const std::string titles = network.substr(0, network.find("CONNECT"));
  const std::string junctions = network.substr(network.find("SJUNC 1"), network.find("SLINK") - network.find("SJUNC 1"));
  const std::string file = "Error in the superlink network file net.net";
  std::string typo = network;
  typo.replace(typo.find("PIPE 2 1 0.4500 0.0 0.00500"), 4, "PIPES");
  const bad_file cases[] = {
      {"an empty file", "", file + ": the file is empty"},
      {"the two title lines alone", titles, file + ": its 2 lines hold no SJUNC line and no CONNECT line"},
      {"superjunctions without superlinks", titles + junctions,
       file + ": its 4 superjunctions are joined by no superlink (no CONNECT line)"},
      {"a junction no superlink joins", network + "SJUNC 5 100.000 97.0000 1.00 9 1 1 50.00 0.50\n",
       file + ", line 28: superjunction 5 is joined by no superlink"},
      {"a mistyped keyword", typo,
       file + ", line 21: \"PIPES\" is not a keyword of the network file; its records begin with CONNECT, SJUNC, "
              "SLINK, NODE and PIPE"},
  };
  for (const bad_file& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    fs::copy(data / "sewer_corners/two_outfalls", dir.path(), fs::copy_options::recursive);
    write_file(dir / "net.net", c.network);
    e2e_case run;
    run.args = {"net.prj"};
    const e2e_result r = run_torva(run, dir.path().string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("junctions, 0 links"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "superlink_flows.out"));
  }
}

}  // namespace
}  // namespace torva_test
