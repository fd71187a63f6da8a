// The run's sediment summaries at the end of the summary file, through the
// real binary: which blocks each kind of project prints, and that the run
// totals of a one-event run are the event's and close their balances.
// Fixtures: erosion/plane.prj (overland only, the outlet takes the
// sediment), chan_sediment/trap.prj (channel routing without lakes) and
// chan_sediment/lake.prj (routing through a lake, a structure and a
// junction).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// Runs `project` of the fixture folder and returns its summary file.
std::string run_summary_of(temp_dir& dir, const std::string& fixture, const std::string& project) {
  fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir.path(), fs::copy_options::recursive);
  e2e_case c;
  c.args = {project};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out;
  return read_file(dir / "summary.txt");
}

// The part written at the end of the run: after the water balance.
std::string run_part(const std::string& summary) {
  const std::size_t totals = summary.find("SIMULATION TOTALS");
  const std::size_t at = summary.find("Overland Sediment Summary", totals);
  return totals == std::string::npos || at == std::string::npos ? std::string() : summary.substr(at);
}

double value(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  return at == std::string::npos ? -1e30 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(RunSedimentSummary, EachProjectPrintsItsBlocks) {
  struct row {
    const char* fixture;
    const char* project;
    std::vector<std::string> has, lacks;
  };
  const row rows[] = {
      {"erosion", "plane.prj",
       {"Total sediment 1 routed through outlet       ", "Total sediment 2 routed through outlet       "},
       {"transported into channels", "Channel sediment routing", "Lake Summary", "NOTE:"}},
      {"chan_sediment", "trap.prj",
       {"Total sediment 2 transported into channels:  ", "Channel sediment routing mass quantities\n",
        "Total sediment 1 transported into channels: ", "Total sand outlet discharge:",
        "\n Total channel sediment mass-balance:\n", "Final wash-load remaining in suspension:"},
       {"routed through outlet", "Net sediment", "from chan to lakes", "Lake Summary", "NOTE:"}},
      {"chan_sediment", "lake.prj",
       {"Net sediment 1 from overland to lakes:       ", "Total sand from chan to lakes:",
        "Total wash-load from lake to chan:", "\nLake Summary \n", "Summary for lake 1 \n\nTotal vol of SS",
        "NOTE:  Interactions between sediment 1 and lakes in the watershed prevent an exact mass balance "
        "calculation \n       Reported errors are likely accounting errors only \n\n"},
       {"routed through outlet", "NOTE:  Interactions between sediment 2"}},
  };
  for (const row& r : rows) {
    temp_dir dir;
    const std::string part = run_part(run_summary_of(dir, r.fixture, r.project));
    ASSERT_FALSE(part.empty()) << r.project;
    for (const std::string& text : r.has) EXPECT_NE(part.find(text), std::string::npos) << r.project << ": " << text;
    for (const std::string& text : r.lacks) EXPECT_EQ(part.find(text), std::string::npos) << r.project << ": " << text;
    // The class balances close; the error line carries no unit.
    const std::regex error_line("Mass balance error for sediment ([12]) +(-?[0-9.]+) \n");
    int lines = 0;
    for (std::sregex_iterator m(part.begin(), part.end(), error_line), end; m != end; ++m, ++lines)
      EXPECT_NEAR(std::stod((*m)[2]), 0.0, 1e-4) << r.project << " class " << (*m)[1];
    EXPECT_EQ(lines, 2) << r.project << "\n" << part;
  }
}

TEST(RunSedimentSummary, OneEventRunTotalsAreTheEventsAndBalance) {
  temp_dir dir;
  const std::string summary = run_summary_of(dir, "chan_sediment", "lake.prj");
  const std::string run = run_part(summary);
  ASSERT_FALSE(run.empty()) << summary;
  const std::string event = summary.substr(0, summary.find("SIMULATION TOTALS"));
  // Run label, event label of the same volume.
  const std::pair<const char*, const char*> same[] = {
      {"Total sediment 1 eroded from surface:", "Total sediment 1 eroded from surface:"},
      {"Net sediment 1 from overland to lakes:", "Net sediment 1 from overland to lakes:"},
      {"Total sand to chan from overland:", "Event sand to chan from overland:"},
      {"Total sand outlet discharge:", "Event sand outlet discharge:"},
      {"Final sand in channels:", "Final sand in channels:"},
      {"Total wash-load to chan from overland:", "Event wash-load to chan from overland:"},
      {"Total wash-load from chan to lakes :", "Event wash-load from chan to lakes :"},
      {"Total wash-load from lake to chan:", "Event wash-load from lake to chan:"},
      {"Total wash-load outlet discharge:", "Event wash-load outlet discharge:"},
      {"Final wash-load remaining in suspension:", "Final wash-load remaining in suspension:"},
      {"Total vol of SS settled in lake", "Event vol of SS settled in lake"},
      {"Total net vol of SS from overland to lake", "Event net vol of SS from overland to lake"},
      {"Total Suspended Sediment in lake", "Total Suspended Sediment in lake"},
      {"Total sand settled in lake boundary:", "Event sand settled in lake boundary:"},
  };
  for (const auto& [r, e] : same) EXPECT_NEAR(value(run, r), value(event, e), 1e-8) << r;
  EXPECT_GT(value(run, "Total wash-load from lake to chan:"), 0.005);
  EXPECT_NEAR(value(run, "Mass conservation error for wash load:"), 0.0, 1e-6);
  EXPECT_NEAR(value(run, "Overall channel sediment mass cons. error:"), 0.0, 1e-6);
  // The lake summary's totals are rounded to 0.1 m3.
  EXPECT_NEAR(value(run, "Net wash-load into lakes from overland:"), value(run, "Net sediment 1 from overland to lakes:"),
              0.051);
  // The lake's water balance counts the rain on it.
  EXPECT_NEAR(value(summary, "Perennial lake mass bal error m^3="), 0.0, 0.01);
}

}  // namespace
}  // namespace torva_test
