// The weather file readers: count pass dates, unit conversions, the repair
// of missing values, SAMSON's hour 24, the NCDC day assembly, and the
// refusals of bad files.
#include <gtest/gtest.h>

#include <string>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "weather/hmet_files.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

const std::string weather_dir = std::string(TORVA_TEST_DATA) + "/weather/";

// Constructing one runs the count pass at once, with its console output captured in `printed`; the
// tests then call next() for one hour at a time. Reader state lives in `w` and `r`, so both passes
// must use the same object.
struct weather_file {
  file_handle file;
  hmet_weather w;
  hmet_reader r;
  hmet_format format;
  int count_result = 0;
  std::string printed;

  weather_file(const std::string& path, hmet_format f) : format(f) {
    // The error record is global, so an error left by an earlier test would otherwise show up in
    // this one's checks.
    error_record.clear();
    EXPECT_TRUE(open_file_handle(file, path, "r")) << path;
    stdout_capture out;
    // Counter value 1 asks read_hmet for the count pass; larger values read hours.
    count_result = read_hmet(file, 1, format, w, r, false);
    printed = out.finish();
    // The count pass was call 1, so the first next() has to go in as call 2.
    w.hmet_counter = 2;
  }
  // On success the result depends on the format: the tests expect 11 for ZUB, 1 for SAMSON and 0
  // for NCDC. All three give -1 once the records run out.
  int next() { return read_hmet(file, w.hmet_counter++, format, w, r, false); }
};

// A count pass refused: its message, the file's name, code 4000 stored.
void expect_refused(const weather_file& f, const std::string& message, const char* file_name) {
  EXPECT_NE(f.printed.find(message), std::string::npos) << f.printed;
  EXPECT_NE(f.printed.find(file_name), std::string::npos);
  EXPECT_EQ(error_record.code, own_message_code);
  // Leaves the global record empty for whatever runs next.
  error_record.clear();
}

void expect_date(const hmet_weather& w, int y, int m, int d, int h) {
  EXPECT_EQ(w.hmet_year, y);
  EXPECT_EQ(w.hmet_month, m);
  EXPECT_EQ(w.hmet_day, d);
  EXPECT_EQ(w.hmet_hour, h);
}

TEST(HmetZub, ConvertsUnitsAndRepairsMissingValuesFromTheirStores) {
  weather_file z(weather_dir + "zub_missing.txt", hmet_format::zub);
  ASSERT_EQ(z.count_result, 0);
  EXPECT_NE(z.printed.find("End of hmet_ZUB file encountered after 3 lines\n"), std::string::npos);
  EXPECT_EQ(z.w.hmet_num_records, 3);
  // After the count pass the date fields hold the first record's date and the end fields the last
  // record's.
  expect_date(z.w, 96, 1, 1, 1);
  EXPECT_EQ(z.w.hmet_end_day, 2);
  EXPECT_EQ(z.w.hmet_end_hour, 1);

  ASSERT_EQ(z.next(), 11);
  EXPECT_NEAR(z.w.air_pressure, 1013.25, 1e-9);
  EXPECT_NEAR(z.w.air_temp, 10.0, 1e-12);
  // 10 knots at 0.514444 m/s per knot.
  EXPECT_NEAR(z.w.wind_speed, 5.14444, 1e-12);
  EXPECT_NEAR(z.w.cloud_cover, 0.5, 1e-12);
  EXPECT_EQ(z.w.hmet_repaired, 0);

  // A temperature missing at an hour never seen reads 0 F.
  ASSERT_EQ(z.next(), 11);
  EXPECT_NEAR(z.w.air_temp, -17.7777777777, 1e-6);
  EXPECT_EQ(z.w.hmet_repaired, 1);

  // Every value missing: the per-hour stores of hour 1, the last single values.
  ASSERT_EQ(z.next(), 11);
  expect_date(z.w, 96, 1, 2, 1);
  // The counter runs on across hours: 1 from the record before plus the 7 values missing here.
  EXPECT_EQ(z.w.hmet_repaired, 8);
  EXPECT_NEAR(z.w.air_temp, 10.0, 1e-12);
  EXPECT_EQ(z.w.rel_humidity, 80.0);
  EXPECT_EQ(z.w.direct_rad, 100.0);
  EXPECT_EQ(z.w.global_rad, 200.0);
  // Pressure, sky and wind come from the record just before, not from hour 1, whose pressure was
  // 1013.25. Temperature above is the opposite case: it returns to the 10 C of hour 1.
  EXPECT_NEAR(z.w.air_pressure, 30.0 * 1013.25 / 29.92, 1e-9);
  EXPECT_NEAR(z.w.cloud_cover, 0.3, 1e-12);
  EXPECT_NEAR(z.w.wind_speed, 4 * 0.514444, 1e-12);

  EXPECT_EQ(z.next(), -1);
}

// A bad file's text with the line and the column, both counted from 1, that the refusal must name.
struct zub_fault {
  const char* text;
  int line, parameter;
};

TEST(HmetZub, CountPassRefusesABadRecordNamingLineAndParameter) {
  // The parameter number follows the eleven columns from year to global radiation. Ten values
  // therefore fail at 11, the first one absent, and 80.5 in the humidity column fails at 6.
  const zub_fault faults[] = {
      {"96 1 1 1 29.92 80 5 10 50 100.0\n", 1, 11},                              // ten values
      {"96 1 1 1 29.92 80 5 10 50 1 2\n96 1 1 2 29.92 80.5 5 10 50 1 2\n", 2, 6},  // a float in an int column
      {"96 1 1 1 29.92 80 5 10 50 1 2x\n", 1, 11},                              // text after a number
      {"96 1 1 25 29.92 80 5 10 50 1 2\n", 1, 4},                                // hour beyond 24
      {"96 13 1 1 29.92 80 5 10 50 1 2\n", 1, 2},
  };
  temp_dir dir;
  for (const zub_fault& f : faults) {
    write_file(dir / "bad.zub", f.text);
    weather_file z((dir / "bad.zub").string(), hmet_format::zub);
    EXPECT_EQ(z.count_result, -1) << f.text;
    // The column legend is printed along with the error.
    EXPECT_NE(z.printed.find("Yr  Mo  Day Hr  Press. RelHumidity SkyCover WindSpeed Temp DirectRad GlobalRad\n"),
              std::string::npos);
    // Stored for the driver to report after the set-up step.
    expect_refused(z,
                   "Error: Problem encountered in hmet_ZUB file, line " + std::to_string(f.line) +
                       ", near parameter " + std::to_string(f.parameter) + "\n\n",
                   "bad.zub");
  }
}

TEST(HmetSamson, HourTwentyFourRollsIntoTheNextDayAcrossLeapYearsAndYearEnd) {
  weather_file s(weather_dir + "samson_hour24.txt", hmet_format::samson);
  ASSERT_EQ(s.count_result, 0);
  EXPECT_EQ(s.w.station_name, "PHOENIX              A");
  // The header's degrees and minutes become decimal degrees: 33 + 26/60 = 33.4333.
  EXPECT_NEAR(s.w.station_lat, 33 + 26 / 60.0, 1e-12);
  EXPECT_NEAR(s.w.station_lon, 112 + 1 / 60.0, 1e-12);
  EXPECT_EQ(s.w.hmet_num_records, 4);
  expect_date(s.w, 1996, 2, 28, 23);
  // The end date is rolled over too: hour 24 of 31 December 1999 is stored as hour 0 of 1 January
  // 2000.
  EXPECT_EQ(s.w.hmet_end_year, 2000);
  EXPECT_EQ(s.w.hmet_end_month, 1);
  EXPECT_EQ(s.w.hmet_end_day, 1);
  EXPECT_EQ(s.w.hmet_end_hour, 0);

  ASSERT_EQ(s.next(), 1);
  EXPECT_NEAR(s.w.air_temp, 12.5, 1e-12);
  EXPECT_EQ(s.w.air_pressure, 980.0);
  EXPECT_NEAR(s.w.wind_speed, 3.1, 1e-12);

  // 1996 is a leap year; every value but the radiations is missing here.
  ASSERT_EQ(s.next(), 1);
  expect_date(s.w, 1996, 2, 29, 0);
  // Seven values less the two radiations leaves five repairs.
  EXPECT_EQ(s.w.hmet_repaired, 5);
  EXPECT_EQ(s.w.cloud_cover, 5.0);
  EXPECT_EQ(s.w.air_temp, 0.0);  // hour 24 has no earlier value
  // Pressure and wind keep the values of the hour before, whatever its clock hour, while
  // temperature is looked up by hour.
  EXPECT_EQ(s.w.air_pressure, 980.0);
  EXPECT_NEAR(s.w.wind_speed, 3.1, 1e-12);

  ASSERT_EQ(s.next(), 1);
  // 1997 has no 29 February, so hour 24 of the 28th lands on 1 March.
  expect_date(s.w, 1997, 3, 1, 0);
  // Five repairs from the hour before plus three here.
  EXPECT_EQ(s.w.hmet_repaired, 8);  // both radiations and the wind
  EXPECT_NEAR(s.w.air_temp, 8.0, 1e-12);

  // The last line has no line end.
  ASSERT_EQ(s.next(), 1);
  expect_date(s.w, 2000, 1, 1, 0);
  EXPECT_EQ(s.w.direct_rad, 10.0);
  EXPECT_EQ(s.w.global_rad, 20.0);
  EXPECT_EQ(s.next(), -1);
}

TEST(HmetSamson, ALineWithoutADateIsRefusedNamingTheLine) {
  temp_dir dir;
  write_file(dir / "bad.sam", "~header\n~columns\n 96  2 28 23\n xx\n");
  weather_file s((dir / "bad.sam").string(), hmet_format::samson);
  EXPECT_EQ(s.count_result, -1);
  expect_refused(s, "columns 2-12 of line 4", "bad.sam");
}

TEST(HmetNcdc, HandsOutOneHourPerCallAndAssemblesTheNextDayAtSlotZero) {
  weather_file n(weather_dir + "ncdc_two_days.txt", hmet_format::ncdc);
  ASSERT_EQ(n.count_result, 0);
  EXPECT_NE(n.printed.find("End of hmet_NCDC file encountered after 13 lines\n"), std::string::npos);
  // Days found per element. Each line holds one element for one day, so 1 + 6 x 2 gives the 13
  // lines reported above.
  EXPECT_NE(n.printed.find("DRAD GRAD PRES RHUM TMPD TSKC WIND\n 1  2  2  2  2  2  2\n"), std::string::npos)
      << n.printed;
  EXPECT_EQ(n.w.hmet_num_records, 48);
  expect_date(n.w, 2000, 12, 30, 0);
  EXPECT_EQ(n.w.hmet_end_day, 31);

  for (int h = 0; h < 24; ++h) {
    ASSERT_EQ(n.next(), 0);
    expect_date(n.w, 2000, 12, 30, h);
    // h x 5/9 C is what 32 + h F converts to, so each slot has its own temperature and a shifted
    // slot would fail.
    EXPECT_NEAR(n.w.air_temp, h * 0.5555555555555556, 1e-12);
    EXPECT_EQ(n.w.rel_humidity, 50.0 + h);
    EXPECT_EQ(n.w.direct_rad, h == 11 ? 500.0 : 0.0);
    EXPECT_EQ(n.w.global_rad, h == 11 ? 600.0 : 0.0);
  }
  EXPECT_NEAR(n.w.air_pressure, 1013.25, 0.01);
  EXPECT_EQ(n.w.cloud_cover, 8.0);
  EXPECT_NEAR(n.w.wind_speed, 10 * 0.514444, 1e-12);
  EXPECT_EQ(n.w.hmet_repaired, 0);

  // Day 31: no DR line; temperature of slot 0, pressure, sky and wind missing.
  ASSERT_EQ(n.next(), 0);
  expect_date(n.w, 2000, 12, 31, 0);
  EXPECT_EQ(n.w.direct_rad, 0.0);
  // The repair takes slot 0 of the day before, which was 0 C, and not the latest temperature, that
  // of hour 23.
  EXPECT_NEAR(n.w.air_temp, 0.0, 1e-12);
  EXPECT_NEAR(n.w.air_pressure, 1013.25, 0.01);
  EXPECT_EQ(n.w.cloud_cover, 8.0);
  EXPECT_NEAR(n.w.wind_speed, 10 * 0.514444, 1e-12);
  // Temperature, pressure, sky and wind. The absent direct radiation line reads as 0 and is not
  // counted as a repair.
  EXPECT_EQ(n.w.hmet_repaired, 4);
  for (int h = 1; h < 24; ++h) ASSERT_EQ(n.next(), 0);
  EXPECT_EQ(n.w.hmet_hour, 23);
  EXPECT_NEAR(n.w.air_temp, 10.0, 1e-12);
  // In the other 23 hours only pressure, sky and wind are missing, so the total is 4 + 69 = 73.
  EXPECT_EQ(n.w.hmet_repaired, 4 + 23 * 3);
  EXPECT_EQ(n.next(), -1);
}

// One NCDC line: element, date and hourly values (all `value`) in their columns.
std::string ncdc_line(const char* element, int day, int values, int value = 50) {
  std::string line = "72278023183";
  line += element;
  char head[32];
  std::snprintf(head, sizeof head, "  200001  %02d%03d", day, values);
  line += head;
  for (int k = 1; k <= values; ++k) {
    char group[32];
    // Each group is 12 characters wide and the part before the groups 30, so 24 values make a line
    // of 318 characters before its line end.
    std::snprintf(group, sizeof group, "%02d00 %5d  ", k, value);
    line += group;
  }
  return line + "\n";
}

TEST(HmetNcdc, CountPassStopsAtARepeatedElementAndRefusesUnequalDays) {
  temp_dir dir;
  struct ncdc_case {
    std::string text;
    int result;
    const char* expected;
  };
  // One complete day of the four elements whose day counts are compared below; it has no radiation
  // or pressure lines.
  const std::string day1 = ncdc_line("RHUM", 1, 24) + ncdc_line("TMPD", 1, 24) + ncdc_line("TSKC", 1, 24, 5) +
                           ncdc_line("WIND", 1, 24);
  // In the first case WIND directly follows WIND, so counting ends after 4 lines and the later
  // TMPD line does not matter. The next three give temperature a second day while humidity, then
  // sky, then wind still has one. The last has 66 values, a line of 822 characters.
  const ncdc_case cases[] = {
      {day1 + ncdc_line("WIND", 2, 24) + ncdc_line("TMPD", 2, 24), 0,
       "End of hmet_NCDC file encountered after 4 lines\n"},
      {day1 + ncdc_line("TMPD", 2, 24), -1, "days of rel. humidity data than temperature data.  Rel. hum.\n"},
      {day1 + ncdc_line("RHUM", 2, 24) + ncdc_line("TMPD", 2, 24), -1,
       "of cloud cover data than temperature data.  Clouds data is\n"},
      {day1 + ncdc_line("RHUM", 2, 24) + ncdc_line("TMPD", 2, 24) + ncdc_line("TSKC", 2, 24, 5), -1,
       "wind data than temperature data.  Wind speed data is\n"},
      {day1 + ncdc_line("TMPD", 2, 66), -1, "Line too long in hmet_NCDC input file.  Program exiting\n"
                                           "  (File: "},
  };
  for (const ncdc_case& c : cases) {
    write_file(dir / "ncdc.txt", c.text);
    weather_file n((dir / "ncdc.txt").string(), hmet_format::ncdc);
    EXPECT_EQ(n.count_result, c.result);
    EXPECT_NE(n.printed.find(c.expected), std::string::npos) << n.printed;
    if (c.result == -1) {
      EXPECT_NE(n.printed.find("ncdc.txt"), std::string::npos);
      EXPECT_EQ(error_record.stop, 1);
    }
    error_record.clear();
  }
}

TEST(HmetFiles, AFileWithoutRecordsIsRefused) {
  temp_dir dir;
  // Blank lines do not count as records, and all three formats must refuse with the same message.
  write_file(dir / "empty.txt", "\n\n");
  for (hmet_format f : {hmet_format::zub, hmet_format::samson, hmet_format::ncdc}) {
    weather_file e((dir / "empty.txt").string(), f);
    EXPECT_EQ(e.count_result, -1);
    EXPECT_NE(e.printed.find("holds no weather record"), std::string::npos) << e.printed;
    error_record.clear();
  }
}

}  // namespace
