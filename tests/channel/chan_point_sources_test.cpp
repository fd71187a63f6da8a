// The channel point-source file: head, dated blocks, constituent values and
// the refusals, over the two-trapezoid network (node extent 5; link 1 has
// nodes 1 and 2, link 2 nodes 1 to 3).
#include <gtest/gtest.h>

#include <string>

#include "channel/chan_input.h"
#include "channel/chan_point_sources.h"
#include "channel/channel_network.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "channel_fixture.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

const std::string data_dir = std::string(TORVA_TEST_DATA) + "/channel/";

class ChanPointSources : public ::testing::Test {
 protected:
  temp_dir dir;
  channel_network net;
  channel_state st;
  chan_point_sources ps;
  std::string console;

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
    ASSERT_TRUE(torva_test::read_two_trapezoids(net, st, console)) << console;
  }
  void TearDown() override { error_record.clear(); }

  bool open(const std::string& text, int constituents = 0) {
    write_file(dir / "points.src", text);
    stdout_capture out;
    const bool ok = open_chan_point_sources((dir / "points.src").string(), net, constituents, ps);
    console = out.finish();
    return ok;
  }
  bool take() {
    stdout_capture out;
    const bool ok = take_chan_point_block(ps);
    console = out.finish();
    return ok;
  }
  double flow(int link, int node) const { return ps.chan_point_flow[static_cast<std::size_t>(link * 5 + node)]; }
};

TEST_F(ChanPointSources, BlocksReplaceTheValuesAtTheirDates) {
  ASSERT_TRUE(open(torva_test::read_file(data_dir + "points.src"))) << console;
  EXPECT_EQ(ps.num_chan_points, 2);
  EXPECT_EQ(ps.chan_point_address[1], 6);  // link 1 x 5 + node 1
  EXPECT_EQ(ps.chan_point_address[2], 12);
  EXPECT_EQ(flow(1, 1), 0.5);
  EXPECT_EQ(flow(2, 2), 1.25);
  EXPECT_EQ(ps.num_point_blocks, 2);
  EXPECT_EQ(ps.next_year, 1998);  // a two-digit year is in the 1900s
  EXPECT_DOUBLE_EQ(ps.next_point_time, julian_date(1998, 6, 1, 12, 0, 0.0));
  ASSERT_TRUE(take()) << console;
  EXPECT_EQ(flow(1, 1), 0.75);
  EXPECT_EQ(flow(2, 2), 2.0);
  EXPECT_EQ(ps.next_year, 2004);
  EXPECT_DOUBLE_EQ(ps.next_point_time, julian_date(2004, 6, 2, 0, 30, 0.0));
  // The last block: no date follows, no further block is read.
  ASSERT_TRUE(take()) << console;
  EXPECT_EQ(flow(1, 1), 1.0);
  EXPECT_EQ(flow(2, 2), 3.0);
  EXPECT_EQ(ps.next_point_time, 0.0);
  EXPECT_EQ(ps.point_block_count, 2);
}

TEST_F(ChanPointSources, HeadVariants) {
  // No timed blocks: the first values hold.
  ASSERT_TRUE(open("NUMPT 1\nPOINT 3 2 0.5\nNRPDS 0\n")) << console;
  EXPECT_EQ(ps.chan_point_address[1], 13);
  EXPECT_EQ(ps.next_point_time, 0.0);
  // Constituent values follow each discharge; words before a keyword are skipped.
  ASSERT_TRUE(open("sources of the valley\nNUMPT 1\nPOINT 2 1 0.5 7.5 8.5\nNRPDS 1\nINPUT 2001 1 2 3 4\n0.25 1 2\n", 2))
      << console;
  EXPECT_EQ(ps.chan_point_conc[1][7], 7.5);
  EXPECT_EQ(ps.chan_point_conc[2][7], 8.5);
  ASSERT_TRUE(take()) << console;
  EXPECT_EQ(ps.chan_point_flow[7], 0.25);
  EXPECT_EQ(ps.chan_point_conc[2][7], 2.0);
  EXPECT_EQ(ps.next_point_time, 0.0);
}

TEST_F(ChanPointSources, BadFilesAreRefused) {
  struct row {
    const char* text;
    bool at_setup;  // refused when the file is opened, else at the first block
    const char* message;
  };
  const row rows[] = {
      {"NUMPT 1\nPOINT 1 1 abc\nNRPDS 0\n", true, "line 2: the discharge \"abc\" is not a number."},
      {"NUMPT 1\nPOINT 3 1 0.5\nNRPDS 0\n", true, "POINT 1 lies at node 3 of link 1, which the channel network does not have."},
      {"NUMPT 1\nPOINT 1 3 0.5\nNRPDS 0\n", true, "POINT 1 lies at node 1 of link 3"},
      {"NUMPT 2\nPOINT 1 1 0.5\n", true, "Unexpected end of file in chan point data file.\nCheck the format of the data file."},
      {"NUMPT 1\nPOINT 1 1 0.5\nNRPDS 1\nINPUT 2001 1\n", true, "\n last year 0 last month 0 last day 0"},
      {"NUMPT 1\nPOINTS 1 1 0.5\nNRPDS 0\n", true, "line 2: the POINT node \"S\" is not a whole number."},
      {"NUMPT 900000000\nPOINT 1 1 0.5\nNRPDS 0\n", true, "NUMPT 900000000 does not fit the file."},
      {"NUMPT 1\nPOINT 1 1 0.5\nNRPDS 2\nINPUT 2001 1 2 3 4\n1.0\n", false,
       "Unexpected end of file in chan point input data file.\n"},
      // The blocks are walked when the file is opened: a value or a date
      // that cannot be read is refused then, not when its block comes.
      {"NUMPT 1\nPOINT 1 1 0.5\nNRPDS 2\nINPUT 2001 1 2 3 4\n1.0x\n", true, "line 5: the discharge \"1.0x\" is not a number."},
      // A date word other than INPUT would leave the date of the block just
      // read, so the next block would never come.
      {"NUMPT 1\nPOINT 1 1 0.5\nNRPDS 2\nINPUT 2001 1 2 3 4\n1.0\nLATER 2002 1 1 0 0\n", true,
       "line 6: the date of the next block begins with \"later\"; it begins with INPUT."},
      // A value split in two leaves its second part on the block's line.
      {"NUMPT 1\nPOINT 1 1 0.5\nNRPDS 2\nINPUT 2001 1 2 3 4\n1 .0\nINPUT 2001 1 2 4 0\n2.0\n", true,
       "line 5: timed block 1 holds more than its 1 values (a discharge for each of its 1 points): \".0\" follows "
       "them on this line"},
      {"NUMPT 1\nPOINT 1 1 0.5\nNRPDS 1\nINPUT 2001 2 30 3 4\n", true, "line 4: INPUT 2001 2 30 3 4: day 30"},
  };
  for (const row& r : rows) {
    error_record.clear();
    const bool opened = open(r.text);
    std::string text = console;
    if (!r.at_setup) {
      EXPECT_TRUE(opened) << r.message << "\n" << text;
      EXPECT_FALSE(take()) << r.message;
      text = console;
    } else {
      EXPECT_FALSE(opened) << r.message;
    }
    EXPECT_NE(text.find(r.message), std::string::npos) << r.message << "\n---\n" << text;
    EXPECT_EQ(error_record.failed, 1) << r.message;
  }
}

}  // namespace
