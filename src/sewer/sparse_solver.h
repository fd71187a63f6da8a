// Sparse LU solver of the superjunction system. The system has one row per
// superjunction and entries off the diagonal only between superjunctions a
// superlink joins, so its pattern is symmetric and fixed for a run: it is
// analysed once (a minimum-degree elimination order and the fill that order
// brings), and every update only refills the values and factorises them in
// that order without row interchanges. A pivot that comes out too small for
// that is reported, and the caller solves that system with interchanges
// instead (dense_solver).
#pragma once

#include <utility>
#include <vector>

struct sparse_system {
  int n = 0;
  // Elimination order: order[p] is the row (1..n) eliminated p-th (p from
  // 0); place[row] is its position p.
  std::vector<int> order, place;
  // The filled pattern by positions: the entries of position p lie at
  // start[p] .. start[p + 1] - 1, their columns (as positions) ascending,
  // the diagonal at diag[p].
  std::vector<int> start, column, diag;
  std::vector<double> value;   // the assembled matrix, entry by entry
  std::vector<double> factor;  // its LU factors (unit lower below the diagonal)
  // Scratch of the factorisation and substitution, n each.
  std::vector<int> where;
  std::vector<double> work;
};

// Analyses the n by n pattern with the diagonal and, for every pair (i, j)
// of rows 1..n with i != j, the entries (i, j) and (j, i). Pairs out of range
// are ignored. Throws std::bad_alloc when memory cannot be had.
void sparse_analyse(int n, const std::vector<std::pair<int, int>>& pairs, sparse_system& s);

// Index into s.value of entry (i, j) of rows and columns 1..n; -1 when the
// pattern has no such entry.
int sparse_slot(const sparse_system& s, int i, int j);

// Sets every value to 0.
void sparse_clear(sparse_system& s);

// Row r (1..n) holds no value other than 0.
bool sparse_row_empty(const sparse_system& s, int r);

// Largest magnitude of row r (1..n) of the assembled matrix.
double sparse_row_max(const sparse_system& s, int r);

// A pivot smaller than this share of the largest magnitude of its row of
// the assembled matrix is too small to go on without interchanges.
inline constexpr double sparse_pivot_share = 1e-10;

// Factorises the assembled values in the analysed order. Returns 0, or the
// row (1..n) whose pivot came out not finite or too small (the factors are
// then unusable).
int sparse_factor(sparse_system& s);

// Solves with the factors: b[1..n] is replaced by the solution.
void sparse_solve(sparse_system& s, std::vector<double>& b);
