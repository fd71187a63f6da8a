// Dense linear solver of the superjunction system: 1-based vectors and a
// 1-based matrix over one contiguous block, LU decomposition with implicit
// partial pivoting in place (Crout), and the substitution with the factors.
#pragma once

#include <vector>

// A vector used from index 1; element 0 carries no value.
struct nr_vector {
  std::vector<double> v;
  double& operator[](int i) { return v[static_cast<std::size_t>(i)]; }
  const double& operator[](int i) const { return v[static_cast<std::size_t>(i)]; }
  explicit operator bool() const { return !v.empty(); }
};
struct nr_ivector {
  std::vector<int> v;
  int& operator[](int i) { return v[static_cast<std::size_t>(i)]; }
  const int& operator[](int i) const { return v[static_cast<std::size_t>(i)]; }
  explicit operator bool() const { return !v.empty(); }
};
// Rows 1..nr, columns 1..nc: row i starts at block element (i - 1) * nc, so
// [i][j] is block element (i - 1) * nc + j; row 0 holds no row.
struct nr_matrix {
  int nr = 0, nc = 0;
  std::vector<double> block;
  std::vector<double*> row;
  double* operator[](int i) { return row[static_cast<std::size_t>(i)]; }
  const double* operator[](int i) const { return row[static_cast<std::size_t>(i)]; }
  explicit operator bool() const { return !row.empty(); }
};

// Indices nl..nh (nl is 1 in every use; nh + 1 elements are made). A failed
// allocation prints its three lines on the standard error stream, stores
// code 4000 and gives an empty result.
nr_vector vector(int nl, int nh);
nr_ivector ivector(int nl, int nh);
nr_matrix matrix(int nrl, int nrh, int ncl, int nch);

// Replaces the n by n matrix a by its LU factors of the row-permuted matrix;
// indx[1..n] records the interchanges and d their parity (+1 or -1).
// True, or false for a matrix with a zero row (three lines on the
// standard error stream, a left unfactored). A zero pivot of another matrix
// becomes 1e-20.
bool ludcmp(nr_matrix& a, int n, nr_ivector& indx, double& d);

// Solves with the factors of ludcmp: b[1..n] is replaced by the solution;
// a and indx are left unchanged.
void lu_backsub(const nr_matrix& a, int n, const nr_ivector& indx, nr_vector& b);
