// The output location lists: link/node, superlink and soil-moisture lists
// over the two-trapezoid network (link 1 nodes 1..2, link 2 nodes 1..3), a
// superlink network of 7 superjunctions and three superlinks, and a 3 x 4 grid, their refusals, and the sediment list header.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "channel/channel_network.h"
#include "output/location_lists.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "channel_fixture.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Fixture for the list readers. Each helper writes a list to a file, runs one reader on it and
// keeps what it printed in console, while the parsed entries land in out for the test to check.
class LocationLists : public ::testing::Test {
 protected:
  temp_dir dir;
  channel_network net;
  channel_state st;
  output_locations out;
  // Rows and columns are counted from 1, so a 3 x 4 grid needs sizes 4 and 5.
  array2d<int> mask = new_2d_int(4, 5);
  std::string console;

  void SetUp() override {
    // The error record, summary log and file naming are global, so whatever an earlier test left
    // there is reset first.
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
    ASSERT_TRUE(torva_test::read_two_trapezoids(net, st, console)) << console;
    // Cells are numbered row by row: row 2 column 1 is 4 + 1 = 5, and row 3 column 4 is 8 + 4 =
    // 12.
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) mask[r][c] = (r - 1) * 4 + c;
    // Cell number 6 is blanked without renumbering the rest, so row 3 column 4 stays 12.
    mask[2][2] = 0;  // outside the watershed
  }
  void TearDown() override { error_record.clear(); }

  // Reuses one file name, so every call overwrites the list before it; read a list before making
  // the next.
  std::string list(const std::string& text) {
    const std::string path = (dir / "list.txt").string();
    write_file(path, text);
    return path;
  }
  // Returns the reader's verdict. The capture is finished before returning so that console holds
  // the message for the caller's checks.
  bool hydrographs(const std::string& text) {
    stdout_capture capture;
    const bool ok = read_link_node_locations(list(text), net, out.nhyd, out.hlink, out.hnode, "hlink", "hnode");
    console = capture.finish();
    return ok;
  }
  // Input pipe counts of a network of three superlinks: 1, 2 and 4 pipes.
  static array1d<int> superlink_pipes() {
    // A superlink has one node more than it has pipes, so these three have 2, 3 and 5 nodes.
    array1d<int> pipes;
    alloc_1d_int(pipes, 3, "nnodes");
    pipes[1] = 1;
    pipes[2] = 2;
    pipes[3] = 4;
    return pipes;
  }
  // The richards flag switches the expected list format: with it, the first line also gives the
  // largest entry count, and each cell is followed by its own node indexes.
  bool theta(const std::string& text, bool richards) {
    stdout_capture capture;
    const bool ok = read_theta_locations(list(text), mask, 3, 4, richards, out);
    console = capture.finish();
    return ok;
  }
};

TEST_F(LocationLists, LinkNodeAndSuperlinkLists) {
  ASSERT_TRUE(hydrographs("2\n1 2\n2 3\n")) << console;
  EXPECT_EQ(out.nhyd, 2);
  EXPECT_EQ(out.hlink[1], 1);
  EXPECT_EQ(out.hnode[1], 2);
  EXPECT_EQ(out.hlink[2], 2);
  EXPECT_EQ(out.hnode[2], 3);
  // An empty list is valid and resets the count left by the list read before it.
  ASSERT_TRUE(hydrographs("0\n")) << console;
  EXPECT_EQ(out.nhyd, 0);
  // The second junction, 7, equals the size of the network and is the highest number accepted.
  ASSERT_TRUE(read_superlink_junc_locations(list("2\n4\n7\n"), 7, out.nsjunc, out.sjunc));
  EXPECT_EQ(out.nsjunc, 2);
  EXPECT_EQ(out.sjunc[2], 7);
  // Superlink 3 of four input pipes: node 5 is its last node.
  ASSERT_TRUE(read_superlink_node_locations(list("1 3 5"), 3, superlink_pipes(), out.nslnode, out.sl_link, out.sl_node));
  EXPECT_EQ(out.sl_link[1], 3);
  EXPECT_EQ(out.sl_node[1], 5);
}

TEST_F(LocationLists, SoilMoistureCells) {
  ASSERT_TRUE(theta("2\n1 1\n3 4\n", false)) << console;
  EXPECT_EQ(out.ntheta, 2);
  EXPECT_EQ(out.cell_loc[1], 1);
  EXPECT_EQ(out.cell_loc[2], 12);
  // Richards: the count and the largest entry count, then row, column, n and n indexes.
  ASSERT_TRUE(theta("2 3\n1 2 2 5 6\n2 1 0\n", true)) << console;
  // Row 1 column 2 is cell 2 and row 2 column 1 is cell 5. The second cell gives n = 0, which is
  // allowed and is followed by no indexes.
  EXPECT_EQ(out.cell_loc[1], 2);
  EXPECT_EQ(out.cell_loc[2], 5);
  EXPECT_EQ(out.cell_num[1], 2);
  EXPECT_EQ(out.cell_num[2], 0);
  EXPECT_EQ(out.theta_nodes[1][1], 5);
  EXPECT_EQ(out.theta_nodes[1][2], 6);
}

// Every row must make its reader return false, print the given message and set the failed mark.
TEST_F(LocationLists, BadListsAreRefused) {
  struct row {
    const char* text;
    int kind;  // 0 hydrograph, 1 soil moisture, 2 Richards soil moisture, 3 junctions, 4 superlink nodes
    // Matched as a part of the printed text, so a row may quote just the telling piece.
    const char* message;
  };
  // Most rows sit just past a limit: link 1 has nodes 1..2, so node 3 is refused; superlink 3 has
  // 4 pipes and 5 nodes, so node 6 is refused; row 2 column 2 is the blanked cell. A list that
  // ends before its stated count is refused as well.
  const row rows[] = {
      {"2\n1 2\n", 0, "End of file reached in file "},
      {"1\n1 3\n", 0, "location 1: link 1 node 3 is no node of the channel network."},
      {"1\n3 1\n", 0, "location 1: link 3 node 1 is no node"},
      {"1\n1 x\n", 0, "the item \"x\" is not a whole number."},
      {"-1\n", 0, "the count -1 does not fit the file."},
      {"1\n2 2\n", 1, "location 1: row 2 column 2 lies outside the grid or the watershed."},
      {"1\n4 1\n", 1, "row 4 column 1 lies outside"},
      {"1 2\n1 1 3 1 2 3\n", 2, "location 1: 3 node indexes, outside 0 to 2."},
      {"1 2\n1 1 1 0\n", 2, "node index 0 is below 1."},
      {"1\n0\n", 3, "location 1: junction 0 is no superjunction of the network (1 to 7)."},
      {"2\n7\n8\n", 3, "location 2: junction 8 is no superjunction of the network (1 to 7)."},
      {"1\n3 6\n", 4, "location 1: superlink 3 node 6 is no node of the network."},
      {"1\n4 1\n", 4, "superlink 4 node 1 is no node"},
      {"1\n1 0\n", 4, "superlink 1 node 0 is no node"},
      {"1\n0 1\n", 4, "superlink 0 node 1 is no node"},
      {"1\n1\n", 4, "End of file reached in file "},
  };
  for (const row& r : rows) {
    // Cleared for each row, so the failed mark checked below comes from this row alone.
    error_record.clear();
    bool ok = true;
    if (r.kind == 0) ok = hydrographs(r.text);
    if (r.kind == 1 || r.kind == 2) ok = theta(r.text, r.kind == 2);
    if (r.kind == 3 || r.kind == 4) {
      // The superlink readers have no helper of their own, so their output is captured here;
      // hydrographs() and theta() do their own capturing.
      stdout_capture capture;
      ok = r.kind == 3 ? read_superlink_junc_locations(list(r.text), 7, out.nsjunc, out.sjunc)
                       : read_superlink_node_locations(list(r.text), 3, superlink_pipes(), out.nslnode, out.sl_link,
                                                       out.sl_node);
      console = capture.finish();
    }
    EXPECT_FALSE(ok) << r.message;
    EXPECT_NE(console.find(r.message), std::string::npos) << r.message << "\n---\n" << console;
    EXPECT_EQ(error_record.failed, 1) << r.message;
  }
}

TEST_F(LocationLists, SedimentHeaderRightAlignsThePairs) {
  channel_network big;
  // A network filled in by hand with just the link count and the node counts of the two links
  // listed; node 7 of link 3 is its last one.
  big.num_links = 12;
  alloc_1d_int(big.nx, 12, "nx");
  big.nx[3] = 7;
  big.nx[12] = 1;
  stdout_capture capture;
  ASSERT_TRUE(read_link_node_locations(list("2\n3 7\n12 1\n"), big, out.nsedloc, out.slink, out.snode, "slink", "snode"))
      << capture.finish();
  const std::string path = (dir / "sed.out").string();
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  write_sed_location_header(file, out);
  std::fclose(file);
  // The count stands alone on the first line. Below it the link ends in column 4 and the node in
  // column 9, whether the link has one digit or two.
  EXPECT_EQ(torva_test::read_file(path), "2\n   3    7\n  12    1\n");
}

}  // namespace
