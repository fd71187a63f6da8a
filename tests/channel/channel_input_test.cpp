// The channel input file and the grid-stream file: what the readers build
// from small networks (trapezoids, break-point sections, a lake, a
// structure), the edge cases of the card order, and a table of bad inputs
// with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "channel/ex_section.h"
#include "input/time_series.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace {

using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Runs read_chan_input on small channel files, either the fixtures under data_dir or copies with
// one edit, and checks the network, the state, the console text and the error record it leaves.
// The fixture class sets up what the reader looks things up in: the grid view, the options and the
// named series, which must exist before the read. The read method fills the shared net and st,
// while read_fresh reads into throwaway objects, so that a loop over many bad files starts clean
// each time. Later tests reuse the numbers of earlier ones, so a change to a fixture file touches
// several expectations at once.
const std::string data_dir = std::string(TORVA_TEST_DATA) + "/channel/";

// A 3 x 4 grid of 10 m cells numbered 1..12 row by row; cell c lies at
// 100 + (c - 1) x 0.5 m.
class ChannelInput : public ::testing::Test {
 protected:
  // Edited copies are written here under the fixture's own name, so a second edit of the same
  // fixture goes to the same path; read one copy before making the next.
  temp_dir dir;
  // One larger than the 3 x 4 grid each way because rows and columns count from 1; row 0 and
  // column 0 stay unused.
  array2d<int> mask = new_2d_int(4, 5);
  array1d<double> elevation;
  array1d<int> gwbound;
  chan_grid_view grid;
  chan_input_options options;
  channel_network net;
  channel_state st;

  // The error record, the log pointer and the series lists outlive a single test, so each test
  // starts by setting them to a known state.
  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
    alloc_1d_double(elevation, 12, "elevation");
    alloc_1d_int(gwbound, 12, "gwbound");
    // Row 2, column 3 becomes (2 - 1) x 4 + 3 = cell 7.
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) mask[r][c] = (r - 1) * 4 + c;
    // Cell 4 lies at 100 + 3 x 0.5 = 101.5 m, exactly the initial level of the lake fixture, which
    // makes it the boundary case there.
    for (int cell = 1; cell <= 12; ++cell) elevation[cell] = 100.0 + (cell - 1) * 0.5;
    // The view holds the addresses of the three arrays, so what the reader writes into gwbound is
    // seen by the test, and the arrays must live as long as the view does.
    grid = {3, 4, &mask, &elevation, 10.0, 12, &gwbound};
    // Off unless a test asks for the summary of the input; the lake messages are still found on
    // the console with notices off.
    options.notices = false;
    options.read_grid_stream = false;
    // Cards refer to series by name, so these must be in their lists before any read. Time series
    // and elevation series are separate lists: a name found in one does not serve a card that
    // wants the other.
    time_series* ts = new_time_series();
    ts->name = "inflow_east";
    ts = new_time_series();
    ts->name = "pumping";
    elev_series* es = new_elev_series();
    es->name = "stage_curve";
  }
  // Without freeing the lists, the next SetUp would add second series with the same names.
  void TearDown() override {
    free_time_series_list();
    free_elev_series_list();
    error_record.clear();
  }

  // Fills the shared net and st, so a test calls this once; a second read in the same test goes
  // through read_fresh or into local objects. The capture is finished before returning so that
  // console is ready for the failure messages.
  bool read(const std::string& path) {
    stdout_capture out;
    const bool ok = read_chan_input(path, options, grid, net, st);
    console = out.finish();
    return ok;
  }
  // A fixture with one edit: the first `from` replaced by `to`.
  std::string edited(const std::string& fixture, const std::string& from, const std::string& to) {
    // Only the first match is replaced, so callers include neighbouring lines to reach the right
    // card: "DX 50\nNODES 4" picks link 2. If the text is not found the test is marked failed, and
    // the unedited copy is still written and returned.
    std::string text = read_file(data_dir + fixture);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    const std::string path = (dir / fixture).string();
    write_file(path, text);
    return path;
  }

  // Reads into a fresh network with a clear error record; the console text
  // goes to `text`.
  bool read_fresh(const std::string& path, std::string& text) {
    // The error record is cleared first because a refused file leaves it marked failed, which
    // would otherwise carry over into the next row of a table. The members net, st and console
    // stay untouched.
    channel_network fresh;
    channel_state fresh_state;
    error_record.clear();
    stdout_capture out;
    const bool ok = read_chan_input(path, options, grid, fresh, fresh_state);
    text = out.finish();
    return ok;
  }

  std::string console;
};

TEST_F(ChannelInput, TwoTrapezoidLinksBuildTheirNetwork) {
  options.notices = true;
  ASSERT_TRUE(read(data_dir + "two_trapezoids.chan")) << console;
  EXPECT_NE(console.find("\n\nChannel input data:\n  max. number of u.s. dependencies:      1\n"
                         "  number of trapezoidal links:           2\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(net.num_links, 2);
  // The extents are one more than the counts, since links and nodes are indexed from 1: 2 links
  // give 3, and MAXNODES 4 gives 5.
  EXPECT_EQ(net.link_extent, 3);
  EXPECT_EQ(net.node_extent, 5);
  EXPECT_EQ(net.dslink[1], 2);
  EXPECT_EQ(net.ndep[2], 1);
  EXPECT_EQ(net.uslinks[2][1], 1);
  // nx1 counts the points of a link and nx the computational nodes between them, one fewer: link 2
  // has 4 points and 3 nodes.
  EXPECT_EQ(net.nx1[2], 4);
  EXPECT_EQ(net.nx[1], 2);
  EXPECT_EQ(net.nx[2], 3);
  EXPECT_DOUBLE_EQ(net.chan_dx[1], 100.0);
  // The reciprocal of MANNINGS_N is stored, which has no value for a roughness of 0; that input is
  // among the refused ones below.
  EXPECT_DOUBLE_EQ(net.inv_mannings_n[2], 1.0 / 0.03);
  // Computational nodes lie midway between two points, water at the bed.
  const double beds[2][3] = {{9.5, 8.5, 0.0}, {7.9, 7.65, 7.25}};
  for (int link = 1; link <= 2; ++link)
    for (int node = 1; node <= net.nx[link]; ++node) {
      // Points 2 and 3 of link 1 lie at 9 and 8 m, so node 2 has its bed at 8.5 m. The table
      // counts from 0 while links and nodes count from 1; the last 0.0 of link 1 is padding and is
      // not read.
      EXPECT_DOUBLE_EQ(net.bel[node][link], beds[link - 1][node - 1]) << link << " " << node;
      EXPECT_EQ(st.yp[node][link], net.bel[node][link]);
    }
  // The last XSEC node serves the whole link: link 2 is a 3 m rectangle.
  for (int node = 1; node <= 4; ++node) {
    EXPECT_EQ(net.bottom[node][2], 3.0);
    EXPECT_EQ(net.sslope[node][2], 0.0);
    EXPECT_EQ(net.bankfull_dep[node][2], 1.2);
    // Link 1 has three points, so entry 4 lies past its end and stays 0.
    EXPECT_EQ(net.sslope[node][1], node <= 3 ? 1.0 : 0.0);
  }
  EXPECT_EQ(net.lnx[1][1], 5.0);  // a comma separates two values
  EXPECT_EQ(net.lny[1][1], 15.0);
  EXPECT_EQ(net.ltype[1], ltype_trapezoid);
  EXPECT_TRUE(is_routed_link(net.ltype[2]));
}

TEST_F(ChannelInput, GridStreamFileTiesNodesToCells) {
  // Both options must be set before the read, because the grid-stream file is read within the same
  // call and its nodes are checked against the network just built.
  options.read_grid_stream = true;
  options.grid_stream_file = data_dir + "two_trapezoids.gst";
  ASSERT_TRUE(read(data_dir + "two_trapezoids.chan")) << console;
  const grid_stream_tables& g = net.gst;
  EXPECT_EQ(g.num_stream_cells, 2);
  // The largest number of pieces in any stream cell, here the greater of 2 and 1.
  EXPECT_EQ(g.max_cell_nodes, 2);
  EXPECT_EQ(g.gst_ncellsingrid[1], 2);
  EXPECT_EQ(g.gst_ncellsingrid[2], 1);
  // The first index is the stream cell, the second the piece within it.
  EXPECT_EQ(g.gst_link[1][2], 1);
  EXPECT_EQ(g.gst_node[1][2], 2);
  // The card CELLIJ 1 2 gives row 1 and column 2, which the mask turns into cell number 2.
  EXPECT_EQ(g.gst_gnum[2][1], 2);
  // A share of 0.5 on 100 m spacing puts 50 m of node 1 in cell 1.
  EXPECT_DOUBLE_EQ(g.gst_pct[1][1] * net.chan_dx[g.gst_link[1][1]], 50.0);
  EXPECT_EQ(g.gst_Vlat[1][1], 0.0);
}

TEST_F(ChannelInput, BreakPointLinksNumberAndInterpolateTheirTables) {
  ASSERT_TRUE(read(data_dir + "breakpoint.chan")) << console;
  // Link 1: sections at nodes 2 and 4 of 5 points; link 2: one section.
  const int expected[3][6] = {{}, {0, 1, 1, 2, 3, 3}, {0, 4, 4, 4, 0, 0}};
  for (int link = 1; link <= 2; ++link)
    for (int node = 1; node <= net.nx1[link]; ++node)
      EXPECT_EQ(net.table_num[node][link], expected[link][node]) << link << " " << node;
  const section_tables& t = net.tables;
  EXPECT_EQ(t.num_tables, 4);
  // The V (0,2),(1,0),(2,2) and the wide V (0,2),(2,0),(4,2), both dh 1:
  // table 2 (node 3) lies halfway between them.
  const double areas[5][3] = {{}, {0, 0.5, 2.0}, {0, 0.75, 3.0}, {0, 1.0, 4.0}, {0, 0.5, 2.0}};
  for (int table = 1; table <= 4; ++table) {
    EXPECT_EQ(t.numhts[table], 2);
    // The spacing is the relief of the section over its NUM_INTERP: 2 m over 2 levels gives 1 m.
    EXPECT_DOUBLE_EQ(t.ht_spc[table], 1.0);
    for (int level = 1; level <= 2; ++level) EXPECT_DOUBLE_EQ(t.xarea[level][table], areas[table][level]);
  }
  // At depth 1 the two sections are 1 m and 2 m wide, so the interpolated table holds 1.5.
  EXPECT_DOUBLE_EQ(t.xtw[1][2], 1.5);
  // ex_section reads node 3 of link 1 (points 3 and 4) through table 2.
  array2d<double> area = new_2d_double(net.node_extent, net.link_extent);
  // The depth is returned in st.chan_depth, so the state arrays must be allocated to the network's
  // extents before the call.
  alloc_2d_double(net.node_extent, net.link_extent, st.chan_depth, "chan_depth");
  alloc_2d_double(net.node_extent, net.link_extent, st.conv, "conv");
  // This is exactly the area of level 1 in table 2, so the depth must come out as one level
  // spacing, 1.0.
  area[3][1] = 0.75;
  ASSERT_TRUE(ex_section(net, st, section_from_area, area));
  EXPECT_DOUBLE_EQ(st.chan_depth[3][1], 1.0);
}

TEST_F(ChannelInput, ChannelLakeStartsAtItsInitialLevel) {
  options.gw_simulation = true;
  ASSERT_TRUE(read(data_dir + "lake.chan")) << console;
  const chan_lake_params& lp = net.lakes;
  EXPECT_EQ(net.chan_lakes_on, 1);
  EXPECT_EQ(net.lake_loss_on, 1);
  EXPECT_EQ(lp.num_lakes, 1);
  // Indexed by link, not by lake: link 2 carries lake 1.
  EXPECT_EQ(lp.lake2link[2], 1);
  EXPECT_EQ(net.ldex[2], 1);
  EXPECT_EQ(lp.numpts[1], 11);
  // The indices are the lake, the half of the row and column pair, and the position in the list.
  // Pair 11 is "3 3", which is also cell (3 - 1) x 4 + 3 = 11.
  EXPECT_EQ(lp.lake_search[1][1][11], 3);  // the pair on the second line
  EXPECT_EQ(lp.lake_search[1][2][11], 3);
  EXPECT_EQ(lp.maxwse[1], 103.0);          // the line after the pairs is a card again
  // Cells 1, 2 and 3 (100, 100.5, 101 m) lie below 101.5 m; cell 4 at 101.5 does not.
  EXPECT_EQ(st.lake_cells[1], 3);
  // Each depth below 101.5 m is multiplied by the cell area of 10 x 10 = 100 m2, giving 300 m3.
  // The area of three cells is also 300, so the two checks share a number but not a meaning.
  EXPECT_DOUBLE_EQ(st.lake_volume[1], (1.5 + 1.0 + 0.5) * 100.0);
  EXPECT_DOUBLE_EQ(st.lake_area[1], 300.0);
  EXPECT_DOUBLE_EQ(st.prevlake_volume[1], 300.0);
  EXPECT_EQ(st.lake_elev[1], 101.5);
  for (int cell = 1; cell <= 12; ++cell) {
    EXPECT_EQ(st.lake_mask[cell], cell <= 3 ? 1 : 0) << cell;
    EXPECT_EQ(gwbound[cell], cell <= 3 ? 7 : 0) << cell;
  }
  // A point source on a lake link sits at node 1.
  ASSERT_TRUE(net.stream_pointsource);
  // Indexed by node first and link second.
  EXPECT_EQ(net.stream_pointsource[1][2]->name, "inflow_east");
  EXPECT_EQ(net.og_lytpe[2], ltype_lake);
  EXPECT_NE(console.find("Initial Water Surface Elevation Lake #1: 101.50\n"), std::string::npos);
  EXPECT_NE(console.find("number of coords for lake #1's search order: 11\n"), std::string::npos);
  EXPECT_NE(console.find("Simulating Lake Losses for Lake #1, Bed Thickness: 0.5 m\n"), std::string::npos);
}

TEST_F(ChannelInput, LakeBelowEveryCellStartsEmpty) {
  // 99 m lies below the lowest cell at 100 m. An empty lake is no error: the read succeeds and
  // every total is zero.
  ASSERT_TRUE(read(edited("lake.chan", "INITWSE 101.5", "INITWSE 99"))) << console;
  EXPECT_EQ(st.lake_cells[1], 0);
  EXPECT_EQ(st.lake_volume[1], 0.0);
  EXPECT_EQ(st.lake_area[1], 0.0);
  for (int cell = 1; cell <= 12; ++cell) EXPECT_EQ(st.lake_mask[cell], 0);
}

TEST_F(ChannelInput, StructureElementsSeriesAndPumps) {
  ASSERT_TRUE(read(data_dir + "structure.chan")) << console;
  EXPECT_EQ(net.ltype[2], ltype_structure);
  EXPECT_EQ(net.nx[2], 2);
  EXPECT_FALSE(is_routed_link(net.ltype[2]));
  EXPECT_EQ(net.num_struct_elems, 2);
  const link_struct& ls = net.link_structs[2];
  EXPECT_EQ(ls.num_structs, 2);
  // Elements are numbered in one list for the network, and a link keeps the first and last of its
  // own: 2 - 1 + 1 = 2 structures.
  EXPECT_EQ(ls.first_elem, 1);
  EXPECT_EQ(ls.last_elem, 2);
  const struct_elem_t& weir = net.struct_elem[1];
  EXPECT_EQ(weir.type, struct_weir);  // "weir_2" begins with "weir"
  EXPECT_EQ(weir.length, 5.0);
  EXPECT_EQ(weir.invert_up, 9.5);
  EXPECT_EQ(weir.coef_forward, 1.7);
  EXPECT_EQ(weir.coef_reverse, 1.6);
  EXPECT_EQ(net.struct_elem[2].type, struct_rating_curve);
  ASSERT_NE(net.struct_elem[2].rating_series, nullptr);  // "stage" begins "stage_curve"
  EXPECT_EQ(net.struct_elem[2].rating_series->name, "stage_curve");
  ASSERT_TRUE(net.stream_pumps);
  const pump* p = net.stream_pumps[2][1];
  // Asserted rather than expected, since the lines after it read through the pointer.
  ASSERT_NE(p, nullptr);
  // The link and node stored in a pump are where the water goes.
  EXPECT_EQ(p->link, 3);
  EXPECT_EQ(p->node, 1);  // taken as 1 on a plain trapezoid link
  EXPECT_EQ(p->series->name, "pumping");
}

TEST_F(ChannelInput, CardOrderEdgeCases) {
  // Five parameter cards counted with ALPHA twice (the second wins), no THETA.
  ASSERT_TRUE(read(edited("two_trapezoids.chan", "ALPHA 1.0\nBETA 1.0\nTHETA 1.0\n", "ALPHA 1.0\nALPHA 2.5\nBETA 1.0\n")))
      << console;
  EXPECT_EQ(net.chan_alpha, 2.5);
  EXPECT_EQ(net.chan_theta, 0.0);
  // A keyword with a comma attached is no keyword: refused, where every pass
  // would pass it over and give link 1 the cards of link 2.
  std::string text;
  // The edit includes NODE 1 so that it lands on the later LINK 2 block, not on the one that holds
  // the type card.
  EXPECT_FALSE(read_fresh(edited("two_trapezoids.chan", "LINK 2\nNODE 1\nELEV 8", "LINK, 2\nNODE 1\nELEV 8"), text));
  EXPECT_NE(text.find("two_trapezoids.chan, line 31: \"LINK,\" is no card of the channel input file"), std::string::npos)
      << text;
}

TEST_F(ChannelInput, TypeCardsReplaceTheCodeAndAttributesAddBits) {
  struct row {
    const char* cards;
    int ltype, bplink;
  };
  // A type card sets the code afresh, and an attribute adds to what is there: TRAPEZOID then
  // ERODIBLE gives 4 + 2 = 6, while the reverse order loses the 2 and leaves 4. SUBSURFACE adds 1,
  // so only the one after TRAPEZOID counts in the last row. Trapezoid links get no break-point
  // number, hence the zeros.
  const row rows[] = {
      {"TRAPEZOID\nERODIBLE\n", 6, 0},
      {"ERODIBLE\nTRAPEZOID\n", 4, 0},
      {"TRAPEZOID_SUBSURFACE_ERODE\n", 7, 0},
      {"SUBSURFACE\nTRAPEZOID\nSUBSURFACE\n", 5, 0},
  };
  for (const row& r : rows) {
    channel_network fresh;
    channel_state fresh_state;
    stdout_capture out;
    ASSERT_TRUE(read_chan_input(edited("two_trapezoids.chan", "LINK 1\nTRAPEZOID\n", std::string("LINK 1\n") + r.cards),
                                options, grid, fresh, fresh_state))
        << out.finish();
    EXPECT_EQ(fresh.ltype[1], r.ltype) << r.cards;
    EXPECT_EQ(fresh.bplink[1], r.bplink) << r.cards;
  }
}

TEST_F(ChannelInput, ErodibleBreakPointLinksAreNumberedInCardOrder) {
  std::string text = read_file(data_dir + "breakpoint.chan");
  // The length 18 covers the two lines searched for and must change with them. Should the search
  // find nothing, replace throws and the test fails.
  text.replace(text.find("LINK 2\nBREAKPOINT\n"), 18, "LINK 2\nBREAK_ERODE\n");
  // The attribute card after BREAKPOINT must have the same effect as the single BREAK_ERODE card
  // used for link 2.
  text.replace(text.find("LINK 1\nBREAKPOINT\n"), 18, "LINK 1\nBREAKPOINT\nERODIBLE\n");
  // Only the 12 characters of the NUM_INTERP card are replaced; the X1 lines in the search pick
  // the wide section at point 4 of link 1.
  text.replace(text.find("NUM_INTERP 2\nX1 0 2\nX1 2 0"), 12, "NUM_INTERP 4");
  write_file(dir / "erode.chan", text);
  ASSERT_TRUE(read((dir / "erode.chan").string())) << console;
  EXPECT_EQ(net.bplink[1], 1);
  EXPECT_EQ(net.bplink[2], 2);
  EXPECT_EQ(net.num_erode_bp_links, 2);
  // One table per point; the tables of a link take its largest level count.
  EXPECT_EQ(net.tables.num_tables, 5 + 3);
  // Tables 1 to 5 belong to link 1, whose sections ask for 2 and 4 levels, so all take 4; tables 6
  // to 8 belong to link 2 and keep 2.
  for (int t = 1; t <= 8; ++t) EXPECT_EQ(net.tables.numhts[t], t <= 5 ? 4 : 2) << t;
  // Node 3 of link 1 lies halfway between the two sections' points.
  EXPECT_DOUBLE_EQ(net.xbp_lnn[1][3][2], 1.5);
  EXPECT_DOUBLE_EQ(net.ybp_lnn[1][3][2], 0.0);
  EXPECT_DOUBLE_EQ(net.xbp_lnn[1][3][3], 3.0);
  // The points of node 1 copy the first section; level 4 of its table holds the full V.
  EXPECT_DOUBLE_EQ(net.xbp_lnn[1][1][3], 2.0);
  // Four levels over 2 m of relief are 0.5 m apart, so level 4 is at full depth, where the area is
  // 2.0.
  EXPECT_DOUBLE_EQ(net.tables.xarea[4][net.table_num[1][1]], 2.0);
  EXPECT_NE(console.find("Using the greater of the two number of interpolation points"), std::string::npos);
  // Link 2 has one section: its three tables hold the same points.
  for (int node = 2; node <= 3; ++node)
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(net.xbp_lnn[2][node][p], net.xbp_lnn[2][1][p]);
      EXPECT_EQ(net.ybp_lnn[2][node][p], net.ybp_lnn[2][1][p]);
    }
}

TEST_F(ChannelInput, UnequalPairCountsUseTheSmallestWithAWarning) {
  std::string text = read_file(data_dir + "breakpoint.chan");
  // The 43 characters are the whole block of the wide section, which gains a fourth point, (5, 3),
  // while the section before it keeps three.
  text.replace(text.find("NPAIRS 3\nNUM_INTERP 2\nX1 0 2\nX1 2 0\nX1 4 2\n"), 43,
               "NPAIRS 4\nNUM_INTERP 2\nX1 0 2\nX1 2 0\nX1 4 2\nX1 5 3\n");
  write_file(dir / "pairs.chan", text);
  ASSERT_TRUE(read((dir / "pairs.chan").string())) << console;
  EXPECT_EQ(net.tables.numpairs[1], 3);
  EXPECT_EQ(net.tables.numpairs[3], 3);
  EXPECT_DOUBLE_EQ(net.tables.xarea[2][3], 4.0);  // the fourth point is left out
  EXPECT_NE(console.find("Disregarding the last 1 pairs of the second cross-section."), std::string::npos);
  // An erodible link resamples the first three points of each section.
  text.replace(text.find("LINK 1\nBREAKPOINT\n"), 18, "LINK 1\nBREAK_ERODE\n");
  write_file(dir / "pairs_erode.chan", text);
  channel_network erodible;
  channel_state erodible_state;
  stdout_capture out;
  ASSERT_TRUE(read_chan_input((dir / "pairs_erode.chan").string(), options, grid, erodible, erodible_state))
      << out.finish();
  // Entry 0 is padding, since section points count from 1. Point 4 of the link is where the second
  // section itself lies, so its points come back unchanged.
  const double x[4] = {0, 0, 2, 4}, z[4] = {0, 2, 0, 2};
  for (int p = 1; p <= 3; ++p) {
    EXPECT_DOUBLE_EQ(erodible.xbp_lnn[1][4][p], x[p]) << p;
    EXPECT_DOUBLE_EQ(erodible.ybp_lnn[1][4][p], z[p]) << p;
  }
}

// Bad inputs: one edit of a fixture each; the reader refuses with the
// message, reports code 4000 (the run is marked failed) and returns false.
TEST_F(ChannelInput, BadInputsAreRefusedWithTheirMessages) {
  struct row {
    const char* fixture;
    const char* from;
    const char* to;
    const char* message;
  };
  // Each edit should break one rule only. The huge counts fit a 32-bit int, so they are refused by
  // a limit and not by the number failing to read. Several rows sit just past an edge: NUM_INTERP
  // 30001 against 30000, or column 5 of a grid with 4. NUM_INTERP 1 over 2 m of relief gives the
  // 2.00000 quoted in its message.
  const row rows[] = {
      {"two_trapezoids.chan", "TORVA_CHAN", "CHANNEL_FILE", "the first word is \"CHANNEL_FILE\""},
      {"two_trapezoids.chan", "MAXNODES 4\n", "", "does not contain all the required parameter cards"},
      {"two_trapezoids.chan", "LINKS 2", "LINKS 0", "LINKS 0: the network needs at least one link."},
      {"two_trapezoids.chan", "LINK 2\nTRAPEZOID", "LINK 3\nTRAPEZOID", "line 14: LINK 3 lies outside links 1 to 2."},
      {"two_trapezoids.chan", "NODE 3\nELEV 8\n", "NODE 9\nELEV 8\n", "NODE 9 of link 1 lies outside 1 to MAXNODES 4."},
      {"two_trapezoids.chan", "DX 50\nNODES 4", "DX 50\nNODES 5", "NODES 5 of link 2 lies outside 1 to MAXNODES 4."},
      {"two_trapezoids.chan", "MANNINGS_N 0.03\n", "", "link 2 is a channel link without a MANNINGS_N card."},
      {"two_trapezoids.chan", "DX 50\n", "", "link 2 is a channel link with DX 0; its node spacing must be positive."},
      {"two_trapezoids.chan", "MANNINGS_N 0.03", "MANNINGS_N 0",
       "reading the channel input file, link 2:\n    Manning's Roughness is 0.000\n"},
      {"two_trapezoids.chan", "CONNECT 2 0 1 1", "CONNECT 2 0 21 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1",
       "in the read_chan_input subroutine was equal to 21, which is, frankly, a\n"},
      {"two_trapezoids.chan", "CONNECT 1 2 0\n", "", "Your channel input file contains 2 links, and 1 CONNECT cards\n"},
      {"two_trapezoids.chan", "CONNECT 2 0 1 1", "CONNECT 2 0 1 7", "gives the upstream link 7"},
      {"two_trapezoids.chan", "CONNECT 1 2 0", "CONNECT 2 0 0", "a second CONNECT card for link 2."},
      {"two_trapezoids.chan", "NODE 2\nELEV 9\nXSEC\n", "NODE 2\nELEV 9\n", "Error: Cross section parameters not found for link 1.\n"},
      {"two_trapezoids.chan", "BOTTOM_WIDTH 3\nBANKFULL_DEPTH 1.2\nSIDE_SLOPE 0", "BOTTOM_WIDTH 0\nSIDE_SLOPE 0",
       "link 2 has BOTTOM_WIDTH 0 and SIDE_SLOPE 0"},
      {"two_trapezoids.chan", "DX 50\nNODES 4", "DX 50\nNODES 2", "the last link 2 has 1 computational node(s)"},
      {"two_trapezoids.chan", "LINK 2\nTRAPEZOID\n", "LINK 2\n", "link 2 has no type card"},
      {"two_trapezoids.chan", "LINK 1\nNODE 1", "LINK 1\nNODE 1\nPOINTSOURCE nowhere",
       "POINTSOURCE of link 1 node 1 names the time series \"nowhere\", which does not exist."},
      {"two_trapezoids.chan", "LINK 1\nNODE 1", "LINK 1\nNODE 1\nPUMPTO 2 1 TS nowhere", "PUMPTO of link 1 names a series"},
      {"two_trapezoids.chan", "LINK 1\nNODE 1", "LINK 1\nNODE 1\nPUMPTO 9 1 TS pumping", "pumps to link 9 node 1"},
      {"structure.chan", "STRUCTTYPE weir_2", "STRUCTTYPE gate", "STRUCTTYPE \"gate\" is no structure type"},
      {"structure.chan", "NUMSTRUCTS 2", "NUMSTRUCTS 1", "The sum of NUMSTRUCTS arguments is 1, while the total number\n"},
      {"structure.chan", "LINK 2\nSTRUCTTYPE weir_2\nCREST_LENGTH 5", "LINK 2\nCREST_LENGTH 5\nSTRUCTTYPE weir_2",
       "CREST_LENGTH comes before any STRUCTTYPE card."},
      {"lake.chan", "3 3\n", "2 5\n", "cell 11 of lake 1 (row 2, column 5) lies outside the grid or the watershed."},
      {"lake.chan", "3 3\n", "1 1\n", "lake 1 lists the cell at row 1, column 1 twice."},
      {"lake.chan", "3 3\nMAXWSE 103\n", "", "line 23: cell 11 of lake 1: \"LINK\" is not a whole number."},  // a card for a pair
      {"lake.chan", "3 3\n", "3 3x\n", "line 23: cell 11 of lake 1: \"3x\" is not a whole number."},
      {"breakpoint.chan", "X1 4 2\n", "X1 4 2\nX1 5 3\n", "\n\nError: There are more X1 cards than the NPAIRS card specifies \nfor table 2 in link 1.\n"},
      {"breakpoint.chan", "NODE 1\nNPAIRS 3\nNUM_INTERP 2", "NODE 1\nNPAIRS 3\nNUM_INTERP 30001",
       "Error: The number of interpolation points [30001] for table 1 in link 2 is invalid. (Range is 1-30000.) \n"},
      {"breakpoint.chan", "NODE 1\nNPAIRS 3\nNUM_INTERP 2", "NODE 1\nNPAIRS 3\nNUM_INTERP 2000000000",
       "Error: The number of interpolation points [2000000000] for table 1 in link 2 is invalid."},
      {"breakpoint.chan", "NODE 1\nNPAIRS 3", "NODE 1\nNPAIRS 300000000", "NPAIRS 300000000: the file has fewer lines"},
      {"lake.chan", "NUMPTS 11", "NUMPTS 2000000000", "NUMPTS 2000000000: the file cannot hold that many cells."},
      {"breakpoint.chan", "NODE 1\nNPAIRS 3\nNUM_INTERP 2", "NODE 1\nNPAIRS 3\nNUM_INTERP 1",
       "Error: The interpolation distance [2.00000] produced by the number of interpolation points [1]\nfor table 1 in link 2"},
      {"breakpoint.chan", "NODE 4\nNPAIRS 3", "NODE 1\nNPAIRS 3", "must lie at distinct nodes 1 to 5 in increasing order"},
      {"breakpoint.chan", "X1 2 0\nX1 4 2\n", "X1 2 0\n", "cross section 2 has 2 of its 3 X1 points."},
      {"breakpoint.chan", "LINK 2\nNODE 1\nNPAIRS 3\nNUM_INTERP 2\nX1 0 2\nX1 1 0\nX1 2 2\n", "",
       "break-point link 2 has no cross section (NPAIRS card)."},
      {"breakpoint.chan", "X1 0 2\nX1 1 0\nX1 2 2\nNODE 4", "X1 0 1\nX1 1 1\nX1 2 1\nNODE 4", "has no relief"},
  };
  for (const row& r : rows) {
    std::string text;
    EXPECT_FALSE(read_fresh(edited(r.fixture, r.from, r.to), text)) << r.message;
    EXPECT_NE(text.find(r.message), std::string::npos) << r.message << "\n---\n" << text;
    // The failed mark stays after the message is printed while the code goes back to 0, so both
    // are needed to tell a reported error from a pending one.
    EXPECT_EQ(error_record.failed, 1) << r.message;
    EXPECT_EQ(error_record.code, 0) << r.message;  // reported at once
  }
}

TEST_F(ChannelInput, StructureSeriesErrorsAreLeftPendingForTheSetUp) {
  struct row {
    const char* to;
    int code;
  };
  // The codes come in pairs: the odd one for a card without a series name, the even one for a name
  // not found. The last name of each of the later pairs exists, but only in the other list:
  // "stage" begins an elevation series and "pumping" is a time series.
  for (const row& r : {row{"STRUCTTYPE RATING_CURVE", 85}, row{"STRUCTTYPE RATING_CURVE none", 86},
                       row{"STRUCTTYPE SCHEDULED_RELEASE", 87}, row{"STRUCTTYPE SCHEDULED_RELEASE stage", 88},
                       row{"STRUCTTYPE RULE_CURVE", 89}, row{"STRUCTTYPE RULE_CURVE pumping", 90}}) {
    std::string text;
    EXPECT_FALSE(read_fresh(edited("structure.chan", "STRUCTTYPE RATING_CURVE stage", r.to), text));
    EXPECT_EQ(error_record.code, r.code) << r.to;
    // The code is still set and stop is raised, unlike the refusals above, so the caller has the
    // error left to report.
    EXPECT_EQ(error_record.stop, 1) << r.to;
  }
}

TEST_F(ChannelInput, BadGridStreamFilesAreRefused) {
  struct row {
    const char* from;
    const char* to;
    const char* message;
  };
  // STREAMCELLS 3 fits the 12 cells but not the 2 blocks in the file, while 13 breaks the cell
  // limit. LINKNODE 2 4 is refused because link 2 has 4 points but only 3 computational nodes.
  const row rows[] = {
      {"GRIDSTREAMFILE", "gridstreamfile", "the first word is \"gridstreamfile\""},
      {"STREAMCELLS 2", "CELLIJ 1 1", "The second card in the grid-stream file must be STREAMCELLS\n"},
      {"STREAMCELLS 2", "STREAMCELLS 0", "The number of STREAMCELLS in the grid-stream (.gst) file\n"},
      {"STREAMCELLS 2", "STREAMCELLS 3", "STREAMCELLS 3, but the file has 2 CELLIJ blocks."},
      {"STREAMCELLS 2", "STREAMCELLS 13", "STREAMCELLS 13 exceeds the 12 cells of the watershed."},
      {"NUMNODES 1", "NUMNODES 100000000", "NUMNODES 100000000: the file has not that many LINKNODE lines."},
      {"CELLIJ 1 2", "CELLIJ 4 2", "line 7: CELLIJ 4 2 lies outside the grid or the watershed."},
      {"LINKNODE 2 3 0.25", "LINKNODE 2 4 0.25", "LINKNODE 2 4 names no node of the channel network."},
      {"LINKNODE 2 3 0.25", "LINKNODE 2 3 0.25\nLINKNODE 2 2 0.25", "more LINKNODE cards than the 1 of its NUMNODES card."},
  };
  // The channel file stays valid throughout, so every refusal here comes from the grid-stream
  // file.
  options.read_grid_stream = true;
  for (const row& r : rows) {
    options.grid_stream_file = edited("two_trapezoids.gst", r.from, r.to);
    std::string text;
    EXPECT_FALSE(read_fresh(data_dir + "two_trapezoids.chan", text)) << r.message;
    EXPECT_NE(text.find(r.message), std::string::npos) << r.message << "\n---\n" << text;
    EXPECT_EQ(error_record.failed, 1) << r.message;
  }
  // A first token longer than the keyword is accepted.
  options.grid_stream_file = edited("two_trapezoids.gst", "GRIDSTREAMFILE", "GRIDSTREAMFILE_V2");
  std::string text;
  EXPECT_TRUE(read_fresh(data_dir + "two_trapezoids.chan", text)) << text;
}

TEST_F(ChannelInput, LakeListCutShortByTheEndOfTheFile) {
  // The lake cards may close the file; here its cell list stops after one line.
  std::string text = read_file(data_dir + "lake.chan");
  // Only the card's ten characters go; its line break stays and leaves an empty line. The card is
  // put back in the lines added at the end.
  text.replace(text.find("MINWSE 100"), 10, "");
  // Four pairs in row 1, four in row 2 and two in row 3 make 10, one short of NUMPTS 11.
  text += "LINK 2\nMINWSE 100\nNUMPTS 11\n1 1 1 2 1 3 1 4 2 1 2 2 2 3 2 4 3 1 3 2\n";
  write_file(dir / "short.chan", text);
  EXPECT_FALSE(read((dir / "short.chan").string()));
  EXPECT_NE(console.find("the file ends after 10 of the 11 cells of lake 1."), std::string::npos) << console;
}

TEST_F(ChannelInput, CarriageReturnLineEndsReadAlike) {
  std::string text = read_file(data_dir + "two_trapezoids.chan");
  std::string crlf;
  // A return left on the end of a word or number would spoil it, so a type card and an
  // interpolated bed are checked below.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write_file(dir / "crlf.chan", crlf);
  ASSERT_TRUE(read((dir / "crlf.chan").string())) << console;
  EXPECT_EQ(net.ltype[1], ltype_trapezoid);
  EXPECT_DOUBLE_EQ(net.bel[2][2], 7.65);
}

TEST_F(ChannelInput, MissingFileIsReportedByName) {
  // Nothing is written to the temporary directory first, so the open itself must fail.
  EXPECT_FALSE(read((dir / "none.chan").string()));
  EXPECT_NE(console.find("Error: Unable to open channel input file."), std::string::npos);
}

}  // namespace
