// The nutrient overland hand-over: which pools feed which rows, the cap
// that keeps a pool from being handed over twice, and the same tables for
// any thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "transport/vok_alloc.h"
#include "transport/vok_overland_step.h"

namespace {

constexpr int first = 2;       // first nutrient constituent: one contaminant before it
constexpr int table_rows = 15;  // rows 1..14: the contaminant, 9 species and 4 soil-only pools
constexpr double untouched = 7.25;

struct handover_fixture {
  vok_overland o;
  vok_soils soils;
  safe_array_2d<double> exchange, mixing;
  int n;

  explicit handover_fixture(int cells) : n(cells) {
    const std::array<double, 12> none{};
    alloc_vok_overland(o, n, nullptr, 10.0, 20.0, none);
    init_vok_overland(o, first, 10.0, nullptr, 7.0);
    alloc_vok_soils(soils, n, 3, nullptr, nullptr, 3);
    grow_safe_array_2d(exchange, table_rows, n);
    grow_safe_array_2d(mixing, table_rows, n);
    for (int r = 1; r <= table_rows; ++r)
      for (int i = 1; i <= n; ++i) exchange.at(r, i) = mixing.at(r, i) = untouched;
    o.soil_part = &soils;
    o.soil_exchange_rows = &exchange;
    o.mixing_mass_rows = &mixing;
  }
  double& pool(int s, int cell, int layer) { return soils.pools[static_cast<std::size_t>(s)].amount.at(cell, layer); }
  // Clears the rows the step writes, leaving every other row as it was.
  void clear_written_rows() {
    for (const vok_pool_pair& p : vok_exchange_pairs)
      for (int i = 1; i <= n; ++i) {
        exchange.at(first + p.species, i) = 0.0;
        mixing.at(first + p.pool, i) = 0.0;
      }
  }
};

TEST(VokHandover, CapIsWhatIsNotYetPending) {
  struct row {
    double amount, pending, handed;
  };
  const row rows[] = {
      {5.0, 0.0, 5.0}, {5.0, 2.0, 3.0}, {5.0, 5.0, 0.0}, {5.0, 8.0, 0.0},
      {5.0, -1.0, 5.0},  // a negative pending counts as none
      {0.0, 0.0, 0.0}, {-2.0, 0.0, 0.0},
  };
  for (const row& r : rows) EXPECT_EQ(vok_handover_amount(r.amount, r.pending), r.handed) << r.amount << " " << r.pending;
}

TEST(VokHandover, LayerOnePoolsFeedTheirSpeciesRowsOnly) {
  handover_fixture f(3);
  f.clear_written_rows();
  f.pool(pool_nh4, 2, 1) = 4.0;
  f.pool(pool_nh4, 2, 2) = 100.0;  // deeper layers take no part
  f.pool(pool_no3, 2, 1) = 3.0;
  f.pool(pool_org_active_n, 3, 1) = 1.5;
  f.pool(pool_min_solution_p, 3, 1) = 0.75;
  f.pool(pool_org_active_p, 3, 1) = 2.0;
  f.pool(pool_org_fresh_n, 3, 1) = 50.0;  // no aquatic counterpart
  f.mixing.at(first + pool_org_active_p, 3) = 0.5;  // already pending
  ASSERT_TRUE(vok_overland_handover(f.o));

  struct expect {
    int species, pool, cell;
    double handed, mixing;
  };
  const expect rows[] = {
      {vok_nh4, pool_nh4, 2, 4.0, 4.0},
      {vok_no3, pool_no3, 2, 3.0, 3.0},
      {vok_on, pool_org_active_n, 3, 1.5, 1.5},
      {vok_dp, pool_min_solution_p, 3, 0.75, 0.75},
      {vok_op, pool_org_active_p, 3, 1.5, 2.0},
      {vok_nh4, pool_nh4, 1, 0.0, 0.0},  // empty pools add nothing
  };
  for (const expect& e : rows) {
    EXPECT_DOUBLE_EQ(f.exchange.at(first + e.species, e.cell), e.handed) << e.species << " " << e.cell;
    EXPECT_DOUBLE_EQ(f.mixing.at(first + e.pool, e.cell), e.mixing) << e.pool << " " << e.cell;
  }
  // Rows of the other species and pools, and of the contaminant, are left alone.
  for (int k : {vok_no2, vok_alg, vok_cbod, vok_do})
    EXPECT_EQ(f.exchange.at(first + k, 2), untouched) << k;
  for (int s : {pool_org_active_c, pool_org_fresh_n, pool_org_stable_n, pool_min_active_p, pool_org_stable_p})
    EXPECT_EQ(f.mixing.at(first + s, 3), untouched) << s;
  EXPECT_EQ(f.exchange.at(1, 2), untouched);
  // The pools keep their amounts.
  EXPECT_EQ(f.pool(pool_nh4, 2, 1), 4.0);

  // A second call with nothing consumed hands nothing over again.
  ASSERT_TRUE(vok_overland_handover(f.o));
  EXPECT_DOUBLE_EQ(f.exchange.at(first + vok_nh4, 2), 4.0);
  EXPECT_DOUBLE_EQ(f.mixing.at(first + pool_org_active_p, 3), 2.0);
  // Once the exchange has taken the mixing mass, the pool is handed over anew.
  f.mixing.at(first + pool_nh4, 2) = 0.0;
  ASSERT_TRUE(vok_overland_handover(f.o));
  EXPECT_DOUBLE_EQ(f.exchange.at(first + vok_nh4, 2), 8.0);
}

TEST(VokHandover, UnlinkedOrShortTablesChangeNothing) {
  handover_fixture f(2);
  f.pool(pool_nh4, 1, 1) = 1.0;
  f.o.mixing_mass_rows = nullptr;
  EXPECT_FALSE(vok_overland_handover(f.o));
  EXPECT_EQ(f.exchange.at(first + vok_nh4, 1), untouched);
  // A table without the soil-only rows (first + 10 is the organic active phosphorus pool).
  safe_array_2d<double> short_mixing;
  grow_safe_array_2d(short_mixing, first + 9, 2);
  f.o.mixing_mass_rows = &short_mixing;
  EXPECT_FALSE(vok_overland_handover(f.o));
  EXPECT_EQ(f.exchange.at(first + vok_nh4, 1), untouched);
  // No cells: nothing to do.
  vok_overland empty;
  EXPECT_TRUE(vok_overland_handover(empty));
}

TEST(VokHandover, SameTablesForOneAndEightThreads) {
  const int n = 5000;
  std::vector<std::vector<double>> results;
  const int saved = omp_get_max_threads();
  for (int threads : {1, 8}) {
    omp_set_num_threads(threads);
    handover_fixture f(n);
    for (int i = 1; i <= n; ++i)
      for (const vok_pool_pair& p : vok_exchange_pairs) {
        f.pool(p.pool, i, 1) = 0.001 * ((i * 37 + p.pool * 11) % 101);
        f.mixing.at(first + p.pool, i) = 0.002 * ((i * 13) % 7);
      }
    ASSERT_TRUE(vok_overland_handover(f.o));
    std::vector<double> all;
    for (int r = 1; r <= table_rows; ++r)
      for (int i = 1; i <= n; ++i) {
        all.push_back(f.exchange.at(r, i));
        all.push_back(f.mixing.at(r, i));
      }
    results.push_back(all);
  }
  omp_set_num_threads(saved);
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace
