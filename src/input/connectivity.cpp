/*
 * Derives neighbour tables from a mask of cell numbers, then slopes from elevations and the right
 * and lower tables. The tables must therefore be built before the slopes.
 */
#include "input/connectivity.h"

bool build_neighbour_tables(int rows, int cols, std::span<int> rightcon, std::span<int> belowcon,
                            std::span<int> abovecon, std::span<int> leftcon, const array2d<int>& mask) {
  if (rows < 0 || cols < 0 || mask.rows() < static_cast<std::size_t>(rows) + 2 ||
      mask.cols() < static_cast<std::size_t>(cols) + 2)
    return false;
  // Counts nonzero mask cells row by row; entry k belongs to cell k only if the mask is numbered
  // in that order.
  std::size_t k = 1;
  for (int r = 1; r <= rows; ++r) {
    const int* above = mask[static_cast<std::size_t>(r - 1)];
    const int* here = mask[static_cast<std::size_t>(r)];
    const int* below = mask[static_cast<std::size_t>(r + 1)];
    for (int c = 1; c <= cols; ++c) {
      if (here[c] == 0) continue;
      if (k >= rightcon.size() || k >= belowcon.size() || k >= abovecon.size() || k >= leftcon.size()) return false;
      rightcon[k] = c < cols ? here[c + 1] : 0;
      leftcon[k] = c > 1 ? here[c - 1] : 0;
      belowcon[k] = r < rows ? below[c] : 0;
      abovecon[k] = r > 1 ? above[c] : 0;
      ++k;
    }
  }
  return true;
}

void compute_slopes(int n, double dx, std::span<const double> elevation, std::span<const int> rightcon,
                    std::span<const int> belowcon, std::span<double> slope_x, std::span<double> slope_y) {
  for (int i = 1; i <= n; ++i) {
    const int right = rightcon[i];
    // Ascending order matters: slope_x[i - 1] is already final, and cell 1 reads slot 0.
    slope_x[i] = right != 0 ? (elevation[i] - elevation[right]) / dx : slope_x[i - 1];
  }
  for (int i = 1; i <= n; ++i) {
    const int below = belowcon[i];
    if (below == 0) continue;
    slope_y[i] = (elevation[i] - elevation[below]) / dx;
    // Elevations 10 above 8 with dx 2 give both cells slope 1.
    if (belowcon[below] == 0) slope_y[below] = slope_y[i];
  }
}
