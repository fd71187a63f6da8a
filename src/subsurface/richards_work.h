// Work arrays of the Richards column step and of rebuilding a column for a
// moved water table: owned by the run, grown as a column needs them.
#pragma once

#include <cstddef>
#include <vector>

struct richards_work {
  // The tridiagonal system, the heads and contents at the start of a
  // sub-step, the face conductivities and the heads of the last iteration.
  std::vector<double> a, b, c, d, phead_old, theta_substep, k_interface, phead_iter;
  // The old thicknesses and contents of a column being rebuilt.
  std::vector<double> old_dz, old_theta;

  void grow(std::size_t nodes) {
    for (std::vector<double>* v : {&a, &b, &c, &d, &phead_old, &theta_substep, &k_interface, &phead_iter, &old_dz,
                                   &old_theta})
      if (v->size() < nodes) v->resize(nodes, 0.0);
  }
};
