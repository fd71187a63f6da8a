/*
 * Orders the search's points by criterion value. One heap sort serves both integer lists and index
 * lists; the population sort first ranks the values through an index and then moves each point
 * once, so whole parameter vectors are not shifted about inside the heap.
 */
#include "calibration/sce_sort.h"

#include <cstddef>

namespace {

// The classic heap sort over positions 1..n, comparing entries by `less`
// and moving them with `at`.
template <class Key, class Less>
void heap_sort(int n, std::vector<Key>& a, Less less) {
  // The loop below ends only when ir falls to exactly 1, which a single entry would skip past.
  if (n < 2) return;
  int l = n / 2 + 1;
  int ir = n;
  for (;;) {
    Key t;
    if (l > 1) {
      // While l is above 1 the heap is still being built, from the last parent, n / 2, down to the
      // root. After that, each turn moves the largest entry to position ir and shortens the heap
      // by one.
      t = a[static_cast<std::size_t>(--l)];
    } else {
      t = a[static_cast<std::size_t>(ir)];
      a[static_cast<std::size_t>(ir)] = a[1];
      if (--ir == 1) {
        a[1] = t;
        return;
      }
    }
    int i = l;
    int j = 2 * l;
    while (j <= ir) {
      // The children of i are 2i and 2i + 1; the larger one moves up until t is no smaller than
      // either.
      if (j < ir && less(a[static_cast<std::size_t>(j)], a[static_cast<std::size_t>(j + 1)])) ++j;
      if (!less(t, a[static_cast<std::size_t>(j)])) break;
      a[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(j)];
      i = j;
      j *= 2;
    }
    a[static_cast<std::size_t>(i)] = t;
  }
}

}  // namespace

void heap_sort_index(int n, const std::vector<double>& values, std::vector<int>& index) {
  index.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int j = 1; j <= n; ++j) index[static_cast<std::size_t>(j)] = j;
  // Only the positions move, not the values: 3, 1, 2 gives the index 2, 3, 1.
  heap_sort(n, index, [&](int a, int b) { return values[static_cast<std::size_t>(a)] < values[static_cast<std::size_t>(b)]; });
}

void heap_sort_ints(int n, std::vector<int>& a) {
  heap_sort(n, a, [](int x, int y) { return x < y; });
}

void sce_sort_population(int n, std::vector<std::vector<double>>& points, std::vector<double>& values) {
  if (n < 2) return;
  std::vector<int> index;
  heap_sort_index(n, values, index);
  std::vector<std::vector<double>> sorted_points(static_cast<std::size_t>(n) + 1);
  std::vector<double> sorted_values(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(index[static_cast<std::size_t>(i)]);
    // Each position occurs once in the index, so no point is read after it was moved away.
    sorted_points[static_cast<std::size_t>(i)] = std::move(points[k]);
    sorted_values[static_cast<std::size_t>(i)] = values[k];
  }
  for (int i = 1; i <= n; ++i) {
    points[static_cast<std::size_t>(i)] = std::move(sorted_points[static_cast<std::size_t>(i)]);
    values[static_cast<std::size_t>(i)] = sorted_values[static_cast<std::size_t>(i)];
  }
}
