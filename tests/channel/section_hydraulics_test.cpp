// Cross-section hydraulics: trapezoid and depth-table kernels against hand
// computations, and ex_section over a small network (round trips, table
// ends, refusals, links without a section).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "channel/channel_network.h"
#include "channel/ex_section.h"
#include "channel/section_table.h"
#include "base/error_record.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

TEST(TrapezoidKernels, AreaPerimeterAndDepthByHand) {
  struct row {
    double b, z, h, area, perimeter;
  };
  const row rows[] = {
      {2.0, 1.0, 1.0, 3.0, 2.0 + 2.0 * std::sqrt(2.0)},  // trapezoid
      {3.0, 0.0, 0.5, 1.5, 4.0},                         // rectangle: h = A / b
      {0.0, 2.0, 1.5, 4.5, 3.0 * std::sqrt(5.0)},        // V: h = sqrt(A / z)
  };
  for (const row& r : rows) {
    EXPECT_DOUBLE_EQ(trapezoid_area(r.b, r.z, r.h), r.area);
    EXPECT_DOUBLE_EQ(trapezoid_perimeter(r.b, r.z, r.h), r.perimeter);
    EXPECT_NEAR(trapezoid_depth(r.b, r.z, r.area), r.h, 1e-12) << "b " << r.b << " z " << r.z;
  }
  // n = 0.04: K = 25 x 3 x (3 / 4.828427)^(2/3).
  EXPECT_NEAR(manning_conveyance(25.0, 3.0, 2.0 + 2.0 * std::sqrt(2.0)), 54.60993327, 1e-7);
  EXPECT_EQ(manning_conveyance(25.0, 0.0, 0.0), 0.0);  // a dry V has no perimeter: no 0/0
  EXPECT_EQ(trapezoid_depth(2.0, 1.0, 0.0), 0.0);
}

TEST(TrapezoidKernels, ConveyanceAtDepthsWhoseRadiusHasAnExactPower) {
  // Side slope 0.75 makes the side 1.25 h long; each radius R = A / P below
  // has an exact R^(2/3), so K = A R^(2/3) / n is known to the last digit.
  struct row {
    const char* what;
    double b, z, h, area, perimeter, width, r23;
  };
  const row rows[] = {
      {"rectangle, R 1", 4.0, 0.0, 2.0, 8.0, 8.0, 4.0, 1.0},
      {"rectangle, R 1/8", 0.5, 0.0, 0.25, 0.125, 1.0, 0.5, 0.25},
      {"trapezoid, R 1", 2.0, 0.75, 2.0, 7.0, 7.0, 5.0, 1.0},
      {"rectangle, R 8", 32.0, 0.0, 16.0, 512.0, 64.0, 32.0, 4.0},
      {"trapezoid, R 8", 16.0, 0.75, 16.0, 448.0, 56.0, 40.0, 4.0},
      {"V, R 0.027", 0.0, 0.75, 0.09, 0.006075, 0.225, 0.135, 0.09},
  };
  for (const row& r : rows) {
    const double a = trapezoid_area(r.b, r.z, r.h), p = trapezoid_perimeter(r.b, r.z, r.h);
    EXPECT_DOUBLE_EQ(a, r.area) << r.what;
    EXPECT_DOUBLE_EQ(p, r.perimeter) << r.what;
    EXPECT_DOUBLE_EQ(r.b + 2.0 * r.z * r.h, r.width) << r.what;
    EXPECT_NEAR(trapezoid_depth(r.b, r.z, a), r.h, 1e-14 * r.h) << r.what;
    EXPECT_NEAR(manning_conveyance(30.0, a, p) / (30.0 * a * r.r23), 1.0, 2e-15) << r.what;
  }
  EXPECT_EQ(manning_conveyance(30.0, 1.0, 0.0), 0.0);  // no perimeter: no division by zero
}

// Points of a section, entry 0 unused.
struct points {
  std::vector<double> x{0.0}, z{0.0};
  points(std::initializer_list<std::pair<double, double>> xz) {
    for (auto [a, b] : xz) {
      x.push_back(a);
      z.push_back(b);
    }
  }
  int count() const { return static_cast<int>(x.size()) - 1; }
};

// Room for table 1 of `levels` levels dh apart (no mesh tables).
void one_table(section_tables& t, int levels, double dh) {
  t.num_tables = 1;
  alloc_1d_int(t.numhts, 1, "t");
  alloc_1d_double(t.ht_spc, 1, "t");
  for (array2d<double>* a : {&t.xarea, &t.xtw, &t.xp, &t.xk}) alloc_2d_double(levels, 1, *a, "t");
  t.numhts[1] = levels;
  t.ht_spc[1] = dh;
}

points compound() { return {{0, 3}, {0, 1}, {4, 1}, {4, 0}, {6, 0}, {6, 1}, {10, 1}, {10, 3}}; }

TEST(SectionAtLevel, WaterOverSectionsByHand) {
  struct row {
    const char* what;
    points p;
    double y, area, width, perimeter;
    int islands;
  };
  const row rows[] = {
      {"V at half depth", {{0, 2}, {1, 0}, {2, 2}}, 1.0, 0.5, 1.0, 2.0 * std::sqrt(1.25), 1},
      {"V full", {{0, 2}, {1, 0}, {2, 2}}, 2.0, 2.0, 2.0, 2.0 * std::sqrt(5.0), 1},
      // A bar at 1.5 between two dips splits the water in two.
      {"central bar", {{0, 2}, {1, 0}, {2, 1.5}, {3, 0}, {4, 2}}, 1.0, 7.0 / 6.0, 7.0 / 3.0,
       2.0 * (std::sqrt(1.25) + std::hypot(2.0 / 3.0, 1.0)), 2},
      // First point below the level: the water over the first stretch is the
      // trapezoid between points 1 and 2, then the triangle to the crossing.
      {"wet from the first point", {{0, 0.5}, {1, 0}, {2, 2}}, 1.0, 1.0, 1.5, 2.0 * std::sqrt(1.25), 1},
      // A bench at the level: its flat stretch gives a crossing, not 0/0.
      {"bench at the level", {{0, 3}, {1, 1}, {2, 1}, {3, 0}, {4, 3}}, 1.0, 2.0 / 3.0, 7.0 / 3.0,
       1.0 + std::sqrt(2.0) + std::hypot(1.0 / 3.0, 1.0), 2},
      // A main channel 2 m wide and 1 m deep between floodplains 4 m wide.
      {"compound, main channel only", compound(), 0.5, 1.0, 2.0, 3.0, 1},
      {"compound, over the floodplains", compound(), 2.0, 12.0, 10.0, 14.0, 1},
  };
  for (const row& r : rows) {
    section_level out;
    ASSERT_TRUE(section_at_level(r.p.x, r.p.z, r.p.count(), r.y, 20.0, out)) << r.what;
    EXPECT_NEAR(out.area, r.area, 1e-12) << r.what;
    EXPECT_NEAR(out.top_width, r.width, 1e-12) << r.what;
    EXPECT_NEAR(out.perimeter, r.perimeter, 1e-12) << r.what;
    EXPECT_EQ(out.islands, r.islands) << r.what;
    EXPECT_NEAR(out.conveyance, 20.0 * out.area * std::pow(out.area / out.perimeter, 2.0 / 3.0), 1e-12) << r.what;
  }
}

TEST(SectionTable, CompoundSectionAtKnownDepths) {
  // Levels every 0.5 m to 3 m, n 0.05.
  section_tables t;
  one_table(t, 6, 0.5);
  const points c = compound();
  ASSERT_TRUE(build_depth_table(c.x, c.z, c.count(), 0.5, 6, 20.0, t, 1, false));
  // Level 1: A 1, P 3; level 3: A 3 + 4 = 7; level 4: A 12, P 14.
  const double k1 = 20.0 * std::cbrt(1.0 / 9.0), k4 = 20.0 * 12.0 * std::cbrt(36.0 / 49.0);
  EXPECT_NEAR(t.xk[1][1], k1, 1e-15 * k1);
  EXPECT_NEAR(t.xk[4][1], k4, 1e-15 * k4);
  EXPECT_DOUBLE_EQ(t.xarea[3][1], 7.0);
  struct row {
    const char* what;
    double depth, area, conv;
  };
  const row rows[] = {
      // Below level 1 area and conveyance go with depth^(5/3): (1/8)^(5/3) = 1/32.
      {"an eighth of level 1", 0.0625, 1.0 / 32.0, k1 / 32.0},
      {"level 1", 0.5, 1.0, k1},
      {"halfway from level 3 to 4", 1.75, 9.5, 0.5 * (t.xk[3][1] + k4)},
      {"level 4", 2.0, 12.0, k4},
  };
  for (const row& r : rows) {
    const table_point by_depth = table_point_from_depth(t, 1, r.depth);
    EXPECT_NEAR(by_depth.area, r.area, 1e-15 * r.area) << r.what;
    EXPECT_NEAR(by_depth.conv, r.conv, 2e-15 * r.conv) << r.what;
    const table_point by_area = table_point_from_area(t, 1, r.area);
    EXPECT_NEAR(by_area.depth, r.depth, 1e-15 * r.depth) << r.what;
    EXPECT_NEAR(by_area.conv, r.conv, 2e-15 * r.conv) << r.what;
    EXPECT_FALSE(by_depth.beyond || by_area.beyond) << r.what;
  }
}

TEST(SectionAtLevel, FiftyWetStretchesAreTooJagged) {
  for (int dips : {49, 50}) {
    points p{{0, 2}};
    for (int k = 1; k <= dips; ++k) {
      p.x.push_back(2 * k - 1);
      p.z.push_back(0);
      p.x.push_back(2 * k);
      p.z.push_back(2);
    }
    section_level out;
    EXPECT_EQ(section_at_level(p.x, p.z, p.count(), 1.0, 1.0, out), dips <= max_section_islands) << dips;
  }
}

TEST(TableValueAtDepth, InterpolatesExtrapolatesAndScalesBelowLevelOne) {
  array2d<double> col = new_2d_double(3, 1);
  col[1][1] = 1.0;
  col[2][1] = 3.0;
  col[3][1] = 6.0;  // spacing 0.5, three levels
  struct row {
    double d, value;
  };
  for (const row& r : {row{0.25, 0.5}, row{0.5, 1.0}, row{0.75, 2.0}, row{1.5, 6.0}, row{2.0, 9.0}})
    EXPECT_DOUBLE_EQ(table_value_at_depth(col, 1, 0.5, 3, r.d), r.value) << r.d;
}

TEST(MeshTables, PressureIntegralAndConveyanceSlopeByHand) {
  // A rectangle 2 m wide (points (0,3),(0,0),(2,0),(2,3)), dh 1, three levels, n 1.
  section_tables t;
  for (array2d<double>* a : {&t.xarea, &t.xtw, &t.xp, &t.xk, &t.xi1, &t.xdkda}) alloc_2d_double(3, 1, *a, "t");
  const points rect{{0, 3}, {0, 0}, {2, 0}, {2, 3}};
  ASSERT_TRUE(build_depth_table(rect.x, rect.z, rect.count(), 1.0, 3, 1.0, t, 1, true));
  // xi1[1] = dh^2 w / 2; xi1[j] = sum over v < j of w dh (j - v) dh.
  EXPECT_DOUBLE_EQ(t.xi1[1][1], 1.0);
  EXPECT_DOUBLE_EQ(t.xi1[2][1], 2.0);
  EXPECT_DOUBLE_EQ(t.xi1[3][1], 6.0);
  // K = A (A / P)^(2/3): levels 2 (A 2, P 4), 4 (A 4, P 6), 6 (A 6, P 8).
  const double k[4] = {0, 2 * std::pow(0.5, 2.0 / 3), 4 * std::pow(4.0 / 6, 2.0 / 3), 6 * std::pow(0.75, 2.0 / 3)};
  for (int level = 1; level <= 3; ++level) EXPECT_NEAR(t.xk[level][1], k[level], 1e-12);
  EXPECT_NEAR(t.xdkda[1][1], (k[2] - k[1]) / 2, 1e-12);
  EXPECT_NEAR(t.xdkda[2][1], 0.5 * ((k[2] - k[1]) / 2 + (k[3] - k[2]) / 2), 1e-12);
  EXPECT_NEAR(t.xdkda[3][1], (k[3] - k[2]) / 2, 1e-12);
  // A single level takes its slope from depth 0 instead of a level 2 it lacks.
  build_mesh_tables(t, 1, 1, 1.0);
  EXPECT_NEAR(t.xdkda[1][1], k[1] / 2, 1e-12);
}

// A network of one node per link: link 1 a trapezoid (b 2, z 1, n 0.04),
// link 2 a break-point link on the V table (0,2),(1,0),(2,2) with dh 1 and
// two levels (n 0.05), link 3 a lake, link 4 a structure.
class ExSection : public ::testing::Test {
 protected:
  channel_network net;
  channel_state st;
  array2d<double> area;

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    net.num_links = 4;
    net.max_link_nodes = 2;
    net.link_extent = 5;
    net.node_extent = 3;
    for (array1d<int>* a : {&net.ltype, &net.ldex, &net.nx}) alloc_1d_int(*a, 5, "t");
    alloc_1d_double(net.inv_mannings_n, 5, "t");
    for (array2d<double>* a : {&net.bel, &net.bottom, &net.sslope, &st.yp, &st.chan_depth, &st.conv, &area})
      alloc_2d_double(3, 5, *a, "t");
    alloc_2d_int(net.table_num, 3, 5, "t");
    const int types[] = {0, ltype_trapezoid, ltype_breakpoint, ltype_lake, ltype_structure};
    for (int link = 1; link <= 4; ++link) {
      net.ltype[link] = types[link];
      net.ldex[link] = link;
      net.nx[link] = 1;
      net.bel[1][link] = 10.0;
      st.yp[1][link] = 10.0;
    }
    net.bottom[1][1] = 2.0;
    net.sslope[1][1] = 1.0;
    net.inv_mannings_n[1] = 25.0;
    net.inv_mannings_n[2] = 20.0;
    net.table_num[1][2] = 1;
    section_tables& t = net.tables;
    one_table(t, 2, 1.0);
    const points v{{0, 2}, {1, 0}, {2, 2}};
    ASSERT_TRUE(build_depth_table(v.x, v.z, v.count(), 1.0, 2, 20.0, t, 1, false));
  }
  void TearDown() override { error_record.clear(); }
};

TEST_F(ExSection, VTableHoldsTheHandValues) {
  const section_tables& t = net.tables;
  EXPECT_DOUBLE_EQ(t.xarea[1][1], 0.5);
  EXPECT_DOUBLE_EQ(t.xtw[1][1], 1.0);
  EXPECT_DOUBLE_EQ(t.xp[1][1], 2.0 * std::sqrt(1.25));
  EXPECT_NEAR(t.xk[1][1], 3.684031498640387, 1e-12);
  EXPECT_DOUBLE_EQ(t.xarea[2][1], 2.0);
  EXPECT_NEAR(t.xk[2][1], 23.39214190570293, 1e-12);
}

TEST_F(ExSection, SurfaceThenAreaRoundTrips) {
  for (double depth : {0.0, 0.3, 1.0, 1.4, 2.0, 2.6}) {
    st.yp[1][1] = st.yp[1][2] = 10.0 + depth;
    ASSERT_TRUE(ex_section(net, st, section_from_surface, area));
    const double a1 = area[1][1], a2 = area[1][2], k1 = st.conv[1][1], k2 = st.conv[1][2];
    st.yp[1][1] = st.yp[1][2] = 0.0;
    ASSERT_TRUE(ex_section(net, st, section_from_area, area));
    EXPECT_NEAR(st.chan_depth[1][1], depth, 1e-12) << depth;
    EXPECT_NEAR(st.chan_depth[1][2], depth, 1e-12) << depth;
    EXPECT_NEAR(st.yp[1][2], 10.0 + depth, 1e-12) << depth;
    EXPECT_NEAR(st.conv[1][1], k1, 1e-9) << depth;
    EXPECT_NEAR(st.conv[1][2], k2, 1e-9) << depth;
    EXPECT_DOUBLE_EQ(area[1][1], a1);
    EXPECT_DOUBLE_EQ(area[1][2], a2);
  }
}

TEST_F(ExSection, TableEndsAndTheExceededFlag) {
  struct row {
    const char* what;
    double area, depth;
    int exceeded;
  };
  const double a1 = 0.5;
  const row rows[] = {
      {"first level", a1, 1.0, 0},
      {"just below the first level", a1 - 1e-9, std::pow((a1 - 1e-9) / a1, 0.6), 0},
      {"half the first level", 0.25, std::pow(0.5, 0.6), 0},
      {"between the levels", 1.1, 1.4, 0},
      {"top of the table", 2.0, 2.0, 0},
      {"above the table", 2.5, 2.0 + 0.5 / 1.5, 1},
      {"dry", 0.0, 0.0, 0},
  };
  for (const row& r : rows) {
    st.xsec_table_exceeded = 0;
    area[1][2] = r.area;
    ASSERT_TRUE(ex_section(net, st, section_from_area, area)) << r.what;
    EXPECT_NEAR(st.chan_depth[1][2], r.depth, 1e-12) << r.what;
    EXPECT_EQ(st.xsec_table_exceeded, r.exceeded) << r.what;
  }
  // Mode 2 at the top level uses the top values; above it extrapolates.
  st.xsec_table_exceeded = 0;
  st.yp[1][2] = 12.0;
  ASSERT_TRUE(ex_section(net, st, section_from_surface, area));
  EXPECT_DOUBLE_EQ(area[1][2], 2.0);
  EXPECT_EQ(st.xsec_table_exceeded, 0);
  st.yp[1][2] = 12.5;
  ASSERT_TRUE(ex_section(net, st, section_from_surface, area));
  EXPECT_DOUBLE_EQ(area[1][2], 2.75);
  EXPECT_EQ(st.xsec_table_exceeded, 1);
  st.yp[1][2] = 10.5;  // below the first level: A1 (h / dh)^(5/3)
  ASSERT_TRUE(ex_section(net, st, section_from_surface, area));
  EXPECT_NEAR(area[1][2], 0.15749013123685915, 1e-15);
}

TEST_F(ExSection, SmallNegativeTrapezoidAreaDriesTheNode) {
  area[1][1] = -5e-5;
  st.yp[1][1] = 11.0;
  st.conv[1][1] = 7.0;
  ASSERT_TRUE(ex_section(net, st, section_from_area, area));
  EXPECT_EQ(area[1][1], 0.0);
  EXPECT_EQ(st.chan_depth[1][1], 0.0);
  EXPECT_EQ(st.yp[1][1], 10.0);
  EXPECT_EQ(st.conv[1][1], 0.0);
}

TEST_F(ExSection, RectangleTakesAreaOverWidth) {
  net.sslope[1][1] = 0.0;
  area[1][1] = 3.0;
  ASSERT_TRUE(ex_section(net, st, section_from_area, area));
  EXPECT_DOUBLE_EQ(st.chan_depth[1][1], 1.5);
  EXPECT_DOUBLE_EQ(st.conv[1][1], 25.0 * 3.0 * std::pow(3.0 / 5.0, 2.0 / 3.0));
}

TEST_F(ExSection, RefusalsStopWithTheirMessages) {
  struct row {
    const char* what;
    int mode, link;
    double area, surface;
    int table;
    const char* message;
  };
  const row rows[] = {
      {"trapezoid negative area", 1, 1, -2e-4, 10, 1, "In ex_section - 1\nprogram stopped for negative area, node 1, link 1\n"},
      {"trapezoid negative depth", 2, 1, 0, 9.5, 1, "In ex_section - 1\nprogram stopped for negative depth, node 1, link 1\n"},
      {"table negative area", 1, 2, -1e-9, 10, 1, "In ex_section - 4\nprogram stopped for negative area, node 1, link 2\n"},
      {"table negative depth", 2, 2, 0, 9.5, 1, "In ex_section - 3\nprogram stopped for negative depth, node 1, link 2\n"},
      {"table beyond the tables, mode 1", 1, 2, 1.0, 10, 2, ""},
      {"table beyond the tables, mode 2", 2, 2, 0, 10.5, 2, ""},
  };
  for (const row& r : rows) {
    SetUp();
    area[1][r.link] = r.area;
    st.yp[1][r.link] = r.surface;
    net.table_num[1][2] = r.table;
    stdout_capture out;
    EXPECT_FALSE(ex_section(net, st, r.mode, area)) << r.what;
    EXPECT_NE(out.finish().find(r.message), std::string::npos) << r.what;
    EXPECT_EQ(error_record.stop, 1) << r.what;
  }
}

TEST_F(ExSection, LakeAndStructureLinksAndOtherModesAreLeftAlone) {
  for (int link : {3, 4}) {
    area[1][link] = 4.0;
    st.yp[1][link] = 12.0;
  }
  for (int mode : {0, 1, 2, 3}) {
    ASSERT_TRUE(ex_section(net, st, mode, area));
    for (int link : {3, 4}) {
      EXPECT_EQ(area[1][link], 4.0);
      EXPECT_EQ(st.yp[1][link], 12.0);
      EXPECT_EQ(st.chan_depth[1][link], 0.0);
    }
  }
  area[1][1] = 3.0;
  ASSERT_TRUE(ex_section(net, st, 3, area));
  EXPECT_EQ(st.chan_depth[1][1], 0.0);
}

}  // namespace
