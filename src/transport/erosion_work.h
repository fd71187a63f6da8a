// Work arrays of the overland erosion step, kept from call to call and
// grown, never shrunk, to the run's cells (0..N) and classes (0..n).
#pragma once

#include <cstddef>
#include <vector>

struct erosion_work {
  // Water-surface slopes of each cell toward its right and lower neighbour.
  std::vector<double> slope_x, slope_y;
  // The faces of each cell toward its right and lower neighbour (or the
  // outlet): discharge of the interval (m3/s), the volume the flow can carry
  // over the interval (m3) and over the sub-step being worked.
  std::vector<double> q_x, q_y, cap_x, cap_y, demand_x, demand_y;
  // Per cell: what its outgoing faces ask of it in the sub-step (m3), and per
  // cell and class (row of n + 1) what it gives them.
  std::vector<double> asked, given;
  std::size_t classes = 0;  // row width of `given`: n + 1

  void size_for(std::size_t cells, std::size_t n) {
    auto grow = [](std::vector<double>& v, std::size_t size) {
      if (v.size() < size) v.resize(size, 0.0);
    };
    for (std::vector<double>* v : {&slope_x, &slope_y, &q_x, &q_y, &cap_x, &cap_y, &demand_x, &demand_y, &asked})
      grow(*v, cells + 1);
    classes = n + 1;
    grow(given, (cells + 1) * classes);
  }
  double* given_row(int cell) { return given.data() + static_cast<std::size_t>(cell) * classes; }
};
