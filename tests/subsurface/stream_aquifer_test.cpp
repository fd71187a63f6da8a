// Seepage between the aquifer and the streams and channel lakes, on a
// one-link network built by hand: one computational node (bed e = 9 m) whose
// pieces lie in cells 1 and 2 of a 2-cell grid (ground 10 m). River bed
// K = 3.6 m/h (0.001 m/s), M = 1 m. The trapezoid has bottom width 2 m and
// side slope 1, so its wetted width is 2 + 2 d.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "channel/channel_network.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "subsurface/stream_aquifer.h"
#include "test_support.h"

namespace torva_test {
namespace {

constexpr double bed = 9.0;
constexpr double ground = 10.0;
constexpr double k_per_s = 0.001;

struct stream_fixture {
  channel_network net;
  channel_state st;
  std::vector<double> elevgw{0.0, 0.0, 0.0}, bottom{0.0, 0.0, 0.0}, z{0.0, ground, ground};
  std::vector<double> ksat{0.0, 1e-5, 1e-5};
  std::vector<int> gwbound{0, 4, 4};

  // pieces: the share of the node's length in cell 1, then cell 2 (0 = no piece).
  explicit stream_fixture(std::vector<double> pieces, int type = ltype_trapezoid) {
    net.num_links = 1;
    net.max_link_nodes = 1;
    net.link_extent = 2;
    net.node_extent = 2;
    for (array1d<int>* a : {&net.ltype, &net.nx, &net.nx1, &net.og_nx1}) alloc_1d_int(*a, 2, "link array");
    net.ltype[1] = type;
    net.nx[1] = net.nx1[1] = net.og_nx1[1] = 1;
    for (array2d<double>* a : {&net.bel, &net.bottom, &net.sslope, &net.sslope2, &net.bankfull_dep, &net.Krb,
                               &net.Mrb, &st.qriv, &st.chan_depth})
      alloc_2d_double(2, 2, *a, "node array");
    alloc_2d_int(net.table_num, 2, 2, "table_num");
    net.bel[1][1] = bed;
    net.bottom[1][1] = 2.0;
    net.sslope[1][1] = 1.0;
    net.Krb[1][1] = 3.6;
    net.Mrb[1][1] = 1.0;
    grid_stream_tables& g = net.gst;
    g.num_stream_cells = 0;
    g.max_cell_nodes = 1;
    alloc_1d_int(g.gst_ncellsingrid, 2, "gst_ncellsingrid");
    for (array2d<int>* a : {&g.gst_link, &g.gst_node, &g.gst_gnum}) alloc_2d_int(*a, 2, 1, "gst");
    for (array2d<double>* a : {&g.gst_pct, &g.gst_qriv}) alloc_2d_double(2, 1, *a, "gst");
    for (int cell = 1; cell <= 2; ++cell) {
      const double share = pieces[static_cast<std::size_t>(cell - 1)];
      if (share == 0.0) continue;
      const int i = ++g.num_stream_cells;
      g.gst_ncellsingrid[i] = 1;
      g.gst_link[i][1] = 1;
      g.gst_node[i][1] = 1;
      g.gst_gnum[i][1] = cell;
      g.gst_pct[i][1] = share;
    }
  }

  seepage_cells cells() const {
    seepage_cells c;
    c.num_cells = 2;
    c.ground = z.data();
    c.elevgw = elevgw.data();
    c.bottom_elev = bottom.data();
    c.gwbound = gwbound.data();
    c.ksat = ksat.data();
    return c;
  }
};

seepage_switches streams(bool water_table) {
  seepage_switches sw;
  sw.stream_loss = true;
  sw.water_table = water_table;
  sw.grid_size = 10.0;
  return sw;
}

// One piece in cell 1: the node's rate and the result for a depth y and a
// head h over an aquifer bottom b.
TEST(StreamAquifer, OnePieceFollowsTheHeadAgainstTheWaterSurface) {
  struct row {
    const char* name;
    bool water_table;
    double y, h, b;
    double qriv;  // m2/s per metre
    int result;
  };
  const double loses_half_metre = -0.5 * k_per_s / 1.0 * (2.0 + 2.0 * 0.5);  // y K / M x P(y)
  const row rows[] = {
      {"no table: water loses y K / M P", false, 0.5, 0.0, 0.0, loses_half_metre, seepage_losing},
      {"no table: a dry node has nothing to lose", false, 0.0, 0.0, 0.0, 0.0, seepage_none},
      {"bed above the table loses y K / M P", true, 0.5, 8.0, 0.0, loses_half_metre, seepage_losing},
      {"bed just above the table of a thin aquifer loses the same", true, 0.5, 8.999, 8.5, loses_half_metre,
       seepage_losing},
      // Head 0.5 m above the water surface over a thick aquifer: K / M (h - ws)
      // with the width at the head's depth above the bed, d = 1 m.
      {"head above the water surface gains", true, 0.5, 10.0, 0.0, k_per_s * 0.5 * (2.0 + 2.0 * 1.0),
       seepage_gaining},
      {"head 0.5 m above it over a 0.005 m aquifer gives nothing", true, 0.5, 10.0, 9.995, 0.0, seepage_none},
      // e < h < ws below the ground: the stream loses toward the head.
      {"head between bed and surface loses toward it", true, 0.5, 9.3, 0.0, k_per_s * (9.3 - 9.5) * 3.0,
       seepage_losing},
      {"dry node over a table below its bed", true, 0.0, 8.0, 0.0, 0.0, seepage_none},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    stream_fixture f({1.0, 0.0});
    f.st.chan_depth[1][1] = r.y;
    f.elevgw[1] = r.h;
    f.bottom[1] = r.b;
    const int result = calc_qriv(f.net, f.st, f.cells(), streams(r.water_table));
    EXPECT_NEAR(f.st.qriv[1][1], r.qriv, 1e-15);
    EXPECT_NEAR(f.net.gst.gst_qriv[1][1], r.qriv, 1e-15);
    EXPECT_EQ(result, r.result);
  }
}

// A head at or above the ground that stands below the water surface (a
// stream perched on a flooded cell) exchanges nothing.
TEST(StreamAquifer, HeadBelowTheSurfaceButAtTheGroundExchangesNothing) {
  stream_fixture f({1.0, 0.0});
  f.net.bel[1][1] = 9.8;
  f.st.chan_depth[1][1] = 0.5;
  f.elevgw[1] = 10.1;
  EXPECT_EQ(calc_qriv(f.net, f.st, f.cells(), streams(true)), seepage_none);
  EXPECT_EQ(f.st.qriv[1][1], 0.0);
}

// Two pieces of one node: cell 1 gains (share 0.2), cell 2 loses (share 0.8).
// The positive sum after the first piece marks the node gaining although the
// final seepage is negative.
TEST(StreamAquifer, GainThenLargerLossStillReportsAGain) {
  stream_fixture f({0.2, 0.8});
  f.st.chan_depth[1][1] = 0.5;
  f.elevgw[1] = 10.0;  // 0.5 m above the surface: +0.002
  f.elevgw[2] = 8.0;   // below the bed: -0.0015
  const int result = calc_qriv(f.net, f.st, f.cells(), streams(true));
  EXPECT_EQ(result, seepage_gaining);
  EXPECT_NEAR(f.st.qriv[1][1], 0.2 * 0.002 - 0.8 * 0.0015, 1e-15);
  EXPECT_NEAR(f.net.gst.gst_qriv[1][1], 0.002, 1e-15);
  EXPECT_NEAR(f.net.gst.gst_qriv[2][1], -0.0015, 1e-15);
}

// With the groundwater model every stream cell exchanges, whatever its
// boundary type: the head 0.5 m above the water surface feeds the stream
// the same on an ordinary, a river and a fixed-head cell.
TEST(StreamAquifer, GroundwaterModelExchangesOnEveryBoundaryType) {
  for (const int type : {0, 1, 2, 4, 5, 6}) {
    stream_fixture f({1.0, 0.0});
    f.gwbound[1] = type;
    f.st.chan_depth[1][1] = 0.5;
    f.elevgw[1] = 10.0;
    seepage_switches sw = streams(true);
    sw.gw_simulation = true;
    EXPECT_EQ(calc_qriv(f.net, f.st, f.cells(), sw), seepage_gaining) << "type " << type;
    EXPECT_NEAR(f.st.qriv[1][1], 0.002, 1e-15) << "type " << type;
  }
}

// Break-point widths from a table of top widths 10, 14, 16 m at steps of
// 0.2 m: below the first step the width falls as (d / step)^(5/3); between
// steps it is interpolated; above the table it is extrapolated.
TEST(StreamAquifer, BreakPointWidthFollowsItsTable) {
  stream_fixture f({1.0, 0.0}, ltype_breakpoint);
  section_tables& s = f.net.tables;
  s.num_tables = 1;
  alloc_1d_int(s.numhts, 1, "numhts");
  alloc_1d_double(s.ht_spc, 1, "ht_spc");
  alloc_2d_double(3, 1, s.xtw, "xtw");
  s.numhts[1] = 3;
  s.ht_spc[1] = 0.2;
  s.xtw[1][1] = 10.0;
  s.xtw[2][1] = 14.0;
  s.xtw[3][1] = 16.0;
  f.net.table_num[1][1] = 1;
  struct row {
    double d, width;
  };
  const row rows[] = {
      {0.1, 10.0 * std::pow(0.5, 5.0 / 3.0)},  // half the first step: 0.315 of the first width
      {0.3, 12.0},                             // midway between steps 1 and 2
      {0.6, 16.0},                             // the last step
      {0.7, 16.0 + 0.5 * 2.0},                 // half a step above the table
  };
  for (const row& r : rows) {
    bool ok = true;
    EXPECT_NEAR(seepage_width(f.net, 1, 1, r.d, ok), r.width, 1e-12) << r.d;
    EXPECT_TRUE(ok);
  }
  bool ok = true;
  EXPECT_NEAR(seepage_width(f.net, 1, 1, 0.1, ok) / 10.0, 0.315, 0.001);

  // A node whose table is not among the tables stops the exchange.
  error_record.clear();
  f.net.table_num[1][1] = 2;
  f.st.chan_depth[1][1] = 0.1;
  stdout_capture out;
  EXPECT_EQ(calc_qriv(f.net, f.st, f.cells(), streams(false)), seepage_none);
  out.finish();
  EXPECT_EQ(error_record.failed, 1);  // code 4000, reported
  error_record.clear();
}

// Lake-bed seepage of a lake cell: level 12 m over ground 10 m, MLAKE 2 m
// (metres), K 1e-5 m/s, cell width 10 m.
TEST(StreamAquifer, LakeCellsSeepThroughTheirBed) {
  struct row {
    const char* name;
    bool water_table;
    double level, h, b;
    double seep;  // rate x cell width, m2/s
  };
  const double rate = 1e-5 / 2.0 * 10.0;
  const row rows[] = {
      {"no table: the lake loses its depth", false, 12.0, 0.0, 0.0, -2.0 * rate},
      {"no table: a lake below the ground loses nothing", false, 9.0, 0.0, 0.0, 0.0},
      {"table above the ground feeds the lake", true, 12.0, 13.0, 0.0, 1.0 * rate},
      {"table below the ground: the lake loses its depth", true, 12.0, 5.0, 0.0, -2.0 * rate},
      {"table below the ground, lake below the ground: nothing", true, 9.5, 5.0, 0.0, 0.0},
      {"lake level at the aquifer bottom: nothing", true, 9.5, 5.0, 9.5, 0.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    stream_fixture f({0.0, 0.0});
    f.net.lakes.num_lakes = 1;
    alloc_1d_double(f.net.lakes.Mlake, 1, "Mlake");
    f.net.lakes.Mlake[1] = 2.0;
    alloc_1d_double(f.st.lake_elev, 1, "lake_elev");
    f.st.lake_elev[1] = r.level;
    alloc_1d_int(f.st.lake_mask, 2, "lake_mask");
    f.st.lake_mask[1] = 1;
    alloc_1d_double(f.st.gw_lake_seep, 2, "gw_lake_seep");
    f.st.gw_lake_seep[1] = f.st.gw_lake_seep[2] = 99.0;  // a previous value is never kept
    f.elevgw[1] = r.h;
    f.bottom[1] = r.b;
    seepage_switches sw = streams(r.water_table);
    sw.stream_loss = false;
    sw.lake_loss = sw.chan_lakes = true;
    EXPECT_EQ(calc_qriv(f.net, f.st, f.cells(), sw), seepage_none);
    EXPECT_NEAR(f.st.gw_lake_seep[1], r.seep, 1e-18);
    EXPECT_EQ(f.st.gw_lake_seep[2], 0.0);  // no lake over cell 2
  }
}

}  // namespace
}  // namespace torva_test
