// The storm-sewer network through the real binary in every regime, on one row
// of seven 50 m cells whose rain on cells 1 to 5 (12,500 m2) drains to an
// inlet of three grates (tests/data/sewer_regimes): a long mild pipe at
// normal depth, two steep pipes through a free manhole, two pipes at twice
// their capacity, and a short storm through three 250 m pipes. Each network
// gives out what it takes in, holds what its pipes hold, and its heads do not
// depend on how the program cuts its pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/sewer_regimes";

// The number after a summary label; NaN fails every comparison.
double number_after(const std::string& text, const std::string& label) { return summary_number(text, label, label); }

struct network_run {
  e2e_result result;
  std::vector<std::vector<double>> flows;  // call, VtoSL, VtoTORVA, QtoSL, QtoTORVA, VfromHead, VtoHead
  std::vector<std::vector<double>> heads;  // rows of head.lnd: node count, then flag and head per node
  std::string summary;
  double in = 0.0, out = 0.0, stored = 0.0, made = 0.0;
};

// Runs a project of the fixture, with SUPERLINK_C_OPT when `cut`, its
// network file `network` edited or, given `network_text`, replaced.
network_run run_network(const std::string& project, bool cut, const text_edits& network_edits = {},
                        const std::string& network = "", const std::string& network_text = "") {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  if (cut) write_file(dir / project, read_file(dir / project) + "SUPERLINK_C_OPT\n");
  if (!network_edits.empty()) write_file(dir / network, edited_text(read_file(dir / network), network_edits));
  if (!network_text.empty()) write_file(dir / network, network_text);
  e2e_case c;
  c.args = {project};
  network_run r;
  r.result = run_torva(c, dir.path().string());
  if (r.result.status != 0) return r;
  std::vector<std::vector<double>> rows = number_rows(read_file(dir / "superlink_flows.out"));
  for (auto& row : rows)
    if (row.size() == 7) r.flows.push_back(row);
  for (auto& row : number_rows(read_file(dir / "head.lnd")))
    if (row.size() > 2) r.heads.push_back(row);
  r.summary = read_file(dir / "summary.txt");
  r.in = number_after(r.summary, "Volume of overland to subsurface drains");
  r.out = number_after(r.summary, "Volume of subsurface drains to overland");
  r.stored = number_after(r.summary, "Final volume in drains=");
  r.made = number_after(r.summary, "Subsurface drain continuity error m^3=");
  return r;
}

// Head of node k (1-based) of a head.lnd row.
double head(const std::vector<double>& row, int k) { return row[static_cast<std::size_t>(2 * k)]; }

// What every sound run shows: no lost-water warning, out + storage = in
// within 0.1 % of in, and the continuity line says the same.
void expect_conserved(const network_run& r) {
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_EQ(r.result.out.find("Warning: the storm-sewer network"), std::string::npos) << r.result.out;
  EXPECT_GT(r.in, 100.0);
  EXPECT_NEAR(r.out + r.stored - r.in, 0.0, 1e-3 * r.in);
  EXPECT_NEAR(r.made, r.out + r.stored - r.in, 0.02);
}

// At steady state the outfall gives out what the inlet takes in, to the
// given share, on every line of the last ten minutes.
void expect_steady(const network_run& r, double q, double share = 0.01) {
  ASSERT_GT(r.flows.size(), 360u);
  for (std::size_t i = r.flows.size() - 60; i < r.flows.size(); ++i) {
    EXPECT_NEAR(r.flows[i][1], 10.0 * q, 0.01 * 10.0 * q);
    EXPECT_NEAR(r.flows[i][2], r.flows[i][1], share * r.flows[i][1]);
  }
}

// The largest depth of each node over the head blocks, nodes 1..n above the
// given inverts.
std::vector<double> largest_depths(const network_run& r, const std::vector<double>& inverts) {
  std::vector<double> deepest(inverts.size(), 0.0);
  for (const std::vector<double>& row : r.heads) {
    if (static_cast<std::size_t>(row[0]) != inverts.size()) continue;
    for (std::size_t k = 0; k < inverts.size(); ++k)
      deepest[k] = std::max(deepest[k], head(row, static_cast<int>(k) + 1) - inverts[k]);
  }
  return deepest;
}

struct peak {
  double q = 0.0;        // largest outflow of an update (m3/s)
  double minutes = 0.0;  // the middle of that update
};

// The outfall's peak: the largest VtoTORVA of a 10 s update.
peak outfall_peak(const network_run& r) {
  peak p;
  for (const std::vector<double>& f : r.flows)
    if (f[2] / 10.0 > p.q) p = {f[2] / 10.0, (10.0 * f[0] + 5.0) / 60.0};
  return p;
}

TEST(SewerRegimes, ALongMildPipeRunsAtNormalDepthAndHoldsItsWater) {
  const double yn = 0.3457, yc = 0.2483;  // Manning and the free outfall's critical depth at 0.150 m3/s
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "as given");
    const network_run r = run_network("long.prj", cut);
    expect_conserved(r);
    expect_steady(r, 0.150);
    const std::vector<double>& last = r.heads.back();
    const int nodes = static_cast<int>(last[0]);
    EXPECT_NEAR(head(last, 1) - 97.0, yn, 0.02 * yn);
    EXPECT_NEAR(head(last, nodes) - 95.2, yc, 0.02 * yc);
    if (!cut) {
      // The outfall's draw-down stays within the last tens of metres: node 3,
      // 400 m above it, stands at normal depth.
      EXPECT_NEAR(head(last, 2) - 96.4, yn, 0.02 * yn);
      EXPECT_NEAR(head(last, 3) - 95.8, yn, 0.02 * yn);
    }
    // 1200 m of pipe near normal depth hold about 200 m3, the manholes under
    // 1 m3.
    EXPECT_GT(r.stored, 196.0);
    EXPECT_LT(r.stored, 205.0);
  }
}

TEST(SewerRegimes, AFreeManholeBetweenTwoSteepPipesPassesAllItsWater) {
  const double yn = 0.2376, yc = 0.2759;
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "as given");
    const network_run r = run_network("junction.prj", cut);
    expect_conserved(r);
    expect_steady(r, 0.140, 0.005);
    ASSERT_GE(r.heads.size(), 2u);
    const std::vector<double>& first = r.heads[r.heads.size() - 2];
    const std::vector<double>& second = r.heads.back();
    const int n1 = static_cast<int>(first[0]), n2 = static_cast<int>(second[0]);
    EXPECT_NEAR(head(first, n1) - 96.52, yn, 0.02 * yn);
    EXPECT_NEAR(head(second, n2) - 96.04, yn, 0.02 * yn);
    EXPECT_LE(head(first, 1) - 97.0, yc);
    EXPECT_LE(head(second, 1) - 96.52, yc);
  }
}

TEST(SewerRegimes, APipeAtTwiceItsCapacityRisesByItsFrictionWhateverTheCut) {
  // Critical depth 0.2759 m at the free outfall, then 0.6066 m of friction per
  // 30 m pipe: the inlet 1.489 m above the outfall-end invert.
  double rise[2] = {0.0, 0.0};
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "as given");
    const network_run r = run_network("surcharge.prj", cut);
    expect_conserved(r);
    expect_steady(r, 0.1375);
    rise[cut] = head(r.heads.back(), 1) - 96.70;
    EXPECT_NEAR(rise[cut], 1.489, 0.05 * 1.489);
  }
  EXPECT_NEAR(rise[1], rise[0], 0.02 * rise[0]);
}

TEST(SewerRegimes, AStormWaveThroughLongPipesKeepsItsWater) {
  // The peer's converged figures for this inflow: the outfall peaks at
  // 0.1370 m3/s at 29.67 min; the nodes reach 0.351, 0.346, 0.342 and 0.250 m.
  const peak reference{0.1370, 29.67};
  const std::vector<double> deepest = {0.351, 0.346, 0.342, 0.250};
  peak given;
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "as given");
    const network_run r = run_network("hydrograph.prj", cut);
    expect_conserved(r);
    const peak out = outfall_peak(r);
    EXPECT_NEAR(out.q, reference.q, 0.05 * reference.q);
    EXPECT_NEAR(out.minutes, reference.minutes, 0.1 * reference.minutes);
    if (!cut) {
      given = out;
      const std::vector<double> depths = largest_depths(r, {97.0, 96.5, 96.0, 95.5});
      for (std::size_t k = 0; k < depths.size(); ++k)
        EXPECT_NEAR(depths[k], deepest[k], 0.05 * deepest[k]) << "node " << k + 1;
    } else {
      // Shorter pieces near the ends may only bring the peak nearer.
      EXPECT_LE(std::fabs(out.q - reference.q), std::fabs(given.q - reference.q) + 0.002 * reference.q);
    }
  }
}

// The network of hydrograph.net drawn as 60 pipes of 12.5 m, its manholes
// at 250 and 500 m as before.
std::string finely_drawn_hydrograph() {
  std::string text =
      "CONNECT 1 1 2\nSJUNC 1 100.0 97.0 1.0 3 1 1 1.0 0.5\nSJUNC 2 99.0 95.0 1.0 888 1 7 0.0 0.0\nSLINK 1 60\n";
  const double ground[] = {100.0, 100.5, 100.5, 99.0};
  char line[160];
  for (int k = 1; k <= 61; ++k) {
    const int p = std::min((k - 1) / 20, 2);
    const double t = ((k - 1) - 20 * p) / 20.0;
    const double area = (k == 21 || k == 41) ? 1.0 : 0.0;
    const int col = k == 1 ? 1 : (k == 61 ? 7 : 2);
    std::snprintf(line, sizeof line, "NODE %d %.4f %.4f %.1f 0 1 %d 0.0 0.0\n", k,
                  ground[p] + (ground[p + 1] - ground[p]) * t, 97.0 - 0.025 * (k - 1), area, col);
    text += line;
  }
  for (int k = 1; k <= 60; ++k) text += "PIPE " + std::to_string(k) + " 1 0.5 0.0 0.002 0.013 12.5 0.0 0.0\n";
  return text;
}

// Cut into pieces half as long, the storm wave's outfall peak and the
// largest depths at 0, 250, 500 and 750 m move by under 1 %: the results
// converge with the cut.
TEST(SewerRegimes, AStormWaveHoldsItsPeakAndDepthsWhenThePipesAreCutFiner) {
  const network_run coarse = run_network("hydrograph.prj", false);
  const network_run fine = run_network("hydrograph.prj", false, {}, "hydrograph.net", finely_drawn_hydrograph());
  expect_conserved(coarse);
  expect_conserved(fine);
  const peak a = outfall_peak(coarse), b = outfall_peak(fine);
  EXPECT_NEAR(b.q, a.q, 0.01 * a.q);
  EXPECT_NEAR(b.minutes, a.minutes, 0.5);
  const std::vector<double> da = largest_depths(coarse, {97.0, 96.5, 96.0, 95.5});
  std::vector<double> inverts(61);
  for (int k = 0; k < 61; ++k) inverts[static_cast<std::size_t>(k)] = 97.0 - 0.025 * k;
  const std::vector<double> all = largest_depths(fine, inverts);
  ASSERT_EQ(all.size(), 61u);
  const double db[] = {all[0], all[20], all[40], all[60]};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(db[k], da[k], 0.01 * da[k]) << "node " << k + 1;
}

struct refusal_case {
  const char* name;
  text_edits edits;
  std::vector<std::string> said;
};

// A stream outlet in a project without channel routing, and a free
// superjunction that no superlink reaches: the run stops naming where, and
// exits non-zero.
TEST(SewerRegimes, NetworksThatCannotRunStopNamingWhere) {
  const refusal_case cases[] = {
      {"stream outlet without channel routing",
       {{"SJUNC 3 99.0 95.5 1.0 888 1 7", "SJUNC 3 99.0 95.5 1.0 999 1 2"}},
       {"junction.net, line 9: superjunction 3: stream link 1 of the outlet names a link", "CHAN_EXPLIC"}},
      {"stream outlet naming link 0 without channel routing",
       {{"SJUNC 3 99.0 95.5 1.0 888 1 7", "SJUNC 3 99.0 95.5 1.0 999 0 0"}},
       {"superjunction 3 of the network file junction.net (card STORM_SEWER) is a stream outlet (type 999)",
        "CHAN_EXPLIC"}},
      {"an isolated junction without plan area",
       {{"CONNECT 2 2 3\n", "CONNECT 2 2 3\nSJUNC 4 100.0 97.0 0.0 0 1 2 0.0 0.0\n"}},
       {"junction.net, line 7: superjunction 4 is joined by no superlink"}},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.name);
    const network_run r = run_network("junction.prj", false, c.edits, "junction.net");
    EXPECT_NE(r.result.status, 0);
    for (const std::string& text : c.said) EXPECT_NE(r.result.out.find(text), std::string::npos) << r.result.out;
  }
}

}  // namespace
}  // namespace torva_test
