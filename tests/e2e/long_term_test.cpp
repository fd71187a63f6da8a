// Long-term runs through the real binary, on tests/data/long_term: five
// 100 m cells of Green-Ampt soil with redistribution and a 40 cm moisture
// zone, Deardorff evaporation, two days of hourly ZUB weather for 1-2 June
// 2000 (hour 3 of 1 June misses its temperature), a half-hour storm at
// 14:00 on 1 June and an hour of drizzle at 10:00 on 2 June. The run ends
// when the drizzle's event has ended.
// samson_leap.prj drives the same watershed with SAMSON weather whose first
// line is hour 24 of 28 February 1996; layered.prj gives it the multi-layer
// soil of layers.txt, penman.prj Penman-Monteith evapotranspiration;
// layered_wetland.prj adds a wetland (wetland.cmt: 1 mm initial depth) on
// the western cell of the middle row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/long_term";
const std::string weather = std::string(TORVA_TEST_DATA) + "/weather/";

// Copies the fixture, puts `replace` in place of the line starting with
// `card` of long_term.prj when given, and runs the arguments.
e2e_result run_long_term(temp_dir& dir, std::vector<std::string> args, const std::string& card = "",
                         const std::string& replace = "", const std::string& threads = "") {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  if (!card.empty()) {
    std::istringstream in(read_file(dir / "long_term.prj"));
    std::string text, line;
    while (std::getline(in, line)) text += (line.rfind(card, 0) == 0 ? replace : line) + "\n";
    write_file(dir / "long_term.prj", text);
  }
  e2e_case c;
  c.args = std::move(args);
  if (!threads.empty()) c.env = {{"OMP_NUM_THREADS", threads}};
  return run_torva(c, dir.path().string());
}

int line_count(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST(LongTerm, RunsHourByHourWritingOneEvapOutLinePerWeatherHour) {
  temp_dir dir;
  const e2e_result r = run_long_term(dir, {"long_term.prj"});
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  // Hours 0 of 1 June to 11 of 2 June: the last event ends after 11:00.
  EXPECT_NE(r.out.find("2000/6/1  0:00 PET cm/h 0.0000 AET cm/h 0.0000 Infil cm/h 0.0000 Theta  0.15 \n"),
            std::string::npos);
  EXPECT_NE(r.out.find("2000/6/2 11:00 PET cm/h "), std::string::npos);
  EXPECT_NE(r.out.find("reading precip. data for event   2 from file: rain.txt\n"), std::string::npos);
  const std::string evap = read_file(dir / "evap_out");
  EXPECT_EQ(line_count(evap), 1 + 24 + 12);
  const std::regex line(
      "2000/6/[12]  [ 12][0-9]:00( {1,5}-?[0-9]+\\.[0-9]{6}){7}( {1,5}-?[0-9]+\\.[0-9]{6})   ( {1,5}-?[0-9]+\\.[0-9]{6})");
  std::istringstream in(evap);
  std::string l;
  std::getline(in, l);
  EXPECT_EQ(l.rfind("yr/mo/day  hour     avg_theta    avg_pot", 0), 0u);
  while (std::getline(in, l)) EXPECT_TRUE(std::regex_match(l, line)) << l;
  // Hour 3 repeats the temperature last read at hour 3 (none yet: 0 F).
  EXPECT_NE(evap.find("2000/6/1   3:00 "), std::string::npos);
  EXPECT_NE(evap.find("   -17.777778    "), std::string::npos);

  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NE(summary.find("Hydrometeorology data began on: 06/01/2000 at  0:00\n"
                         "and ended on:                   06/02/2000 at 23:00\n"
                         "The following number of hydromet. data points were repaired:1\n"),
            std::string::npos);
  EXPECT_NE(summary.find("Deardorff bare-soil evaporation was calculated.\n"), std::string::npos);
  // The soil zone's water balance closes: the rain went into the soil, part
  // of the soil water evaporated.
  EXPECT_NE(summary.find("Overall mass balance error =                              0.000000 percent"),
            std::string::npos);
  EXPECT_NE(summary.find("Simple soil moisture mass balance =                        0.000000 percent"),
            std::string::npos);
}

TEST(LongTerm, SnowLyingAtTheStartMeltsAndTheBalancesClose) {
  // 5 mm of snow water on the five cells (250 m3) melts in the warm night
  // into surface water, which evaporates before the soil water does.
  temp_dir dir;
  const e2e_result r =
      run_long_term(dir, {"long_term.prj"}, "LATITUDE", "LATITUDE            40.0\nINIT_SWE_DEPTH      0.005");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  for (const char* line : {"Final volume of snow=                                     0.00\n",
                           "Total direct evaporation=                               250.00\n",
                           "Mass balance error of surface components =                0.000000 percent",
                           "Overall mass balance error =                              0.000000 percent"})
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
}

TEST(LongTerm, WeatherEndingDuringTheLastEventLetsTheEventFinish) {
  // The weather stops at 10:00 on 2 June, when the drizzle starts: the run
  // goes on without weather until the event's end tests end it.
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::istringstream in(read_file(dir / "weather.txt"));
  std::string text, line;
  for (int k = 0; k < 35 && std::getline(in, line); ++k) text += line + "\n";
  write_file(dir / "short_weather.txt", text);
  e2e_case c;
  c.args = {"long_term.prj"};
  write_file(dir / "long_term.prj", [&] {
    std::string p = read_file(dir / "long_term.prj");
    p.replace(p.find("weather.txt"), 11, "short_weather.txt");
    return p;
  }());
  const e2e_result r = run_torva(c, dir.path().string());
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("End of meteorology data reached."), std::string::npos);
  EXPECT_NE(r.out.find("2000/6/2 10:00 PET"), std::string::npos);
  EXPECT_EQ(r.out.find("2000/6/2 11:00 PET"), std::string::npos);
  EXPECT_NE(r.out.find("event  2 elapsed time  2101.00   6/02/2000 11:01:00"), std::string::npos);
  EXPECT_NE(r.out.find("simulation ended normally"), std::string::npos);
}

TEST(LongTerm, MultiLayerSoilMeetsHalfTheDemandAtHalfItsFieldCapacity) {
  // layered.prj: soil type 7 holds 0.15 against a field capacity of 0.30,
  // so the Deardorff factor is 1/2 in both accounting layers.
  temp_dir dir;
  const e2e_result r = run_long_term(dir, {"layered.prj"});
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("2000/6/1  8:00 PET cm/h 0.0294 AET cm/h 0.0147 "), std::string::npos);
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NE(summary.find("Overall mass balance error =                              0.000000 percent"),
            std::string::npos);
  EXPECT_NE(summary.find("Simple soil moisture mass balance =                        0.000000 percent"),
            std::string::npos);
}

// A soil that keeps its water between events keeps the surface's too: the
// wetland starts the run at its initial depth (the first event's 10 m3), and
// no later event start puts it back there (nor empties the other cells),
// which made water no process booked (10 m3 per event).
TEST(LongTerm, MultiLayerSoilKeepsTheSurfaceWaterOfTheLastEventAndTheBalancesClose) {
  temp_dir dir;
  const e2e_result r = run_long_term(dir, {"layered_wetland.prj"});
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  const std::string summary = read_file(dir / "summary.txt");
  for (const char* name : {"Mass balance error of surface components =", "Overall mass balance error ="}) {
    const std::size_t at = summary.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << summary;
    const double error = std::stod(summary.substr(at + std::string(name).size()));
    EXPECT_LT(std::fabs(error), 1e-4) << name << "\n" << summary;
  }
  EXPECT_EQ(summary.find("m3 created"), std::string::npos) << summary;
  const std::string wetland_start = "initial volume of overland flow:           10.0";
  const std::size_t first = summary.find(wetland_start);
  ASSERT_NE(first, std::string::npos) << summary;
  EXPECT_EQ(summary.find(wetland_start, first + 1), std::string::npos) << summary;
}

// The basin-averaged soil water content of every event is the mean content
// the soil holds at its surface, as evap_out's avg_theta gives it each hour:
// between the residual content and the porosity (0.45), the storm of the
// first event wetting the soil it started with, for the redistribution and
// the multi-layer methods alike.
TEST(LongTerm, BasinAveragedSoilWaterFollowsTheSoil) {
  for (const char* project : {"long_term.prj", "layered.prj"}) {
    temp_dir dir;
    const e2e_result r = run_long_term(dir, {project});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");
    const std::regex line(R"(basin-averaged soil water content: +([0-9.]+) percent)");
    std::vector<double> values;
    for (auto m = std::sregex_iterator(s.begin(), s.end(), line); m != std::sregex_iterator(); ++m)
      values.push_back(std::stod((*m)[1].str()));
    ASSERT_EQ(values.size(), 4u) << project << "\n" << s;  // initial and final of two events
    for (double v : values) {
      EXPECT_GT(v, 5.0) << project;
      EXPECT_LE(v, 45.0) << project;
    }
    EXPECT_GT(values[1], values[0] + 5.0) << project;
  }
}

TEST(LongTerm, AGivenStartDatePassesOverTheEarlierWeatherHours) {
  // Starting at 10:00 the first weather hour used is 10:00 (71 F).
  temp_dir dir;
  const e2e_result r = run_long_term(dir, {"long_term.prj"}, "LATITUDE",
                                     "LATITUDE            40.0\nSTART_DATE 2000 6 1\nSTART_TIME 10 0");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string evap = read_file(dir / "evap_out");
  const std::size_t first = evap.find('\n') + 1;
  EXPECT_EQ(evap.substr(first, evap.find('\n', first) - first),
            "2000/6/1  10:00     0.150000     0.000000     0.000000     0.000000     0.000000     0.000000"
            "    21.666667    0.150000       0.150000");
}

TEST(LongTerm, SamsonHourTwentyFourOfALeapYearStartsOnTheTwentyNinth) {
  temp_dir dir;
  const e2e_result r = run_long_term(dir, {"samson_leap.prj"});
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("1996/2/29  0:00 PET cm/h"), std::string::npos);
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NE(summary.find("TORVA used NCDC/SAMSON hydrometeorological data from the PHOENIX station\n"
                         "Hydrometeorology data began on: 02/29/1996 at  0:00\n"
                         "and ended on:                   02/29/1996 at  7:00\n"),
            std::string::npos);
}

TEST(LongTerm, ABatchOfTwoRunsGivesIdenticalPrefixedOutputs) {
  temp_dir dir;
  const e2e_result r = run_long_term(dir, {"-b2", "long_term.prj"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* f : {"evap_out", "summary.txt", "outlet.hyd"}) {
    const std::string a = read_file(dir / (std::string("0000_") + f));
    EXPECT_FALSE(a.empty()) << f;
    EXPECT_EQ(a, read_file(dir / (std::string("0001_") + f))) << f;
  }
}

TEST(LongTerm, OneAndFourThreadsWriteTheSameFiles) {
  for (const char* project : {"long_term.prj", "penman.prj"}) {
    temp_dir one, four;
    ASSERT_EQ(run_long_term(one, {project}, "", "", "1").status, 0) << project;
    ASSERT_EQ(run_long_term(four, {project}, "", "", "4").status, 0) << project;
    for (const char* f : {"evap_out", "summary.txt", "outlet.hyd"})
      EXPECT_EQ(read_file(one / f), read_file(four / f)) << project << " " << f;
  }
}

// A weather file the count pass refuses stops the run at set-up with its
// block of lines naming the file.
struct refused_weather {
  const char* name;
  const char* file;  // under tests/data/weather
  const char* card;
  std::vector<std::string> lines;
};

class RefusedWeather : public ::testing::TestWithParam<refused_weather> {};

TEST_P(RefusedWeather, StopsAtSetUpNamingFileAndLine) {
  const refused_weather& w = GetParam();
  temp_dir dir;
  fs::copy_file(weather + w.file, dir / "bad_weather.txt");
  const e2e_result r = run_long_term(dir, {"long_term.prj"}, "HMET_ZUB", std::string(w.card) + " bad_weather.txt");
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  for (const std::string& l : w.lines) EXPECT_NE(r.out.find(l), std::string::npos) << l;
  EXPECT_NE(r.out.find("bad_weather.txt"), std::string::npos);
  EXPECT_EQ(r.out.find("Running...."), std::string::npos);
  EXPECT_EQ(r.out.find("elapsed time"), std::string::npos);
}

const refused_weather refused_weathers[] = {
    {"zub_short_line", "zub_short_line.txt", "HMET_ZUB",
     {"Error: Problem encountered in hmet_ZUB file, line 2, near parameter 11\n\n",
      "Make sure your file is in the correct format, including making sure\n",
      "Yr  Mo  Day Hr  Press. RelHumidity SkyCover WindSpeed Temp DirectRad GlobalRad\n"}},
    {"ncdc_humidity_day_missing", "ncdc_rhum_missing.txt", "HMET_SURFAWAYS",
     {"DRAD GRAD PRES RHUM TMPD TSKC WIND\n", " 1  2  2  1  2  2  2\n",
      "There is an error in the Surface Airways hydrometeorology\n",
      "days of rel. humidity data than temperature data.  Rel. hum.\n"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, RefusedWeather, ::testing::ValuesIn(refused_weathers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
