// The Sacramento accounting through the real binary, on the 1 x 5 strip of
// tests/data/sacramento_run (100 m cells, 50,000 m2, the two-link stream of
// the channel runs): an event run of a day without rain or evaporation, and
// a long-term run of two days of weather around a trace of rain. The upper free
// water is empty and the lower tension water full, so the hourly outflow is
// the recession of the two lower free stores alone: hour k gives
// C_k = 500 mm x 0.01 x 0.99^(k-1) + 50 mm x 0.1 x 0.9^(k-1), a discharge of
// C_k x 50,000 / 1000 / 3600 m3/s into the streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/sacramento_run";

double hour_outflow_mm(int k) { return 5.0 * std::pow(0.99, k - 1) + 5.0 * std::pow(0.9, k - 1); }

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

e2e_result run_dry(temp_dir& dir, const std::string& extra) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  set_cards(dir / "dry.prj", extra);
  e2e_case c;
  c.args = {"dry.prj"};
  return run_torva(c, dir.path().string());
}

TEST(SacramentoE2E, InDryWeatherTheOutletFollowsTheLowerZoneRecession) {
  // Without and with the topographic index: the weights spread the outflow
  // differently along the stream, the outlet receives the same.
  for (const char* extra : {"", "TOPO_INDEX\n"}) {
    SCOPED_TRACE(extra);
    temp_dir dir;
    const e2e_result r = run_dry(dir, std::string("SIG_OUTLET_HYDRO sig.hyd\n") + extra);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Sac Weights: 1.000000\n"), std::string::npos) << r.out;

    // Every hour after the first the outlet passes what the zones let go
    // that hour.
    std::istringstream hyd(read_file(dir / "sig.hyd"));
    double t = 0.0, q = 0.0;
    int hours = 0;
    while (hyd >> t >> q) {
      const int k = static_cast<int>(std::lround(t / 60.0));
      if (k < 2) continue;
      ++hours;
      const double by_hand = hour_outflow_mm(k) * 50000.0 / 1000.0 / 3600.0;
      EXPECT_NEAR(q, by_hand, 1e-3 * by_hand) << "hour " << k;
    }
    EXPECT_EQ(hours, 23);

    // The stores after 25 hourly steps (at 0 h .. 24 h), and a residual at
    // the level of rounding.
    const std::string summary = read_file(dir / "summary.txt");
    const std::size_t final_at = summary.find("Final state variable values:");
    ASSERT_NE(final_at, std::string::npos) << summary;
    const std::string finals = summary.substr(final_at);
    EXPECT_NEAR(value_after(finals, "lzfpc:"), 500.0 * std::pow(0.99, 25), 1e-3);
    EXPECT_NEAR(value_after(finals, "lzfsc:"), 50.0 * std::pow(0.9, 25), 1e-3);
    EXPECT_NEAR(value_after(finals, "lztwc:"), 100.0, 1e-9);
    EXPECT_LT(std::fabs(value_after(summary, "Sacramento simulation total residual water balance:")), 1e-10);
    double all_hours = 0.0;
    for (int k = 1; k <= 25; ++k) all_hours += hour_outflow_mm(k);
    EXPECT_NEAR(value_after(summary, "Subsurface runoff (mm):"), all_hours, 1e-3);
    EXPECT_NEAR(value_after(summary, "volume of base flow from Sacramento:"), all_hours * 50.0, 0.1);

    // The streams took the first 24 hours' outflow, give or take a 30 s
    // channel step, and passed it on or hold it.
    double day = 0.0;
    for (int k = 1; k <= 24; ++k) day += hour_outflow_mm(k) * 50.0;
    const double lateral = value_after(summary, "Total lateral inflow into channels=");
    EXPECT_NEAR(lateral, day, 1e-3 * day);
    EXPECT_NEAR(value_after(summary, "Total amount of discharge=") +
                    value_after(summary, "Final volume in channels="),
                lateral, 0.05);
  }
}

TEST(SacramentoE2E, ALongTermRunFeedsTheStreamsBeforeAndAfterItsEvent) {
  // 48 hours of weather with a trace of rain at 02:00 and an event cutoff
  // below the baseflow: the streams run from the first hour, and the run
  // ends with the weather data. Evaporation draws on the upper tension
  // water alone, so the lower-zone recession holds by hand.
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  e2e_case c;
  c.args = {"long_term.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::istringstream hyd(read_file(dir / "sig.hyd"));
  std::vector<double> q;
  double t = 0.0, v = 0.0;
  while (hyd >> t >> v) q.push_back(v);  // one line per hour from 0 h
  ASSERT_EQ(q.size(), 49u);
  for (int k = 2; k <= 48; ++k) {
    const double by_hand = hour_outflow_mm(k) * 50000.0 / 1000.0 / 3600.0;
    EXPECT_NEAR(q[static_cast<std::size_t>(k)], by_hand, 1e-3 * by_hand) << "hour " << k;
  }
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NE(summary.find("Sacramento soil moisture accounting was used.\n"), std::string::npos);
  const std::string finals = summary.substr(summary.find("Final state variable values:"));
  EXPECT_NEAR(value_after(finals, "lzfpc:"), 500.0 * std::pow(0.99, 49), 1e-3);
  EXPECT_NEAR(value_after(finals, "lzfsc:"), 50.0 * std::pow(0.9, 49), 1e-3);
  const double aet = value_after(summary, "AET calculated by Sacramento (mm):");
  EXPECT_GT(aet, 1.0);
  EXPECT_NEAR(value_after(finals, "uztwc:"), 20.0 - aet, 2e-3);
  EXPECT_LT(std::fabs(value_after(summary, "Sacramento simulation total residual water balance:")), 1e-10);
}

TEST(SacramentoE2E, ARefusedParameterFileIsNamedWithItsLine) {
  struct refusal {
    const char* file;
    const char* says;
  } cases[] = {
      {"bad_value.sac", "Error: card uzk of the Sacramento parameter file needs a number, not \"fast\".\n"
                        "  (File: bad_value.sac, line 4)\n"},
      {"missing.sac", "Cannot open Sacramento input parameter file: missing.sac\n"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.file);
    temp_dir dir;
    fs::copy(fixture, dir.path(), fs::copy_options::recursive);
    std::string project = read_file(dir / "dry.prj");
    project.replace(project.find("recession.sac"), 13, c.file);
    write_file(dir / "dry.prj", project);
    e2e_case run;
    run.args = {"dry.prj"};
    const e2e_result r = run_torva(run, dir.path().string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(fs::exists(dir / "outlet.hyd"));
  }
}

}  // namespace
}  // namespace torva_test
