// The sparse superjunction solver against the dense one on networks of the
// shapes a sewer takes: a chain, a tree, a loop, two superlinks between the
// same superjunctions, junctions standing alone; the fill its order brings;
// and the systems it hands back because they need row interchanges.
#include "sewer/sparse_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sewer/dense_solver.h"

namespace {

using pairs = std::vector<std::pair<int, int>>;

// A value for every entry of the pattern, made up and reproducible: off the
// diagonal from -1 to 0 as a superlink's coefficients lie, on the diagonal
// the row's off-diagonal sum plus `storage` (diagonally dominant for a
// storage above 0).
std::vector<std::vector<double>> fill_values(int n, const pairs& links, double storage) {
  std::vector<std::vector<double>> a(static_cast<std::size_t>(n) + 1, std::vector<double>(static_cast<std::size_t>(n) + 1));
  int seed = 7;
  auto next = [&seed] {
    seed = (seed * 1103 + 12345) % 32749;
    return static_cast<double>(seed) / 32749.0;
  };
  for (const auto& [i, j] : links) {
    if (i == j) continue;
    a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] -= 0.1 + next();
    a[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] -= 0.1 + next();
  }
  for (int i = 1; i <= n; ++i) {
    double off = 0.0;
    for (int j = 1; j <= n; ++j)
      if (j != i) off += std::fabs(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    a[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = off + storage * (0.5 + next());
  }
  return a;
}

void load(sparse_system& s, const std::vector<std::vector<double>>& a) {
  sparse_clear(s);
  for (int i = 1; i <= s.n; ++i)
    for (int j = 1; j <= s.n; ++j) {
      const double v = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      const int at = sparse_slot(s, i, j);
      if (v != 0.0) {
        ASSERT_GE(at, 0) << i << "," << j;
        s.value[static_cast<std::size_t>(at)] = v;
      }
    }
}

std::vector<double> dense_solution(const std::vector<std::vector<double>>& a, const std::vector<double>& b) {
  const int n = static_cast<int>(b.size()) - 1;
  nr_matrix m = matrix(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) m[i][j] = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  nr_ivector indx = ivector(1, n);
  double d = 0.0;
  EXPECT_TRUE(ludcmp(m, n, indx, d));
  nr_vector x = vector(1, n);
  for (int i = 1; i <= n; ++i) x[i] = b[static_cast<std::size_t>(i)];
  lu_backsub(m, n, indx, x);
  return x.v;
}

pairs chain(int n) {
  pairs p;
  for (int j = 1; j < n; ++j) p.emplace_back(j, j + 1);
  return p;
}

// Every junction drains to (j + 1) / 2 - a binary tree with the outfall at 1.
pairs tree(int n) {
  pairs p;
  for (int j = 2; j <= n; ++j) p.emplace_back(j, j / 2);
  return p;
}

// A star: 2..n all join junction 1.
pairs star(int n) {
  pairs p;
  for (int j = 2; j <= n; ++j) p.emplace_back(j, 1);
  return p;
}

// A grid of r by c junctions, each joined to its right and lower neighbour:
// loops everywhere.
pairs grid(int r, int c) {
  pairs p;
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) {
      const int k = i * c + j + 1;
      if (j + 1 < c) p.emplace_back(k, k + 1);
      if (i + 1 < r) p.emplace_back(k, k + c);
    }
  return p;
}

struct shape {
  std::string name;
  int n;
  pairs links;
  int fill;  // entries the order adds beyond the pattern of the links (-1: do not check)
};

TEST(SparseSolver, SolvesWhatTheDenseSolverSolvesOnEveryNetworkShape) {
  const shape shapes[] = {
      {"one junction", 1, {}, 0},
      {"chain of 12", 12, chain(12), 0},
      {"tree of 31", 31, tree(31), 0},
      {"star of 40", 40, star(40), 0},
      {"loop of 6", 6, [] {
         pairs p = chain(6);
         p.emplace_back(6, 1);
         return p;
       }(), 3},
      {"two superlinks between 1 and 2, 3 alone", 3, {{1, 2}, {2, 1}, {1, 2}}, 0},
      {"superlink from a junction to itself", 2, {{1, 1}, {1, 2}}, 0},
      {"grid of 6 by 7", 42, grid(6, 7), -1},
  };
  for (const shape& c : shapes) {
    SCOPED_TRACE(c.name);
    sparse_system s;
    sparse_analyse(c.n, c.links, s);
    ASSERT_EQ(s.n, c.n);
    // The order is a permutation of the rows.
    std::vector<int> seen(static_cast<std::size_t>(c.n) + 1, 0);
    for (int r : s.order) ++seen[static_cast<std::size_t>(r)];
    for (int r = 1; r <= c.n; ++r) EXPECT_EQ(seen[static_cast<std::size_t>(r)], 1);
    const std::vector<std::vector<double>> a = fill_values(c.n, c.links, 0.3);
    int entries = 0;
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) entries += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0.0;
    if (c.fill >= 0) {
      EXPECT_EQ(static_cast<int>(s.value.size()), entries + 2 * c.fill);
    }
    load(s, a);
    std::vector<double> b(static_cast<std::size_t>(c.n) + 1, 0.0);
    for (int i = 1; i <= c.n; ++i) b[static_cast<std::size_t>(i)] = std::sin(1.0 + i) * 3.0;
    const std::vector<double> expected = dense_solution(a, b);
    ASSERT_EQ(sparse_factor(s), 0);
    sparse_solve(s, b);
    for (int i = 1; i <= c.n; ++i)
      EXPECT_NEAR(b[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)],
                  1e-12 * (1.0 + std::fabs(expected[static_cast<std::size_t>(i)])))
          << i;
    // The factors serve again once the values change, the pattern kept.
    const std::vector<std::vector<double>> a2 = fill_values(c.n, c.links, 5.0);
    load(s, a2);
    std::vector<double> b2(static_cast<std::size_t>(c.n) + 1, 1.0);
    const std::vector<double> expected2 = dense_solution(a2, b2);
    ASSERT_EQ(sparse_factor(s), 0);
    sparse_solve(s, b2);
    for (int i = 1; i <= c.n; ++i)
      EXPECT_NEAR(b2[static_cast<std::size_t>(i)], expected2[static_cast<std::size_t>(i)],
                  1e-12 * (1.0 + std::fabs(expected2[static_cast<std::size_t>(i)])));
  }
}

TEST(SparseSolver, EntriesOutsideThePatternHaveNoSlot) {
  sparse_system s;
  sparse_analyse(4, {{1, 2}, {2, 3}, {0, 1}, {3, 9}}, s);  // the last two are out of range
  EXPECT_GE(sparse_slot(s, 1, 2), 0);
  EXPECT_GE(sparse_slot(s, 3, 2), 0);
  EXPECT_GE(sparse_slot(s, 4, 4), 0);
  EXPECT_EQ(sparse_slot(s, 1, 3), -1);
  EXPECT_EQ(sparse_slot(s, 1, 4), -1);
  EXPECT_EQ(sparse_slot(s, 0, 1), -1);
  EXPECT_EQ(sparse_slot(s, 1, 5), -1);
}

TEST(SparseSolver, HandsBackWhatNeedsRowInterchangesOrIsSingular) {
  struct row {
    std::string name;
    int n;
    pairs links;
    std::vector<std::vector<double>> a;  // rows 1..n, columns 1..n
    bool empty_row;                     // some row holds nothing
  } rows[] = {
      // A junction with no storage whose superlinks carry nothing from its
      // own head: a zero diagonal that the dense solver pivots around.
      {"zero pivot", 2, {{1, 2}}, {{0, 1}, {1, 1}}, false},
      // A pivot that cancels to nothing after the first elimination.
      {"cancelled pivot", 3, chain(3), {{1, 1, 0}, {1, 1, 1}, {0, 1, 2}}, false},
      {"empty row", 3, chain(3), {{2, -1, 0}, {0, 0, 0}, {0, -1, 2}}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sparse_system s;
    sparse_analyse(r.n, r.links, s);
    std::vector<std::vector<double>> a(static_cast<std::size_t>(r.n) + 1,
                                       std::vector<double>(static_cast<std::size_t>(r.n) + 1));
    for (int i = 1; i <= r.n; ++i)
      for (int j = 1; j <= r.n; ++j)
        a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
            r.a[static_cast<std::size_t>(i) - 1][static_cast<std::size_t>(j) - 1];
    load(s, a);
    bool any_empty = false;
    for (int i = 1; i <= r.n; ++i) any_empty = any_empty || sparse_row_empty(s, i);
    EXPECT_EQ(any_empty, r.empty_row);
    const int bad = sparse_factor(s);
    EXPECT_GE(bad, 1);
    EXPECT_LE(bad, r.n);
  }
}

}  // namespace
