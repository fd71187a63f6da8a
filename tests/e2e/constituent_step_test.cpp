// What the water carries holds at the step a user picks: a table of steps
// through the real binary. The case is a 15 x 20 grid of 30 m cells falling
// toward its south-east corner, the one outlet, with 40 mm/h of rain for an
// hour carrying a tracer at 100 g/m3 (1,080 kg), no infiltration and no
// channels, run for 150 minutes by the explicit and the ADE scheme. At every
// step the overland balance closes within 0.01 % (nothing is made or lost,
// no mass is cut from a negative cell) and the outlet load is within 5 % of
// the 30 s run's.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

constexpr double rain_load_kg = 0.040 * 1.0 * 15 * 20 * 30.0 * 30.0 * 100.0 / 1000.0;  // 1,080 kg

struct tracer_run {
  double precip = 0.0, out = 0.0, final_mass = 0.0, negative = 0.0, error = 0.0;
};

tracer_run run_at(const std::string& scheme, int step) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam_2d", dir.path(), fs::copy_options::recursive);
  set_cards(dir / "tracer.prj", "OVERTYPE " + scheme + "\nTIMESTEP " + std::to_string(step) + "\n");
  const std::string s = run_summary(dir.path(), "tracer.prj");
  const std::string block = "Overland Contaminant Transport Summary for Tracer";
  tracer_run r;
  r.precip = summary_number(s, block, "Precipitation gain");
  r.out = summary_number(s, block, "Outlet flux");
  r.final_mass = summary_number(s, block, "Final Dissolved Mass on Overland");
  r.negative = summary_number(s, block, "Negative mass");
  r.error = summary_number(s, block, "Dissolved mass balance error");
  return r;
}

class ConstituentStepE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(ConstituentStepE2E, TracerHoldsAtEveryStep) {
  const std::string scheme = GetParam();
  const tracer_run fine = run_at(scheme, 30);
  for (const int step : {30, 60, 150, 300, 600}) {
    const tracer_run r = step == 30 ? fine : run_at(scheme, step);
    SCOPED_TRACE(scheme + " at " + std::to_string(step) + " s");
    EXPECT_NEAR(r.precip, rain_load_kg, 0.01);
    // The balance of the printed figures (kg to two decimals) and the
    // printed error, both within 0.01 %.
    EXPECT_NEAR(r.precip - r.out - r.final_mass, 0.0, 1e-4 * r.precip);
    EXPECT_LT(std::fabs(r.error), 0.01);
    EXPECT_EQ(r.negative, 0.0);
    // Most of the rain's tracer has left by the outlet, as much as at 30 s.
    EXPECT_GT(r.out, 0.9 * rain_load_kg);
    EXPECT_NEAR(r.out, fine.out, 0.05 * fine.out);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ConstituentStepE2E, ::testing::Values("explicit", "ade"));

}  // namespace
}  // namespace torva_test
