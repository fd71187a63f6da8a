// Replacement values: list and value files, format checks, substitution in
// lines, the reports and the end-of-run reset.
#include <gtest/gtest.h>

#include <string>

#include "input/replace_values.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "test_support.h"
#include "input/run_carryover.h"

namespace {

using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Checks how tokens in input lines are exchanged for values. parse_replace_param adds a token and
// its format to the list in carryover(), read_replace_values or a test fills in the value, and
// replace_pairs_in_line prints it into a line while it counts and marks the use for the reports.
// The list, the switch, the count and the line index outlive a single call, so the fixture resets
// them around each test. It leaves the error record alone, so tests that check its stop mark clear
// it themselves.
const std::string improper = "Error: Improperly formatted line in the replacement parameter file\nline:";
// Follows the first message only when the token was usable and the format was not.
const std::string format_hint = "---> The format must be a C-style format in quotes, such as \"%4.2lf\"\n";

// GoogleTest builds a new fixture object for each test, so every test has its own directory, while
// the state in carryover() is shared and needs the reset.
class Replace : public ::testing::Test {
 protected:
  temp_dir dir;
  // Needed besides the reset afterwards, because tests outside this fixture use the same list and
  // switch.
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    // Empties the list but leaves the switch alone, which is why it is set on its own below.
    free_replace_list();
    carryover().replace_active = false;
    carryover().replace_count = 0;
    carryover().replace_line_index = 0;
  }
  // Returns the full path, because the readers under test open their files by name.
  std::string file(const std::string& name, const std::string& content) {
    write_file(dir / name, content);
    return (dir / name).string();
  }
  // Adds a pair directly, as the calibration drivers fill them.
  static replace_pair& add_pair(const std::string& line, double d = 0, int i = 0, std::string s = {}) {
    // The line has to be a good one: the next step takes the last pair of the list as the one just
    // added.
    EXPECT_TRUE(parse_replace_param(line)) << line;
    replace_pair& p = carryover().replace_list.back();
    // All three values are set whatever the format; the pair's type decides which of them is
    // printed.
    p.double_value = d;
    p.int_value = i;
    p.text_value = std::move(s);
    return p;
  }
};

TEST_F(Replace, ParamLinesTokenFormatAndType) {
  struct row {
    std::string line;
    std::string token;
    int type;
  };
  // When a line has several bracketed words the last one is the token, so the first row gives
  // [rough_n] and not [a]. The quotes around the format may be missing, words after it are
  // ignored, and %% is not counted as a conversion.
  const row rows[] = {
      {"roughness [a] and [rough_n] \"%10.4lf\"", "[rough_n]", replace_pair::double_value_type},
      {"[n] \"%d\"", "[n]", replace_pair::int_value_type},
      {"[n] %+05li", "[n]", replace_pair::int_value_type},
      {"[name] \"%s\" trailing words", "[name]", replace_pair::text_value_type},
      {"[sci] \"%.3e\"", "[sci]", replace_pair::double_value_type},
      {"[pct] \"%g%%\"", "[pct]", replace_pair::double_value_type},
      {"[w] \"width=%-8.2f;\"", "[w]", replace_pair::double_value_type},
  };
  for (const row& r : rows) {
    // Each accepted line adds a pair, so without this the size would be 1 only for the first row.
    free_replace_list();
    stdout_capture out;
    EXPECT_TRUE(parse_replace_param(r.line)) << r.line;
    EXPECT_EQ(out.finish(), "") << r.line;
    // ASSERT, because the next lines read the first entry.
    ASSERT_EQ(carryover().replace_list.size(), 1u) << r.line;
    EXPECT_EQ(carryover().replace_list[0].token, r.token);
    EXPECT_EQ(carryover().replace_list[0].value_type, r.type) << r.line;
  }
}

// A line can fail at two stages, first at its token and then at its format, and the output tells
// which one it was.
TEST_F(Replace, BadParamLinesAreRefusedWithMessages) {
  // Lines without a usable token: the first message alone.
  for (const std::string line : {"", "no brackets \"%d\"", "[open \"%d\"", "close] \"%d\"", "] x [ \"%d\""}) {
    stdout_capture out;
    EXPECT_FALSE(parse_replace_param(line)) << line;
    // The whole output is compared, so a format hint after a missing token would fail here.
    EXPECT_EQ(out.finish(), improper + line + "\n") << line;
  }
  // Formats that are not exactly one conversion of a known type: both lines.
  for (const std::string format :
       {"", "plain", "%n", "%d%n", "%*d", "%.*f", "%d %d", "%ls", "%#s", "%05s", "%#d", "%x", "%p", "%5.2q",
        "%c", "%hd", "%lld", "%Lf", "%", "%%", "%100000d", "%.99999f"}) {
    // The token is good in each of these lines, so only the format can be the reason for the
    // refusal.
    const std::string line = "[t] \"" + format + "\"";
    stdout_capture out;
    EXPECT_FALSE(parse_replace_param(line)) << format;
    EXPECT_EQ(out.finish(), improper + line + "\n" + format_hint) << format;
  }
  // A refused line must leave no half-filled pair behind.
  EXPECT_TRUE(carryover().replace_list.empty());
}

// Each row sets the value that its format calls for and leaves the others at zero or empty.
TEST_F(Replace, ValuesPrintInTheirFormats) {
  struct row {
    std::string line;
    double d;
    int i;
    std::string s;
    std::string printed;
  };
  // In "x%%%d" the first two signs print one percent sign and %d prints the 5, which gives "x%5".
  // In "%+05i" the sign counts towards the width of five, so 42 becomes +0042.
  const row rows[] = {
      {"[a] \"%4.2lf\"", 3.14159, 0, "", "3.14"},
      {"[a] \"x%%%d\"", 0, 5, "", "x%5"},
      {"[a] \"%+05i\"", 0, 42, "", "+0042"},
      {"[a] \"%ld\"", 0, -7, "", "-7"},
      {"[a] \"%-5s|\"", 0, 0, "ab", "ab   |"},
      {"[a] \"%.2e\"", 1234.5, 0, "", "1.23e+03"},
      {"[a] \"%s\"", 0, 0, "%n%s%d", "%n%s%d"},  // a text value is data, never a format
  };
  for (const row& r : rows) {
    free_replace_list();
    // The reference points into the list, so it is good only until the list is emptied in the next
    // round.
    const replace_pair& p = add_pair(r.line, r.d, r.i, r.s);
    EXPECT_EQ(format_replace_value(p), r.printed) << r.line;
  }
}

TEST_F(Replace, SubstitutionInLines) {
  add_pair("[k] \"%.1f\"", 2.5);
  add_pair("[k] \"%.3f\"", 9.0);  // same token later in the list: never used
  add_pair("[name] \"%s\"", 0, 0, "river");
  // The token [k] stands twice, to show that a match is not used up by its first substitution.
  std::string line = "[k] x [k] [name]";
  replace_pairs_in_line(line);
  EXPECT_EQ(line, "2.5 x 2.5 river");
  // Counts substitutions, not pairs: two for [k] and one for [name].
  EXPECT_EQ(carryover().replace_count, 3);
  EXPECT_TRUE(carryover().replace_list[0].used);
  // The first pair with a matching token wins, so its duplicate is never marked as used.
  EXPECT_FALSE(carryover().replace_list[1].used);

  // An unknown token stays in the line and is reported, and the walk goes on to replace the [k]
  // behind it.
  line = "a [zz] b [k]";
  stdout_capture out;
  replace_pairs_in_line(line);
  EXPECT_EQ(line, "a [zz] b 2.5");
  // The message shows the line with [k] still in it, as it stood when [zz] was met.
  EXPECT_EQ(out.finish(), "Error: unable to match replace pair: a [zz] b [k]\n");
}

TEST_F(Replace, ActiveReplacementAppliesToReadLine) {
  add_pair("[k] \"%d\"", 0, 12);
  // replace_pairs_in_line works without this switch; read_line substitutes because it is on.
  carryover().replace_active = true;
  file_handle h;
  ASSERT_TRUE(open_file_handle(h, file("in.txt", "rows [k]\n"), "r"));
  std::string line;
  // 1 stands for a line that was read.
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "rows 12");
}

TEST_F(Replace, SubstitutionNeverPassesTheLongestLine) {
  add_pair("[big] \"%s\"", 0, 0, std::string(200, 'v'));
  // The line is 90 characters below the limit. Changing the 5 characters of [big] for 200 would
  // add 195 and pass the limit by 105.
  std::string line = std::string(max_line_length - 100, 'x') + " [big] end";
  const std::string before = line;
  stdout_capture out;
  replace_pairs_in_line(line);
  const std::string printed = out.finish();
  // The refused substitution leaves the line whole; it is neither cut nor partly replaced.
  EXPECT_EQ(line, before);
  EXPECT_NE(printed.find("Error: replacing [big] would make the line longer than 19999 characters"),
            std::string::npos);
  EXPECT_EQ(carryover().replace_count, 0);
}

TEST_F(Replace, ValueHoldingItsOwnTokenEnds) {
  // Each substitution brings a new token along; the walk must still end.
  add_pair("[a] \"%s\"", 0, 0, "[[a]");
  // The line grows by one bracket each time, from [a] to [[a] to [[[a], and always holds the token
  // again.
  std::string line = "[a]";
  stdout_capture out;
  replace_pairs_in_line(line);
  // Ends the capture and drops its text, since only the limits matter here.
  out.finish();
  EXPECT_LE(line.size(), max_line_length);
  // A second limit besides the length: growth by one character per step would take very long to
  // reach the longest line.
  EXPECT_LE(carryover().replace_count, max_replacements_per_line);
  // Rules out that the test passes because nothing was replaced at all.
  EXPECT_GT(carryover().replace_count, 0);
}

TEST_F(Replace, ParamFile) {
  // The 3 on the first line counts the bad line as well. Blank lines are skipped, and the token
  // may be indented.
  const std::string path = file("p.txt",
                                "3\n\n  [r] \"%6.3f\"\n"
                                "bad line\n"
                                "[n] \"%d\"\n");
  stdout_capture out;
  // A badly formatted line is reported and dropped but does not make the read fail, so two of the
  // three pairs remain.
  EXPECT_TRUE(read_replace_params(path));
  EXPECT_EQ(out.finish(), improper + "bad line\n");
  ASSERT_EQ(carryover().replace_list.size(), 2u);
  EXPECT_EQ(carryover().replace_list[0].token, "[r]");
  EXPECT_EQ(carryover().replace_list[1].token, "[n]");

  // A second read starts from an empty list.
  const std::string short_file = file("short.txt", "4\n[x] \"%d\"\n[y] \"%f\"\n");
  stdout_capture out2;
  EXPECT_FALSE(read_replace_params(short_file));
  // The pairs read before the end stay in the list, although the read as a whole fails.
  EXPECT_EQ(out2.finish(), "Error: unexpected end of parameter list file after 2 parameters. Expecting 4\n");
  ASSERT_EQ(carryover().replace_list.size(), 2u);
  EXPECT_EQ(carryover().replace_list[0].token, "[x]");

  stdout_capture out3;
  const std::string nonum = file("nonum.txt", "[x] \"%d\"\n");
  EXPECT_FALSE(read_replace_params(nonum));
  EXPECT_EQ(out3.finish(), "Error: parameter list file " + nonum +
                               ", line 1: the number of parameters \"[x]\" is not a whole number.\n");
  // A count that cannot be read sets the stop mark as well as returning false.
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
  // The two pairs of the file before are gone, so the old list is dropped even when the new file
  // fails at its first line.
  EXPECT_TRUE(carryover().replace_list.empty());

  stdout_capture out4;
  EXPECT_FALSE(read_replace_params((dir / "missing.txt").string()));
  // Searched for rather than compared whole, so other text may stand around it.
  EXPECT_NE(out4.finish().find("Error: unable to open the replace parameter file.\n"), std::string::npos);
}

TEST_F(Replace, ParamFileIsReadWithoutSubstitution) {
  // Replacement stays on from an earlier run while the list is empty again.
  carryover().replace_active = true;
  // With substitution on, the [r] of the parameter file would meet an empty list and print the
  // unmatched-token error. Empty output shows that it did not.
  stdout_capture out;
  EXPECT_TRUE(read_replace_params(file("p.txt", "1\n[r] \"%d\"\n")));
  EXPECT_TRUE(read_replace_values(file("v.txt", "7\n")));
  EXPECT_EQ(out.finish(), "");
  // The reset has set the line index to 0, which picks the first line of the value file.
  EXPECT_EQ(carryover().replace_list.at(0).int_value, 7);
}

// The index counts from 0, so 1 selects the second line. Values go to the pairs in the order of
// the list.
TEST_F(Replace, ValueFileLines) {
  add_pair("[r] \"%.2f\"");
  add_pair("[n] \"%d\"");
  add_pair("[s] \"%s\"");
  // Blanks and tabs separate the values and quotes hold a text with blanks together. A comma does
  // not separate, so a,b is one value.
  const std::string path = file("v.txt", "1.5 2 \"first river\"\n2.5\t3  a,b\n");
  struct row {
    int index;
    double r;
    int n;
    std::string s;
  };
  const row rows[] = {{0, 1.5, 2, "first river"}, {1, 2.5, 3, "a,b"}};
  for (const row& r : rows) {
    carryover().replace_line_index = r.index;
    // Leaves traces of a former run on purpose. The read has to replace the texts and clear the
    // marks, or the reports of the next run would be wrong.
    for (replace_pair& p : carryover().replace_list) {
      p.used = true;
      p.text_value = "stale";
    }
    carryover().replace_count = 5;
    stdout_capture out;
    EXPECT_TRUE(read_replace_values(path));
    EXPECT_EQ(out.finish(), "") << r.index;
    EXPECT_DOUBLE_EQ(carryover().replace_list[0].double_value, r.r) << r.index;
    EXPECT_EQ(carryover().replace_list[1].int_value, r.n) << r.index;
    EXPECT_EQ(carryover().replace_list[2].text_value, r.s) << r.index;
    EXPECT_FALSE(carryover().replace_list[0].used);
    // Was set to 5 above, so the read itself starts the count afresh.
    EXPECT_EQ(carryover().replace_count, 0);
    // A successful read turns substitution on; the caller need not do it.
    EXPECT_TRUE(carryover().replace_active);
  }
}

// A line the run asks for that the file lacks stops the set-up (a run of a
// batch would otherwise take 0 for every value).
TEST_F(Replace, ValueFileWithoutTheRunsLine) {
  add_pair("[r] \"%.2f\"");
  const std::string path = file("v.txt", "1.5\n2.5\n3.5\n");
  for (const int index : {5, -1}) {
    carryover().replace_line_index = index;
    error_record.clear();
    stdout_capture out;
    EXPECT_FALSE(read_replace_values(path)) << index;
    EXPECT_EQ(out.finish(), "Error: value file " + path + " has 3 lines, but line " + std::to_string(index + 1) +
                                " was asked for (the card REPLACE_LINE, or the run's number in a batch); give one "
                                "line of values for every run.\n")
        << index;
    EXPECT_EQ(error_record.stop, 1);
    // Stays off after a failed read, so no line is filled with values that were not read.
    EXPECT_FALSE(carryover().replace_active);
  }
  error_record.clear();
}

// A value of the value file is read whole as its format's kind: a whole
// number for "%d", a number for "%f"; anything else stops the set-up naming
// the file, the line, the parameter and the text.
TEST_F(Replace, ValueFileRefusesWhatIsNotItsKind) {
  add_pair("[r] \"%.2f\"");
  add_pair("[n] \"%d\"");
  struct row {
    std::string line;
    std::string said;
  };
  // A value is judged as a whole word: 2x and 1.5mm are refused, not cut after their number. A
  // missing value and a surplus one are errors too.
  const row rows[] = {
      {"1.5 2.5", "the value \"2.5\" of [n] (format \"%d\") is not a whole number.\n"},
      {"1.5 2x", "the value \"2x\" of [n] (format \"%d\") is not a whole number.\n"},
      {"1.5mm 2", "the value \"1.5mm\" of [r] (format \"%.2f\") is not a number.\n"},
      {"nan 2", "the value \"nan\" of [r] (format \"%.2f\") is not a number.\n"},
      {"1,5 2", "the value \"1,5\" of [r] (format \"%.2f\") is not a number.\n"},
      {"1.5", "lacks the value of [n] (format \"%d\").\n"},
      {"1.5 2 7", "holds more values than the 2 parameters of the parameter file: \"7\" follows them.\n"},
  };
  for (const row& r : rows) {
    const std::string path = file("bad.txt", "0 0\n" + r.line + "\n");
    carryover().replace_line_index = 1;
    error_record.clear();
    stdout_capture out;
    EXPECT_FALSE(read_replace_values(path)) << r.line;
    EXPECT_EQ(out.finish(), "Error: value file " + path + ", line 2: " + r.said) << r.line;
    EXPECT_EQ(error_record.stop, 1) << r.line;
    EXPECT_FALSE(carryover().replace_active) << r.line;
  }
  error_record.clear();
}

TEST_F(Replace, MissingValueFileLeavesTheSwitch) {
  stdout_capture out;
  const std::string path = (dir / "none.txt").string();
  // The reset has turned the switch off, and a value file that cannot be opened must not turn it
  // on.
  EXPECT_FALSE(read_replace_values(path));
  const std::string printed = out.finish();
  EXPECT_NE(printed.find("Error: unable to open the value file " + path), std::string::npos);
  EXPECT_EQ(printed.back(), path.back());  // no line end after the name
  EXPECT_FALSE(carryover().replace_active);
}

TEST_F(Replace, ReportsAndEndOfRun) {
  // The format has two decimals, so 0.035 is shown as 0.04 in the reports.
  add_pair("[rough] \"%4.2f\"", 0.035);
  add_pair("[name] \"%s\"", 0, 0, "x");
  // Uses one pair twice and the other not at all, so the reports have to show a count of 2, one
  // Yes and one No.
  std::string line = "[rough] [rough]";
  replace_pairs_in_line(line);

  file_handle summary;
  const std::string summary_path = (dir / "summary.txt").string();
  ASSERT_TRUE(open_file_handle(summary, summary_path, "w"));
  stdout_capture out;
  print_replace_values(summary);
  print_replace_usage(summary);
  // Taken here so that the console copy holds just the two reports.
  const std::string console = out.finish();
  // Closed before the file is read back, so that buffered text has been written out.
  close_file_handle(summary);

  EXPECT_EQ(read_file(summary_path),
            "\nUsing replacement values:\n"
            "  [rough]        = 0.04\n"
            "  [name]         = x\n"
            "\n"
            "\nTotal times a value was replaced: 2\n\n"
            "\nWas replacement value used?:\n"
            "  [rough]        = Yes\n"
            "  [name]         = No\n"
            "\n");
  // The same text as in the file, except that one blank instead of two stands before each token.
  EXPECT_EQ(console,
            "\nUsing replacement values:\n"
            " [rough]        = 0.04\n"
            " [name]         = x\n"
            "\n"
            "\nTotal times a value was replaced: 2\n\n"
            "\nWas replacement value used?:\n"
            " [rough]        = Yes\n"
            " [name]         = No\n"
            "\n");
  // The reports printed 2 and the count is 0 afterwards, so printing them a second time would not
  // give the same total.
  EXPECT_EQ(carryover().replace_count, 0);

  // Quiet mode silences the console copy only.
  global_quiet = true;
  stdout_capture quiet;
  // Was never opened. The usage report has to accept such a handle and print nothing to it.
  file_handle closed;
  print_replace_usage(closed);
  EXPECT_EQ(quiet.finish(), "");
  // A global flag outside the fixture's reset, so it has to be set back here.
  global_quiet = false;

  carryover().replace_active = true;
  // Only the list is dropped at the end of a run. The switch stays on, which is why the parameter
  // file has to be read without substitution.
  free_replace_list();
  EXPECT_TRUE(carryover().replace_list.empty());
  EXPECT_TRUE(carryover().replace_active);
}

}  // namespace
