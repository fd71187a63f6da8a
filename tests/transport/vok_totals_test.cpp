// Nutrient names and totals against hand values: un-ionized ammonia by
// the dissociation formula, and the nitrogen, Kjeldahl and phosphorus sums
// of cells, channel nodes and lakes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "transport/vok_alloc.h"
#include "transport/vok_totals.h"

namespace {

const std::array<double, 12> no_sorption{};

// ka at 20 C: 10^-(0.09018 + 2729.92 / 293.15).
constexpr double ka20 = 3.9578043081160077e-10;

TEST(VokNames, AquaticAndSoilSets) {
  struct row {
    int i, soil;
    const char* name;
  };
  const row rows[] = {
      {0, 0, "Nitrite (NO2-)"},
      {2, 0, "Ammonium (NH4+)"},
      {2, 1, "Ammonium (NH4+)"},
      {3, 0, "Organic Nitrogen (Organic N)"},
      {3, 1, "Nitrate (NO3-)"},
      {11, 0, "Dispersion coefficient"},
      {12, 1, "Organic Stable Phosphorus"},
      {0, 7, "Organic Active Carbon"},  // any non-zero flag is the soil set
  };
  for (const row& r : rows) {
    std::string name = "before";
    vok_constituent_name(name, r.i, r.soil);
    EXPECT_EQ(name, r.name) << r.i << " " << r.soil;
  }
  // Outside its set the buffer keeps what it held.
  for (auto [i, soil] : {std::pair{12, 0}, std::pair{13, 1}, std::pair{-1, 0}, std::pair{-1, 1}}) {
    std::string name = "kept";
    vok_constituent_name(name, i, soil);
    EXPECT_EQ(name, "kept") << i << " " << soil;
  }
  std::string longest;
  vok_constituent_name(longest, 10, 0);
  EXPECT_EQ(longest.size(), 39u);
}

TEST(VokTotals, UnIonizedAmmoniaByTheDissociationFormula) {
  EXPECT_NEAR(vok_ammonia_ka(20.0), ka20, 1e-22);
  EXPECT_NEAR(vok_h_ion(7.2), std::pow(10.0, -7.2), 1e-22);
  struct row {
    double w, m, min_molar, nh3;
  };
  // c = m / 18.039 / w; nh3 = c ka / 1e-7 x 17.031 x w at pH 7.
  const double c_min_water = 1.0 / 18.039 / 1e-4;
  const row rows[] = {
      {1.0, 18.039, vok_min_molar_ov, ka20 / 1e-7 * 17.031},  // one mole per m3
      {1e-4, 1.0, vok_min_molar_ov, c_min_water * ka20 / 1e-7 * 17.031 * 1e-4},  // the water test is strict
      {9.99e-5, 1.0, vok_min_molar_ov, 0.0},
      {0.0, 5.0, vok_min_molar_ov, 0.0},
      {1.0, 5e-8 * 18.039, vok_min_molar_ov, 0.0},  // 5e-8 mol/m3: below the cells' and lakes' minimum
      {1.0, 5e-8 * 18.039, vok_min_molar_stream, 5e-8 * ka20 / 1e-7 * 17.031},  // above the channels'
  };
  for (const row& r : rows)
    EXPECT_NEAR(vok_un_ionized_ammonia(r.w, r.m, ka20, 1e-7, r.min_molar), r.nh3, 1e-12 * (1.0 + r.nh3))
        << r.w << " " << r.m;
  EXPECT_NEAR(vok_un_ionized_ammonia(1.0, 18.039, ka20, 1e-7, vok_min_molar_ov), 0.06740536517152373, 1e-12);
}

// A two-cell overland part at 20 C and pH 7 with the given masses per species.
struct overland_fixture {
  array1d<double> depth;
  vok_overland o;
  overland_fixture() {
    alloc_1d_double(depth, 2, "depth");
    alloc_vok_overland(o, 2, &depth, 10.0, 20.0, no_sorption);
    init_vok_overland(o, 1, 10.0, nullptr, 7.0);
  }
  void set(int k, int cell, double mass) { o.species[static_cast<std::size_t>(k)].mass.at(cell) = mass; }
};

TEST(VokTotals, OverlandCellsSumTheirSpecies) {
  overland_fixture f;
  f.depth[1] = 0.0;    // dry: no ammonia
  f.depth[2] = 0.01;   // 1 m3 of water on 100 m2
  for (int cell : {1, 2}) {
    f.set(vok_no2, cell, 1.0);
    f.set(vok_no3, cell, 2.0);
    f.set(vok_nh4, cell, 18.039);
    f.set(vok_on, cell, 4.0);
    f.set(vok_op, cell, 5.0);
    f.set(vok_dp, cell, 6.0);
    f.set(vok_alg, cell, 100.0);  // not part of any total
  }
  ov_nh3(f.o);
  const safe_array<double>& n = ov_total_n(f.o);
  const safe_array<double>& p = ov_total_p(f.o);
  const double nh3 = ka20 / 1e-7 * 17.031;
  EXPECT_EQ(f.o.nh3.at(1), 0.0);
  EXPECT_DOUBLE_EQ(n.at(1), 1.0 + 2.0 + 18.039 + 4.0);
  EXPECT_NEAR(f.o.nh3.at(2), nh3, 1e-12);
  EXPECT_NEAR(n.at(2), 1.0 + 2.0 + 18.039 + 4.0 + nh3, 1e-12);
  EXPECT_DOUBLE_EQ(p.at(1), 11.0);
  EXPECT_DOUBLE_EQ(p.at(2), 11.0);
  // A total replaces the element's previous value.
  f.set(vok_dp, 2, 0.0);
  EXPECT_DOUBLE_EQ(ov_total_p(f.o).at(2), 5.0);
}

TEST(VokTotals, ChannelNodesStopAtEachLinksNodeCount) {
  // Two links of at most 3 nodes: link 1 has 3 nodes, link 2 one node.
  array2d<double> area = new_2d_double(3, 2);
  array1d<double> spacing;
  array1d<int> nx, ltype;
  alloc_1d_double(spacing, 2, "spacing");
  alloc_1d_int(nx, 2, "nx");
  alloc_1d_int(ltype, 2, "ltype");
  nx[1] = 3;
  nx[2] = 1;
  spacing[1] = 10.0;
  spacing[2] = 20.0;
  for (int j = 1; j <= 3; ++j) area[j][1] = area[j][2] = 0.1;
  vok_streams s;
  alloc_vok_streams(s, 2, 3, &area, &spacing, 20.0, nullptr, nullptr, no_sorption);
  init_vok_streams(s, 4, &nx, &ltype, 1, nullptr, nullptr, 7.0);
  ASSERT_EQ(s.total_n.rows, 4);
  ASSERT_EQ(s.total_n.columns, 2);
  auto put = [&](int k, int node, int link, double m) { s.species[static_cast<std::size_t>(k)].mass.at(node + link * 4) = m; };
  for (int link : {1, 2})
    for (int node = 1; node <= 3; ++node) {
      put(vok_no2, node, link, 1.0);
      put(vok_no3, node, link, 2.0);
      put(vok_nh4, node, link, 18.039);
      put(vok_on, node, link, 4.0);
      put(vok_op, node, link, 0.5);
      put(vok_dp, node, link, 0.25);
    }
  s.total_n.at(2, 2) = -7.0;  // node 2 of link 2 lies beyond its node count
  stream_nh3(s);
  stream_total_n(s);
  stream_tkn(s);
  stream_total_p(s);
  // Node water 0.1 m2 x 10 m = 1 m3 on link 1, 2 m3 on link 2.
  const double nh3_1 = ka20 / 1e-7 * 17.031;
  const double nh3_2 = (18.039 / 18.039 / 2.0) * ka20 / 1e-7 * 17.031 * 2.0;
  EXPECT_NEAR(s.nh3.at(3, 1), nh3_1, 1e-12);
  EXPECT_NEAR(s.nh3.at(1, 2), nh3_2, 1e-12);
  for (auto [node, link] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{1, 2}}) {
    EXPECT_NEAR(s.total_n.at(node, link) - s.tkn.at(node, link), 3.0, 1e-12) << node << " " << link;
    EXPECT_NEAR(s.tkn.at(node, link), 18.039 + 4.0 + s.nh3.at(node, link), 1e-12);
    EXPECT_DOUBLE_EQ(s.total_p.at(node, link), 0.75);
  }
  EXPECT_EQ(s.total_n.at(2, 2), -7.0);
  EXPECT_EQ(s.tkn.at(2, 2), 0.0);
}

TEST(VokTotals, LakesTotalNitrogenExceedsKjeldahlByNitriteAndNitrate) {
  array1d<double> volume;
  alloc_1d_double(volume, 3, "volume");
  volume[1] = 50.0;
  volume[2] = 1e-4;     // computed: the test is strictly below
  volume[3] = 9.99e-5;  // too little water
  vok_lakes l;
  alloc_vok_lakes(l, 3, &volume, 20.0, no_sorption);
  init_vok_lakes(l, nullptr, 1, nullptr, 7.0, 0, nullptr, nullptr);
  for (int k = 1; k <= 3; ++k) {
    l.species[vok_no2].mass.at(k) = 0.5 * k;
    l.species[vok_no3].mass.at(k) = 1.5 * k;
    l.species[vok_nh4].mass.at(k) = 1.0;
    l.species[vok_on].mass.at(k) = 2.0;
  }
  lake_nh3(l);
  lake_total_n(l);
  lake_tkn(l);
  EXPECT_GT(l.nh3.at(1), 0.0);
  EXPECT_GT(l.nh3.at(2), 0.0);
  EXPECT_EQ(l.nh3.at(3), 0.0);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(l.total_n.at(k) - l.tkn.at(k), 2.0 * k, 1e-12) << k;
}

}  // namespace
