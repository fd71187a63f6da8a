// The stability kernels of the channel routing against hand values: a
// Manning face's discharge and rate of levelling (with the flat-surface
// floor), a node's rate, the division of a sub-step, and the top width of
// trapezoid and tabled sections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "channel/channel_network.h"
#include "channel/ex_section.h"
#include "channel/route_stability.h"

namespace {

using namespace channel_stability;

TEST(RouteStability, ManningFaceByHand) {
  struct row {
    const char* what;
    double K, dH, L, q, k;
  };
  const row rows[] = {
      // Q = 10 sqrt(0.1 / 100); k = Q / (2 x 0.1).
      {"a face falling 0.1 m over 100 m", 10.0, 0.1, 100.0, 0.31622776601683794, 1.5811388300841898},
      {"a face rising: the same magnitudes", 10.0, -0.1, 100.0, 0.31622776601683794, 1.5811388300841898},
      // 0.0001 m over 100 m lies below the floor 1e-5 x 100 = 0.001 m:
      // Q = 10 sqrt(1e-6) = 0.01, k = 0.01 / 0.002.
      {"a flatter face is sized at the floor slope", 10.0, 1e-4, 100.0, 0.01, 5.0},
      {"still water", 10.0, 0.0, 100.0, 0.0, 0.0},
      {"a dry upwind node", 0.0, 0.5, 100.0, 0.0, 0.0},
      {"no length", 10.0, 0.5, 0.0, 0.0, 0.0},
  };
  for (const row& r : rows) {
    const face_flow f = manning_face(r.K, r.dH, r.L);
    EXPECT_NEAR(f.q, r.q, 1e-12) << r.what;
    EXPECT_NEAR(f.k, r.k, 1e-12) << r.what;
  }
}

TEST(RouteStability, NodeRateAndDivisions) {
  // 1 m/s of celerity and 10 m2/s of levelling over a 3.2 m width on a
  // 100 m node: (1 + 3.125) / 100.
  EXPECT_DOUBLE_EQ(node_rate(1.0, 10.0, 3.2, 100.0), 0.04125);
  EXPECT_DOUBLE_EQ(node_rate(1.0, 10.0, 0.0, 100.0), 0.01);
  EXPECT_EQ(node_rate(1.0, 10.0, 3.2, 0.0), 0.0);
  struct row {
    const char* what;
    double dt, rate;
    int parts;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const row rows[] = {
      {"well inside the bound: whole", 30.0, 0.01, 1},
      {"exactly three quarters of the bound: whole", 30.0, 0.025, 1},
      {"30 s x 0.04125 / 0.75 = 1.65: two", 30.0, 0.04125, 2},
      {"4.0 parts: four", 30.0, 0.1, 4},
      {"nothing moves", 30.0, 0.0, 1},
      {"a rate that is not a number", 30.0, std::nan(""), 1},
      {"an unbounded rate: the most parts", 30.0, inf, 2000000000},
  };
  for (const row& r : rows) EXPECT_EQ(stable_divisions(r.dt, r.rate), r.parts) << r.what;
}

TEST(RouteStability, TopWidthOfTrapezoidsAndTables) {
  channel_network net;
  net.num_links = 2;
  net.link_extent = 3;
  net.node_extent = 3;
  net.max_link_nodes = 2;
  alloc_1d_int(net.ltype, 3, "test");
  alloc_1d_int(net.ldex, 3, "test");
  net.ltype[1] = ltype_trapezoid;
  net.ltype[2] = ltype_breakpoint;
  net.bottom = new_2d_double(3, 3);
  net.sslope = new_2d_double(3, 3);
  net.table_num = array2d<int>::make_contiguous(3, 3);
  net.bottom[1][1] = 2.0;
  net.sslope[1][1] = 1.5;
  // Table 1: the V section (0, 2) (1, 0) (2, 2) at levels of 1 m: widths 1, 2.
  section_tables& t = net.tables;
  t.num_tables = 1;
  alloc_1d_int(t.numhts, 2, "test");
  alloc_1d_double(t.ht_spc, 2, "test");
  t.numhts[1] = 2;
  t.ht_spc[1] = 1.0;
  t.xtw = new_2d_double(3, 2);
  t.xtw[1][1] = 1.0;
  t.xtw[2][1] = 2.0;
  net.table_num[1][2] = 1;
  struct row {
    const char* what;
    int link;
    double h, width;
  };
  const row rows[] = {
      {"trapezoid at 0.4 m: 2 + 2 x 1.5 x 0.4", 1, 0.4, 3.2},
      {"trapezoid dry: its bottom", 1, 0.0, 2.0},
      {"table between its levels", 2, 1.25, 1.25},
      {"table below its first level: the first level's", 2, 0.3, 1.0},
      {"table above its last level: the last level's", 2, 3.0, 2.0},
  };
  for (const row& r : rows) EXPECT_NEAR(node_top_width(net, r.link, 1, r.h), r.width, 1e-12) << r.what;
  net.table_num[1][2] = 7;  // no such table
  EXPECT_EQ(node_top_width(net, 2, 1, 1.0), 0.0);
}

}  // namespace
