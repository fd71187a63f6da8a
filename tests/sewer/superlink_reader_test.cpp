// The superlink network and grid-pipe readers: good files fill the tables,
// bad ones are refused naming the line.
#include "sewer/superlink_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "sewer/superlink_network.h"
#include "test_support.h"

using namespace torva_test;

namespace {

// The std::string around the macro lets the parts be joined with +, and the trailing slash lets a
// fixture's name follow directly.
const std::string data_dir = std::string(TORVA_TEST_DATA) + "/sewer_net/";

// Each test writes a network text, and sometimes a grid-pipe text, to disk and has
// read_superlink_file fill `net` from it. The tests then compare the return code, the console text
// and error_record, and on success the tables. Most bad inputs are a good fixture with one edit
// made by edited(), so a refusal can be put down to that edit alone. SetUp builds the small grid
// and channel network that row, column, link and node numbers are checked against.
class SuperlinkReader : public ::testing::Test {
 protected:
  // Rows, columns, cells, links and link nodes count from 1 here, so the mask has 4 by 5 places
  // for a grid of 3 by 4 and index 0 goes unused.
  void SetUp() override {
    error_record.clear();
    // A grid of 3 rows and 4 columns; row 2, column 4 lies outside the watershed.
    mask = new_2d_int(4, 5);
    // Cells are numbered row by row: 1 to 4 in row 1, 5 to 7 in row 2, 8 to 11 in row 3. The
    // grid-pipe test finds these numbers again in gpi_gnum.
    int cell = 0;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c)
        if (!(r == 2 && c == 4)) mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ++cell;
    alloc_1d_int(link_nodes, 2, "link_nodes");
    // Stream link 1 has 5 nodes and link 2 has 3. The outlet tests depend on this: node 3 of link
    // 2 is its last valid node, node 4 is refused, and so is link 3.
    link_nodes[1] = 5;
    link_nodes[2] = 3;
    // The view holds addresses, not copies, so `mask` and `link_nodes` must stay in place for as
    // long as `grid` is used.
    grid.mask = &mask;
    grid.rows = 3;
    grid.cols = 4;
    grid.chan_links = 2;
    grid.link_nodes = &link_nodes;
  }
  // error_record lives outside the fixture, so a refusal provoked here would otherwise still be
  // set when a later test of another suite looks at it.
  void TearDown() override { error_record.clear(); }

  // Reads the network text (and the grid-pipe text, when given) into a fresh
  // network; the console goes to `console`.
  int read(const std::string& net_text, const std::string* gpi_text = nullptr, int c_opt = 0) {
    // Starting from an empty network and a cleared record lets one test call read() many times, as
    // the table-driven tests do, without an earlier row's tables or error code passing for the
    // present one's.
    net = superlink_network();
    error_record.clear();
    write_file(dir / "case.net", net_text);
    // With no grid-pipe text, `gpi` is handed over unopened, and that is how the reader meets a
    // project without such a file. The name "case.gpi" is passed in either case, for its messages.
    file_handle network, gpi;
    EXPECT_TRUE(open_file_handle(network, (dir / "case.net").string(), "r"));
    if (gpi_text) {
      write_file(dir / "case.gpi", *gpi_text);
      EXPECT_TRUE(open_file_handle(gpi, (dir / "case.gpi").string(), "r"));
    }
    // The capture starts only after the files are written and opened, so `console` holds what the
    // reader printed and nothing from the preparation.
    stdout_capture out;
    const int rc = read_superlink_file(network, gpi, net, grid, c_opt, "case.gpi");
    console = out.finish();
    return rc;
  }
  // A fixture's text with one edit: the first `from` replaced by `to`.
  static std::string edited(const std::string& fixture, const std::string& from, const std::string& to) {
    // Only the first match is replaced, so `from` has to be long enough to reach the intended
    // line: "0.5 2 2 2 0.6" finds node 2, where "0.5" alone would stop earlier. Text that is not
    // found fails the test and comes back unedited, which keeps a changed fixture from silently
    // turning a row into a check of the good file.
    std::string text = read_file(data_dir + fixture);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  temp_working_dir dir_guard;
  temp_dir dir;
  array2d<int> mask;
  array1d<int> link_nodes;
  superlink_grid_view grid;
  superlink_network net;
  std::string console;
};

TEST_F(SuperlinkReader, ReadsTheNetworkIntoItsTables) {
  ASSERT_EQ(read(read_file(data_dir + "two_pipes.net")), superlink_read_done) << console;
  EXPECT_EQ(console, "");  // every bottom lies exactly 2.0 m below its ground
  EXPECT_EQ(error_record.code, 0);
  // Two superjunctions joined by one superlink of two input pipes. The checks below follow input
  // node 2 from its place in the file to computational node 5, the first after the four pieces of
  // pipe 1.
  EXPECT_EQ(net.n_sjunc, 2);
  EXPECT_EQ(net.n_slink, 1);
  // The two 100 m pipes are taken as four computational pipes of 25 m each.
  EXPECT_EQ(net.max_nnodes, 8);
  EXPECT_EQ(net.max_dim, 8 + 2);
  EXPECT_EQ(net.node_dim, 8 + 2);
  EXPECT_EQ(net.us_sjunc[1], 1);
  EXPECT_EQ(net.ds_sjunc[1], 2);
  // Row 0 of inlet_type holds the superjunctions' types, indexed by superjunction; rows from 1 up
  // hold node types, indexed by computational node and then superlink. Superjunction 2 has type
  // 888 and is the one marked in `bound`.
  EXPECT_EQ(net.inlet_type[0][2], 888);
  EXPECT_EQ(net.bound[2], 1);
  EXPECT_EQ(net.bound[1], 0);
  EXPECT_DOUBLE_EQ(net.grate_sidelength_sjunc[1], 0.6);
  EXPECT_EQ(net.superjunct_i[2], 3);
  // nnodes keeps the pipe count of the SLINK line, while superlink_cnodes counts computational
  // pipes: 2 pipes of 4 pieces give 8.
  EXPECT_EQ(net.nnodes[1], 2);
  EXPECT_EQ(net.superlink_cnodes[1], 8);
  EXPECT_EQ(net.otc_node[2][1], 5);
  // The inlet moves with its node to computational node 5; node 2, a cut inside pipe 1, has none.
  EXPECT_EQ(net.inlet_type[5][1], 2);
  EXPECT_EQ(net.inlet_type[2][1], 0);
  // Eight computational pipes have nine nodes, so input node 3, at column 3, ends up as node 9.
  EXPECT_EQ(net.superlink_node_j[9][1], 3);
  EXPECT_DOUBLE_EQ(net.slink_node_Zinv[5][1], 99.5);
  // Interpolated along the slope: one piece of 25 m at 0.005 falls 0.125 m from the upstream
  // invert of 100.0, giving 99.875.
  EXPECT_DOUBLE_EQ(net.slink_node_Zinv[2][1], 99.875);
  // dxc is the length of a computational pipe, dx that of an input pipe, so index 2 means a
  // different pipe in each.
  EXPECT_DOUBLE_EQ(net.dxc[2][1], 25.0);
  EXPECT_DOUBLE_EQ(net.dx[2][1], 100.0);
  EXPECT_DOUBLE_EQ(net.M_n[1][1], 0.013);
  EXPECT_EQ(net.leaky_pipes, 0);
  EXPECT_EQ(net.n_pipecells, 0);
}

TEST_F(SuperlinkReader, CutsComputationalPipesAfterReading) {
  // Two pipes of 100 m: 10, 20, 35, 35 from each end, the pieces of 35 m
  // then halved to stay within 25 m.
  ASSERT_EQ(read(read_file(data_dir + "two_pipes.net"), nullptr, 1), superlink_read_done) << console;
  // Each pipe becomes 10, 20 and four pieces of 17.5 m, six in all, with the second pipe in
  // mirrored order. That makes 12 pieces, puts input node 2 at node 7, and leaves a 10 m piece at
  // each end of the superlink.
  EXPECT_EQ(net.nnodes[1], 2);
  EXPECT_EQ(net.superlink_cnodes[1], 12);
  EXPECT_EQ(net.max_nnodes, 12);
  EXPECT_EQ(net.max_dim, 12 + 2);
  EXPECT_EQ(net.node_dim, 12 + 2);
  EXPECT_EQ(net.otc_node[2][1], 7);
  EXPECT_EQ(net.inlet_type[7][1], 2);  // the inlet of input node 2
  EXPECT_EQ(net.inlet_type[0][2], 888);
  EXPECT_DOUBLE_EQ(net.dxc[3][1], 17.5);
  EXPECT_DOUBLE_EQ(net.dxc[12][1], 10.0);
  // Grid-pipe entries name input pipes, whatever the cut.
  const std::string gpi = read_file(data_dir + "tile.gpi");
  ASSERT_EQ(read(read_file(data_dir + "tile.net"), &gpi, 1), superlink_read_done) << console;
  EXPECT_EQ(net.gpi_node[2][2], 2);
  // otc_pipe leads from the input pipe a grid-pipe entry names to its first computational pipe:
  // pipe 2 starts after the six pieces of pipe 1, at 7.
  EXPECT_EQ(net.otc_pipe[2][1], 7);
}

TEST_F(SuperlinkReader, ElevationWarningsAndBlankLines) {
  // Each row is accepted, and its console text is compared whole, so a second warning would fail
  // it. A ground 1.99 m above the bottom warns while exactly 2.0 m does not, and a ground below
  // the bottom gives only the stronger warning. The adverse row keeps inverts and slopes in step:
  // 100.0 to 100.5 is -0.005 over 100 m, then 100.5 to 99.0 is 0.015.
  struct row {
    std::string from, to, console;
  } rows[] = {
      {"SJUNC 2 101.0 99.0", "SJUNC 2 100.99 99.0",
       "Warning: ground elevation less than 2.0m above node bottom. superjunction 2\n"},
      {"SJUNC 2 101.0 99.0", "SJUNC 2 98.0 99.0", "WARNING: ground elevation less than node bottom. superjunction 2\n"},
      {"NODE 2 101.5 99.5", "NODE 2 101.49 99.5",
       "Warning: ground elevation less than 2.0m above node bottom. superlink 1, node 2\n"},
      {"NODE 2 101.5 99.5", "NODE 2 99.0 99.5", "WARNING: ground elevation less than node bottom. superlink 1, node 2\n"},
      // An adverse pipe whose inverts rise as its slope says.
      {"NODE 2 101.5 99.5 0.5 2 2 2 0.6 0.3\nPIPE 1 1 0.5 0 0.005 0.013 100.0 0 0\nNODE 3 101.0 99.0 0.5 0 3 3 0 0\n"
       "PIPE 2 1 0.5 0 0.005",
       "NODE 2 102.5 100.5 0.5 2 2 2 0.6 0.3\nPIPE 1 1 0.5 0 -0.005 0.013 100.0 0 0\nNODE 3 101.0 99.0 0.5 0 3 3 0 0\n"
       "PIPE 2 1 0.5 0 0.015",
       "Warning: pipe slope is negative: node 1 link 1\n"},
      // Lines without a word, even inside a block, change nothing.
      {"SJUNC 2", "\n \t\nSJUNC 2", ""},
      {"PIPE 2", "\t\nPIPE 2", ""},
  };
  for (const row& r : rows) {
    EXPECT_EQ(read(edited("two_pipes.net", r.from, r.to)), superlink_read_done) << r.to << console;
    EXPECT_EQ(console, r.console) << r.to;
    // Guards the rows with blank lines: a line without a word must neither end a block nor count
    // as a record.
    EXPECT_EQ(net.n_sjunc, 2);
    EXPECT_EQ(net.nnodes[1], 2);
  }
}

TEST_F(SuperlinkReader, RefusesBadNumbersNamingTheLine) {
  // `block` runs from the SLINK line to the end of the file; removing it leaves a CONNECT line
  // whose superlink is never described.
  const std::string fixture = read_file(data_dir + "two_pipes.net"), block = fixture.substr(fixture.find("SLINK"));
  const std::string node3 = "NODE 3 101.0 99.0 0.5 0 3 3 0 0\n", pipe2 = "PIPE 2 1 0.5 0 0.005 0.013 100.0 0 0\n";
  struct row {
    std::string from, to, message;
  } rows[] = {
      {"CONNECT 1 1 2", "CONNECT 2 1 2", "line 3: superlink 2 is not one of the 1 superlinks"},
      {"CONNECT 1 1 2", "CONNECT 1 1 3", "line 3: superjunction 3 is not one of the 2 superjunctions"},
      {"CONNECT 1 1 2", "CONNECT 1 0 2", "line 3: superjunction 0 is not one"},
      {"CONNECT 1 1 2", "CONNECT 1 1",
       "line 3: CONNECT takes 3 values (superlink number, upstream superjunction, downstream superjunction); the line "
       "holds 2: \"1 1\""},
      // A value after the row's last field, or split in two, is refused.
      {"CONNECT 1 1 2", "CONNECT 1 1 2 inf", "line 3: CONNECT takes 3 values (superlink number, upstream "
                                             "superjunction, downstream superjunction); the line holds 4: \"1 1 2 inf\""},
      {"PIPE 1 1 0.5 0 0.005 0.013 100.0 0 0", "PIPE 1 1 0.5 0 0.005 0.013 100.0 0 0.0 7",
       "line 7: PIPE takes 9 values (pipe number, section type, diameter, width, slope, Manning roughness, length, "
       "conductivity, drain spacing); the line holds 10"},
      {"SLINK 1 2", "SLINK 1 2 x", "line 4: SLINK takes 2 values (superlink number, pipe count); the line holds 3"},
      {"SJUNC 2 101.0 99.0", "SJUNC 2 101.0\r 99.0", "line 2: the ground elevation \"101.0\\x0D\" is not a number"},
      {"SJUNC 2 101.0", "SJUNC 3 101.0", "line 2: superjunction 3 is not one of the 2 superjunctions"},
      {"SJUNC 2 101.0", "SJUNC 1 101.0", "line 2: superjunction 1 is given again (first on line 1)"},
      {"SJUNC 2 101.0 99.0", "SJUNC 2 101.0 9x9.0", "line 2: the bottom elevation \"9x9.0\" is not a number"},
      {"888 3 3 0 0", "888 3 3 0",
       "line 2: SJUNC takes 9 values (superjunction number, ground elevation, bottom elevation, plan area, inlet type, "
       "row, column, grate side length, grate diameter); the line holds 8: \"2 101.0 99.0 1.0 888 3 3 0\""},
      {"888 3 3 0 0", "888.5 3 3 0 0", "line 2: the inlet type \"888.5\" is not a whole number"},
      {"99.0 1.0 888", "99.0 -1.0 888", "line 2: superjunction 2: the plan area -1 is negative"},
      {"1.0 1 1 1 0.6", "1.0 1 4 1 0.6", "line 1: superjunction 1: row 4, column 1 lies outside the grid"},
      {"1.0 1 1 1 0.6", "1.0 1 2 4 0.6", "line 1: superjunction 1: row 2, column 4 lies outside the watershed"},
      {"1.0 1 1 1 0.6", "1.0 1 0 0 0.6", "line 1: superjunction 1: row 0, column 0 lies outside the grid"},
      {"888 3 3", "999 3 1", "line 2: superjunction 2: stream link 3 of the outlet is not a link"},
      {"888 3 3", "999 2 4", "line 2: superjunction 2: stream node 4 of the outlet is not a node of stream link 2"},
      {"SLINK 1 2", "SLINK 2 2", "line 4: superlink 2 is not one of the 1 superlinks"},
      {"SLINK 1 2", "SLINK 1 0", "line 4: superlink 1 has 0 pipes"},
      {"SLINK 1 2", "SLINK 1 2.5", "line 4: the pipe count \"2.5\" is not a whole number"},
      {"NODE 3 101.0", "NODE 4 101.0", "line 8: node 4 is not one of the 3 nodes of superlink 1"},
      {"NODE 3 101.0", "NODE 2 101.0", "line 8: node 2 of superlink 1 is given again"},
      {"0.5 2 2 2 0.6", "0.5 2 2 5 0.6", "line 6: node 2 of superlink 1: row 2, column 5 lies outside the grid"},
      {"NODE 2 101.5 99.5 0.5 2", "NODE 2 101.5 99.5 -0.5 2", "line 6: node 2 of superlink 1: the plan area -0.5"},
      {"PIPE 1 1", "PIPE 3 1", "line 7: pipe 3 is not one of the 2 pipes of superlink 1"},
      {"PIPE 1 1 0.5", "PIPE 1 1 0.001", "line 7: pipe 1 of superlink 1: the diameter 0.001 m is not above 0.002 m"},
      {"PIPE 1 1 0.5 0", "PIPE 1 3 0.5 0", "line 7: pipe 1 of superlink 1: the section width 0 m is not above 0"},
      {"PIPE 1 1 0.5 0 0.005 0.013 100.0 0 0", "PIPE 1 1 0.5 0 0.005 0.013 100.0 -1 0",
       "line 7: pipe 1 of superlink 1: the wall conductivity -1 is negative"},
      // The block ends with PIPE 2: node 3 after it is missing from the block.
      {node3 + pipe2, pipe2 + node3, "line 8: the block of superlink 1 (SLINK on line 4) ends with PIPE 2 before its NODE 3 line"},
      {node3, "# node 3 is missing\n", "line 8: the block of superlink 1 (SLINK on line 4) ends before its PIPE 2 line: "
                                        "this line begins with \"#\", and a block holds only NODE and PIPE lines"},
      // A keyword mistyped before numbers is named with its line; a title is passed over.
      {"PIPE 2 1", "PIPES 2 1", "line 9: \"PIPES\" is not a keyword of the network file; its records begin with "
                                "CONNECT, SJUNC, SLINK, NODE and PIPE"},
      {"CONNECT 1 1 2", "CONECT 1 1 2", "line 3: \"CONECT\" is not a keyword"},
      {"SJUNC 2 101.0", "sjunc 2 101.0", "line 2: \"sjunc\" is not a keyword"},
      {"NODE 3 101.0", "NOD 3 101.0", "line 8: \"NOD\" is not a keyword"},
      {pipe2, "", "line 4: superlink 1 has 2 pipes, more than the 4 lines after it can hold (a NODE and a PIPE line "
                  "for each)"},
      {pipe2, "\n",
       "the file ends inside the block of superlink 1 (SLINK on line 4), before its PIPE 2 line"},
      {pipe2, pipe2 + "NODE 1 102.0 100.0 0.5 0 1 1 0 0\n", "line 10: NODE line outside the block of a superlink"},
      {block, "", "line 3: superlink 1 has no SLINK line with its nodes and pipes"},
  };
  // The messages are searched for as parts of the console text, because the full text also names a
  // file in a temporary directory.
  for (const row& r : rows) {
    EXPECT_EQ(read(edited("two_pipes.net", r.from, r.to)), superlink_bad_network) << r.message;
    EXPECT_NE(console.find("Error in the superlink network file "), std::string::npos) << r.message;
    EXPECT_NE(console.find(r.message), std::string::npos) << r.message << "\n---\n" << console;
    EXPECT_EQ(error_record.code, own_message_code) << r.message;
  }
}

// A file without superjunctions or superlinks, or with a superjunction no
// superlink joins, is refused naming the file and what is missing; titles
// and notes between the records are passed over.
TEST_F(SuperlinkReader, RefusesNetworksWithoutJunctionsOrLinks) {
  const std::string fixture = read_file(data_dir + "two_pipes.net");
  const std::string titles = "A network of two pipes\nbetween an inlet and an outfall\n";
  // This split works because both SJUNC lines of the fixture stand before its CONNECT line.
  const std::string junctions = fixture.substr(0, fixture.find("CONNECT"));
  struct row {
    std::string text, message;
  } rows[] = {
      {"", "case.net: the file is empty; a network needs SJUNC lines and CONNECT lines"},
      {titles, "case.net: its 2 lines hold no SJUNC line and no CONNECT line"},
      {titles + "\n\n", "case.net: its 4 lines hold no SJUNC line and no CONNECT line"},
      {titles + junctions, "case.net: its 2 superjunctions are joined by no superlink (no CONNECT line)"},
      {titles + fixture.substr(fixture.find("CONNECT")), "case.net: it holds no SJUNC line"},
      {"SJUNC 3 100.0 98.0 1.0 1 1 2 0.6 0.3\n" + edited("two_pipes.net", "SJUNC 1 ", "SJUNC 1 "),
       "case.net, line 1: superjunction 3 is joined by no superlink (no CONNECT line names it)"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(read(r.text), superlink_bad_network) << r.message;
    EXPECT_NE(console.find("Error in the superlink network file "), std::string::npos) << r.message;
    EXPECT_NE(console.find(r.message), std::string::npos) << r.message << "\n---\n" << console;
    EXPECT_EQ(error_record.code, own_message_code) << r.message;
  }
  // Numbers in a note do not make it a mistyped record: "Network 2, drawn in 2020" is passed over,
  // while "PIPES 2 1" in the test above is refused.
  EXPECT_EQ(read(titles + fixture + "Network 2, drawn in 2020\n"), superlink_read_done) << console;
}

TEST_F(SuperlinkReader, PipeChecksInTheirOrder) {
  const std::string pipe = "PIPE 2 1 0.5 0 0.005 0.013 100.0 0 0";
  struct row {
    std::string to, message;
  } rows[] = {
      // A section type 4 is refused for its type even with a roughness of 0.
      {"PIPE 2 4 0.5 0 0.005 0 100.0 0 0", "Error: pipe cross-section type not valid: node 2 link 1 ("},
      {"PIPE 2 1 0.5 0 0.005 0 100.0 0 0", "Error: pipe roughness value not valid: node 2 link 1 ("},
      {"PIPE 2 1 0.5 0 0.005 0.013 100.0 1.5 0",
       "Error: drain spacing cannot be zero if pipe conductivity greater than zero: node 2 link 1 ("},
      {"PIPE 2 1 0.5 0 -0.005 0.013 0 0 0",
       "Warning: pipe slope is negative: node 2 link 1\nError: pipe length is zero or negative: node 2 link 1 ("},
  };
  for (const row& r : rows) {
    EXPECT_EQ(read(edited("two_pipes.net", pipe, r.to)), superlink_bad_network) << r.message;
    // The message must open the console text, which fixes the order of the checks. With type 4 and
    // roughness 0 the type is reported first, and with a negative slope and length 0 the slope
    // warning comes before the error that stops the reading.
    EXPECT_EQ(console.find(r.message), 0u) << console;
    EXPECT_NE(console.find("case.net, line 9).\n"), std::string::npos) << console;
    EXPECT_EQ(error_record.code, own_message_code);
  }
}

TEST_F(SuperlinkReader, TooLargeANetworkMakesNoTables) {
  std::string junctions;
  // Adds 2001 superjunctions, making 2003. They are joined to no superlink and their ground is
  // only 1.0 m above the bottom, yet the size message is all that is printed: the size is judged
  // before either of those is reported.
  for (int j = 3; j <= 2003; ++j) junctions += "SJUNC " + std::to_string(j) + " 101.0 100.0 0.5 0 1 1 0 0\n";
  ASSERT_EQ(read(edited("two_pipes.net", "SLINK 1 2", junctions + "SLINK 1 2")), superlink_too_large);
  EXPECT_EQ(console, "MAX dimension of superlink arrays too big.  Problem with read routine.\n");
  // Unlike a bad network, this outcome leaves error_record clear and the tables unallocated, so a
  // caller has to go by the return code before touching them.
  EXPECT_FALSE(net.us_sjunc);
  EXPECT_EQ(error_record.code, 0);
}

TEST_F(SuperlinkReader, StreamOutletsMayLeaveNodeZeroToTheChannelConnection) {
  // For an outlet of type 999 the row and column fields carry a stream link and a node of it, and
  // they land in superjunct_i and superjunct_j. Node 0 is accepted and stored as 0.
  ASSERT_EQ(read(edited("two_pipes.net", "888 3 3", "999 2 3")), superlink_read_done) << console;
  EXPECT_EQ(net.superjunct_i[2], 2);
  EXPECT_EQ(net.superjunct_j[2], 3);
  ASSERT_EQ(read(edited("two_pipes.net", "888 3 3", "999 2 0")), superlink_read_done) << console;
  EXPECT_EQ(net.superjunct_j[2], 0);
  // The link count alone takes the channel network away, as link_nodes stays set; the outlet
  // accepted at the top of this test is now refused.
  grid.chan_links = 0;
  EXPECT_EQ(read(edited("two_pipes.net", "888 3 3", "999 2 3")), superlink_bad_network);
  EXPECT_NE(console.find("stream link 2 of the outlet names a link, but the project has no channel network"),
            std::string::npos)
      << console;
}

TEST_F(SuperlinkReader, ReadsTheGridPipeFileOfLeakyPipes) {
  const std::string gpi = read_file(data_dir + "tile.gpi");
  ASSERT_EQ(read(read_file(data_dir + "tile.net"), &gpi), superlink_read_done) << console;
  EXPECT_EQ(console, "Finished reading gridpipe file.\n");
  EXPECT_EQ(net.leaky_pipes, 1);
  EXPECT_EQ(net.n_pipecells, 2);
  // The largest NUMPIPES of any pipe cell, not the sum of them, which would be 3.
  EXPECT_EQ(net.max_numpipes, 2);
  EXPECT_EQ(net.gpi_ncellsingrid[1], 1);
  EXPECT_EQ(net.gpi_ncellsingrid[2], 2);
  // The gpi tables are indexed by pipe cell, then by entry within the cell. [2][2] is the second
  // SPIPE line of the second cell: superlink 1, pipe 2, in grid cell 2 at row 1, column 2.
  EXPECT_EQ(net.gpi_gnum[1][1], 1);
  EXPECT_EQ(net.gpi_gnum[2][2], 2);
  EXPECT_EQ(net.gpi_link[2][2], 1);
  EXPECT_EQ(net.gpi_node[2][2], 2);
  // Pipe 1 lies 0.75 in the first cell and 0.25 in the second, so its shares add up to its whole
  // length.
  EXPECT_DOUBLE_EQ(net.gpi_pct[1][1], 0.75);
  EXPECT_DOUBLE_EQ(net.gpi_pct[2][1], 0.25);

  // NUMPIPES lines count in file order, whatever CELLIJ stands before them,
  // and a longer first word beginning with GRIDPIPEFILE is accepted.
  const std::string reordered =
      "GRIDPIPEFILE_V2\nPIPECELLS 2\nnumpipes 1\nNUMPIPES 2\nCELLIJ 1 1\nSPIPE 1 1 0.75\nCELLIJ 1 2\n"
      "SPIPE 1 1 0.25\nSPIPE 1 2 1.0\n";
  ASSERT_EQ(read(read_file(data_dir + "tile.net"), &reordered), superlink_read_done) << console;
  EXPECT_EQ(net.gpi_ncellsingrid[2], 2);
  EXPECT_EQ(net.gpi_node[2][2], 2);

  // Without leaking pipes the grid-pipe file is not read, even a bad one.
  const std::string bad = "not a grid-pipe file\n";
  // This network has no leaky pipe, and the wrong first word that would be refused otherwise
  // leaves the reading done and the console empty.
  ASSERT_EQ(read(read_file(data_dir + "two_pipes.net"), &bad), superlink_read_done) << console;
  EXPECT_EQ(console, "");
  EXPECT_EQ(net.n_pipecells, 0);
}

TEST_F(SuperlinkReader, LeakyPipesWithoutAGridPipeFile) {
  // The return code still says done. The missing file shows only in error_record, as code 4 with
  // the name that was passed in, so a caller must look there as well.
  ASSERT_EQ(read(read_file(data_dir + "tile.net")), superlink_read_done);
  EXPECT_EQ(console,
            "\n Since you have leaky pipes you must include the GRID_PIPE card and grid pipe input file in your "
            "project file");
  EXPECT_EQ(error_record.code, 4);
  EXPECT_EQ(error_record.text1, "tile drain grid pipe");
  EXPECT_EQ(error_record.text2, "case.gpi");
}

TEST_F(SuperlinkReader, RefusesBadGridPipeFilesNamingTheLine) {
  // Some edits change two things so that the intended check is the one reached. NUMPIPES 3 brings
  // an extra SPIPE line, so that the complaint is about the network's 2 pipes and not about
  // missing lines. The last row leaves a NUMPIPES 0, so that the NUMPIPES lines still match
  // PIPECELLS 2 and the CELLIJ count is what fails.
  struct row {
    std::string from, to, message;
  } rows[] = {
      {"GRIDPIPEFILE", "GRIDPIPE",
       "line 1: the first word is \"GRIDPIPE\"; a grid-pipe file begins with GRIDPIPEFILE.\n"
       "The gridpipe file format is invalid\nFinished reading gridpipe file.\n"},
      {"PIPECELLS 2", "CELLS 2", "line 2.\nThe second card in the grid-pipe file must be PIPECELLS\n"},
      {"PIPECELLS 2", "PIPECELLS 0", "line 2.\nThe number of PIPECELLS in the gridpipe (.gpi) file\nmust be greater"},
      {"PIPECELLS 2", "PIPECELLS", "The number of PIPECELLS in the gridpipe (.gpi) file\n"},
      {"PIPECELLS 2", "PIPECELLS 3", "line 2: PIPECELLS 3, but the file has 2 NUMPIPES lines"},
      {"PIPECELLS 2", "PIPECELLS 1", "line 7: NUMPIPES line 2 of a file of PIPECELLS 1"},
      {"NUMPIPES 2", "NUMPIPES two", "line 7: the pipe count \"two\" is not a whole number"},
      {"NUMPIPES 2", "NUMPIPES -2", "line 7: NUMPIPES -2: the file has not that many SPIPE lines"},
      {"CELLIJ 1 2", "CELLIJ 2 4", "line 6: CELLIJ row 2, column 4 lies outside the watershed"},
      {"CELLIJ 1 2", "CELLIJ 0 2", "line 6: CELLIJ row 0, column 2 lies outside the grid"},
      {"CELLIJ 1 2", "CELLIJ 1", "line 6: CELLIJ takes 2 values (row, column); the line holds 1: \"1\""},
      {"CELLIJ 1 2", "CELLIJ 1 2 0", "line 6: CELLIJ takes 2 values (row, column); the line holds 3: \"1 2 0\""},
      {"PIPECELLS 2", "PIPECELLS 2 5", "line 2: PIPECELLS takes 1 value (count); the line holds 2: \"2 5\""},
      {"CELLIJ 1 1\n", "SPIPE 1 1 0.5\nCELLIJ 1 1\n", "line 3: SPIPE line before any CELLIJ line"},
      {"SPIPE 1 2 1.0", "SPIPE 2 2 1.0", "line 9: superlink 2 is not one of the 1 superlinks"},
      {"SPIPE 1 2 1.0", "SPIPE 1 3 1.0", "line 9: pipe 3 is not one of the 2 pipes of superlink 1"},
      {"SPIPE 1 2 1.0", "SPIPE 1 2 1.5", "line 9: the share 1.5 of the pipe's length is not within 0 to 1"},
      {"SPIPE 1 2 1.0", "SPIPE 1 2", "line 9: SPIPE takes 3 values (superlink, pipe, share); the line holds 2: \"1 2\""},
      {"SPIPE 1 2 1.0", "SPIPE 1 2 1 .0", "line 9: SPIPE takes 3 values (superlink, pipe, share); the line holds 4"},
      {"SPIPE 1 1 0.75", "SPIPE 1 1 0.75\nSPIPE 1 2 0.1", "line 6: more SPIPE lines in pipe cell 1 than its NUMPIPES 1"},
      {"SPIPE 1 2 1.0\n", "", "line 7: NUMPIPES 2: the file has not that many SPIPE lines"},
      {"NUMPIPES 1\nSPIPE 1 1 0.75\n", "NUMPIPES 1\nSPIPE 1 1 0.75\nSPIPE 1 2 0.5\n",
       "line 6: more SPIPE lines in pipe cell 1 than its NUMPIPES 1"},
      {"NUMPIPES 2\n", "NUMPIPES 3\nSPIPE 1 1 0.1\n", "line 7: NUMPIPES 3: the network has only 2 pipes"},
      {"CELLIJ 1 2\nNUMPIPES 2\nSPIPE 1 1 0.25\nSPIPE 1 2 1.0\n", "NUMPIPES 0\n",
       "line 2: PIPECELLS 2, but the file has 1 CELLIJ lines"},
  };
  for (const row& r : rows) {
    const std::string gpi = edited("tile.gpi", r.from, r.to);
    EXPECT_EQ(read(read_file(data_dir + "tile.net"), &gpi), superlink_bad_grid_pipe) << r.message;
    EXPECT_NE(console.find(r.message), std::string::npos) << r.message << "\n---\n" << console;
    // The grid-pipe file has to be named, since the network file is read in the same call.
    EXPECT_NE(console.find("case.gpi"), std::string::npos) << console;
    EXPECT_EQ(error_record.code, own_message_code) << r.message;
  }
}

// gridpipe_card_id changes its argument: it cuts off leading blanks and the first word, known or
// not, and leaves the rest with its separator for the caller to parse. Case does not matter, but
// the whole word must match, so "SPIPES" is gpi_other where "SPIPE" is not.
TEST(GridPipeCardId, KeywordsAndTheRestOfTheLine) {
  struct row {
    std::string line;
    int id;
    std::string rest;
  } rows[] = {
      {"  PIPECELLS 3", gpi_pipecells, " 3"}, {"cellij 1 2", gpi_cellij, " 1 2"},
      {"\tNumPipes\t4", gpi_numpipes, "\t4"}, {"SPIPE", gpi_spipe, ""},
      {"SPIPES 1 2 3", gpi_other, " 1 2 3"},  {"", gpi_other, ""},
      {" \t\n", gpi_other, ""},
  };
  for (row r : rows) {
    // The call works on a copy, which keeps the original line for the failure message.
    std::string line = r.line;
    EXPECT_EQ(gridpipe_card_id(line), r.id) << r.line;
    EXPECT_EQ(line, r.rest) << r.line;
  }
}

}  // namespace
