// The precipitation set-up scan: hour 24 of the weather dates, the RUX event
// list, and the pass over the event file that counts events and records
// their starts.
#include <gtest/gtest.h>

#include <memory>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "run/rainfall_verbs.h"
#include "surface/precip_event.h"
#include "surface/precip_setup.h"
#include "surface/surface_steps.h"
#include "weather/hmet_files.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Both arrays run year, month, day, hour; out is what the date in the same row must become.
struct roll_case {
  int in[4];
  int out[4];
};

TEST(PrecipSetup, HourTwentyFourBecomesHourZeroOfTheNextDay) {
  // The rows cross a year end, a leap February (28 to 29 in 2000), a common February (28 to 1
  // March in 2001) and a 30-day month. The hour 23 row must come back unchanged.
  const roll_case cases[] = {
      {{1999, 12, 31, 24}, {2000, 1, 1, 0}},
      {{2000, 2, 28, 24}, {2000, 2, 29, 0}},
      {{2001, 2, 28, 24}, {2001, 3, 1, 0}},
      {{2000, 4, 30, 24}, {2000, 5, 1, 0}},
      {{2000, 4, 29, 24}, {2000, 4, 30, 0}},
      {{2000, 4, 30, 23}, {2000, 4, 30, 23}},
  };
  for (const roll_case& c : cases) {
    // roll_hour_24 changes its arguments in place, so it works on copies and c.in keeps the input
    // for the failure message.
    int y = c.in[0], m = c.in[1], d = c.in[2], h = c.in[3];
    roll_hour_24(y, m, d, h);
    EXPECT_EQ(y, c.out[0]);
    EXPECT_EQ(m, c.out[1]);
    EXPECT_EQ(d, c.out[2]);
    EXPECT_EQ(h, c.out[3]) << c.in[0] << "-" << c.in[1] << "-" << c.in[2];
  }
}

TEST(PrecipSetup, RuxSummaryListsEveryEventStart) {
  const double starts[2] = {julian_date(2000, 6, 1, 0, 0, 0.0), julian_date(2001, 12, 31, 23, 45, 0.0)};
  // The count stands on a line of its own, then one line per start with month, day, hour and
  // minute right-aligned to two places. 23:45 on 31 December must survive the trip through a
  // Julian date without slipping a minute or a year.
  EXPECT_EQ(rux_summary_text(starts, 2), "2\n2000  6  1  0  0\n2001 12 31 23 45\n");
  EXPECT_EQ(rux_summary_text(starts, 0), "0\n");
}

// Builds one complete event on the given day of June 2000 with records at 6:00 and 7:00. NRPDS 2
// must agree with the two record lines, so a change to one needs the other. Joined texts make a
// file of several events.
std::string event_text(int day, const char* kind = "GAGES") {
  return format_text("EVENT day %d\nNRGAG 1\nNRPDS 2\nCOORD 0 0\n%s 2000 6 %d 6 0 0\n%s 2000 6 %d 7 0 1\n", day, kind,
                       day, kind, day);
}

class PrecipScan : public ::testing::Test {
 protected:
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();
  std::string out;

  // error_record is shared beyond the fixture, so it is cleared at both ends: a stop left by a
  // refused file would otherwise show up in the next test.
  void SetUp() override { error_record.clear(); }
  void TearDown() override { error_record.clear(); }
  // A long-term run reads its weather file first: two hours of 1 June
  // 2000, its end-of-file notice silenced.
  void give_weather() {
    // The check for an open file lets one test call scan repeatedly without opening the weather
    // file again.
    if (!ms->long_term || ms->hmet_file.is_open()) return;
    // The records stand at 1 June hour 0 and 30 June hour 23, so event days 1, 3 and 5 lie between
    // them.
    write_file(dir / "weather.txt", "2000 6 1 0 29.92 50 0 5 60 0 0\n2000 6 30 23 29.92 50 0 5 60 0 0\n");
    ASSERT_TRUE(open_file_handle(ms->hmet_file, (dir / "weather.txt").string(), "r"));
    ms->project.hmet_zub_on = 1;
    ms->super_quiet = 1;
  }
  // Set long_term, quiet and the RUX fields before calling this, since the scan reads them.
  // ASSERT_TRUE returns from the function it stands in, which is why the helpers return void.
  void scan(const std::string& text) {
    give_weather();
    write_file(dir / "rain.txt", text);
    ASSERT_TRUE(open_file_handle(ms->precip_file_file, (dir / "rain.txt").string(), "r"));
    ms->precip.precip_file = "rain.txt";
    ms->precip_from_file = 1;
    // Capture starts only after the files are ready, so out holds just what init_precip_events
    // prints.
    stdout_capture cap;
    init_precip_events(*ms);
    out = cap.finish();
  }
};

TEST_F(PrecipScan, EventRunSimulatesTheFirstOfTwoEvents) {
  scan(event_text(1) + event_text(3));
  EXPECT_EQ(out,
            "End of precipitation input file reached.\n"
            "Precip. file contains 2 events, simulating first event only (without the LONG_TERM card).\n");
  EXPECT_EQ(error_record.stop, 0);
  // num_events is cut to 1, yet the start of the second event stays recorded, as the checks below
  // show.
  EXPECT_EQ(ms->num_events, 1);
  EXPECT_DOUBLE_EQ(ms->event_start_times[0], julian_date(2000, 6, 1, 6, 0, 0.0));
  EXPECT_DOUBLE_EQ(ms->event_start_times[1], julian_date(2000, 6, 3, 6, 0, 0.0));
  EXPECT_EQ(ms->precip_in.first_record_date[2], 3);  // the last event scanned
  EXPECT_EQ(ms->event_number, 0);
  // The file is rewound: the time loop reads the first event again.
  int m = 0;
  ASSERT_EQ(parse_precip_event(ms->precip_file_file, ms->precip_in, ms->precip_dates, m), precip_event_read);
  EXPECT_EQ(ms->precip_dates[1].day, 1);
}

TEST_F(PrecipScan, LongTermRunSimulatesEveryEvent) {
  ms->long_term = 1;
  scan(event_text(1) + event_text(3) + event_text(5));
  EXPECT_EQ(out, "End of precipitation input file reached.\nPrecip. file contains 3 events\n");
  EXPECT_EQ(ms->num_events, 3);
}

// A file without a readable event is a format error of the set-up: the run
// would have no rain and no event to end. A file of words other than an
// EVENT card is refused at its first word.
TEST_F(PrecipScan, FileWithoutEventsStops) {
  const char* texts[] = {"", "\n\n", "nothing\n", "NRGAG 1\nNRPDS 2\nCOORD 0 0\nGAGES 2000 6 1 6 0 0\n"};
  for (const int long_term : {0, 1}) {
    for (const char* text : texts) {
      // SetUp runs once per test, not per pass, so each pass resets the error record, the count
      // and the rain file handle itself.
      error_record.clear();
      ms->long_term = long_term;
      ms->num_events = 0;
      close_file_handle(ms->precip_file_file);
      scan(text);
      // npos means the text is empty or newlines only.
      if (std::string(text).find_first_not_of('\n') == std::string::npos) {
        EXPECT_NE(out.find("Data was not correctly read from the rainfall input file.\n"), std::string::npos) << out;
        EXPECT_NE(out.find("rain.txt holds no event: an event begins with an EVENT card"), std::string::npos) << out;
      } else {
        EXPECT_NE(out.find("rain.txt, line 1: \""), std::string::npos) << out;
        EXPECT_NE(out.find("\" stands where the file's first event must begin with its EVENT card.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(error_record.stop, 1) << text;
        continue;
      }
      EXPECT_EQ(out.find("Precip. file contains"), std::string::npos) << out;
      EXPECT_EQ(error_record.stop, 1) << text;
      EXPECT_EQ(error_record.code, 0) << "the code is reported at once";
      EXPECT_EQ(ms->num_events, 0);
    }
  }
}

TEST_F(PrecipScan, QuietRunNamesTheFileAndSkipsTheCount) {
  ms->quiet = 1;
  scan(event_text(1));
  EXPECT_EQ(out, "using precipitation data from file: rain.txt\n");
  EXPECT_EQ(ms->num_events, 1);
}

// A refused file prints its refusal, not a count of the events read before
// the fault: the run takes none of them.
TEST_F(PrecipScan, FormatErrorEndsTheScanAndStops) {
  ms->long_term = 1;
  // The middle event steps back from 6:00 to 5:00. The valid events on either side must not rescue
  // the file: num_events ends at 0 though the first one was read.
  scan(event_text(1) + "EVENT bad\nNRGAG 1\nNRPDS 2\nCOORD 0 0\nGAGES 2000 6 2 6 0 0\nGAGES 2000 6 2 5 0 1\n" +
       event_text(3));
  EXPECT_NE(out.find("Which is earlier than the date/time on the previous line:  2000/6/2 6:00\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Precip. file contains"), std::string::npos) << out;
  EXPECT_EQ(out.find("End of precipitation input file reached."), std::string::npos) << out;
  EXPECT_EQ(ms->num_events, 0);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(PrecipScan, FileEndingInsideAnEventStops) {
  // NRPDS promises two records and only one follows. The message counts the cut event as number 2
  // and places it by the start date of the event before it.
  scan(event_text(1) + "EVENT cut\nNRGAG 1\nNRPDS 2\nCOORD 0 0\nGAGES 2000 6 2 6 0 0\n");
  EXPECT_NE(out.find("Unexpected end of file in rain gage data file.\nCheck the format of the data file.\n"
                     "Program terminated.Check rain event 2, event after 2000 6 1 \n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("End of precipitation input file reached."), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(PrecipScan, MoreEventsThanTheTableHoldsAreRefused) {
  ms->long_term = 1;
  std::string text;
  // Counting from 0 through max_events writes one event more than max_events.
  for (int k = 0; k <= max_events; ++k) text += "EVENT e\nNRGAG 1\nNRPDS 1\nCOORD 0 0\nRATES 2000 1 1 0 0 1\n";
  scan(text);
  EXPECT_NE(out.find("rain.txt: it holds more than 1999 events.\n"), std::string::npos) << out.substr(0, 400);
  EXPECT_EQ(out.find("Precip. file contains"), std::string::npos) << out.substr(0, 400);
  EXPECT_EQ(ms->num_events, 0);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(PrecipScan, RuxEventBeyondTheLastStops) {
  ms->project.rux = 1;
  ms->project.rux_event_num_on = 1;
  // Event 3 is requested from a file of two, which sets failed as well as stop.
  ms->project.rux_event_num = 3;
  ms->long_term = 1;
  scan(event_text(1) + event_text(3));
  EXPECT_NE(out.find("Precip. file contains 2 events.\n\n\nRUX has requested that TORVA run event 3.\n"
                     "The precip file specified in the project file: rain.txt\n"
                     "contains only 2 events.  PROGRAM TERMINATED.\n\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(error_record.failed, 1);
}

TEST_F(PrecipScan, RuxEventEqualToTheCountRunsAsAnEventRun) {
  ms->project.rux = 1;
  ms->project.rux_event_num_on = 1;
  // The highest valid request equals the count. num_events keeps the full 2, unlike a plain event
  // run, while long_term is switched off.
  ms->project.rux_event_num = 2;
  ms->long_term = 1;
  scan(event_text(1) + event_text(3));
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(ms->num_events, 2);
  EXPECT_EQ(ms->long_term, 0);
}

TEST_F(PrecipScan, UniformRainScansNothing) {
  ms->project.rux = 1;
  ms->long_term = 1;
  // The rain file is open and holds a good event, but nothing is printed or counted; long_term is
  // still cleared.
  ms->uniform_rain = 1;
  scan(event_text(1));
  EXPECT_EQ(out, "");
  EXPECT_EQ(ms->long_term, 0);
  EXPECT_EQ(ms->num_events, 0);
}

}  // namespace
