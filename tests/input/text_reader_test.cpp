// Line and token readers: delimiters, quotes, numbers, long lines and tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/replace_values.h"
#include "input/text_reader.h"
#include "run/file_handle.h"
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

TEST(NextToken, LongTokenIsCutAndItsRestDropped) {
  std::string text = std::string(300, 'a') + " b";
  std::string token;
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_EQ(token, std::string(max_token_length, 'a'));
  ASSERT_EQ(next_token(text, token), 1);
  EXPECT_EQ(token, "b");
}

TEST(AppendWords, WhiteSpaceAloneSeparates) {
  std::vector<std::string> words{"kept"};
  append_words(" \tNUMPT 2,3\r\n  POINT\v1 ", words);
  EXPECT_EQ(words, (std::vector<std::string>{"kept", "NUMPT", "2,3", "POINT", "1"}));
  append_words("", words);
  EXPECT_EQ(words.size(), 5u);
}

TEST(NextNumber, Doubles) {
  struct row {
    std::string text;
    int result;
    double value;
    std::string rest;
  };
  const row rows[] = {
      {"1.5e3,7", 1, 1500.0, "7"},
      {"abc 7", 1, 0.0, "7"},
      {"", 0, 0.0, ""},
      {" , \t", 0, 0.0, " , \t"},
      {"-.25", 1, -0.25, ""},
      {"+3.", 1, 3.0, ""},
      {"2e", 1, 2.0, ""},
      {"2e+x", 1, 2.0, ""},
      {"4E-2 x", 1, 0.04, "x"},
      {".", 1, 0.0, ""},
      {"\"5\" 6", 1, 0.0, "6"},
      {"inf 1", 1, 0.0, "1"},
      {"0x10", 1, 0.0, ""},
      {"\r", 0, 0.0, "\r"},
      {"\r9 1", 1, 9.0, "1"},
  };
  for (const row& r : rows) {
    std::string text = r.text;
    double v = 99.0;
    EXPECT_EQ(next_double(text, v), r.result) << r.text;
    EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    EXPECT_EQ(text, r.rest) << r.text;
  }
}

TEST(NextNumber, Integers) {
  struct row {
    std::string text;
    int result;
    int value;
    std::string rest;
  };
  const row rows[] = {
      {"-4.9", 1, -4, ""},
      {"12.7 3", 1, 12, "3"},
      {"3abc,4", 1, 3, "4"},
      {"x", 1, 0, ""},
      {"", 0, 0, ""},
      {"99999999999", 1, 2147483647, ""},
      {"-99999999999", 1, -2147483647 - 1, ""},
  };
  for (const row& r : rows) {
    std::string text = r.text;
    int v = 99;
    EXPECT_EQ(next_int(text, v), r.result) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
    EXPECT_EQ(text, r.rest) << r.text;
  }
}

// The strict forms take a token only when all of it is the number: a typing
// error is reported rather than read as another value.
TEST(NextNumber, StrictFormsTakeOnlyWholeTokens) {
  struct row {
    std::string text;
    int real_result;  // next_real
    double real;
    int whole_result;  // next_whole
    int whole;
    std::string token;
  };
  const row rows[] = {
      {"12 7", 1, 12.0, 1, 12, "12"},
      {"-2.5e1,x", 1, -25.0, 1, -25, "-2.5e1"},
      {"1.9", 1, 1.9, -1, 99, "1.9"},
      {"1e10", 1, 1e10, -1, 99, "1e10"},
      {"12abc", -1, 99.0, -1, 99, "12abc"},
      {"abc", -1, 99.0, -1, 99, "abc"},
      {"nan", -1, 99.0, -1, 99, "nan"},
      {"inf", -1, 99.0, -1, 99, "inf"},
      {"1e999", -1, 99.0, -1, 99, "1e999"},
      {" , ", 0, 99.0, 0, 99, ""},
  };
  for (const row& r : rows) {
    std::string text = r.text, token;
    double real = 99.0;
    EXPECT_EQ(next_real(text, real, token), r.real_result) << r.text;
    EXPECT_EQ(real, r.real) << r.text;
    EXPECT_EQ(token, r.token) << r.text;
    text = r.text;
    int whole = 99;
    EXPECT_EQ(next_whole(text, whole, token), r.whole_result) << r.text;
    EXPECT_EQ(whole, r.whole) << r.text;
  }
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

TEST_F(ReadLine, CarriageReturnLineEndAfterAFullPiece) {
  const std::string exact(max_line_length, 'x');
  file_handle h = open(exact + "\r\n" + exact + "\rz\r\nend\r\n");
  std::string line;
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, exact);  // the line end after a full piece is taken with it
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, exact);
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "\rz");  // a carriage return inside a line starts the next piece
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "end");
  EXPECT_EQ(read_line(line, h), 0);
}

TEST_F(ReadLine, LongLinesComeBackInPieces) {
  const std::string exact(max_line_length, 'x');
  const std::string longer(max_line_length + 5, 'y');
  file_handle h = open(exact + "\n" + longer + "\nend\n");
  std::string line;
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, exact);  // a line of the longest length is whole, no empty line after it
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, std::string(max_line_length, 'y'));
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "yyyyy");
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
