// The run's constituent summaries at the end of the summary file, through
// the real binary: the labels of each block in their order, the hand
// figures of small tracer projects, totals of one-event runs equal to the
// event's, and balances that close with finite errors.
// Projects: ov_contam/tracer.prj (rain of 2 g/m3 on a plane without
// infiltration), ov_contam/sediment.prj (the same on an eroding plane, the
// tracer bound to the fines), chan_contam/decay.prj (a steady stream of
// 200 g/m3 decaying), the lake project of the channel runs (a lake of
// 60,000 m3 at 100 g/m3 draining into a stream) and soil_contam/redist_gw.prj
// (a soil tracer under a high water table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const fs::path data = fs::path(TORVA_TEST_DATA);

// One text of a copied input file replaced by another.
using edit = file_edit;

// Copies `from`, appends `extra` to the project, makes the edits, runs the
// project and returns its summary file.
std::string run_summary_of(temp_dir& dir, const fs::path& from, const std::string& project,
                           const std::string& extra = "", const std::vector<edit>& edits = {}) {
  fs::copy(from, dir.path(), fs::copy_options::recursive);
  set_cards(dir / project, extra);
  apply_file_edits(dir.path(), edits);
  e2e_case c;
  c.args = {project};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.out;
  return read_file(dir / "summary.txt");
}

std::string lake_summary(temp_dir& dir) {
  fs::create_directories(dir.path());
  for (const char* f : {"tables.cmt", "soils.map"}) fs::copy_file(data / "chan_contam" / f, dir / f);
  return run_summary_of(dir, data / "channel_runs", "lake.prj",
                        "MAPPING_TABLE tables.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nINIT_CHAN_CONC 100.0\nTOT_TIME 60\n");
}

// The constituent part written at the end of the run.
std::string run_part(const std::string& summary) {
  const std::size_t totals = summary.find("SIMULATION TOTALS");
  if (totals == std::string::npos) return "";
  const std::size_t at =
      std::min(summary.find("Soil Contaminant Transport Summary \n", totals), summary.find(" *************   ", totals));
  if (at == std::string::npos) return "";
  // The run's closing line (the overland sub-steps) follows the summaries.
  const std::size_t closing = summary.rfind("\noverland sub-steps of the run: ");
  return summary.substr(at, closing == std::string::npos || closing < at ? std::string::npos : closing + 1 - at);
}

// The number after `label` (and its blanks) at its first place after `from`.
double value(const std::string& text, const std::string& label, const std::string& from = "") {
  const std::size_t start = from.empty() ? 0 : text.find(from);
  const std::size_t at = start == std::string::npos ? start : text.find(label, start);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  if (at == std::string::npos) return NAN;
  std::size_t p = at + label.size();
  while (p < text.size() && (text[p] == ' ' || text[p] == '.' || text[p] == '=')) ++p;
  return std::strtod(text.c_str() + p, nullptr);
}

// The lines of a text with every number and the blanks before it taken out.
std::vector<std::string> labels(const std::string& text) {
  static const std::regex number(" *-?[0-9]+\\.[0-9]+");
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out.push_back(std::regex_replace(line, number, ""));
  return out;
}

// Every error line of the run part: finite and within `limit` percent.
void errors_close(const std::string& part, double limit) {
  const std::regex error_line("(error) +(\\S+)");
  int lines = 0;
  for (std::sregex_iterator m(part.begin(), part.end(), error_line), end; m != end; ++m, ++lines) {
    const double e = std::strtod((*m)[2].str().c_str(), nullptr);
    EXPECT_TRUE(std::isfinite(e)) << (*m)[0];
    EXPECT_LE(std::fabs(e), limit) << (*m)[0] << "\n" << part;
  }
  EXPECT_GT(lines, 0) << part;
}

TEST(RunConstituentSummaryE2E, ChannelRunPrintsItsLabelsInOrder) {
  temp_dir dir;
  const std::string part = run_part(run_summary_of(dir, data / "chan_contam", "decay.prj"));
  const std::vector<std::string> want = {
      " *************   Overland Transport Summaries   **************** ", "", "", "",
      "Overland Constituent Transport Summary for Constituent     1 (Tracer)",
      "Amounts are total for simulations in (Kg) ", " ",
      "Initial Dissolved mass on ov ", "Final Dissolved mass on ov ", "",
      "Initial undissolved mass ", "Final undissolved mass ", "",
      "Point source mass gain ", "Precipitation mass gain ", "Uptake from soil ", "",
      "Mass loss to infiltration ", "Mass loss to stream ", "Outlet mass flux ", "Mass decay loss on overland ", "", "",
      "Contam mass balance error percent ", "", "",
      " *************   Channel Transport Summaries   **************** ", "", "", " ",
      "Channel Contaminant Transport Summary for Contaminant     1 ", "Amounts are total for simulations in (Kg) ", " ",
      "Dissolved", "Initial Mass in Channels ", "Final Mass in Channels ", " ",
      "Mass gain from overland ", "Point source mass gain ", "Outlet mass flux ", "Mass decay loss ", "",
      "Dissolved mass balance error percent ", "", "Attached", "", "", "",
      " *************   Global Transport Summaries   **************** ", "", "", " ",
      "Contaminant Transport Global Summary for Contaminant     1 ", "Amounts are total for simulations in (Kg) ", " ",
      "Total initial mass ", "Total final Mass ", " ",
      "Point source inputs", "Precipitation inputs ", "Flux from GW to streams ", "Total mass out of system ", " ",
      "Mass decay loss ", "", "Contam mass balance error percent "};
  EXPECT_EQ(labels(part), want) << part;
}

TEST(RunConstituentSummaryE2E, EachProjectPrintsItsBlocksAndClosesItsBalances) {
  struct row {
    const char* what;
    std::vector<std::string> has, lacks;
  };
  const row rows[] = {
      {"tracer", {"Outlet mass flux ", "Contaminant Transport Global Summary"},
       {"Mass loss to stream", "Channel Transport Summaries", "Soil Constituent", "Lateral flow to lake"}},
      {"sediment", {"Sediment source ", "Attached to susp sediments ", "Attached exiting watershed "},
       {"Attached entering streams"}},
      {"decay", {"Mass loss to stream ", "Channel Transport Summaries", "\nAttached\n"},
       {"Lake Contaminant", "Exchange with sediment", "Flux from lake"}},
      {"lake", {"Lateral flow to lake ", "Flux from lake ", "Flux to lake ", "Exchange with lake ",
                "Lake Contaminant Transport Summary for Constituent     1 ", "Final Mass in lake 1 = "},
       {}},
      {"soil", {"Soil Contaminant Transport Summary \n \n", "Soil Constituent Transport Summary for Tracer \n",
                "Exfiltration mass loss ", "Exfiltration mass gain ", "Soil mass in from groundwater "},
       {"Initial undissolved mass"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir dir;
    const std::string what = r.what;
    std::string summary;
    if (what == "tracer") summary = run_summary_of(dir, data / "ov_contam", "tracer.prj");
    if (what == "sediment")
      summary = run_summary_of(dir, data / "ov_contam", "sediment.prj", "",
                               {{"sediment.cmt", "PARTITION 0.0", "PARTITION 1000000"}});
    if (what == "decay") summary = run_summary_of(dir, data / "chan_contam", "decay.prj");
    if (what == "lake") summary = lake_summary(dir);
    if (what == "soil") summary = run_summary_of(dir, data / "soil_contam", "redist_gw.prj");
    const std::string part = run_part(summary);
    ASSERT_FALSE(part.empty()) << summary;
    for (const std::string& t : r.has) EXPECT_NE(summary.find(t, summary.find("SIMULATION TOTALS")), std::string::npos) << t;
    for (const std::string& t : r.lacks) EXPECT_EQ(part.find(t), std::string::npos) << t;
    EXPECT_FALSE(std::regex_search(part, std::regex("[ -](nan|inf)[ \n]"))) << part;
    errors_close(part, 0.01);
  }
}

TEST(RunConstituentSummaryE2E, RainTracerMatchesTheHandLoad) {
  // 36 mm/h for three hours on ten cells of 100 m at 2 g/m3: 21.6 kg, all
  // of it leaving by the outlet or still on the plane; one event, so the
  // run's totals are the event's.
  temp_dir dir;
  const std::string summary = run_summary_of(dir, data / "ov_contam", "tracer.prj");
  const std::string part = run_part(summary);
  const double load = 0.036 * 3.0 * 10 * 100.0 * 100.0 * 2.0 / 1000.0;
  EXPECT_NEAR(value(part, "Precipitation mass gain"), load, 0.005);
  EXPECT_NEAR(value(part, "Precipitation inputs"), load, 0.005);
  EXPECT_NEAR(value(part, "Total mass out of system") + value(part, "Total final Mass"), load, 0.01);
  EXPECT_NEAR(value(part, "Outlet mass flux"), value(summary, "Outlet flux", "Overland Contaminant"), 0.005);
  EXPECT_NEAR(value(part, "Final Dissolved mass on ov"),
              value(summary, "Final Dissolved Mass on Overland", "Overland Contaminant"), 0.005);
}

TEST(RunConstituentSummaryE2E, ChannelAndLakeMassesMatchTheHandFigures) {
  {
    // Five nodes of 100 m at depth 0.62733 m (b 2 m, side slope 1), 200 g/m3.
    temp_dir dir;
    const std::string summary = run_summary_of(dir, data / "chan_contam", "decay.prj");
    const std::string part = run_part(summary);
    const double y = 0.62733, m0 = 200.0 * 5 * 100.0 * (2.0 + y) * y / 1000.0;
    EXPECT_NEAR(value(part, "Initial Mass in Channels"), m0, 0.01);
    EXPECT_NEAR(value(part, "Total initial mass"), m0, 0.01);
    EXPECT_NEAR(value(part, "Total final Mass"), value(part, "Final Mass in Channels"), 0.005);
    EXPECT_NEAR(value(part, "Total mass out of system"), value(part, "Outlet mass flux", "Channel Contaminant"), 0.005);
    EXPECT_NEAR(value(part, "Final Mass in Channels"),
                value(summary, "Final Dissolved Mass in Channels", "Channel Contaminant"), 0.005);
    EXPECT_NEAR(value(part, "Mass decay loss", "Global Summary"), value(part, "Mass decay loss", "Channel Contaminant"),
                0.005);
  }
  {
    // The lake: 100 g/m3 in 60,000 m3 keeps its concentration as it drains.
    temp_dir dir;
    const std::string part = run_part(lake_summary(dir));
    EXPECT_NEAR(value(part, "Initial Mass in Lakes"), 6000.0, 0.005);
    EXPECT_NEAR(value(part, "Final Conc in lake 1 ="), 100.0, 0.005);
    EXPECT_NEAR(value(part, "Final Mass in lake 1 ="), value(part, "Final Mass in Lakes"), 0.005);
    EXPECT_NEAR(value(part, "Mass lake outlet flow"), value(part, "Flux from lake"), 0.005);
    EXPECT_NEAR(value(part, "Total final Mass"), value(part, "Final Mass in Channels") + value(part, "Final Mass in Lakes"),
                0.01);
  }
}

TEST(RunConstituentSummaryE2E, SoilAndAttachedMassesBelongToTheWatershed) {
  {
    temp_dir dir;
    const std::string part = run_part(run_summary_of(dir, data / "soil_contam", "redist_gw.prj"));
    EXPECT_GT(value(part, "Initial Mass in Soil Column"), 1.0);
    EXPECT_NEAR(value(part, "Soil mass in from groundwater"), value(part, "Mass seepage up from GW"), 0.005);
    // The exfiltrated water carries what the soil loses up.
    EXPECT_NEAR(value(part, "Exfiltration mass gain"), value(part, "Exfiltration mass loss"), 0.005);
    EXPECT_NEAR(value(part, "Total final Mass"),
                value(part, "Final Mass in Soil Column") + value(part, "Final Dissolved mass on ov"), 0.01);
  }
  {
    // Nearly all of the rain's tracer attaches to the fines.
    temp_dir dir;
    const std::string summary = run_summary_of(dir, data / "ov_contam", "sediment.prj", "",
                                               {{"sediment.cmt", "PARTITION 0.0", "PARTITION 1000000"}});
    const std::string part = run_part(summary);
    const double attached = value(part, "Attached to susp sediments"), exited = value(part, "Attached exiting watershed");
    EXPECT_GT(attached + exited, 0.1);
    EXPECT_NEAR(attached, value(summary, "Final attached to susp seds", "Overland Contaminant"), 0.005);
    EXPECT_NEAR(value(part, "Total final Mass"),
                value(part, "Final Dissolved mass on ov") + value(part, "Final undissolved mass") + attached, 0.015);
    EXPECT_NEAR(value(part, "Total mass out of system"), value(part, "Outlet mass flux") + exited, 0.01);
    // The sediment summaries come first.
    EXPECT_LT(summary.find("Overland Sediment Summary", summary.find("SIMULATION TOTALS")),
              summary.find("Overland Transport Summaries", summary.find("SIMULATION TOTALS")));
  }
}

TEST(RunConstituentSummaryE2E, SedimentBoundTracerThroughALakeStaysInTheWatershed) {
  // The eroding 2 x 5 grid of the channel sediment runs, whose lake takes
  // the stream: rain of 2 g/m3 whose tracer nearly all attaches to the
  // fines, settles on the land, stays suspended, or is carried into the lake
  // and its bed; what the outlet did not pass is still in the watershed.
  temp_dir dir;
  const std::string props = "0 0 0 60 2e-5 1 0 0.001 0.7 0.3\n";
  const std::string tracer =
      "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\nPRECIP_CONC 2.0\n"
      "PARTITION 1000000\nNUM_IDS 1\nID DESCRIPTION VALUES\n1     Grass" + std::string(75, ' ') +
      "0 0 0 0 0 0 0 0\n";
  const std::string summary = run_summary_of(dir, data / "chan_sediment", "lake.prj",
                                             "OV_CON_TRANS\nCHAN_CON_TRANS\nSEDIMENT_CONTAM\n",
                                             {{"lake_sediment.cmt", props, props + tracer}});
  const std::string part = run_part(summary);
  ASSERT_FALSE(part.empty()) << summary;
  // Rain of 50 mm/h for two hours on ten cells of 100 m at 2 g/m3: the
  // lake books what fell on its cells, the land the rest, neither twice
  // (a newly flooded lake cell once took the mass its water never brought).
  const double load = value(part, "Precipitation inputs");
  EXPECT_NEAR(load, 0.05 * 2.0 * 10 * 100.0 * 100.0 * 2.0 / 1000.0, 0.005);
  EXPECT_NEAR(value(part, "Precipitation mass gain"), 0.05 * 2.0 * 8 * 100.0 * 100.0 * 2.0 / 1000.0, 0.005);
  EXPECT_LT(value(part, "Sediment source"), -0.5 * load);
  EXPECT_GT(value(part, "Mass channel trib inflow") + value(part, "Mass gain from overland", "Lake Contaminant"), 0.1);
  EXPECT_NEAR(value(part, "Contam mass balance error", "Global Summary"), 0.0, 0.1) << part;
  EXPECT_NEAR(value(part, "Contam mass balance error", "Lake Contaminant"), 0.0, 0.1) << part;
  EXPECT_NEAR(value(part, "Dissolved mass balance error", "Channel Contaminant"), 0.0, 0.1) << part;
}

}  // namespace
}  // namespace torva_test
