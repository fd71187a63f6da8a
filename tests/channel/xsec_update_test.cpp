// The end-of-event reshaping of an erodible break-point section: its wet
// stretches at a level and the moved points against hand figures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "channel/chan_input.h"
#include "channel/xsec_update.h"
#include "base/error_record.h"
#include "run/sediment_view_of.h"
#include "test_support.h"
#include "transport/chan_sed_setup.h"

namespace {

TEST(BedUpdate, WetStretchesAtALevel) {
  struct row {
    const char* what;
    std::vector<double> z;  // entry 0 unused
    double y;
    std::vector<std::pair<int, int>> stretches;
  };
  const row rows[] = {
      {"one channel between two banks", {0, 2, 0, 0, 2}, 1.1, {{1, 4}}},
      {"two channels split by a bar", {0, 2, 0, 1.5, 0, 2}, 1.1, {{1, 3}, {3, 5}}},
      {"the first point under water opens at itself", {0, 0, 0, 2}, 1.1, {{1, 3}}},
      {"a section ending under water closes at its last point", {0, 2, 0, 0}, 1.1, {{1, 3}}},
  };
  for (const row& r : rows) {
    std::vector<bed_stretch> out;
    ASSERT_TRUE(wet_stretches(r.z, static_cast<int>(r.z.size()) - 1, r.y, out)) << r.what;
    ASSERT_EQ(out.size(), r.stretches.size()) << r.what;
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k].start, r.stretches[k].first) << r.what;
      EXPECT_EQ(out[k].end, r.stretches[k].second) << r.what;
    }
  }
  // Fifty channels at one level are refused.
  std::vector<double> jagged{0.0};
  for (int k = 0; k < 50; ++k) jagged.insert(jagged.end(), {2.0, 0.0});
  jagged.push_back(2.0);
  std::vector<bed_stretch> out;
  EXPECT_FALSE(wet_stretches(jagged, static_cast<int>(jagged.size()) - 1, 1.0, out));
}

TEST(BedUpdate, ErosionAndDepositionMoveTheBottomByTheVolume) {
  // Banks at x 0 and 10 rising to 2 m, a flat bottom from x 1 to 9; event
  // depth 1 m, node length 10 m. The bottom points (f = 0) move by a, the
  // bank tops (f = 1) stay: the volume is 9 a x 10, so 9 m3 moves the bottom
  // by 0.1 m, down for erosion and up for deposition.
  const std::vector<double> x{0, 0, 1, 9, 10};
  const std::vector<bed_stretch> one{{1, 4}};
  struct row {
    const char* what;
    double Y, bottom;
  };
  const row rows[] = {{"erosion", 9.0, -0.1}, {"deposition", -9.0, 0.1}};
  for (const row& r : rows) {
    std::vector<double> z{0, 2, 0, 0, 2};
    const double first = r.Y / (12.47 * 10.0);
    ASSERT_GT(reshape_section(x, z, one, r.Y, first, 1.0, 10.0), 1) << r.what;
    EXPECT_NEAR(z[2], r.bottom, 1e-5) << r.what;
    EXPECT_NEAR(z[3], r.bottom, 1e-5) << r.what;
    EXPECT_DOUBLE_EQ(z[1], 2.0) << r.what;
    EXPECT_DOUBLE_EQ(z[4], 2.0) << r.what;
  }
}

// The erodible break-point links of tests/data/chan_sediment/bp.chan
// (sections 0 2, 2 0, 4 0, 6 2; 200 levels of 0.01 m; erodible depth 0.5 m;
// node length 100 m) with one sand class at porosity 0.4.
std::unique_ptr<model_state> erodible_sections(std::string& console) {
  error_record.clear();
  summary_log = nullptr;
  auto ms = init_model_state();
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = false;
  torva_test::stdout_capture out;
  const bool ok = read_chan_input(std::string(TORVA_TEST_DATA) + "/chan_sediment/bp.chan", options, chan_grid_view{},
                                  *ms, *ms);
  console = out.finish();
  if (!ok) return nullptr;
  ms->chan_sediment = 1;
  ms->project.sed_porosity = 0.4;
  ms->sed_options.num_sed_classes = 1;
  ms->num_sand_classes = 1;
  ms->ov_sediment = std::make_unique<ov_sed>();
  alloc_1d_int(ms->ov_sediment->sed_class, 1, "test");
  ms->ov_sediment->sed_class[1] = 1;
  init_channel_sediment(view_of_sediment(*ms));
  return ms;
}

TEST(BedUpdate, ALossDeeperThanTheEventIsHeldToItsDepth) {
  std::string console;
  auto ms = erodible_sections(console);
  ASSERT_TRUE(ms && ms->chan_sed.allocated) << console;
  channel_sediment_state& cs = ms->chan_sed;
  // Node 1 of link 1: 0.05 m of water at most over the event, and 120 m3
  // of bed material gone (200 m3 of bulk): far more than 0.05 m over the
  // section's wetted bottom.
  const double bel = ms->bel[1][1];
  ms->max_yp[1][1] = bel + 0.05;
  for (int i = 2; i <= ms->nx[1]; ++i) ms->max_yp[1][i] = ms->bel[i][1];
  cs.ch_sand_vol[1][1][0] = cs.ch_sand_vol0[1][1] - 120.0;
  torva_test::stdout_capture out;
  ASSERT_TRUE(xsec_update(*ms, ms->sed_options, ms->chan_sed));
  const std::string text = out.finish();
  EXPECT_NE(text.find("In xsec_update.c - 3\n"
                      "It is impossible that change of stream bed elevation is greater than maximum channel depth\n"
                      "Setting the change in stream bed elevation equal to the depth of the channel\n"),
            std::string::npos)
      << text;
  // The first thickness is held to the event depth 0.05 m, the volume to
  // that thickness over the wetted perimeter of level 6 (0.06 m: 2 + 2 x
  // 0.06 sqrt 2 = 2.169706 m) and the node's 100 m: 10.84853 m3. Spread over
  // the section, bottom (2 m) and banks (half of 2 m each) moving alike, it
  // takes the bottom 10.84853 / (4 x 100) = 0.0271213 m down. The other
  // nodes, unchanged, keep their beds.
  EXPECT_NEAR(cs.new_bel[1][1], bel - (2.0 + 0.12 * std::sqrt(2.0)) * 100.0 * 0.05 / 400.0, 1e-6);
  EXPECT_DOUBLE_EQ(cs.new_bel[2][1], ms->bel[2][1]);
  EXPECT_DOUBLE_EQ(ms->bel[1][1], bel);  // without adjust_channel_bed the section stays
  error_record.clear();
}

TEST(BedUpdate, ANodeUnderItsLowestBedIsNotErodedFurther) {
  std::string console;
  auto ms = erodible_sections(console);
  ASSERT_TRUE(ms && ms->chan_sed.allocated) << console;
  channel_sediment_state& cs = ms->chan_sed;
  for (int i = 1; i <= ms->nx[1]; ++i) ms->max_yp[1][i] = ms->bel[i][1] + 0.5;
  cs.ch_sand_vol[1][1][0] = cs.ch_sand_vol0[1][1] - 1.0;
  ASSERT_TRUE(xsec_update(*ms, ms->sed_options, ms->chan_sed));
  const double once = cs.new_bel[1][1];
  EXPECT_LT(once, ms->bel[1][1]);
  cs.new_bel[1][1] = cs.min_bel[1][1];
  ASSERT_TRUE(xsec_update(*ms, ms->sed_options, ms->chan_sed));
  EXPECT_DOUBLE_EQ(cs.new_bel[1][1], cs.min_bel[1][1]);
  EXPECT_DOUBLE_EQ(cs.min_bel[1][1], ms->bel[1][1] - 0.5);
}

}  // namespace
