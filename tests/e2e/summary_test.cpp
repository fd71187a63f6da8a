// The summary file through the real binary: the event summary's order and
// warnings, the end-of-run totals and the water balance they close, and the
// overland and soil-moisture hot starts written at the end of a run. The
// events fixture rains 12 mm/h for 5 minutes on a 3 x 3 grid of 100 m cells
// (5 active): 50 m3.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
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

e2e_result run_in(temp_dir& dir, const std::string& fixture, const std::string& project,
                  const std::string& extra = "", const std::string& replace_from = "") {
  fs::copy(fs::path(TORVA_TEST_DATA) / fixture, dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / project);
  if (!replace_from.empty()) text = text.substr(0, text.find(replace_from));
  write_file(dir / project, with_cards(text, extra));
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

double value_of(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  return at == std::string::npos ? -1e30 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// Positions of the lines in the text, which must stand in this order.
void expect_in_order(const std::string& text, const std::vector<std::string>& lines) {
  std::size_t from = 0;
  for (const std::string& l : lines) {
    const std::size_t at = text.find(l, from);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << l << "\n" << text;
    from = at + l.size();
  }
}

TEST(SummaryE2E, EventSummaryLinesStandInTheirOrder) {
  temp_dir dir;
  const e2e_result r = run_in(dir, "events", "uniform.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  expect_in_order(s, {"         TORVA EVENT RUNOFF SIMULATION SUMMARY\n",
                      "            Event began on 06/01/2000 at 00:00\n",
                      "   With uniform rainfall of   12.0 mm/h for    5.0 minutes.\n\n",
                      "elevation and gridsize are in meters\n",
                      "timestep                                    30.0 seconds\n",
                      "number of timesteps with rain:             10\n",
                      "Event peak discharge (cubic meters per second):  ",
                      "Note: this peak is the largest of all time steps; the outlet hydrograph holds one step in 20.\n\n",
                      "Note: all volumes in cubic meters.\n",
                      "volume of rainfall to overland:           50.0\n",
                      "volume of infiltrated water:               0.0\n",
                      "volume of discharge:                 ",
                      "volume remaining on surface:         ",
                      "mass conservation error:             ",
                      "mass cleanup error from overland:      0.000000 m3\n\n",
                      // Most of the rain is still on the surface: the warning
                      // says how much.
                      "THE FOLLOWING WARNINGS ARE GIVEN:\n-Water left on the surface at the event end: ",
                      " m3, more than 5 percent of the event's rain (50.0 m3).\n\n THE FOLLOWING INPUTS WERE READ:\n",
                      "Raster maps of the watershed grid (the mask and the maps the cards name) were read.\n",
                      "\n THE FOLLOWING PROCESSES WERE SIMULATED:\nUniform overland roughness.\n",
                      // The outlet hydrograph alone.
                      "\n THE FOLLOWING OUTPUT FILES WERE WRITTEN:\n"
                      "     outlet.hyd: discharge at the catchment outlet, every 10 minutes (20 time steps).\n",
                      "\n \nSIMULATION TOTALS\n"});
  EXPECT_EQ(s.find("No Warnings."), std::string::npos);
  EXPECT_EQ(s.find("OUTPUT MAPS"), std::string::npos);
  // The warning's volume is the volume left on the surface, a positive number.
  const double left = value_of(s, "volume remaining on surface:");
  EXPECT_GT(left, 2.5);
  EXPECT_NEAR(value_of(s, "-Water left on the surface at the event end:"), left, 0.05);
}

// The summary names every output file with the interval it is written at:
// each name is a file the run wrote, the hydrograph files' times step by
// their listed minutes, the link/node file's header states them, the data
// set's blocks are that far apart, and the flood file written at the end
// holds one block. Hydrograph files every 30 minutes, maps every 120.
TEST(SummaryE2E, OutputFileListNamesEachFileWithItsInterval) {
  temp_dir dir;
  const e2e_result r = run_in(dir, "channel_runs", "trap.prj",
                              "CHAN_DEPTH depth.lnk\nFLOOD_STREAM flood.lnk\nSIG_OUTLET_HYDRO sig.hyd\nMAP_TYPE 1\n"
                              "MAP_FREQ 120\nDEPTH depth.dat\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const std::string head = "\n THE FOLLOWING OUTPUT FILES WERE WRITTEN:\n";
  const std::size_t from = s.find(head);
  ASSERT_NE(from, std::string::npos) << s;
  std::istringstream list(s.substr(from + head.size(), s.find("\n\n", from + head.size()) - from - head.size()));
  std::map<std::string, double> every;  // file: minutes; -1 at the end of the run
  std::string line;
  while (std::getline(list, line)) {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.substr(0, 5), "     ");
    const std::string file = line.substr(5, line.find(':') - 5);
    EXPECT_TRUE(fs::exists(dir / file));
    double minutes = -1.0;
    int steps = 0;
    const std::size_t at = line.find(", every ");
    if (at != std::string::npos) {
      ASSERT_EQ(std::sscanf(line.c_str() + at, ", every %lf minutes (%d time steps).", &minutes, &steps), 2);
      EXPECT_DOUBLE_EQ(minutes, steps * 30.0 / 60.0);  // time steps of 30 s
    } else {
      EXPECT_EQ(line.substr(line.size() - 24), ", at the end of the run.");
    }
    every[file] = minutes;
  }
  const std::map<std::string, double> expected = {{"outlet.hyd", 30.0}, {"sig.hyd", 30.0}, {"depth.lnk", 30.0},
                                                  {"depth.dat", 120.0}, {"flood.lnk", -1.0}};
  EXPECT_EQ(every, expected);
  for (const char* file : {"outlet.hyd", "sig.hyd"}) {
    const std::vector<std::vector<double>> rows = number_rows(read_file(dir / file));
    ASSERT_GT(rows.size(), 2u) << file;
    for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_NEAR(rows[k][0] - rows[k - 1][0], 30.0, 1e-9) << file;
  }
  const linknode_blocks depth(read_file(dir / "depth.lnk"));
  EXPECT_EQ(depth.header[2], "TIME_STEP     30");
  EXPECT_EQ(linknode_blocks(read_file(dir / "flood.lnk")).blocks.size(), 1u);
  const dataset_blocks maps(read_file(dir / "depth.dat"));
  ASSERT_GT(maps.times.size(), 1u);
  for (std::size_t k = 1; k < maps.times.size(); ++k) EXPECT_NEAR(maps.times[k] - maps.times[k - 1], 120.0, 1e-6);
}

TEST(SummaryE2E, DrainedEventHasNoWarnings) {
  // Smoother and steeper: all but 2.2 m3 of the 50 leave in four hours.
  temp_dir dir;
  const e2e_result r = run_in(dir, "events", "uniform.prj",
                              "MANNING_N 0.01\nOUTSLOPE 0.1\nTOT_TIME 240\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_LT(value_of(s, "volume remaining on surface:"), 2.5);
  EXPECT_NE(s.find("THE FOLLOWING WARNINGS ARE GIVEN:\nNo Warnings.\n\n THE FOLLOWING INPUTS"), std::string::npos)
      << s;
}

TEST(SummaryE2E, PlainRunEndsWithExactlyTheTotalsBlock) {
  temp_dir dir;
  const e2e_result r = run_in(dir, "events", "uniform.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t at = s.find("\n \nSIMULATION TOTALS");
  ASSERT_NE(at, std::string::npos) << s;
  // The run's closing lines follow the totals and end the file: the
  // sub-steps line, then, after a blank line, when and why the run ended.
  const std::size_t closing = s.rfind("\noverland sub-steps of the run: ");
  ASSERT_NE(closing, std::string::npos) << s;
  const std::size_t ended = s.find("\n\nThe run ended at ", closing);
  ASSERT_NE(ended, std::string::npos) << s.substr(closing);
  EXPECT_EQ(s.find('\n', closing + 1), ended) << s.substr(closing);
  EXPECT_EQ(s.find('\n', ended + 2), s.size() - 1) << s.substr(closing);
  EXPECT_EQ(s.find("sub-steps"), closing + 10);  // no event summary carries it
  const std::string zero = "          0.00";
  EXPECT_EQ(s.substr(at, closing + 1 - at),
            "\n \nSIMULATION TOTALS\nGLOBAL MASS BALANCE CALCULATIONS \nAll volumes are in cubic meters \n \n"
            "Initial volume on surface=                      " + zero + " \n"
            "Initial volume in channels=                     " + zero + " \n"
            "Initial volume in soils=                        " + zero + " \n"
            "Initial volume in groundwater=                  " + zero + " \n"
            "\n"
            "Final volume on surface=                                 49.14\n"
            "Final volume in channels=                       " + zero + "\n"
            "Final volume in soils=                          " + zero + "\n"
            "Final volume in groundwater=                    " + zero + "\n"
            "Final volume of snow=                           " + zero + "\n"
            "\n"
            "Total amount of precip=                                  50.00\n"
            "Total amount of interception=                   " + zero + "\n"
            "Total amount of infiltration=                   " + zero + "\n"
            "Total amount of evaporation=                    " + zero + "\n"
            "Total direct evaporation=                       " + zero + "\n"
            "Total amount of exfiltration=                   " + zero + "\n"
            "\n"
            "Total downward flux from unsaturated zone=      " + zero + "\n"
            "Total flux of gw across bounds=                 " + zero + "\n"
            "Total overland point sources=                   " + zero + "\n"
            "Total channel point sources=                    " + zero + "\n\n"
            "Volume lost to specified slope boundary:        " + zero + "\n"
            "Volume lost to specified head boundary:         " + zero + "\n"
            "Volume gained from specified head boundary:     " + zero + "\n"
            "Volume gained from specified discharge boundary:     " + zero + "\n"
            "\n"
            "Total lateral inflow into channels=             " + zero + "\n"
            "Total amount of discharge=                                0.86\n"
            "\n"
            "Mass balance error of surface components =                0.000000 percent\n\n"
            "Overall mass balance error =                              0.000000 percent\n"
            "Water moved by the run =                                  50.86\n \n"
            "Note: every water balance error is taken against the water that balance moved (its inputs + outputs, "
            "the stores left out); positive means water was lost, negative that water was created.\n"
            "Note: a run balance that leaves less than 0.01 m3, or less than one part in a million of the water its "
            "stores held, unaccounted for prints an error of 0 and gives no warning.\n\n");
}

// Inputs = infiltration + outflow + what is still stored, for the event and
// for the run: rain on a plane, rain on the events grid, and a channel fed
// by a point source of 1 m3/s for six hours.
TEST(SummaryE2E, RainEqualsInfiltrationPlusOutflowPlusStorage) {
  struct run_case {
    const char* fixture;
    const char* project;
    const char* summary;
  };
  const run_case cases[] = {{"events", "uniform.prj", "summary.txt"},
                            {"plane", "plane_x.prj", "summary_x.txt"},
                            {"channel_runs", "trap.prj", "summary.txt"}};
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.project);
    temp_dir dir;
    const e2e_result r = run_in(dir, c.fixture, c.project);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / c.summary);
    const double in = value_of(s, "Total amount of precip=") + value_of(s, "Total channel point sources=") +
                      value_of(s, "Total overland point sources=") + value_of(s, "Initial volume on surface=") +
                      value_of(s, "Initial volume in channels=");
    const double out = value_of(s, "Total amount of infiltration=") + value_of(s, "Total amount of discharge=") +
                       value_of(s, "Final volume on surface=") + value_of(s, "Final volume in channels=");
    EXPECT_GT(in, 49.0);
    EXPECT_NEAR(in, out, 0.02) << s;
    EXPECT_NEAR(value_of(s, "Overall mass balance error ="), 0.0, 1e-4);
    EXPECT_NEAR(value_of(s, "Mass balance error of surface components ="), 0.0, 1e-4);
    // The event's share: rain = infiltration + discharge + surface + channels.
    const double event_in = value_of(s, "volume of rainfall to overland:");
    double event_out = value_of(s, "volume of infiltrated water:") + value_of(s, "volume of discharge:") +
                       value_of(s, "volume remaining on surface:");
    if (s.find("final volume in channels (cu. m):") != std::string::npos)
      event_out += value_of(s, "final volume in channels (cu. m):") - value_of(s, "volume of stream point sources:");
    EXPECT_NEAR(event_in, event_out, 0.2) << s;
  }
}

TEST(SummaryE2E, OverlandHotStartRestartsWithTheFinalSurface) {
  temp_dir dir;
  const e2e_result r = run_in(dir, "events", "uniform.prj", "WRITE_OV_HOTSTART ov.hot\nWRITE_SM_HOTSTART sm.hot\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string map = read_file(dir / "ov.hot");
  EXPECT_EQ(map.substr(0, map.find("rows:")), "north:    300.00\nsouth:      0.00\neast:    300.00\nwest:      0.00\n");
  // The depths of the five cells hold the 49.14 m3 left on the surface.
  std::size_t at = map.find("cols:");
  at = map.find('\n', at) + 1;
  double volume = 0.0;
  char* p = const_cast<char*>(map.c_str() + at);
  for (char* end = nullptr;; p = end) {
    const double v = std::strtod(p, &end);
    if (end == p) break;
    volume += v * 100.0 * 100.0;
  }
  EXPECT_NEAR(volume, 49.14, 0.01) << map;
  // The soil-moisture hot start is laid on the same grid.
  const std::string sm = read_file(dir / "sm.hot");
  EXPECT_EQ(sm.substr(0, sm.find("cols:")), map.substr(0, map.find("cols:")));
  // Read back: the next run starts with that water on the surface.
  temp_dir again;
  fs::copy(fs::path(TORVA_TEST_DATA) / "events", again.path(), fs::copy_options::recursive);
  fs::copy_file(dir / "ov.hot", again / "ov.hot");
  set_cards(again / "uniform.prj", "READ_OV_HOTSTART ov.hot\n");
  e2e_case c;
  c.args = {"uniform.prj"};
  const e2e_result warm = run_torva(c, again.path().string());
  ASSERT_EQ(warm.status, 0) << warm.out;
  EXPECT_NEAR(value_of(read_file(again / "summary.txt"), "initial volume of overland flow:"), 49.1, 0.05);
}

// A hot start that cannot be written at the run's end (its folder takes
// files at set-up, but a folder stands under the name it is first written
// under) ends the run non-zero: the run is summed up all the same, the
// summary's warnings say what is kept, and its list names no hot start as
// written. A folder that does not exist is refused at set-up instead.
TEST(SummaryE2E, HotStartThatCannotBeOpenedIsNamedAndTheRunFails) {
  temp_dir dir;
  fs::create_directories(dir / "hot" / "ov.hot.writing");
  const e2e_result r = run_in(dir, "events", "uniform.prj", "WRITE_OV_HOTSTART hot/ov.hot\n");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Can't open overland hotstart file for writing: hot/ov.hot\n"), std::string::npos) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_NE(s.find("Can't open overland hotstart file for writing"), std::string::npos);
  EXPECT_NE(s.find("Overall mass balance error ="), std::string::npos);
  EXPECT_NE(s.find("THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN:\n-The run's set of hot starts hot/ov.hot was "
                   "not written whole: nothing is written as hot/ov.hot"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("hot/ov.hot: "), std::string::npos) << s;
  EXPECT_FALSE(fs::exists(dir / "hot" / "ov.hot"));

  temp_dir missing;
  const e2e_result m = run_in(missing, "events", "uniform.prj", "WRITE_OV_HOTSTART no_folder/ov.hot\n");
  EXPECT_NE(m.status, 0) << m.out;
  EXPECT_NE(m.out.find("Error: card WRITE_OV_HOTSTART names the file no_folder/ov.hot, which the run writes at its "
                       "end, but the folder "),
            std::string::npos)
      << m.out;
  EXPECT_NE(m.out.find("/no_folder does not exist.\n"), std::string::npos) << m.out;
  EXPECT_FALSE(fs::exists(missing / "summary.txt"));
  EXPECT_FALSE(fs::exists(missing / "no_folder"));
}

}  // namespace
}  // namespace torva_test
