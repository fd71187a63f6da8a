// Constituent mass of the channel point sources through the real binary, on
// tests/data/chan_contam/decay.prj made clean: the steady two-trapezoid
// stream (1 m3/s from the point source at the head of link 1, five nodes of
// 100 m holding 824.10 m3) with no tracer in it and no decay. The point file
// gives the discharge and then one value per channel constituent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// The clean stream for `minutes`, with `points` as its point-source file.
e2e_result run_clean_stream(temp_dir& dir, const std::string& points, int minutes) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "chan_contam", dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir / "decay.prj");
  const std::pair<std::string, std::string> cards[] = {{"INIT_CHAN_CONC      200.0", "INIT_CHAN_CONC      0.0"},
                                                       {"CHAN_DECAY_COEF     43.2", "CHAN_DECAY_COEF     0.0"},
                                                       {"TOT_TIME            2\n", "TOT_TIME " + std::to_string(minutes) + "\n"}};
  for (const auto& [card, value] : cards) {
    const std::size_t at = project.find(card);
    if (at == std::string::npos) ADD_FAILURE() << card;
    else project.replace(at, card.size(), value);
  }
  write_file(dir / "decay.prj", project);
  write_file(dir / "inflow.src", points);
  e2e_case c;
  c.args = {"decay.prj"};
  return run_torva(c, dir.path().string());
}

constexpr const char* event_channel = "Channel Contaminant Transport Summary for Tracer";
constexpr const char* run_channel = "Channel Contaminant Transport Summary for Contaminant";
constexpr const char* global = "Contaminant Transport Global Summary for Contaminant";

TEST(ChanPointMassE2E, APointSourceBringsQTimesCTimesTimeAndTheOutletPassesItOn) {
  // 50 g/m3 for the first half hour, then a timed block brings 20 g/m3 at the
  // same discharge: 1 m3/s x (50 x 1800 s + 20 x 1800 s) = 126 kg. The front
  // crosses the 500 m stream in about 14 minutes, so by the end the stream
  // holds nearly 20 g/m3 of its 824.10 m3, a little more while the tail of
  // the first front leaves; the rest has gone by the outlet.
  temp_dir dir;
  const e2e_result r =
      run_clean_stream(dir, "NUMPT 1\nPOINT 1 1 1.0 50.0\nNRPDS 1\nINPUT 2000 6 1 0 30\n1.0 20.0\n", 60);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const double point = 1.0 * (50.0 * 1800.0 + 20.0 * 1800.0) / 1000.0;
  const double volume = summary_number(s, "GLOBAL MASS BALANCE", "Initial volume in channels=");
  ASSERT_NEAR(volume, 824.10, 0.01) << s;
  for (const auto& [part, final_label] : {std::pair{event_channel, "Final Dissolved Mass in Channels"},
                                          std::pair{run_channel, "Final Mass in Channels"}}) {
    SCOPED_TRACE(part);
    EXPECT_NEAR(summary_number(s, part, "Point source mass gain"), point, 0.005) << s;
    const double final_mass = summary_number(s, part, final_label);
    EXPECT_GE(final_mass, 20.0 * volume / 1000.0 - 0.01) << s;
    EXPECT_LE(final_mass, 1.02 * 20.0 * volume / 1000.0) << s;
    EXPECT_NEAR(summary_number(s, part, "Outlet mass flux"), point - final_mass, 0.01) << s;
  }
  EXPECT_NEAR(summary_number(s, event_channel, "Contam mass balance error"), 0.0, 0.01) << s;
  EXPECT_NEAR(summary_number(s, run_channel, "Dissolved mass balance error"), 0.0, 0.01) << s;
  EXPECT_NEAR(summary_number(s, global, "Point source inputs"), point, 0.005) << s;
  EXPECT_NEAR(summary_number(s, global, "Contam mass balance error"), 0.0, 0.01) << s;
}

TEST(ChanPointMassE2E, AFileShortOfTheConstituentValuesIsRefused) {
  // The run carries one constituent, so every discharge needs one value.
  struct row {
    const char* name;
    const char* points;
    const char* message;
  };
  const row rows[] = {
      {"head_value_missing_before_a_card", "NUMPT 1\nPOINT 1 1 1.0\nNRPDS 0\n",
       "Error in the channel point-source file inflow.src, line 3: the constituent value \"NRPDS\" is not a "
       "number.\n"},
      {"head_ends_after_the_discharge", "NUMPT 1\nPOINT 1 1 1.0\n",
       "Error in the channel point-source file inflow.src: the file ends early; a card, a date, or a point's "
       "discharge or constituent values are missing.\nUnexpected end of file in chan point data file.\n"
       "Check the format of the data file.\nProgram terminated."},
      {"block_ends_after_the_discharge", "NUMPT 1\nPOINT 1 1 1.0 5.0\nNRPDS 1\nINPUT 2000 6 1 0 1\n1.0\n",
       "Error in the channel point-source file inflow.src: the file ends early; a card, a date, or a point's "
       "discharge or constituent values are missing.\nUnexpected end of file in chan point input data file.\n"
       "Check the format of the data file.\nProgram terminated."},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const e2e_result r = run_clean_stream(dir, c.points, 2);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace torva_test
