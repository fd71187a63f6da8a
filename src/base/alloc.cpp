#include "base/alloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>

// A build with the address sanitizer takes these blocks from its own
// allocator (zeroed as well), so that its bounds checks cover them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TORVA_ADDRESS_SANITIZER)
void* map_zeroed_pages(std::size_t bytes) { return std::calloc(bytes, 1); }
void unmap_zeroed_pages(void* p, std::size_t) { std::free(p); }
#else
void* map_zeroed_pages(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}
void unmap_zeroed_pages(void* p, std::size_t bytes) { munmap(p, bytes); }
#endif

namespace {

void print_size_zero() { std::printf("Error: Attempting to allocate array of size 0\n"); }

void print_alloc_failed(const char* name) {
  std::printf("Error allocating memory for variable %s\n", name != nullptr ? name : "");
}

// One block of n + 1 zeroed elements; empty when memory cannot be had.
template <class T>
array1d<T> make_1d(int n) {
  const std::size_t count = static_cast<std::size_t>(n) + 1;
  try {
    return array1d<T>(make_zeroed<T>(count), count);
  } catch (const std::bad_alloc&) {
    return array1d<T>();
  }
}

// The shared path of the two one-dimensional helpers. Returns false when a
// failure still has to be reported by name.
template <class T>
bool alloc_1d(array1d<T>& dest, int n) {
  dest.reset();
  if (n == 0) return true;
  if (n == -1) {
    print_size_zero();
    return false;
  }
  if (n < -1) return false;
  dest = make_1d<T>(n);
  return static_cast<bool>(dest);
}

bool any_zero(int a, int b, int c = 1) { return a == 0 || b == 0 || c == 0; }
bool any_negative(int a, int b, int c = 0) { return a < 0 || b < 0 || c < 0; }

template <class T>
array2d<T> new_2d(int a, int b) {
  if (any_zero(a, b)) {
    print_size_zero();
    return {};
  }
  if (any_negative(a, b)) return {};
  return array2d<T>::make_contiguous(static_cast<std::size_t>(a) + 1, static_cast<std::size_t>(b) + 1);
}

template <class T>
array3d<T> new_3d(int a, int b, int c) {
  if (any_zero(a, b, c)) {
    print_size_zero();
    return {};
  }
  if (any_negative(a, b, c)) return {};
  return array3d<T>::make(static_cast<std::size_t>(a) + 1, static_cast<std::size_t>(b) + 1,
                          static_cast<std::size_t>(c) + 1);
}

// Named two- and three-dimensional helpers: the builder's array, or the
// allocation line with the name.
template <class A>
void store_or_report(A built, A& dest, const char* name) {
  dest = std::move(built);
  if (!dest) print_alloc_failed(name);
}

// The two stream helpers share their message rule: a zero size is announced
// before the array is built; a build that still fails is reported too.
void alloc_stream_2d(array2d<double>& dest, int a, int rows, int n, const char* fixed_name) {
  const bool announced = a == 0 || n == 0;
  if (announced) {
    print_size_zero();
    print_alloc_failed(fixed_name);
  }
  dest = new_2d_double(rows, n);
  if (!dest && !announced) print_alloc_failed(fixed_name);
}

}  // namespace

std::size_t checked_count(std::size_t a, std::size_t b, std::size_t c) {
  std::size_t ab = 0, abc = 0;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) return 0;
  return abc;
}

void alloc_1d_double(array1d<double>& dest, int n, const char* name) {
  // Only a real size that could not be had is reported by name.
  if (!alloc_1d(dest, n) && n != -1) print_alloc_failed(name);
}

void alloc_1d_int(array1d<int>& dest, int n, const char* name) {
  if (!alloc_1d(dest, n)) print_alloc_failed(name);
}

void alloc_2d_double(int a, int b, array2d<double>& dest, const char* name) {
  store_or_report(new_2d_double(a, b), dest, name);
}

void alloc_2d_char(int a, int b, array2d<char>& dest, const char* name) {
  store_or_report(new_2d_char(a, b), dest, name);
}

void alloc_2d_int(array2d<int>& dest, int a, int b, const char* name) {
  store_or_report(new_2d_int(a, b), dest, name);
}

void alloc_3d_double(int a, int b, int c, array3d<double>& dest, const char* name) {
  store_or_report(new_3d_double(a, b, c), dest, name);
}

void alloc_lake_search(int lakes, int /*unused*/, int n, array3d<int>& dest, const char* /*name*/) {
  store_or_report(new_3d_int4(lakes, n), dest, "lake_search");
}

void alloc_stream_pointsource(array2d<double>& dest, int a, int n, const char* /*name*/) {
  alloc_stream_2d(dest, a, a + 1, n, "stream_pointsource");
}

void alloc_stream_pumps(array2d<double>& dest, int a, int n, const char* /*name*/) {
  alloc_stream_2d(dest, a, a, n, "stream_pumps");
}

array2d<double> new_2d_double(int a, int b) { return new_2d<double>(a, b); }
array2d<int> new_2d_int(int a, int b) { return new_2d<int>(a, b); }
array2d<char> new_2d_char(int a, int b) { return new_2d<char>(a, b); }
array3d<double> new_3d_double(int a, int b, int c) { return new_3d<double>(a, b, c); }
array3d<int> new_3d_int4(int a, int b) { return new_3d<int>(a, 3, b); }

array2d<double> alloc_rows_2d_double(int rows, int cols) {
  if (rows < 0 || cols < 0) return {};
  return array2d<double>::make_separate_rows(static_cast<std::size_t>(rows) + 1,
                                             static_cast<std::size_t>(cols) + 1);
}

void fill_2d_double(array2d<double>& array, int a, int b, double value) {
  if (!array || a < 0 || b < 0) return;
  const std::size_t rows = std::min(static_cast<std::size_t>(a) + 1, array.rows());
  const std::size_t cols = std::min(static_cast<std::size_t>(b) + 1, array.cols());
  for (std::size_t i = 0; i < rows; ++i) {
    double* row = array[i];
    if (row == nullptr) continue;  // entry 0 of a separate-rows table
    for (std::size_t j = 0; j < cols; ++j) row[j] = value;
  }
}

void fill_3d_double(array3d<double>& array, int a, int b, int c, double value) {
  if (!array || a < 0 || b < 0 || c < 0) return;
  const std::size_t d1 = std::min(static_cast<std::size_t>(a) + 1, array.dim1());
  const std::size_t d2 = std::min(static_cast<std::size_t>(b) + 1, array.dim2());
  const std::size_t d3 = std::min(static_cast<std::size_t>(c) + 1, array.dim3());
  for (std::size_t i = 0; i < d1; ++i)
    for (std::size_t j = 0; j < d2; ++j)
      for (std::size_t k = 0; k < d3; ++k) array[i][j][k] = value;
}
