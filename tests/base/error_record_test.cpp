// The error record and its reporter.
#include <gtest/gtest.h>

#include <set>

#include "base/error_messages.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// Runs one report from start to finish on the shared error_record and returns what reached
// standard output. The capture opens only after set, so the returned text is the reporter's alone.
// The record is left as report_error leaves it, which lets the tests read its stop and code
// afterwards.
std::string report(int code, std::string t1 = {}, std::string t2 = {}, int i1 = 0, int i2 = 0) {
  error_record.clear();
  error_record.set(code, t1, t2, i1, i2);
  stdout_capture cap;
  report_error(error_record);
  return cap.finish();
}

// The rows below fill this struct by position, so the order of its fields matters: first the
// arguments of report in their own order, then the exact bytes expected on standard output and the
// stop flag expected after the report.
struct report_case {
  int code;
  std::string t1, t2;
  int i1, i2;
  std::string printed;
  int stop;
};

class ReportError : public ::testing::TestWithParam<report_case> {};

// Reporting uses up the code: it is 0 again afterwards, while stop keeps the outcome for the run
// to act on. A second report of the same record would therefore print nothing.
TEST_P(ReportError, PrintsMessageAndSetsStop) {
  const report_case& c = GetParam();
  EXPECT_EQ(report(c.code, c.t1, c.t2, c.i1, c.i2), c.printed);
  EXPECT_EQ(error_record.stop, c.stop);
  EXPECT_EQ(error_record.code, 0);
}

// Code 55 is the one warning here and leaves stop at 0. The file name 100%d%s.out must come out
// letter for letter, which proves that a text is inserted and not read as a format. Code 71 puts
// 12 and 7 into its row and column. Codes 129, 4000 and 136 print a bare line end and still stop
// the run.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReportError,
    ::testing::Values(
        report_case{3, "", "", 0, 0, "\nError: The specified project file was not found.\n", 1},
        report_case{4, "summary", "out/sum.txt", 0, 0,
                    "\nError: Unable to open summary file.\n  (File: out/sum.txt)\n", 1},
        report_case{55, "", "", 0, 0, "\nWarning: Write hydrograph time step not specified, defaulting to 1 hour.\n", 0},
        report_case{71, "", "map.idx", 12, 7, "\nIndex ID exceeds table limit, file: map.idx [row 12:col 7]\n", 1},
        report_case{77, "AQUATIC_ENV_VOK10", "env.txt", 0, 0,
                    "\nError: The header for the aquatic environment file is invalid or does not match \n"
                    " the current version. \n The aquatic environment file specified is: env.txt\n"
                    " The header should be : AQUATIC_ENV_VOK10", 1},
        report_case{59, "", "100%d%s.out", 0, 0, "\nError: Can't open output file: 100%d%s.out\n", 1},
        report_case{170, "No space left on device", "/dev/full", 0, 0,
                    "\nError: could not write the file /dev/full: No space left on device.\n"
                    "  The run stops here; what was written before stays in the file.\n", 1},
        report_case{129, "", "", 0, 0, "\n", 1},
        report_case{4000, "", "", 0, 0, "\n", 1},
        report_case{136, "", "", 0, 0, "\n", 1}));

// The warning codes are written out by hand, so the reporter's stop flag and is_warning_code are
// both held against an independent list. A code that becomes a warning, or ceases to be one, has
// to change here too.
TEST(ReportError, EveryWarningCodeClearsStopAndEveryOtherCodeStops) {
  const std::set<int> warnings = {14, 16, 17, 39, 41, 55, 95, 96, 161};
  for (int code = 1; code <= 170; ++code) {
    std::string out = report(code, "kind", "file");
    EXPECT_EQ(error_record.stop, warnings.count(code) ? 0 : 1) << code;
    EXPECT_EQ(out.substr(0, 1), "\n") << code;
    EXPECT_EQ(is_warning_code(code), warnings.count(code) == 1) << code;
  }
}

// The code without a row is 129. The count is pinned at 138, so adding or dropping a message means
// changing this number on purpose.
TEST(ReportError, EveryNumberedCodeButOneHasItsMessage) {
  int rows = 0;
  for (const error_message_row& row : error_message_table()) {
    ++rows;
    EXPECT_FALSE(row.pieces.empty()) << row.code;
    EXPECT_NE(row.code, 129);
  }
  EXPECT_EQ(rows, 138);
}

// The readers' refusals: one row per code, each filling its fields in the
// order the row names them; the last code is card_never_read.
TEST(ReaderText, EveryReaderCodeHasOneRowWhoseFieldsRunFromTheFirst) {
  // The enumerators are taken to start at 0 without gaps, so the last one plus one is their count.
  // A code added after card_never_read needs this line changed.
  const int codes = static_cast<int>(reader_msg::card_never_read) + 1;
  std::set<int> seen;
  for (const reader_message_row& row : reader_message_table()) {
    const int code = static_cast<int>(row.code);
    EXPECT_TRUE(seen.insert(code).second) << code;
    EXPECT_FALSE(row.pieces.empty()) << code;
    std::set<int> fields;
    for (const message_piece& p : row.pieces) {
      if (p.kind == message_piece::field) {
        // The set drops repeats, so a field used several times in one message counts once.
        fields.insert(p.index);
        continue;
      }
      EXPECT_EQ(p.kind, message_piece::literal) << code;
    }
    // Fields 0 to n-1, none skipped, so that a reader gives them in order.
    if (!fields.empty()) {
      // With fields 0, 1 and 2 the greatest is 2 and the size 3, which agree. With fields 0 and 2
      // the greatest is still 2 but the size is 2, so the skipped field 1 shows.
      EXPECT_EQ(*fields.rbegin(), static_cast<int>(fields.size()) - 1) << code;
    }
  }
  EXPECT_EQ(static_cast<int>(seen.size()), codes);
  EXPECT_EQ(*seen.rbegin(), codes - 1);
}

// In the mapping message the fourth field, 7, is given once and appears three times: as the id in
// the cell, as the row that is absent and as the row to add.
TEST(ReaderText, FieldsFillTheirPiecesAndARepeatedFieldEachTime) {
  EXPECT_EQ(reader_text(reader_msg::card_value_refused, {"\"3x\"", "ROWS", "is not a whole number"}),
            "Error: the value \"3x\" of card ROWS is not a whole number.\n");
  EXPECT_EQ(reader_text(reader_msg::mapping_id_without_row, {"ids.map", "2", "3", "7", "ROUGHNESS", "t.cmt"}),
            "Error: index map ids.map, row 2, column 3: the cell holds id 7, but table ROUGHNESS of the mapping table "
            "file t.cmt has no row with id 7.\n  Add a row for id 7 to the table or give the cell an id the table "
            "holds.\n");
  // A field left out is empty rather than read past the list.
  EXPECT_EQ(reader_text(reader_msg::card_lacks_value, {"TOT_TIME"}),
            "Error: card TOT_TIME lacks its value; write the value after the keyword, or leave the card out for its "
            "default.\n");
}

// Stop is set by hand after the clear, so a report without a code is shown to leave an earlier
// stop in force.
TEST(ReportError, CodeZeroPrintsNothingAndKeepsStop) {
  error_record.clear();
  error_record.stop = 1;
  stdout_capture cap;
  report_error(error_record);
  EXPECT_EQ(cap.finish(), "");
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
}

TEST(ReportError, MessageAlsoGoesToTheSummaryFile) {
  torva_test::temp_dir dir;
  file_handle summary;
  ASSERT_TRUE(open_file_handle(summary, (dir / "summary.txt").string(), "w"));
  // The global pointer refers to a local handle, so it is set back to null before that handle is
  // closed and goes out of scope. Closing also flushes the text before the file is read back.
  summary_log = &summary;
  std::string out = report(52);
  summary_log = nullptr;
  close_file_handle(summary);
  EXPECT_EQ(out, "\nError: Time step is 0 seconds.\n");
  EXPECT_EQ(torva_test::read_file(dir / "summary.txt"), out);
}

// A refusal a site explains itself goes to its console stream and into the
// summary, names the file when the text leaves it out, and stops the run.
TEST(RefuseWithMessage, SaysItOnTheConsoleAndInTheSummaryAndStops) {
  const struct {
    const char* name;
    std::string text, file;
    console_stream to;
    std::string on_stdout, in_summary;
  } rows[] = {
      {"names its file", "Error in lakes.txt, line 2: \"x\".\n", "lakes.txt", console_stream::out,
       "Error in lakes.txt, line 2: \"x\".\n\n", "Error in lakes.txt, line 2: \"x\".\n\n"},
      {"file added", "No LAKE cards.\n", "lakes.txt", console_stream::out, "No LAKE cards.\n  (File: lakes.txt)\n\n",
       "No LAKE cards.\n  (File: lakes.txt)\n\n"},
      {"no file", "Out of memory.\n", "", console_stream::out, "Out of memory.\n\n", "Out of memory.\n\n"},
      // The error stream takes the text; standard output only the report's line end.
      {"error stream", "Bad header.\n", "spots.txt", console_stream::error, "\n",
       "Bad header.\n  (File: spots.txt)\n\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    torva_test::temp_dir dir;
    file_handle summary;
    ASSERT_TRUE(open_file_handle(summary, (dir / "summary.txt").string(), "w"));
    summary_log = &summary;
    error_record.clear();
    stdout_capture cap;
    // The result is false in all four rows. The code is back to 0 on return, so the report has
    // been made within the call, while stop, failed and the file name in text2 stay for the
    // caller.
    EXPECT_FALSE(refuse_with_message(row.text, row.file, row.to));
    const std::string out = cap.finish();
    summary_log = nullptr;
    close_file_handle(summary);
    EXPECT_EQ(out, row.on_stdout);
    EXPECT_EQ(torva_test::read_file(dir / "summary.txt"), row.in_summary);
    EXPECT_EQ(error_record.code, 0);
    EXPECT_EQ(error_record.stop, 1);
    EXPECT_EQ(error_record.failed, 1);
    EXPECT_EQ(error_record.text2, row.file);
  }
  error_record.clear();
}

// Before the summary is open the console alone says it.
TEST(RefuseWithMessage, BeforeTheSummaryIsOpenTheConsoleAloneSaysIt) {
  // A null summary_log stands for a summary that is not open yet.
  summary_log = nullptr;
  error_record.clear();
  stdout_capture cap;
  refuse_with_message("Error in ts.txt.\n", "ts.txt");
  EXPECT_EQ(cap.finish(), "Error in ts.txt.\n\n");
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
}

// Longer texts are shortened without a refusal: 100 letters become 59 in the first field and 2000
// become 1023 in the second. A long path therefore loses its end in a message.
TEST(ErrorRecord, TextsAreCutToTheirFields) {
  error_record.set(4, std::string(100, 'a'), std::string(2000, 'b'));
  EXPECT_EQ(error_record.text1.size(), 59u);
  EXPECT_EQ(error_record.text2.size(), 1023u);
  error_record.clear();
  error_record.code = 0;
}

}  // namespace
