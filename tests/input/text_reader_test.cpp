// Line and token readers: delimiters, quotes, numbers, long lines and tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/replace_values.h"
#include "input/text_reader.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace {

using torva_test::temp_dir;
using torva_test::write_file;

std::vector<std::string> all_tokens(std::string text) {
  std::vector<std::string> out;
  std::string token;
  while (next_token(text, token) == 1) out.push_back(token);
  return out;
}

TEST(NextToken, DelimitersAndQuotes) {
  struct row {
    std::string text;
    std::vector<std::string> tokens;
  };
  const row rows[] = {
      {"a,,b", {"a", "b"}},
      {", ,x", {"x"}},
      {" \t a\n b ", {"a", "b"}},
      {"\"two words, here\",x", {"two words, here", "x"}},
      {"\"unclosed quote, runs on", {"unclosed quote, runs on"}},
      {"ab\"c d", {"ab\"c", "d"}},
      {"abc\r", {"abc\r"}},
      {"", {}},
      {" ,\t\n", {}},
  };
  for (const row& r : rows) EXPECT_EQ(all_tokens(r.text), r.tokens) << "text: " << r.text;
}

TEST(NextToken, ConsumesTokenAndFollowingDelimiters) {
  std::string text = "  \"a b\" ,, next";
  std::string token;
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_EQ(token, "a b");
  EXPECT_EQ(text, "next");

  text = "\"tail without close";
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_TRUE(text.empty());

  text = " ,  ";
  token = "old";
  EXPECT_EQ(next_token(text, token), 0);
  EXPECT_EQ(token, "");
  EXPECT_EQ(text, " ,  ");
}

TEST(NextToken, EmptyQuotesGiveNothingThenTheNextValue) {
  std::string text = "\"\" x";
  std::string token;
  EXPECT_EQ(next_token(text, token), 0);
  EXPECT_EQ(text, "   x");
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_EQ(token, "x");
}

TEST(NextToken, LongTokenIsTakenWhole) {
  // A 400-digit value is no number of any range, and must not become a 255-digit one.
  const std::string digits(400, '7');
  std::string text = digits + " b";
  std::string token;
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_EQ(token, digits);
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_EQ(token, "b");
  std::string number_text = digits;
  double value = 1.5;
  EXPECT_EQ(next_real(number_text, value, token), -1);
  EXPECT_EQ(value, 1.5);
}

TEST(AppendWords, WhiteSpaceAloneSeparates) {
  std::vector<std::string> words{"kept"};
  append_words(" \tNUMPT 2,3\r\n  POINT\v1 ", words);
  EXPECT_EQ(words, (std::vector<std::string>{"kept", "NUMPT", "2,3", "POINT", "1"}));
  append_words("", words);
  EXPECT_EQ(words.size(), 5u);
}

// A value is read whole: the token must be the number and nothing else, of
// the kind the field takes and within its type's range. Both readers see the
// same tokens; the columns give what each makes of them.
TEST(NextNumber, ATokenIsReadWholeOrRefused) {
  using namespace std::string_literals;
  struct row {
    std::string text;
    int real_result;  // next_real
    double real;
    int whole_result;  // next_whole
    int whole;
    std::string token;
    std::string rest;  // what is left of the text after either reader
  };
  const row rows[] = {
      {"12 7", 1, 12.0, 1, 12, "12", "7"},
      {"  ,\t-4 x", 1, -4.0, 1, -4, "-4", "x"},  // delimiters before and after
      {"+3", 1, 3.0, 1, 3, "+3", ""},
      {"1.5e3,7", 1, 1500.0, -1, 99, "1.5e3", "7"},
      {"-.25", 1, -0.25, -1, 99, "-.25", ""},
      {"4E-2", 1, 0.04, -1, 99, "4E-2", ""},
      {"\"5\" 6", 1, 5.0, 1, 5, "5", "6"},  // a quoted token is one value
      // A whole field takes a whole number as written: a decimal point or an
      // exponent is another kind of number, whatever its value.
      {"3.9", 1, 3.9, -1, 99, "3.9", ""},
      {"12.0", 1, 12.0, -1, 99, "12.0", ""},
      {"2e9", 1, 2e9, -1, 99, "2e9", ""},
      // Text after the number, or in place of one.
      {"1day", -1, 99.0, -1, 99, "1day", ""},
      {"24h", -1, 99.0, -1, 99, "24h", ""},
      {"10mm 5", -1, 99.0, -1, 99, "10mm", "5"},
      {"0.05x", -1, 99.0, -1, 99, "0.05x", ""},
      {"abc", -1, 99.0, -1, 99, "abc", ""},
      {"thirty", -1, 99.0, -1, 99, "thirty", ""},
      {"2e", -1, 99.0, -1, 99, "2e", ""},
      {".", -1, 99.0, -1, 99, ".", ""},
      {"0x10", -1, 99.0, -1, 99, "0x10", ""},
      {"1-2", -1, 99.0, -1, 99, "1-2", ""},
      {"\r9", -1, 99.0, -1, 99, "\r9", ""},
      {"9\r", -1, 99.0, -1, 99, "9\r", ""},
      {"5\0abc"s, -1, 99.0, -1, 99, "5\0abc"s, ""},  // a NUL byte inside the value
      // Not finite, or beyond the type's range.
      {"nan", -1, 99.0, -1, 99, "nan", ""},
      {"inf", -1, 99.0, -1, 99, "inf", ""},
      {"-infinity", -1, 99.0, -1, 99, "-infinity", ""},
      {"1e999", -1, 99.0, -1, 99, "1e999", ""},
      {"2147483647", 1, 2147483647.0, 1, 2147483647, "2147483647", ""},
      {"-2147483648", 1, -2147483648.0, 1, -2147483647 - 1, "-2147483648", ""},
      {"2147483648", 1, 2147483648.0, -1, 99, "2147483648", ""},
      {"99999999999999999999", 1, 1e20, -1, 99, "99999999999999999999", ""},
      // Nothing left: 0, value unchanged.
      {"", 0, 99.0, 0, 99, "", ""},
      {" , \t", 0, 99.0, 0, 99, "", " , \t"},
  };
  for (const row& r : rows) {
    std::string text = r.text, token;
    double real = 99.0;
    EXPECT_EQ(next_real(text, real, token), r.real_result) << r.text;
    EXPECT_EQ(real, r.real) << r.text;
    EXPECT_EQ(token, r.token) << r.text;
    EXPECT_EQ(text, r.rest) << r.text;
    text = r.text;
    int whole = 99;
    EXPECT_EQ(next_whole(text, whole, token), r.whole_result) << r.text;
    EXPECT_EQ(whole, r.whole) << r.text;
    EXPECT_EQ(token, r.token) << r.text;
    // The token readers agree with their one-token forms.
    double one_real = 99.0;
    int one_whole = 99;
    if (!r.token.empty()) {
      EXPECT_EQ(real_of(r.token, one_real), r.real_result == 1) << r.text;
      EXPECT_EQ(whole_of(r.token, one_whole), r.whole_result == 1) << r.text;
    }
  }
}

// The refusal says why, and shows the value so that a NUL or a control
// character can be seen.
TEST(NextNumber, RefusalsSayWhyAndShowTheValue) {
  using namespace std::string_literals;
  const std::pair<std::string, bool> faults[] = {{"1day", true}, {"3.9", true}, {"2147483648", true},
                                                 {"abc", false}, {"nan", false}, {"1e999", false}};
  const std::string why[] = {"is not a whole number",
                             "is not a whole number",
                             "is outside the range of a whole number (-2147483648 to 2147483647)",
                             "is not a number",
                             "is not a number",
                             "is outside the range of a number"};
  for (std::size_t i = 0; i < std::size(faults); ++i)
    EXPECT_EQ(number_fault(faults[i].first, faults[i].second), why[i]) << faults[i].first;
  EXPECT_EQ(quoted_value("10mm"), "\"10mm\"");
  EXPECT_EQ(quoted_value("5\0x\t"s), "\"5\\x00x\\x09\"");
}

// What may follow a value: delimiters, and a comment where the format has them.
TEST(NextNumber, NothingAfterTheValueButDelimitersOrAComment) {
  struct row {
    std::string rest;
    bool plain;          // comments off
    bool with_comments;  // comments on
  };
  const row rows[] = {
      {"", true, true},          {" ,\t", true, true},      {"# ten minutes", false, true},
      {"  #", false, true},      {"5", false, false},       {" x # y", false, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(nothing_after(r.rest, false), r.plain) << r.rest;
    EXPECT_EQ(nothing_after(r.rest, true), r.with_comments) << r.rest;
  }
  EXPECT_EQ(value_text(" , 100,5 \t"), "100,5");
}

TEST(StringHelpers, DropChars) {
  std::string s = "abcd";
  EXPECT_EQ(drop_chars(s, 3), 0);
  EXPECT_EQ(s, "d");
  s = "abcd";
  EXPECT_EQ(drop_chars(s, 10), 0);
  EXPECT_EQ(s, "");
  EXPECT_EQ(drop_chars(s, 1), -1);
  EXPECT_EQ(s, "");
}

TEST(StringHelpers, StripQuotes) {
  const std::pair<std::string, std::string> rows[] = {
      {"\"name.txt\"", "name.txt"}, {"\"name", "name"}, {"name\"", "name"},
      {"\"", ""},                   {"", ""},           {"plain", "plain"},
  };
  for (const auto& [in, out] : rows) {
    std::string s = in;
    strip_quotes(s);
    EXPECT_EQ(s, out) << in;
  }
}

TEST(StringHelpers, SecondWord) {
  EXPECT_EQ(second_word("  abc   def"), 8u);
  EXPECT_EQ(second_word("abc"), 2u);
  EXPECT_EQ(second_word("a,b c"), 4u);  // commas do not separate words here
  EXPECT_EQ(second_word("abc  "), 4u);
  EXPECT_EQ(second_word(""), 0u);
}

TEST(StringHelpers, KeywordMatch) {
  EXPECT_TRUE(keyword_match("ROWS 12", "rows"));
  EXPECT_FALSE(keyword_match("rows_x 12", "rows"));
  EXPECT_FALSE(keyword_match("row", "rows"));
  EXPECT_TRUE(keyword_match("  , Timestep,5", "TIMESTEP"));
  EXPECT_TRUE(keyword_match("\"Two Words\" 3", "\"two words\""));
  EXPECT_FALSE(keyword_match("\"Two Words\" 3", "two words"));
  EXPECT_TRUE(keyword_match("", " , "));
  EXPECT_FALSE(keyword_match("", "rows"));
  const std::string long_a = std::string(2000, 'k');
  EXPECT_TRUE(keyword_match(long_a, long_a));
}

class ReadLine : public ::testing::Test {
 protected:
  temp_dir dir;
  file_handle open(const std::string& content) {
    write_file(dir / "in.txt", content);
    file_handle h;
    EXPECT_TRUE(open_file_handle(h, (dir / "in.txt").string(), "r"));
    return h;
  }
};

TEST_F(ReadLine, LinesNewlinesAndEndOfFile) {
  file_handle h = open("first\nsecond\r\n\nlast");
  std::string line;
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "first");
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "second");
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "");
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(read_line(line, h), 0);
  EXPECT_EQ(read_line(line, h), 0);
}

// A file saved with carriage-return line ends reads like its newline twin; a
// carriage return inside a line is text.
TEST_F(ReadLine, CarriageReturnLineEndsReadLikeNewlines) {
  const std::string lf = "TORVAPROJECT\nrows 5\n\n\"a b\" c\nmid\rdle\nlast";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {crlf, crlf + "\r", crlf + "\r\n"}) {
    file_handle h = open(text);
    std::vector<std::string> lines;
    std::string line;
    while (read_line_raw(line, h) == 1) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"TORVAPROJECT", "rows 5", "", "\"a b\" c", "mid\rdle", "last"}));
  }
}

TEST_F(ReadLine, LongLinesAreReadWhole) {
  // A value far along a long line stays on its line: nothing is split off.
  const std::string blanks(max_line_length, ' ');
  file_handle h = open("GRIDSIZE" + blanks + "100.5\r\n" + std::string(45000, 'y') + "\rz\nend\n");
  std::string line;
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "GRIDSIZE" + blanks + "100.5");
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, std::string(45000, 'y') + "\rz");  // a carriage return inside a line stays
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "end");
  EXPECT_EQ(read_line(line, h), 0);
}

TEST_F(ReadLine, ClosedHandleReadsNothing) {
  file_handle h;
  std::string line = "stale";
  EXPECT_EQ(read_line(line, h), 0);
}

}  // namespace
