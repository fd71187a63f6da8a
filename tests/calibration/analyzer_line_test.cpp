// Lines of the analyzer file: the kind, the letters, the fields that follow,
// and the lines refused with the reason.
#include "calibration/analyzer_line.h"

#include <gtest/gtest.h>

#include "calibration/analyzer_ops.h"

namespace {

// Feeds single text lines to the parsers and compares kinds, bit masks and fields with tables of
// expected results. parse_analyzer_kind sorts a line by its leading word. parse_analyzer_fields
// takes the rest from left to right and fills in masks of the kind that parse_when_letters and
// parse_output_letters are tested for alone. A refused line gives false and a reason that names
// the item at which reading stopped.
TEST(AnalyzerLine, KindsByTheirLeadingCharactersCaseSensitive) {
  // Matching is by prefix: 2DSx still counts as 2DS, while VOK_S falls short of both VOK_SL and
  // VOK_STREAM and stays unknown.
  const std::pair<const char*, int> rows[] = {
      {"1DS conc_1", kind_1ds}, {"2DS depth", kind_2ds},   {"2DSx depth", kind_2ds}, {"2DG x", kind_2dg},
      {"VOK_OV x", kind_vok_ov}, {"VOK_STREAM", kind_vok_st}, {"VOK_SL", kind_vok_sl}, {"VOK_S x", kind_unknown},
      {"2ds depth", kind_unknown}, {"", kind_unknown},       {"3DS", kind_unknown},
  };
  for (const auto& [text, kind] : rows) {
    std::string line = text, token;
    EXPECT_EQ(parse_analyzer_kind(line, token), kind) << text;
  }
  // Leading blanks are skipped before the token is cut, and the array name must still be in the
  // line for the fields to be read.
  std::string line = "  2DS depth S > 1 s", token;
  parse_analyzer_kind(line, token);
  EXPECT_EQ(token, "2DS");
  EXPECT_EQ(line.find("depth") != std::string::npos, true);
}

TEST(AnalyzerLine, LettersSetTheirBitsAndOthersAreIgnored) {
  // Six letters with one bit each: 1 + 2 + 4 + 8 + 16 + 32 = 63.
  EXPECT_EQ(parse_when_letters("tEeSsc"), 63);
  EXPECT_EQ(parse_when_letters("xTqS"), analyzer_setup_done);
  EXPECT_EQ(parse_output_letters("sfcd"), out_console | out_file | out_count | out_values);
  // t and v exclude each other: the later letter wins.
  EXPECT_EQ(parse_output_letters("vt"), out_list_passed);
  EXPECT_EQ(parse_output_letters("tv"), out_per_link);
  EXPECT_EQ(parse_output_letters("XYZ"), 0);
}

TEST(AnalyzerLine, FieldsOfGoodLines) {
  struct row {
    const char* rest;
    analyzer_fields want;
  };
  // In the first row t and E give 1 + 2 = 3. Because t is among the when letters, 3600 is read as
  // the interval; because f is among the output letters, the next token is the file name.
  const row rows[] = {
      {"depth tE > 0.5 tsf 3600 depth.txt", {"depth", 3, ">", op_gt, 0.5, 13, 3600, "depth.txt"}},
      // Without t no interval is read, without f no file name.
      {"flow S <= -2 cv", {"flow", 8, "<=", op_le, -2.0, 18, 0, ""}},
      // Tokens after the fields are ignored; commas separate too.
      {"area,es,==,1e-3,d,extra,tokens", {"area", 20, "==", op_eq, 1e-3, 32, 0, ""}},
      {"conc_2 t + 0 s 0", {"conc_2", 1, "+", op_add, 0.0, 4, 0, ""}},
  };
  for (const row& r : rows) {
    analyzer_fields f;
    std::string why;
    // A refused row ends the test here, since the fields compared below mean nothing after a
    // failure.
    ASSERT_TRUE(parse_analyzer_fields(r.rest, f, why)) << r.rest << ": " << why;
    EXPECT_EQ(f.array_token, r.want.array_token) << r.rest;
    EXPECT_EQ(f.when, r.want.when) << r.rest;
    EXPECT_EQ(f.op_word, r.want.op_word) << r.rest;
    EXPECT_EQ(f.op_code, r.want.op_code) << r.rest;
    EXPECT_EQ(f.threshold, r.want.threshold) << r.rest;
    EXPECT_EQ(f.output, r.want.output) << r.rest;
    EXPECT_EQ(f.interval_seconds, r.want.interval_seconds) << r.rest;
    EXPECT_EQ(f.file_name, r.want.file_name) << r.rest;
  }
}

TEST(AnalyzerLine, RefusedLinesSayWhy) {
  const std::pair<const char*, const char*> rows[] = {
      {"", "the line ends before its array"},
      {"depth", "the line ends before its when letters"},
      {"depth S", "the line ends before its operator"},
      {"depth S = 1 s", "unknown operator \"=\""},
      {"depth S >", "the line ends before its threshold"},
      {"depth S > abc s", "the threshold \"abc\" is not a number"},
      {"depth S > 0.5m s", "the threshold \"0.5m\" is not a number"},
      {"depth S > 1", "the line ends before its output letters"},
      {"depth t > 1 s", "the line ends before its interval (seconds)"},
      {"depth t > 1 s -60", "the interval \"-60\" is not a whole number of seconds at least 0"},
      {"depth t > 1 s 1.5", "the interval \"1.5\" is not a whole number of seconds at least 0"},
      {"depth S > 1 f", "the line ends before its output file name"},
  };
  for (const auto& [rest, why_start] : rows) {
    analyzer_fields f;
    std::string why;
    EXPECT_FALSE(parse_analyzer_fields(rest, f, why)) << rest;
    // rfind from position 0 can match at the start alone: the reason must begin with the given
    // text but may go on after it.
    EXPECT_EQ(why.rfind(why_start, 0), 0u) << rest << " gave: " << why;
  }
}

}  // namespace
