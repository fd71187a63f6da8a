// Overland flow at the time step a user picks, through the real binary:
// tilted strips against the kinematic-wave closed form at short and long
// steps with every scheme (and their transposes, which must give the same
// hydrograph), the tilted V-catchment against its equilibrium and against a
// short-step run, and lakes that never give more water than there is.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Runs `project` of fixture folder `fixture` with `cards` appended.
e2e_result run_with(const std::string& fixture, const std::string& project, const std::string& cards, temp_dir& dir) {
  fs::copy(std::string(TORVA_TEST_DATA) + "/" + fixture, dir.path(), fs::copy_options::recursive);
  set_cards(dir / project, cards);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

struct sample {
  double t;  // s from the start
  double q;  // m3/s
};

// The outlet discharges of the progress lines.
std::vector<sample> hydrograph(const std::string& out) {
  std::vector<sample> s;
  static const std::regex line(R"(elapsed time\s+([0-9.]+).*Qout=\s*([0-9.]+))");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    s.push_back({std::stod((*it)[1]) * 60.0, std::stod((*it)[2])});
  return s;
}

// Outflow (m3/s) of a plane of length L and width W, slope S, roughness n
// under rain i (m/s) that stops at tr, by the kinematic wave: a rising limb
// W a (i t)^m up to the equilibrium i L W at te, and a recession whose
// unit discharge q solves t - tr = (L - q / i) / (m a^(1/m) q^((m-1)/m)).
double kinematic_outflow(double t, double L, double W, double i, double S, double n, double tr) {
  const double a = std::sqrt(S) / n, m = 5.0 / 3.0;
  const double te = std::pow(L / (a * std::pow(i, m - 1.0)), 1.0 / m);
  if (t <= tr) return W * a * std::pow(i * std::min(t, te), m);
  double lo = 0.0, hi = i * L;
  for (int k = 0; k < 200; ++k) {
    const double q = 0.5 * (lo + hi);
    const double since = (L - q / i) / (m * std::pow(a, 1.0 / m) * std::pow(q, (m - 1.0) / m));
    (since > t - tr ? lo : hi) = q;
  }
  return W * 0.5 * (lo + hi);
}

struct strip_case {
  const char* prefix;  // fixture projects <prefix>.prj and its transpose <prefix>_t.prj
  double dx;           // cell side: the strip is 5 km long, one cell wide
  const char* scheme;
  int step;            // TIMESTEP, s
};

inline void PrintTo(const strip_case& c, std::ostream* os) { *os << c.prefix << " " << c.scheme << " " << c.step; }

class StripE2E : public ::testing::TestWithParam<strip_case> {};

// 36 mm/h for 5 hours on a 5 km strip at slope 0.01, n 0.05: equilibrium
// i L W after about 3 hours; the hydrograph follows the closed form at every
// time step and the transposed strip prints the same lines.
TEST_P(StripE2E, FollowsTheKinematicWaveAndItsTransposeMatches) {
  const strip_case c = GetParam();
  const std::string cards = std::string("OVERTYPE ") + c.scheme + "\nTIMESTEP " + std::to_string(c.step) + "\n";
  temp_dir dx, dy;
  const e2e_result x = run_with("overland", std::string(c.prefix) + ".prj", cards, dx);
  const e2e_result y = run_with("overland", std::string(c.prefix) + "_t.prj", cards, dy);
  ASSERT_EQ(x.status, 0) << x.out;
  ASSERT_EQ(y.status, 0) << y.out;
  EXPECT_EQ(progress_lines(x.out), progress_lines(y.out));

  const double i = 36.0 / 3.6e6, L = 5000.0, W = c.dx;
  const double equilibrium = i * L * W;
  const std::vector<sample> h = hydrograph(x.out);
  ASSERT_GT(h.size(), 50u);
  double peak = 0.0;
  for (const sample& s : h) {
    ASSERT_TRUE(std::isfinite(s.q));
    peak = std::max(peak, s.q);
    if (s.t >= 4.0 * 3600.0 && s.t <= 5.0 * 3600.0) {
      EXPECT_NEAR(s.q, equilibrium, 0.02 * equilibrium) << s.t;
    }
    const double exact = kinematic_outflow(s.t, L, W, i, 0.01, 0.05, 5.0 * 3600.0);
    // The limbs, away from the kink at the equilibrium time.
    const bool limb = exact >= 0.2 * equilibrium && (s.t < 2.8 * 3600.0 || s.t > 5.0 * 3600.0);
    if (limb) {
      EXPECT_NEAR(s.q, exact, 0.1 * exact) << s.t;
    }
  }
  EXPECT_LE(peak, 1.02 * equilibrium);
  const std::string summary = read_file(dx / "summary.txt");
  EXPECT_NE(summary.find("0.000000 percent"), std::string::npos) << summary;
}

const strip_case strip_cases[] = {
    {"strip100", 100.0, "explicit", 5}, {"strip100", 100.0, "explicit", 30}, {"strip100", 100.0, "explicit", 120},
    {"strip100", 100.0, "explicit", 300}, {"strip10", 10.0, "explicit", 10}, {"strip10", 10.0, "explicit", 300},
    {"strip100", 100.0, "ade", 5},       {"strip100", 100.0, "ade", 30},       {"strip100", 100.0, "ade", 120},
    {"strip100", 100.0, "ade", 300},     {"strip10", 10.0, "ade", 10},         {"strip10", 10.0, "ade", 300},
    {"strip100", 100.0, "ade-pc", 5},    {"strip100", 100.0, "ade-pc", 30},    {"strip100", 100.0, "ade-pc", 120},
    {"strip100", 100.0, "ade-pc", 300},  {"strip10", 10.0, "ade-pc", 10},      {"strip10", 10.0, "ade-pc", 300},
};

INSTANTIATE_TEST_SUITE_P(Schemes, StripE2E, ::testing::ValuesIn(strip_cases), [](const auto& info) {
  std::string scheme = info.param.scheme;
  for (char& ch : scheme)
    if (ch == '-') ch = '_';
  return std::string(info.param.prefix) + "_" + scheme + "_" + std::to_string(info.param.step) + "s";
});

// The summary lines of the outlet: the peak (to 1e-4 m3/s), the volumes
// and the sub-steps taken.
std::string outlet_summary(const std::string& summary) {
  std::string lines;
  static const std::regex line(
      R"((Event peak discharge|date/time of peak|volume of discharge|volume remaining on surface|overland sub-steps)[^\n]*)");
  for (std::sregex_iterator it(summary.begin(), summary.end(), line), end; it != end; ++it) lines += it->str() + "\n";
  return lines;
}

// A 2-D grid with no symmetry (a tilted plane, steeper along x, with a
// knoll, a hollow that ponds and two cut corners) and its transpose: every
// scheme prints the same outlet lines and the same summary of the outlet
// for both, to the last digit.
TEST(TransposeE2E, EverySchemeGivesTheSameHydrographOnTheTransposedGrid) {
  for (const char* scheme : {"explicit", "ade", "ade-pc"})
    for (int step : {10, 30}) {
      const std::string cards = std::string("OVERTYPE ") + scheme + "\nTIMESTEP " + std::to_string(step) + "\n";
      temp_dir da, db;
      const e2e_result a = run_with("overland_2d", "plane.prj", cards, da);
      const e2e_result b = run_with("overland_2d", "plane_t.prj", cards, db);
      ASSERT_EQ(a.status, 0) << scheme << "\n" << a.out;
      ASSERT_EQ(b.status, 0) << scheme << "\n" << b.out;
      EXPECT_EQ(progress_lines(a.out), progress_lines(b.out)) << scheme << " " << step;
      const std::string sa = read_file(da / "summary.txt"), sb = read_file(db / "summary.txt");
      EXPECT_EQ(outlet_summary(sa), outlet_summary(sb)) << scheme << " " << step;
      EXPECT_NE(outlet_summary(sa).find("Event peak discharge"), std::string::npos) << sa;
      double peak = 0.0;
      for (const sample& s : hydrograph(a.out)) peak = std::max(peak, s.q);
      EXPECT_GT(peak, 0.0) << scheme;
      EXPECT_NE(sa.find("0.000000 percent"), std::string::npos) << scheme << " " << step;
    }
}

// The tilted V-catchment: two 800 m hillslopes at 0.05 (n 0.015) on a 20 m
// channel at 0.02 (n 0.15), 10.8 mm/h for 90 minutes: the equilibrium
// 4.86 m3/s is the peak, and the recession at 120 minutes agrees with a run
// of the explicit scheme at 2 s.
TEST(VCatchmentE2E, EverySchemeAtTwoAndThirtySecondsPeaksAtTheEquilibrium) {
  auto q_at = [](const std::vector<sample>& h, double t) {
    for (const sample& s : h)
      if (std::fabs(s.t - t) < 1.0) return s.q;
    return -1.0;
  };
  double reference = -1.0;
  for (const char* scheme : {"explicit", "ade", "ade-pc"})
    for (int step : {2, 30}) {
      temp_dir d;
      const e2e_result r = run_with(
          "overland", "vcat.prj",
          std::string("OVERTYPE ") + scheme + "\nTIMESTEP " + std::to_string(step) + "\nNUM_THREADS 1\n", d);
      ASSERT_EQ(r.status, 0) << scheme << " " << step;
      const std::vector<sample> h = hydrograph(r.out);
      double peak = 0.0;
      for (const sample& s : h) peak = std::max(peak, s.q);
      EXPECT_NEAR(peak, 4.86, 0.02 * 4.86) << scheme << " " << step;
      const double q120 = q_at(h, 7200.0);
      if (reference < 0.0) reference = q120;  // the explicit scheme at 2 s comes first
      EXPECT_NEAR(q120, reference, 0.1 * reference) << scheme << " " << step;
      EXPECT_NE(read_file(d / "summary.txt").find("0.000000 percent"), std::string::npos) << scheme << " " << step;
    }
}

// A V-catchment of 4 m cells, 41 x 60, whose one-cell channel (n 0.15) needs
// far shorter sub-steps than its hillslopes: under 60 mm/h for 45 minutes
// the explicit scheme peaks at the equilibrium 0.656 m3/s, the balance
// closes, and the cell updates stay below a quarter of the 56,361,060 the
// grid took at the channel's sub-step (22,911 sub-steps x 2,460 cells).
TEST(VCatchmentE2E, ANarrowRoughChannelSubCyclesAloneAndPeaksAtTheEquilibrium) {
  temp_dir d;
  const e2e_result r = run_with("overland", "vnarrow.prj", "", d);
  ASSERT_EQ(r.status, 0) << r.out;
  double peak = 0.0;
  for (const sample& s : hydrograph(r.out)) peak = std::max(peak, s.q);
  EXPECT_NEAR(peak, 0.656, 0.02 * 0.656);
  const std::string summary = read_file(d / "summary.txt");
  EXPECT_NE(summary.find("0.000000 percent"), std::string::npos) << summary;
  std::smatch m;
  const std::regex counts(R"(overland sub-steps of the run: (\d+) \((\d+) cell updates\))");
  ASSERT_TRUE(std::regex_search(summary, m, counts));
  EXPECT_LT(std::stoll(m[2]), 56361060LL / 4) << m[0];
}

// The same channel with the alternating-direction schemes, whose own
// sub-steps at the channel's pace took 66,552,840 (ADE) and 53,158,140
// (ADE-PC) cell updates: their local sub-steps let it sub-cycle alone
// (ADE-PC all the time, ADE, whose levels cost more on this narrow grid,
// part of it), the peak is the equilibrium and the balance closes with
// nothing clipped.
TEST(VCatchmentE2E, TheAlternatingSchemesSubCycleTheNarrowChannelAloneAndPeakAtTheEquilibrium) {
  const struct {
    const char* scheme;
    long long most;  // cell updates
  } cases[] = {{"ade", 66552840LL * 3 / 4}, {"ade-pc", 53158140LL / 4}};
  for (const auto& [scheme, most] : cases) {
    temp_dir d;
    const e2e_result r = run_with("overland", "vnarrow.prj", std::string("OVERTYPE ") + scheme + "\n", d);
    ASSERT_EQ(r.status, 0) << scheme << "\n" << r.out;
    double peak = 0.0;
    for (const sample& s : hydrograph(r.out)) peak = std::max(peak, s.q);
    EXPECT_NEAR(peak, 0.656, 0.02 * 0.656) << scheme;
    const std::string summary = read_file(d / "summary.txt");
    EXPECT_NE(summary.find("0.000000 percent"), std::string::npos) << scheme << "\n" << summary;
    EXPECT_NE(summary.find("mass cleanup error from overland:      0.000000 m3"), std::string::npos) << summary;
    std::smatch m;
    const std::regex counts(R"(overland sub-steps of the run: (\d+) \((\d+) cell updates\))");
    ASSERT_TRUE(std::regex_search(summary, m, counts)) << scheme;
    EXPECT_LT(std::stoll(m[2]), most) << scheme << ": " << m[0];
  }
}

// A lake standing above its wet lower neighbours gives them nothing of the
// water it holds at its starting level, and a pond in a pit at the top of a
// 10 m plane leaves the plane's sub-steps alone: with every scheme the
// balance closes and no more leaves than the rain and the lake held.
TEST(LakesSoundE2E, LakesNeverGiveMoreThanTheyHold) {
  struct row {
    const char* project;
    double rain;     // m3
    double initial;  // m3
  };
  for (const row& c : {row{"perched.prj", 800.0, 5000.0}, row{"pit.prj", 30.0, 40.0}})
    for (const char* scheme : {"explicit", "ade", "ade-pc"}) {
      temp_dir d;
      const e2e_result r = run_with("lakes", c.project, std::string("OVERTYPE ") + scheme + "\n", d);
      ASSERT_EQ(r.status, 0) << c.project << " " << scheme << "\n" << r.out;
      const std::string s = read_file(d / "summary.txt");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(s, m, std::regex(R"(volume of discharge:\s+([0-9.]+))"))) << s;
      EXPECT_LE(std::stod(m[1]), c.rain + c.initial) << c.project << " " << scheme;
      ASSERT_TRUE(std::regex_search(s, m, std::regex(R"(mass conservation error:\s+(-?[0-9.]+) percent)"))) << s;
      EXPECT_LT(std::fabs(std::stod(m[1])), 0.1) << c.project << " " << scheme;
      EXPECT_NE(s.find("mass cleanup error from overland:      0.000000 m3"), std::string::npos) << s;
    }
}

}  // namespace
}  // namespace torva_test
