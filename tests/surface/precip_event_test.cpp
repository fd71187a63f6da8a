// The precipitation event file: parsing every record kind, the conversion
// into interval rates, the format errors, the date check against the weather
// data and the time-loop step that loads an event.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "base/process_verbs.h"
#include "run/rainfall_verbs.h"
#include "surface/precip_event.h"
#include "surface/surface_steps.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Parses events from a file written by the test.
class PrecipParse : public ::testing::Test {
 protected:
  temp_dir dir;
  file_handle file;
  // The one record of input is shared by each parse() of a test, as is the open file. A second
  // call reads on from where the first stopped, which is how the two-event test below sees
  // event_cards reach 2.
  precip_input pin;
  // Entries are used from 1 on, so record 1 is (*dates)[1]. The date table is kept apart from pin,
  // and the conversion to rates needs both.
  std::unique_ptr<precip_date_table> dates = std::make_unique<precip_date_table>();
  int m = 0;
  std::string out;  // what the last parse printed

  // error_record is shared by the whole test program. Without clearing it on both sides, a stop
  // left by one refused file would still stand when a later test expects stop to be 0.
  void SetUp() override { error_record.clear(); }
  void TearDown() override { error_record.clear(); }

  // Line numbers in the expected messages count from the start of this text. A failed ASSERT_TRUE
  // leaves only this helper, not the test that called it, so parse() would still run afterwards.
  void open(const std::string& text) {
    write_file(dir / "rain.txt", text);
    ASSERT_TRUE(open_file_handle(file, (dir / "rain.txt").string(), "r"));
  }
  // The capture is finished before the result is returned, so a test can compare out or print it
  // beside a failed check. Output of code run after this call, such as the rate conversion, is not
  // in out.
  int parse() {
    stdout_capture cap;
    const int r = parse_precip_event(file, pin, *dates, m);
    out = cap.finish();
    return r;
  }
  // Both indices count from 1. Before convert_records_to_rates the table holds the values as read;
  // afterwards the same cells hold mm/h.
  double rate(int gauge, int interval) { return pin.gauge_values.at(gauge, interval); }
};

const std::string gauge_head = "EVENT hyetograph test\nNRGAG 2\nNRPDS 4\nCOORD 0 0 gauge one\nCOORD 100 0\n";

struct hyetograph_case {
  const char* name;
  std::string text;
};

// One hyetograph in every record kind: gauge 1 rains 10, 20 and 5 mm/h over
// three half-hour intervals, gauge 2 twice as much.
const hyetograph_case hyetographs[] = {
    {"rates", gauge_head + "RATES 2000 6 1 0 0 10 20\nRATES 2000 6 1 0 30 20 40\n"
                           "RATES 2000 6 1 1 0 5 10\nRATES 2000 6 1 1 30 0 0\n"},
    {"gages", gauge_head + "GAGES 2000 6 1 0 0 0 0\nGAGES 2000 6 1 0 30 5 10\n"
                           "GAGES 2000 6 1 1 0 10 20\nGAGES 2000 6 1 1 30 2.5 5\n"},
    {"accum", gauge_head + "ACCUM 2000 6 1 0 0 0 0\nACCUM 2000 6 1 0 30 5 10\n"
                           "ACCUM 2000 6 1 1 0 15 30\nACCUM 2000 6 1 1 30 17.5 35\n"},
    {"radar_values", gauge_head + "RADAR 2000 6 1 0 0 0 0\nRADAR 2000 6 1 0 30 10 20\n"
                                  "RADAR 2000 6 1 1 0 20 40\nRADAR 2000 6 1 1 30 5 10\n"},
    // Lower case, a title of free words, NRPDS first, values over several
    // lines, a record word that names no kind keeps the event's kind. (A
    // word before the first EVENT, or between the title and the counts, is
    // refused: see the refusals below.)
    {"free_format", "event free format NRPDS words\nNRPDS 4 nrgag 2\ncoord 0 0\ncoord 100 0\n"
                    "Accum 2000 6 1 0 0\n 0\n 0\nvalue 2000 6 1 0 30 5\n10 x 2000 6 1 1 0 15 30\n"
                    "x 2000 6 1 1 30 17.5 35\n"},
};

// Takes the file and parse helpers from PrecipParse and the text from the table, so one test body
// runs for each spelling of the hyetograph.
class Hyetograph : public PrecipParse, public ::testing::WithParamInterface<hyetograph_case> {};

// The kinds differ in which record carries an interval's rain. RATES gives the rate at the
// interval's start and RADAR at its end. GAGES gives the depth at the end: 5 mm over half an hour
// is 10 mm/h. ACCUM gives a running total: (15 - 5) mm over half an hour is 20 mm/h.
TEST_P(Hyetograph, EveryKindGivesTheSameIntervalRates) {
  open(GetParam().text);
  ASSERT_EQ(parse(), precip_event_read) << out;
  ASSERT_EQ(m, 4);
  ASSERT_EQ(pin.gauge_count, 2);
  EXPECT_DOUBLE_EQ(pin.gauge_x[2], 100.0);
  // Works in place: the record values in pin.gauge_values are replaced by interval rates, so the
  // parsed values cannot be checked after this call.
  const rate_conversion c = convert_records_to_rates(pin, *dates, m);
  EXPECT_EQ(c.bad_record, 0);
  EXPECT_EQ(c.long_intervals, 0);
  // Entry 0 is padding that lets the index match the interval number, which starts at 1.
  const double expected[4] = {0.0, 10.0, 20.0, 5.0};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(rate(1, i), expected[i], 1e-9) << "interval " << i;
    EXPECT_NEAR(rate(2, i), 2 * expected[i], 1e-9) << "interval " << i;
  }
  EXPECT_EQ(rate(1, 4), 0.0);  // the last record starts no interval
  EXPECT_EQ((*dates)[4].minute, 30);
  EXPECT_EQ(out, "");
}

// The case names become part of the test names, so googletest needs them unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Kinds, Hyetograph, ::testing::ValuesIn(hyetographs),
                         [](const auto& info) { return std::string(info.param.name); });

// The second event uses another record kind and fewer records than the first, so anything left
// over from event one would show in m, rates or gages.
TEST_F(PrecipParse, TwoEventsReadInTurnThenTheFileEnds) {
  open("EVENT one\nNRGAG 1\nNRPDS 2\nCOORD 0 0\nGAGES 99 1 1 0 0 0\nGAGES 99 1 1 1 0 4\n"
       "EVENT two\nNRGAG 1\nNRPDS 1\nCOORD 5 5\nRATES 5 2 3 4 5 7\n");
  ASSERT_EQ(parse(), precip_event_read);
  // Years written with one or two digits count from 1900: 99 is read as 1999 here, and 5 as 1905
  // in the second event.
  EXPECT_EQ((*dates)[1].year, 1999);
  // The title is the rest of the EVENT line as it stands, with its leading space and its newline.
  EXPECT_EQ(pin.event_title, " one\n");
  ASSERT_EQ(parse(), precip_event_read);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(pin.rates, 1);
  // The first event set this flag. It has to be cleared for the second, since two kinds in one
  // event are refused.
  EXPECT_EQ(pin.gages, 0);
  const precip_stamp& d = (*dates)[1];
  EXPECT_EQ(d.year, 1905);
  // Packs four fields into one number, each in its own decimal place: month 2, day 3, hour 4 and
  // minute 5 give 2345, so swapped fields would show.
  EXPECT_EQ(d.month * 1000 + d.day * 100 + d.hour * 10 + d.minute, 2345);
  EXPECT_EQ(pin.event_cards, 2);
  // End of file before a further EVENT card is no error.
  EXPECT_EQ(parse(), precip_no_event);
  EXPECT_EQ(error_record.stop, 0);
  EXPECT_EQ(out, "");
}

// Hour 24 closes a day: the interval from 23:00 to 24:00 is one hour long.
TEST_F(PrecipParse, HourTwentyFourClosesTheDay) {
  // 29 February 24:00 is the same moment as 1 March 0:00. The 6 mm fall over one hour, giving 6
  // mm/h, and the 1 mm up to 0:30 falls over half an hour, giving 2 mm/h. The leap day also makes
  // the date arithmetic cross a month's end.
  open("EVENT late\nNRGAG 1\nNRPDS 3\nCOORD 0 0\nGAGES 2000 2 29 23 0 0\nGAGES 2000 2 29 24 0 6\n"
       "GAGES 2000 3 1 0 30 1\n");
  ASSERT_EQ(parse(), precip_event_read) << out;
  convert_records_to_rates(pin, *dates, m);
  EXPECT_DOUBLE_EQ(rate(1, 1), 6.0);
  EXPECT_DOUBLE_EQ(rate(1, 2), 2.0);
}

TEST_F(PrecipParse, AccumEqualValuesGiveRateZero) {
  // A total that stays level is accepted; only a falling one is refused. The hourly differences
  // are 3 - 3 = 0 mm and 5 - 3 = 2 mm, hence rates of 0 and 2 mm/h.
  open("EVENT flat\nNRGAG 1\nNRPDS 3\nCOORD 0 0\nACCUM 2000 1 1 0 0 3\nACCUM 2000 1 1 1 0 3\nACCUM 2000 1 1 2 0 5\n");
  ASSERT_EQ(parse(), precip_event_read);
  convert_records_to_rates(pin, *dates, m);
  EXPECT_DOUBLE_EQ(rate(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(rate(1, 2), 2.0);
}

TEST_F(PrecipParse, RadarGridFilesNameOneFilePerRecord) {
  // Three spellings of a file name: followed by further words, which are dropped; on the line
  // after its date; and in quotes, which are removed while the space inside is kept. FILES is
  // matched whatever its case.
  open("EVENT radar\nNRGAG Files\nNRPDS 3\nRADAR 2000 1 1 0 0 grid_1.asc extra words\n"
       "RADAR 2000 1 1 0 15\n   \"grid 2.asc\"\nRADAR 2000 1 1 0 30 grid_3.asc\n");
  ASSERT_EQ(parse(), precip_event_read) << out;
  EXPECT_EQ(pin.radar_kind, radar_files);
  // FILES stands in place of a gauge count, and the event then counts as having one gauge.
  EXPECT_EQ(pin.gauge_count, 1);
  // Stops the test before the indexing below could run past the end. File names count from 0,
  // unlike the dates: record 1's name is entry 0 and its date is entry 1.
  ASSERT_GE(pin.radar_filenames.size(), 3u);
  EXPECT_EQ(pin.radar_filenames[0], "grid_1.asc");
  EXPECT_EQ(pin.radar_filenames[1], "grid 2.asc");
  EXPECT_EQ(pin.radar_filenames[2], "grid_3.asc");
  EXPECT_EQ((*dates)[3].minute, 30);
}

TEST_F(PrecipParse, FileEndingInsideTheRecordsIsCutShort) {
  // The file ends in the third of four records, after its hour. The printed date mixes two
  // records: hour 1 comes from the cut record, while minute 30 is still that of record 2.
  open(gauge_head + "RATES 2000 6 1 0 0 10 20\nRATES 2000 6 1 0 30 20 40\nRATES 2000 6 1 1");
  EXPECT_EQ(parse(), precip_file_cut_short);
  EXPECT_NE(out.find("\n last year 2000 last month 6 last day 1 last hour 1 last minute 30 \n"), std::string::npos)
      << out;
  EXPECT_EQ(error_record.stop, 0);  // the caller reports
}

// A value that is no number is refused where it stands; the end of the file
// inside the values is a file cut short, named with its line.
TEST_F(PrecipParse, UnreadableGaugeValueIsRefusedNamingItsLine) {
  open(gauge_head + "RATES 2000 6 1 0 0 10 abc\n");
  EXPECT_EQ(parse(), precip_no_event);
  EXPECT_NE(out.find("rain.txt, line 6: the value of gauge 2 in record 1, \"abc\", is not a number.\n"),
            std::string::npos)
      << out;
  // precip_no_event is also what a normal end of file returns, so stop is what tells a refusal
  // from a file with no more events.
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(PrecipParse, FileEndingInsideTheValuesNamesTheRecord) {
  open(gauge_head + "RATES 2000 6 1 0 0 10\n");
  EXPECT_EQ(parse(), precip_file_cut_short);
  EXPECT_NE(out.find("rain.txt, line 7: the file ends inside record 1, before the value of gauge 2.\n"),
            std::string::npos)
      << out;
}

// Format errors: each prints its block, stores the own-message code and reports it.
struct format_error_case {
  const char* name;
  std::string text;
  // Pieces that must each occur somewhere in the output. Their order and the text between them are
  // not checked.
  std::vector<std::string> printed;
};

// Each word is followed by a space and there is no newline, so the words stay on one line.
std::string many_words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "w ";
  return s;
}

const std::string one_gauge = "EVENT storm A\nNRGAG 1\nNRPDS 3\nCOORD 0 0\n";

// Several limits are tried just past their edge: 100000 records against 99999, 2002 radar records
// against 2001, a name of 151 characters against 150. The 5000 by 5000 table is exactly 25000000
// values, so it passes the value limit and is refused for the file's size: after the NRPDS number
// only a newline, "COORD 0 0" and another newline remain, 11 characters.
const format_error_case format_errors[] = {
    {"record_earlier_than_previous",
     one_gauge + "GAGES 2000 6 1 1 0 0\nGAGES 2000 6 1 0 59 1\nGAGES 2000 6 1 2 0 1\n",
     {"EVENT titled:\n  storm A\n\n",
      "On line no. 6 (record 2), the given time of the recorded data is:    2000/6/1 0:59\n",
      "Which is earlier than the date/time on the previous line:  2000/6/1 1:00\n",
      "can continue.  Program exiting on error.\n\n"}},
    {"accum_decreasing",
     one_gauge + "ACCUM 2000 6 1 0 0 5\nACCUM 2000 6 1 1 0 4.5\nACCUM 2000 6 1 2 0 6\n",
     {"On line no. 6 (record 2), the accumulated precip. for gage number 1 is:  4.50000 mm\n",
      "Which is less than the accumulated precip. on the previous line:  5.00000 mm\n",
      "monotonically.  Program exiting on error.\n\n"}},
    {"missing_coord_card",
     "EVENT storm A\nNRGAG 2\nNRPDS 1\nCOORD 0 0\nGAGES 2000 6 1 0 0 1 1\n",
     {"\nCannot find gage coordinate card in rainfall input file for event entitled:\n"
      "        storm A\n\n\nCheck rainfall input file format.\n"}},
    {"two_kinds_in_one_event",
     one_gauge + "GAGES 2000 6 1 0 0 0\nRATES 2000 6 1 1 0 1\nGAGES 2000 6 1 2 0 1\n",
     {"More than one precipitation data card type has been specified.\n",
      "     1) RADAR\n     2) GAGES\n     3) RATES\n\nCheck the precipitation input file.  TORVA exiting\n"}},
    {"first_record_names_no_kind",
     one_gauge + "DATA 2000 6 1 0 0 0\n",
     {"At least one precipitation data card type must be specified.\n", "     3) RATES    4) ACCUM\n\n"}},
    // Between the title and the counts stands nothing else: a word there is
    // a count card left out or misspelt.
    {"no_nrgag_card", "EVENT lost\n" + many_words(3),
     {"rain.txt, line 2: \"w\" stands where the event's NRGAG and NRPDS card must follow its EVENT card"}},
    {"event_without_its_record_count", "EVENT storm A\nNRGAG 1\nCOORD 0 0\nGAGES 2000 6 1 0 0 0\n",
     {"rain.txt, line 3: \"COORD\" stands where the event's NRPDS card must follow its EVENT card"}},
    // The file holds events only: a first word other than EVENT, or a record
    // beyond the NRPDS count, would drop an event.
    {"first_word_no_event_card", "EVNT storm A\nNRGAG 1\nNRPDS 1\nCOORD 0 0\nGAGES 2000 6 1 0 0 0\n",
     {"rain.txt, line 1: \"EVNT\" stands where the file's first event must begin with its EVENT card.\n"}},
    {"lone_carriage_returns", "EVENT storm A\rNRGAG 1\rNRPDS 1\r",
     {"rain.txt, line 1: the lines of the file end in a carriage return alone"}},
    {"nrgag_word_neither_number_nor_files",
     "EVENT storm A\nNRGAG some\nNRPDS 1\n",
     {"There is a problem in the precipitation input file ", "EVENT 1 titled:\n storm A\n",
      "NRGAG must be followed by the number of gauges or by FILES, not: some\n"}},
    {"no_gauges_for_gauge_interpolation",
     "EVENT storm A\nNRGAG 0\nNRPDS 1\nGAGES 2000 6 1 0 0\n",
     {"The event has 0 gauges: spreading gauge data over the cells needs at least one.\n"}},
    {"files_with_gauge_records",
     "EVENT storm A\nNRGAG files\nNRPDS 1\nGAGES 2000 6 1 0 0 grid.asc\n",
     {"NRGAG FILES names radar grid files, which need RADAR records; record 1 is of another kind.\n"}},
    {"nrpds_not_a_count", "EVENT storm A\nNRGAG 1\nNRPDS 0\n",
     {"NRPDS must be followed by the number of records (1 or more), not: 0\n"}},
    {"date_field_not_a_number", one_gauge + "GAGES 2000 June 1 0 0 0\n",
     {"rain.txt, line 5: the month of record 1, \"June\", is not a whole number.\n"}},
    {"coordinate_not_a_number", "EVENT storm A\nNRGAG 1\nNRPDS 1\nCOORD east 0\n",
     {"rain.txt, line 4: the x coordinate of the COORD card of gauge 1, \"east\", is not a number.\n"}},
    {"coordinate_overflows", "EVENT storm A\nNRGAG 2\nNRPDS 1\nCOORD 0 0\nCOORD 1e200 0\n",
     {"rain.txt, line 5: the x coordinate of the COORD card of gauge 2, 1e200, lies beyond 1e+100 map units.\n"}},
    // A record's time comes after the one before it: a time given twice is refused, rain or none.
    {"depth_over_zero_time",
     one_gauge + "GAGES 2000 6 1 0 0 0\nGAGES 2000 6 1 0 0 2\nGAGES 2000 6 1 1 0 1\n",
     {"rain.txt, line 6: record 2 gives the time 2000/6/1 0:00 of the record before it", "EVENT 1 titled:\n storm A\n"}},
    {"time_given_twice_without_rain",
     one_gauge + "RATES 2000 6 1 0 0 0\nRATES 2000 6 1 1 0 1\nRATES 2000 6 1 1 0 3\n",
     {"rain.txt, line 7: record 3 gives the time 2000/6/1 1:00 of the record before it"}},
    // Record dates lie in the calendar; hour 24 closes a day.
    {"record_month_outside_the_year", one_gauge + "GAGES 2000 13 45 0 0 0\n",
     {"EVENT 1 titled:\n storm A\n",
      "Record 1: its date 2000 13 45 0 0 lies outside the calendar: month 13 is not 1 to 12.\n"}},
    {"record_time_outside_the_day", one_gauge + "GAGES 2000 6 1 0 0 0\nGAGES 2000 6 1 25 99 1\n",
     {"Record 2: its date 2000 6 1 25 99 lies outside the calendar: hour 25 is not 0 to 24.\n"}},
    {"record_year_beyond_an_int", one_gauge + "GAGES 2147483647 6 1 0 0 0\n",
     {"year 2147483647 is not 1 to 9999"}},
    {"record_negative_year", one_gauge + "GAGES -5 6 1 0 0 0\n", {"year -5 is not 1 to 9999"}},
    // Gauge values are rain: from 0 to 100,000 mm or mm/h.
    {"negative_gauge_depth", one_gauge + "GAGES 2000 6 1 0 0 0\nGAGES 2000 6 1 1 0 -0.2\nGAGES 2000 6 1 2 0 1\n",
     {"EVENT 1 titled:\n storm A\n",
      "rain.txt, line 6: the value of gauge 1 in record 2, -0.2, is no rain: a gauge value is a depth (mm) or a "
      "rate (mm/h) from 0 to 100000.\n"}},
    {"negative_rate", one_gauge + "RATES 2000 6 1 0 0 -5\n", {"the value of gauge 1 in record 1, -5, is no rain"}},
    {"huge_accumulated_depth", one_gauge + "ACCUM 2000 6 1 0 0 0\nACCUM 2000 6 1 1 0 1e308\n",
     {"the value of gauge 1 in record 2, 1e308, is no rain"}},
    // The limits of the format.
    {"too_many_records", "EVENT big\nNRGAG 1\nNRPDS 100000\n",
     {"rain.txt: event 1 has 100000 records; at most 99999 are allowed.\n"}},
    {"too_many_radar_records", "EVENT big\nNRGAG files\nNRPDS 2002\n",
     {"rain.txt: event 1 has 2002 records with radar grid files; at most 2001 are allowed.\n"}},
    {"radar_name_too_long",
     "EVENT big\nNRGAG files\nNRPDS 1\nRADAR 2000 1 1 0 0 " + std::string(151, 'g') + "\n",
     {"rain.txt: the radar grid file name of record 1 of event 1 is longer than 150 characters.\n"}},
    {"radar_record_line_too_long",
     "EVENT big\nNRGAG files\nNRPDS 1\nRADAR 2000 1 1 0 0 g " + std::string(260, ' ') + "x\n",
     {"rain.txt: the radar record 1 of event 1 is longer than 255 characters.\n"}},
    {"title_too_long", "EVENT " + std::string(260, 't') + "\nNRGAG 1\n",
     {"rain.txt: the title of event 1 is longer than 254 characters.\n"}},
    {"nrgag_word_too_long", "EVENT a\nNRGAG " + std::string(256, 'f') + "\n",
     {"rain.txt: the NRGAG word of event 1 is longer than 255 characters.\n"}},
    {"too_many_gauge_values", "EVENT a\nNRGAG 1000\nNRPDS 99999\n",
     {"rain.txt: event 1 has 1000 gauges by 99999 records; at most 25000000 values are allowed.\n"}},
    // A large table is given room only when the rest of the file can hold it.
    {"gauge_table_beyond_the_file", "EVENT a\nNRGAG 5000\nNRPDS 5000\nCOORD 0 0\n",
     {"rain.txt: event 1 gives 5000 gauges and 5000 records, more than the 11 characters left in the file can "
      "hold.\n"}},
};

// Shares the parsing helpers with the other tests, so error_record is cleared before and after
// each case.
class PrecipFormatError : public PrecipParse, public ::testing::WithParamInterface<format_error_case> {};

TEST_P(PrecipFormatError, PrintsItsBlockAndStops) {
  open(GetParam().text);
  EXPECT_EQ(parse(), precip_no_event);
  // Adding the missing piece and the full output to the failure text shows which of a case's
  // pieces was not printed.
  for (const std::string& text : GetParam().printed) EXPECT_NE(out.find(text), std::string::npos) << text << "\n--- printed:\n" << out;
  // The parser itself sets the stop for a format error. A file cut short is different: there the
  // parser leaves stop at 0 and its caller decides.
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(error_record.failed, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrecipFormatError, ::testing::ValuesIn(format_errors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrecipParse, RecordBeyondTheCountIsRefusedAsTheNextEventIsSought) {
  open(one_gauge + "GAGES 2000 6 1 0 0 0\nGAGES 2000 6 1 1 0 1\nGAGES 2000 6 1 2 0 1\nGAGES 2000 6 1 3 0 1\n");
  EXPECT_EQ(parse(), precip_event_read);
  EXPECT_EQ(parse(), precip_no_event);
  EXPECT_NE(out.find("rain.txt, line 8: \"GAGES\" begins a record after the 3 records that the NRPDS card of event 1 "
                     "gives.\n"),
            std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

// ---------------------------------------------------------------------------
// Conversion.

TEST(PrecipRates, ZeroLengthIntervalWithoutDepthRainsNothing) {
  precip_input pin;
  // Four entries hold records 1 to 3, as entry 0 is not used.
  auto dates = std::make_unique<precip_date_table>(4);
  (*dates)[1] = {2000, 1, 1, 0, 0, 0};
  (*dates)[2] = {2000, 1, 1, 0, 0, 0};
  (*dates)[3] = {2000, 1, 3, 0, 0, 0};  // 48 hours later: a long interval
  pin.gauge_count = 1;
  pin.gages = 1;
  pin.gauge_values.resize(1, 3, 0.0);
  // In a GAGES event the depth of record 3 fell between records 2 and 3. It belongs to interval 2,
  // and 24 mm over 48 hours gives the 0.5 mm/h expected below.
  pin.gauge_values.at(1, 3) = 24.0;
  const rate_conversion c = convert_records_to_rates(pin, *dates, 3);
  EXPECT_EQ(c.bad_record, 0);
  // A long interval is counted, not refused: its rate is still worked out.
  EXPECT_EQ(c.long_intervals, 1);
  EXPECT_EQ(pin.gauge_values.at(1, 1), 0.0);
  EXPECT_DOUBLE_EQ(pin.gauge_values.at(1, 2), 0.5);

  // A depth over zero time is refused, never divided by zero.
  pin.gauge_values.at(1, 2) = 1.0;
  // The first conversion overwrote the table with rates, so the depths have to be set again before
  // converting a second time.
  pin.gauge_values.at(1, 3) = 1.0;
  const rate_conversion bad = convert_records_to_rates(pin, *dates, 3);
  // The interval is named by the record that begins it: the depth stands in record 2, but the
  // result says 1.
  EXPECT_EQ(bad.bad_record, 1);
  EXPECT_EQ(bad.bad_gauge, 1);
}

TEST(PrecipRates, RadarGridFilesHaveNothingToConvert) {
  precip_input pin;
  auto dates = std::make_unique<precip_date_table>(4);
  pin.radar_kind = radar_files;
  pin.gauge_count = 1;
  // Radar grid files supply the rates themselves, so the 7.0 is only a marker that shows whether
  // the conversion touched the table.
  pin.gauge_values.resize(1, 2, 7.0);
  convert_records_to_rates(pin, *dates, 2);
  EXPECT_EQ(pin.gauge_values.at(1, 2), 7.0);
}

// ---------------------------------------------------------------------------
// Date check against the weather data: S = 2000-06-10 05h, E = 2000-07-20 12h.

struct date_check_case {
  const char* name;
  gauge_check_date r;
  bool ok;
  // The whole output, compared for equality, so an accepted date must print nothing.
  std::string printed;
};

// Both ends of the weather data are inclusive, to the hour. A refusal names the coarsest unit that
// differs: year first, then month, day and hour. Hours count only on the same day, so 21 July 0h
// is after 20 July 12h although its hour is smaller.
const date_check_case date_checks[] = {
    {"first_hour_of_weather", {2000, 6, 10, 5}, true, ""},
    {"last_hour_of_weather", {2000, 7, 20, 12}, true, ""},
    {"year_before",
     {1999, 12, 31, 23},
     false,
     "\nRaingage Data starts in 1999, hydromet data doesn't start until 2000.\nProgram terminating.  Check your dates.\n"},
    {"month_before",
     {2000, 5, 30, 0},
     false,
     "\nRaingage Data starts in month 5 of 2000 while hmet data starts in\nmonth 6 of 2000\n"
     "Program terminating.  Check your dates.\n"},
    {"hour_before",
     {2000, 6, 10, 4},
     false,
     "\nRaingage data starts on hour 4 day 10 month 6 in year 2000\n"
     "while the hmet data begins on hour 5 day 10 of month 6 in year 2000\n"
     "Program terminating.  Check your times and dates.\n"},
    {"day_after",
     {2000, 7, 21, 0},
     false,
     "\nRaingage data starts on day 21 of month 7 in year 2000\n"
     "while the hmet data ends on day 20 of month 7 in year 2000\nProgram terminating.  Check your dates.\n"},
    {"year_after",
     {2001, 1, 1, 0},
     false,
     "\nRaingage Data starts in 2001, hydromet data ends in 2000.\nProgram terminating.  Check your dates.\n"},
};

class GaugeDates : public ::testing::TestWithParam<date_check_case> {};

TEST_P(GaugeDates, ChecksTheEventAgainstTheWeatherData) {
  stdout_capture cap;
  // The arguments are the first and last hour of the weather data, then the event's date, each as
  // year, month, day, hour.
  const bool ok = check_gauge_dates({2000, 6, 10, 5}, {2000, 7, 20, 12}, GetParam().r);
  const std::string out = cap.finish();
  EXPECT_EQ(ok, GetParam().ok);
  EXPECT_EQ(out, GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, GaugeDates, ::testing::ValuesIn(date_checks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The time-loop step.

const std::string two_events =
    "EVENT first\nNRGAG 1\nNRPDS 3\nCOORD 0 0\n"
    "GAGES 2000 6 1 0 0 0\nGAGES 2000 6 1 0 30 5\nGAGES 2000 6 1 1 0 10\n"
    "EVENT second\nNRGAG 1\nNRPDS 2\nCOORD 0 0\n"
    "RATES 2000 6 2 12 0 3\nRATES 2000 6 2 13 0 0\n";

class ReadPrecipEvent : public ::testing::Test {
 protected:
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();
  std::string out;
  // Julian dates are in days, which is why the steps below divide seconds by seconds_per_day.
  const double first_start = julian_date(2000, 6, 1, 0, 0, 0.0);
  const double second_start = julian_date(2000, 6, 2, 12, 0, 0.0);

  void SetUp() override {
    error_record.clear();
    write_file(dir / "rain.txt", two_events);
    ASSERT_TRUE(open_file_handle(ms->precip_file_file, (dir / "rain.txt").string(), "r"));
    // Only the name shown in messages. The data comes through the open handle, so tests that open
    // another file still see rain.txt named.
    ms->precip.precip_file = "rain.txt";
    ms->precip_from_file = 1;
    ms->rain_inv_distance = 1;
    ms->long_term = 1;
    ms->num_events = 2;
    // Start times count from 0 while event_number counts from 1, so event 1 starts at entry 0.
    ms->event_start_times[0] = first_start;
    ms->event_start_times[1] = second_start;
    ms->time_tolerance = clock_tolerance_days;
    // Weather data for the whole of 2000 lets both events pass the date check. A test of that
    // check narrows the range.
    ms->hmet_first_date = {2000, 1, 1, 0};
    ms->hmet_last_date = {2000, 12, 31, 0};
  }
  void TearDown() override { error_record.clear(); }
  // One pass of the time loop at time t, with only the event reading run. What updates event_state
  // as rain falls is not called here, so the tests set it to 0 themselves to end an event's rain.
  void step(double t) {
    ms->current_time = t;
    stdout_capture cap;
    read_precip_event(*ms);
    out = cap.finish();
  }
};

TEST_F(ReadPrecipEvent, LoadsEachEventWhenItsStartComes) {
  step(first_start - 60.0 / seconds_per_day);
  EXPECT_EQ(ms->event_state, 0);
  EXPECT_EQ(ms->rain_falling, 0);

  // A start that falls between two passes is taken at the first pass after it.
  step(first_start + 20.0 / seconds_per_day);
  ASSERT_EQ(ms->event_state, 1) << out;
  EXPECT_EQ(out, "reading precip. data for event   1 from file: rain.txt\n");
  EXPECT_EQ(ms->event_number, 1);
  EXPECT_EQ(ms->record_count, 3);
  EXPECT_EQ(ms->rain_falling, 1);
  EXPECT_EQ(ms->event_in_progress, 1);
  // The record times come from the file's dates, not from the pass that loaded the event, so being
  // 20 seconds late does not shift the rain.
  EXPECT_DOUBLE_EQ(ms->first_record_time, first_start);
  EXPECT_DOUBLE_EQ(ms->next_record_time, first_start);
  EXPECT_EQ(ms->precip_in.first_record_date[3], 0);
  // Loading includes the conversion: 5 mm and then 10 mm, each over half an hour, are already 10
  // and 20 mm/h.
  EXPECT_DOUBLE_EQ(ms->precip_in.gauge_values.at(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(ms->precip_in.gauge_values.at(1, 2), 20.0);

  // Nothing more while the event is loaded.
  step(second_start);
  EXPECT_EQ(ms->event_number, 1);

  // Rain over: the second event loads at its start.
  ms->event_state = 0;
  step(second_start - 3600.0 / seconds_per_day);
  EXPECT_EQ(ms->event_number, 1);
  step(second_start);
  ASSERT_EQ(ms->event_state, 1);
  EXPECT_EQ(ms->event_number, 2);
  EXPECT_EQ(ms->precip_in.rates, 1);
  EXPECT_DOUBLE_EQ(ms->precip_in.gauge_values.at(1, 1), 3.0);

  // After the last event nothing is read, whatever the time.
  ms->event_state = 0;
  // Both of the num_events events have been loaded, so the file is not searched again and nothing
  // is printed.
  step(second_start + 10.0);
  EXPECT_EQ(ms->event_state, 0);
  EXPECT_EQ(ms->event_number, 2);
  EXPECT_EQ(out, "");
}

// A long-term run ends the event still open once, through every process's
// end verb, before it loads the next: the end sees the event it closes.
TEST_F(ReadPrecipEvent, LongTermRunEndsTheOpenEventOnceBeforeTheNextLoads) {
  // The end verb adds a number that shows which event it closed and how often it ran: once for
  // event 1 gives 10 + 1 = 11, twice would give 22, and a call made after event 2 had loaded would
  // add 21.
  const process_verbs recorder = {"recorder",
                                  {},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  [](model_state& m) { m.event_peak_q += 10.0 * m.event_number + 1.0; },
                                  nullptr,
                                  nullptr};
  const process_verbs* const rows[] = {&recorder};
  ms->processes = rows;
  step(first_start);
  ASSERT_EQ(ms->event_number, 1);
  EXPECT_EQ(ms->events_ended, 0);  // nothing open before the first event
  ms->event_state = 0;             // its rain is over
  step(second_start);
  ASSERT_EQ(ms->event_number, 2);
  EXPECT_EQ(ms->events_ended, 1);
  // Reads 0 for the newly loaded event, while events_ended keeps the running count.
  EXPECT_EQ(ms->event_ended, 0);
  EXPECT_DOUBLE_EQ(ms->event_peak_q, 11.0);  // one end, of event 1
  step(second_start);                         // loaded: nothing more to end
  EXPECT_EQ(ms->events_ended, 1);
  EXPECT_DOUBLE_EQ(ms->event_peak_q, 11.0);
}

TEST_F(ReadPrecipEvent, EventOutsideTheWeatherDataStopsTheRun) {
  // The weather now ends an hour before the event's first record. The event is parsed first and
  // then refused on its date, which prints the reason and after it the event's number.
  ms->hmet_last_date = {2000, 5, 31, 23};
  step(first_start);
  EXPECT_NE(out.find("\nRaingage Data starts in month 6 of 2000 while hmet data ends in\nmonth 5 of 2000\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Error: TORVA failed on date check for precip event 1\n"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(ReadPrecipEvent, FileWithoutFurtherEventEndsTheEvents) {
  write_file(dir / "empty.txt", "\n\n");
  // The handle still holds the file opened in SetUp, so that one is closed before the handle is
  // used for another.
  close_file_handle(ms->precip_file_file);
  ASSERT_TRUE(open_file_handle(ms->precip_file_file, (dir / "empty.txt").string(), "r"));
  step(first_start);
  // State 2 marks an event that was looked for and not found. Unlike a file cut short, this leaves
  // stop at 0, so the run can go on without rain.
  EXPECT_EQ(ms->event_state, 2);
  EXPECT_EQ(ms->precip_in.first_record_date[0], 1000);
  EXPECT_NE(out.find("Data was not correctly read from the rainfall input file.\n"), std::string::npos);
  EXPECT_NE(out.find("Precip data for event 1 was not found in file: rain.txt\n"), std::string::npos);
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(ReadPrecipEvent, FileCutShortStopsTheRun) {
  // The card promises three records and the file holds one. The parser only reports the cut; the
  // stop checked below is set by the step that called it, and event_state stays 0 because nothing
  // was loaded.
  write_file(dir / "cut.txt", "EVENT cut\nNRGAG 1\nNRPDS 3\nCOORD 0 0\nGAGES 2000 6 1 0 0 0\n");
  close_file_handle(ms->precip_file_file);
  ASSERT_TRUE(open_file_handle(ms->precip_file_file, (dir / "cut.txt").string(), "r"));
  step(first_start);
  EXPECT_NE(out.find("Unexpected end of file in rain gauge data file.\nCheck the format of the data file.\n"
                     "Program terminated."),
            std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
  EXPECT_EQ(ms->event_state, 0);
}

TEST_F(ReadPrecipEvent, RuxEventRunLoadsOnlyTheEventItAskedFor) {
  ms->long_term = 0;
  ms->project.rux = 1;
  ms->project.rux_event_num_on = 1;
  // The wanted event is the file's second, so the first has to be passed over. That shows in
  // event_number being 2, and in the rates flag and the search message below.
  ms->project.rux_event_num = 2;
  step(second_start);
  ASSERT_EQ(ms->event_state, 1);
  EXPECT_EQ(out, "Searching through precip input file for RUX event 2\n");
  EXPECT_EQ(ms->event_number, 2);
  EXPECT_EQ(ms->precip_in.rates, 1);
  ms->event_state = 0;  // its rain is over; no other event follows in this run
  // Raised so that the event count cannot be what prevents another load; the run must stop after
  // its one event for its own reason.
  ms->num_events = 5;
  step(second_start + 1.0);
  EXPECT_EQ(ms->event_state, 0);
  EXPECT_EQ(ms->precip_in.events_read, 1);
}

TEST_F(ReadPrecipEvent, UniformRainOnlyStartsTheEvent) {
  // Without a rain file the pass at the start time only marks rain as falling and the event as in
  // progress. event_state stays 0 and no event is read, even though the fixture has a file open.
  ms->precip_from_file = 0;
  step(first_start);
  EXPECT_EQ(ms->rain_falling, 1);
  EXPECT_EQ(ms->event_in_progress, 1);
  EXPECT_EQ(ms->event_state, 0);
  EXPECT_EQ(ms->precip_in.events_read, 0);
}

}  // namespace
