// The aquatic environment reader on lines held in memory: the header, the
// keyword lines, the id records and the ids it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_record.h"
#include "transport/aquatic_env.h"

namespace {

using lines_t = std::vector<std::string>;

// Ten value lines whose values are the slot numbers + 0.5, in file order.
lines_t value_lines() {
  lines_t out;
  for (const auto& slots : aq_env_value_lines) {
    std::string line;
    for (int s : slots) {
      // A negative slot marks the end of a value line that holds fewer values than the row has
      // room for, so nothing after it is written.
      if (s < 0) break;
      // Slot 7 becomes "7.5, ". The separator also follows the last value, so the reader has to
      // accept a line that ends in a comma and a blank.
      line += std::to_string(s) + ".5, ";
    }
    out.push_back(line);
  }
  return out;
}

// Each record is a run of lines, so an id line, a block of value lines or blank lines can be
// joined in any order after the head.
lines_t with_records(const lines_t& head, const std::vector<lines_t>& records) {
  lines_t out = head;
  for (const lines_t& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

struct AquaticEnvTable : ::testing::Test {
  aquatic_env env;
  // The error record outlives a single test, so it is cleared before and after each one; a refusal
  // left standing would fail the next check for code 0. The file name is set because the messages
  // begin with it.
  void SetUp() override {
    error_record.clear();
    env.file_name = "aq.env";
  }
  void TearDown() override { error_record.clear(); }
};

TEST(AquaticEnvHeader, FirstSeventeenCharactersMustMatch) {
  struct row {
    lines_t lines;
    bool ok;
  };
  // The match starts at the first column of the first line, so a leading blank or an empty line
  // before the header fails, while text after the 17 characters is ignored. No lines at all gives
  // false.
  const row rows[] = {
      {{"AQUATIC_ENV_VOK10"}, true},
      {{"AQUATIC_ENV_VOK10 version notes"}, true},
      {{"AQUATIC_ENV_VOK1"}, false},
      {{" AQUATIC_ENV_VOK10"}, false},
      {{"", "AQUATIC_ENV_VOK10"}, false},
      {{}, false},
  };
  for (const row& r : rows) EXPECT_EQ(check_aq_env_header(r.lines), r.ok) << (r.lines.empty() ? "" : r.lines[0]);
}

TEST(AquaticEnvKeywords, MapNamesAndIdCountFromTheStart) {
  aquatic_env env;
  const lines_t lines = {"AQUATIC_ENV_VOK10",      " OV_MAP indented.map",  "OV_MAPS not_a_keyword.map",
                         "ST_MAP stream.map",      "OV_MAP \"my cells.map\"", "OV_MAP third_line_not_read.map",
                         "NUM_IDS 4", "heading"};
  // The result counts the names found. The indented line and OV_MAPS do not match, and reading
  // ends after two names, or the third OV_MAP would replace "my cells.map".
  EXPECT_EQ(read_aq_env_map_names(lines, env), 2);
  EXPECT_EQ(env.st_map_name, "stream.map");
  EXPECT_EQ(env.ov_map_name, "my cells.map");
  // This returns the 0-based index of the NUM_IDS line, here 6, and -1 when there is none.
  EXPECT_EQ(read_aq_env_num_ids(lines, env), 6);
  EXPECT_EQ(env.NUM_IDS, 4);

  aquatic_env none;
  const lines_t bare = {"AQUATIC_ENV_VOK10", "1", "DEFAULT"};
  EXPECT_EQ(read_aq_env_map_names(bare, none), 0);
  EXPECT_TRUE(none.ov_map_name.empty());
  EXPECT_EQ(read_aq_env_num_ids(bare, none), -1);
  EXPECT_EQ(none.NUM_IDS, 0);
}

TEST_F(AquaticEnvTable, ValueLinesFillTheSlotsInTheirInterleavedOrder) {
  env.NUM_IDS = 3;
  lines_t values = value_lines();
  // Id 1 has no record and id 3 is DEFAULT, so both keep zeros; the blank lines between records
  // are skipped.
  const lines_t lines = with_records({}, {{"2"}, values, {"", "  "}, {"3 default id"}, {"DEFAULT"}});
  ASSERT_TRUE(read_aq_env_table(lines, 0, env));
  // The table has NUM_IDS + 1 rows because ids count from 1; both checks must stop the test before
  // the rows are indexed.
  ASSERT_EQ(env.params.size(), 4u);
  for (int s = 0; s < aq_env_slots; ++s) {
    EXPECT_DOUBLE_EQ(env.params[2][static_cast<std::size_t>(s)], s + 0.5) << s;
    EXPECT_EQ(env.params[1][static_cast<std::size_t>(s)], 0.0);
    EXPECT_EQ(env.params[3][static_cast<std::size_t>(s)], 0.0);
  }
  EXPECT_EQ(error_record.code, 0);
}

// A record that is cut short or holds a value that is not a number would
// leave zeros in the slots: it is refused naming the line and the value.
TEST_F(AquaticEnvTable, ShortAndOddValueLinesAreRefused) {
  struct row {
    int line;             // value line edited (0-based), -1 for none
    const char* text;     // its new text
    int lines_kept;       // value lines kept of the ten, 10 for all
    const char* message;
  };
  const row rows[] = {
      {0, "1.0\tabc,3.0", 10, "aq.env, line 2: value 2 of value line 1 of id 1, \"abc\", is not a number"},
      {9, "", 10, "aq.env, line 11: value 1 of value line 10 of id 1 is missing"},
      {2, "1 2 3", 10, "aq.env, line 4: value 4 of value line 3 of id 1 is missing"},
      {-1, "", 4, "aq.env, line 5: the file ends before value line 5 of the 10 of id 1"},
      {-1, "", 0, "aq.env, line 1: the file ends after the id line of id 1"},
  };
  for (const row& r : rows) {
    // Without this the code set by the previous row would satisfy the check below.
    error_record.clear();
    env.NUM_IDS = 2;
    lines_t values = value_lines();
    if (r.line >= 0) values[static_cast<std::size_t>(r.line)] = r.text;
    values.resize(static_cast<std::size_t>(r.lines_kept));
    const lines_t lines = with_records({}, {{"1"}, values});
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(read_aq_env_table(lines, 0, env)) << r.message;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(error_record.code, own_message_code) << r.message;
    EXPECT_NE(out.find(r.message), std::string::npos) << out;
  }
}

TEST_F(AquaticEnvTable, AnIdAboveTheCountStopsWithBothNumbers) {
  env.NUM_IDS = 2;
  // Id 2 equals the count and is accepted, so the refusal comes from id 3 alone, although its
  // values are complete.
  const lines_t lines = with_records({}, {{"2"}, {"DEFAULT"}, {"3"}, value_lines()});
  EXPECT_FALSE(read_aq_env_table(lines, 0, env));
  EXPECT_EQ(error_record.code, 78);
  EXPECT_EQ(error_record.int1, 3);
  EXPECT_EQ(error_record.int2, 2);
  const std::string message = error_message(error_record);
  EXPECT_NE(message.find("An index [3]"), std::string::npos) << message;
  EXPECT_NE(message.find("specified [2]"), std::string::npos) << message;
}

TEST_F(AquaticEnvTable, IdsBelowOneAreRefusedNamingFileAndLine) {
  for (const char* id : {"0", "-4", "abc"}) {
    error_record.clear();
    env.NUM_IDS = 5;
    // The id under test is the fourth line: the blank line before it counts towards the number in
    // the message.
    const lines_t lines = {"1", "DEFAULT", "", id, "DEFAULT"};
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(read_aq_env_table(lines, 0, env)) << id;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(error_record.code, own_message_code) << id;
    EXPECT_NE(out.find("aq.env, line 4"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("\"") + id + "\""), std::string::npos) << out;
  }
}

TEST_F(AquaticEnvTable, WithoutACountNoRecordIsRead) {
  env.NUM_IDS = 0;
  const lines_t lines = {"AQUATIC_ENV_VOK10", "1", "DEFAULT"};
  // The start of -1 is what the count reader returns without a NUM_IDS line. With a count of 0 the
  // header is not taken for an id, and only the unused row 0 is made.
  EXPECT_TRUE(read_aq_env_table(lines, -1, env));
  EXPECT_EQ(env.params.size(), 1u);
  EXPECT_EQ(error_record.code, 0);
}

}  // namespace
