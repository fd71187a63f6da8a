// The per-cell entries of a run array as the cell kernels take them.
#pragma once

#include <cstddef>

#include "base/alloc.h"

// Entries 0..n of an array of cells 1..n, or null when the array is smaller
// (a process that is off leaves its arrays empty).
template <class T>
T* cell_data(array1d<T>& array, int n) {
  return array.size() >= static_cast<std::size_t>(n) + 1 ? array.data() : nullptr;
}
template <class T>
const T* cell_data(const array1d<T>& array, int n) {
  return array.size() >= static_cast<std::size_t>(n) + 1 ? array.data() : nullptr;
}
