// Minimum-degree order, symbolic fill, and LU in that order.
#include "sewer/sparse_solver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

namespace {

using row_set = std::set<int>;

// Eliminates the rows of the graph (0-based) one at a time, each time the
// one with the fewest neighbours left (the lowest index among equals), and
// joins its remaining neighbours to one another: they are the fill. Fills
// order[p] and, per position, the later positions it is joined to.
void minimum_degree(int n, std::vector<row_set>& adj, std::vector<int>& order, std::vector<std::vector<int>>& later) {
  std::vector<char> gone(static_cast<std::size_t>(n), 0);
  order.assign(static_cast<std::size_t>(n), 0);
  std::vector<std::vector<int>> joined(static_cast<std::size_t>(n));  // by row
  for (int p = 0; p < n; ++p) {
    int best = -1;
    std::size_t fewest = 0;
    for (int v = 0; v < n; ++v) {
      if (gone[static_cast<std::size_t>(v)]) continue;
      const std::size_t d = adj[static_cast<std::size_t>(v)].size();
      if (best < 0 || d < fewest) {
        best = v;
        fewest = d;
      }
    }
    const auto B = static_cast<std::size_t>(best);
    order[static_cast<std::size_t>(p)] = best;
    gone[B] = 1;
    joined[B].assign(adj[B].begin(), adj[B].end());
    for (int u : joined[B]) {
      row_set& nu = adj[static_cast<std::size_t>(u)];
      nu.erase(best);
      for (int w : joined[B])
        if (w != u) nu.insert(w);
    }
    adj[B].clear();
  }
  std::vector<int> place(static_cast<std::size_t>(n));
  for (int p = 0; p < n; ++p) place[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])] = p;
  later.assign(static_cast<std::size_t>(n), {});
  for (int p = 0; p < n; ++p)
    for (int u : joined[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])])
      later[static_cast<std::size_t>(p)].push_back(place[static_cast<std::size_t>(u)]);
}

}  // namespace

void sparse_analyse(int n, const std::vector<std::pair<int, int>>& pairs, sparse_system& s) {
  s = sparse_system{};
  s.n = n < 0 ? 0 : n;
  const auto N = static_cast<std::size_t>(s.n);
  std::vector<row_set> adj(N);
  for (const auto& [i, j] : pairs) {
    if (i < 1 || j < 1 || i > s.n || j > s.n || i == j) continue;
    adj[static_cast<std::size_t>(i - 1)].insert(j - 1);
    adj[static_cast<std::size_t>(j - 1)].insert(i - 1);
  }
  std::vector<int> order0;
  std::vector<std::vector<int>> later;
  minimum_degree(s.n, adj, order0, later);

  // The filled pattern is symmetric: position p meets q > p when q was a
  // neighbour of p as p was eliminated, and then q meets p as well.
  std::vector<std::vector<int>> cols(N);
  for (std::size_t p = 0; p < N; ++p) {
    cols[p].push_back(static_cast<int>(p));
    for (int q : later[p]) {
      cols[p].push_back(q);
      cols[static_cast<std::size_t>(q)].push_back(static_cast<int>(p));
    }
  }
  s.order.resize(N);
  s.place.assign(N + 1, -1);
  s.start.assign(N + 1, 0);
  s.diag.assign(N, 0);
  for (std::size_t p = 0; p < N; ++p) {
    s.order[p] = order0[p] + 1;
    s.place[static_cast<std::size_t>(s.order[p])] = static_cast<int>(p);
    std::sort(cols[p].begin(), cols[p].end());
    s.start[p + 1] = s.start[p] + static_cast<int>(cols[p].size());
  }
  s.column.reserve(static_cast<std::size_t>(s.start[N]));
  for (std::size_t p = 0; p < N; ++p) {
    for (int q : cols[p]) {
      if (q == static_cast<int>(p)) s.diag[p] = static_cast<int>(s.column.size());
      s.column.push_back(q);
    }
  }
  s.value.assign(s.column.size(), 0.0);
  s.factor.assign(s.column.size(), 0.0);
  s.where.assign(N, -1);
  s.work.assign(N, 0.0);
}

int sparse_slot(const sparse_system& s, int i, int j) {
  if (i < 1 || j < 1 || i > s.n || j > s.n) return -1;
  const int p = s.place[static_cast<std::size_t>(i)], q = s.place[static_cast<std::size_t>(j)];
  const auto first = s.column.begin() + s.start[static_cast<std::size_t>(p)];
  const auto last = s.column.begin() + s.start[static_cast<std::size_t>(p) + 1];
  const auto it = std::lower_bound(first, last, q);
  return it != last && *it == q ? static_cast<int>(it - s.column.begin()) : -1;
}

void sparse_clear(sparse_system& s) { std::fill(s.value.begin(), s.value.end(), 0.0); }

bool sparse_row_empty(const sparse_system& s, int r) { return sparse_row_max(s, r) == 0.0; }

double sparse_row_max(const sparse_system& s, int r) {
  const auto p = static_cast<std::size_t>(s.place[static_cast<std::size_t>(r)]);
  double big = 0.0;
  // A value not a number is passed over, as fmax passes it over.
  for (int e = s.start[p]; e < s.start[p + 1]; ++e) {
    const double a = std::fabs(s.value[static_cast<std::size_t>(e)]);
    if (a > big) big = a;
  }
  return big;
}

int sparse_factor(sparse_system& s) {
  s.factor = s.value;
  std::vector<double>& f = s.factor;
  for (std::size_t p = 0; p < static_cast<std::size_t>(s.n); ++p) {
    const int first = s.start[p], last = s.start[p + 1];
    // Where each column of row p lies; the rows before it reach only these
    // columns, so no entry left from an earlier row is read.
    for (int e = first; e < last; ++e) s.where[static_cast<std::size_t>(s.column[static_cast<std::size_t>(e)])] = e;
    // Row p less the multiples of the rows before it that its lower part
    // names, in order; every column they reach lies in row p's pattern.
    for (int e = first; e < s.diag[p]; ++e) {
      const auto q = static_cast<std::size_t>(s.column[static_cast<std::size_t>(e)]);
      const double l = f[static_cast<std::size_t>(e)] / f[static_cast<std::size_t>(s.diag[q])];
      f[static_cast<std::size_t>(e)] = l;
      if (l == 0.0) continue;
      for (int k = s.diag[q] + 1; k < s.start[q + 1]; ++k)
        f[static_cast<std::size_t>(s.where[static_cast<std::size_t>(s.column[static_cast<std::size_t>(k)])])] -=
            l * f[static_cast<std::size_t>(k)];
    }
    const int row = s.order[p];
    const double pivot = f[static_cast<std::size_t>(s.diag[p])];
    if (!std::isfinite(pivot) || !(std::fabs(pivot) > sparse_pivot_share * sparse_row_max(s, row))) return row;
  }
  return 0;
}

void sparse_solve(sparse_system& s, std::vector<double>& b) {
  const auto N = static_cast<std::size_t>(s.n);
  std::vector<double>& y = s.work;
  const std::vector<double>& f = s.factor;
  for (std::size_t p = 0; p < N; ++p) {
    double sum = b[static_cast<std::size_t>(s.order[p])];
    for (int e = s.start[p]; e < s.diag[p]; ++e)
      sum -= f[static_cast<std::size_t>(e)] * y[static_cast<std::size_t>(s.column[static_cast<std::size_t>(e)])];
    y[p] = sum;
  }
  for (std::size_t p = N; p-- > 0;) {
    double sum = y[p];
    for (int e = s.diag[p] + 1; e < s.start[p + 1]; ++e)
      sum -= f[static_cast<std::size_t>(e)] * y[static_cast<std::size_t>(s.column[static_cast<std::size_t>(e)])];
    y[p] = sum / f[static_cast<std::size_t>(s.diag[p])];
  }
  for (std::size_t p = 0; p < N; ++p) b[static_cast<std::size_t>(s.order[p])] = y[p];
}
