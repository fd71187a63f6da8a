// 1-based vectors and matrix, LU decomposition and substitution.
#include "sewer/dense_solver.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "base/error_record.h"

namespace {

// A failed allocation: the three lines, then code 4000 so that the run stops
// through the error record.
void nrerror(const char* text) {
  std::fputs("Numerical Recipes run-time error...\n", stderr);
  std::fputs(text, stderr);
  std::fputs("\n", stderr);
  std::fputs("...now exiting to system...\n", stderr);
  error_record.set(own_message_code);
}

// Elements 0..nh, zero-filled; empty after a failed allocation.
template <class V>
V make_vector(int nh, const char* failure) {
  V out;
  try {
    out.v.assign(nh < 0 ? 0 : static_cast<std::size_t>(nh) + 1, 0);
  } catch (const std::bad_alloc&) {
    out.v.clear();
    nrerror(failure);
  }
  return out;
}

}  // namespace

nr_vector vector(int /*nl*/, int nh) { return make_vector<nr_vector>(nh, "allocation failure in vector()"); }

nr_ivector ivector(int /*nl*/, int nh) { return make_vector<nr_ivector>(nh, "allocation failure in ivector()"); }

nr_matrix matrix(int /*nrl*/, int nrh, int /*ncl*/, int nch) {
  nr_matrix out;
  const std::size_t rows = nrh < 0 ? 0 : static_cast<std::size_t>(nrh);
  const std::size_t cols = nch < 0 ? 0 : static_cast<std::size_t>(nch);
  try {
    out.row.assign(rows + 1, nullptr);
  } catch (const std::bad_alloc&) {
    nrerror("allocation failure 1 in matrix()");
    return nr_matrix();
  }
  try {
    // The limit is found by division because rows * cols could wrap around and pass as a small
    // number; cols is tested first so that the divisor is not zero.
    if (cols != 0 && rows > (static_cast<std::size_t>(-1) / sizeof(double) - 1) / cols) throw std::bad_alloc();
    out.block.assign(rows * cols + 1, 0.0);
  } catch (const std::bad_alloc&) {
    nrerror("allocation failure 2 in matrix()");
    return nr_matrix();
  }
  // With 2 rows of 3 columns, row[2] is block + 3 and [2][3] is element 6, the last of the 7 made.
  // Moving the matrix keeps these pointers valid, since the vector's buffer moves along.
  for (std::size_t i = 1; i <= rows; ++i) out.row[i] = out.block.data() + (i - 1) * cols;
  out.nr = static_cast<int>(rows);
  out.nc = static_cast<int>(cols);
  return out;
}

bool ludcmp(nr_matrix& a, int n, nr_ivector& indx, double& d) {
  d = 1.0;
  nr_vector vv = vector(1, n);
  if (!vv) return false;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0.0) {
      std::fputs("Numerical Recipes run-time error...\n", stderr);
      std::fputs("Singular matrix in routine ludcmp", stderr);
      std::fputs("\n", stderr);
      std::fputs("...now exiting to system...\n", stderr);
      return false;
    }
    vv[i] = 1.0 / big;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      // Candidates are weighed against the largest element of their own row. For rows (1, 2) and
      // (3, 4) the scales are 1/2 and 1/4, so column 1 gives 0.5 and 0.75 and row 2 becomes the
      // pivot row.
      const double dum = vv[i] * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (imax != j) {
      // Whole rows change places, the multipliers left of column j included, which keeps the
      // stored factors in step with the permutation. The scale is copied one way, as the pivot
      // row's own is not read again.
      for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
      d = -d;
      vv[imax] = vv[j];
    }
    indx[j] = imax;
    if (a[j][j] == 0.0) a[j][j] = 1e-20;
    if (j != n) {
      const double dum = 1.0 / a[j][j];
      for (int i = j + 1; i <= n; ++i) a[i][j] *= dum;
    }
  }
  return true;
}

void lu_backsub(const nr_matrix& a, int n, const nr_ivector& indx, nr_vector& b) {
  // ii stays 0 over the leading zeros of b and then holds the first index with a value, which
  // spares products that would be zero.
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[i];
    // The entry chosen by the interchange is taken out before b[i] fills its place; the other
    // order would lose it.
    double sum = b[ip];
    b[ip] = b[i];
    if (ii != 0) {
      for (int j = ii; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {  // a not-a-number counts as not zero
      ii = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}
