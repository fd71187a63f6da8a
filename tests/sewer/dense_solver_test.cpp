// LU decomposition and substitution against hand-solved systems.
#include "sewer/dense_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/error_record.h"

namespace {

nr_matrix filled(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  nr_matrix a = matrix(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return a;
}

nr_vector rhs(const std::vector<double>& b) {
  nr_vector v = vector(1, static_cast<int>(b.size()));
  for (std::size_t i = 0; i < b.size(); ++i) v[static_cast<int>(i) + 1] = b[i];
  return v;
}

TEST(DenseSolver, MatrixRowsLieInOneBlock) {
  nr_matrix a = matrix(1, 3, 1, 4);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.block.size(), 13u);
  EXPECT_EQ(a[2] + 1, a.block.data() + 5);   // [2][1] is block element 5
  EXPECT_EQ(a[3] + 4, a.block.data() + 12);  // [3][4] is the last
  EXPECT_EQ(vector(1, 5).v.size(), 6u);
  EXPECT_EQ(ivector(1, 0).v.size(), 1u);
}

TEST(DenseSolver, SolvesHandSolvedSystemsWithOneDecomposition) {
  // 2x + y + z = 5, 4x - 6y = -2, -2x + 7y + 2z = 9: x = 1, y = 1, z = 2.
  nr_matrix a = filled({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}});
  nr_ivector indx = ivector(1, 3);
  double d = 0.0;
  ASSERT_TRUE(ludcmp(a, 3, indx, d));
  nr_vector b = rhs({5, -2, 9});
  lu_backsub(a, 3, indx, b);
  EXPECT_NEAR(b[1], 1.0, 1e-12);
  EXPECT_NEAR(b[2], 1.0, 1e-12);
  EXPECT_NEAR(b[3], 2.0, 1e-12);
  // The same factors serve another right-hand side: the first column of the
  // matrix gives the first unit vector.
  nr_vector c = rhs({2, 4, -2});
  lu_backsub(a, 3, indx, c);
  EXPECT_NEAR(c[1], 1.0, 1e-12);
  EXPECT_NEAR(c[2], 0.0, 1e-12);
  EXPECT_NEAR(c[3], 0.0, 1e-12);
  // Leading zeros of the right-hand side: the third column gives (0, 0, 1).
  nr_vector e = rhs({1, 0, 2});
  lu_backsub(a, 3, indx, e);
  EXPECT_NEAR(e[1], 0.0, 1e-12);
  EXPECT_NEAR(e[2], 0.0, 1e-12);
  EXPECT_NEAR(e[3], 1.0, 1e-12);
}

TEST(DenseSolver, PivotingParityAndTies) {
  struct row {
    std::vector<std::vector<double>> a;
    double parity;
    std::vector<int> indx;
  } rows[] = {
      {{{1, 0}, {0, 1}}, 1.0, {1, 2}},
      {{{0, 1}, {1, 0}}, -1.0, {2, 2}},
      // Equal scaled candidates: the later row is the pivot row.
      {{{1, 0}, {1, 0.5}}, -1.0, {2, 2}},
      // Two interchanges flip the parity twice.
      {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 1.0, {2, 3, 3}},
  };
  for (const row& r : rows) {
    const int n = static_cast<int>(r.a.size());
    nr_matrix a = filled(r.a);
    nr_ivector indx = ivector(1, n);
    double d = 0.0;
    ASSERT_TRUE(ludcmp(a, n, indx, d));
    EXPECT_EQ(d, r.parity);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(indx[i], r.indx[static_cast<std::size_t>(i - 1)]) << i;
  }
}

TEST(DenseSolver, ZeroRowIsRefusedAndZeroColumnGetsTinyPivot) {
  nr_matrix a = filled({{1, 2}, {0, 0}});
  nr_ivector indx = ivector(1, 2);
  double d = 0.0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ludcmp(a, 2, indx, d));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Numerical Recipes run-time error...\nSingular matrix in routine ludcmp\n...now exiting to system...\n");
  EXPECT_EQ(a[1][2], 2.0);  // left unfactored
  // A zero column without a zero row: the pivot becomes 1e-20 and the
  // decomposition goes on without a message.
  nr_matrix z = filled({{0, 1}, {0, 2}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(ludcmp(z, 2, indx, d));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(z[1][1], 1e-20);
}

TEST(DenseSolver, EmptySystemDoesNothing) {
  nr_matrix a = matrix(1, 0, 1, 0);
  nr_ivector indx = ivector(1, 0);
  nr_vector b = vector(1, 0);
  double d = 0.0;
  EXPECT_TRUE(ludcmp(a, 0, indx, d));
  EXPECT_EQ(d, 1.0);
  lu_backsub(a, 0, indx, b);
  EXPECT_EQ(error_record.code, 0);
}

}  // namespace
