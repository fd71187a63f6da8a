// Owning arrays of the run and the helpers that allocate them.
//
// Every grid, network and table array of TORVA has n + 1 elements per
// dimension for a size n and is used from index 1; index 0 is allocated and
// carries no value. The owning types below free themselves, so a member of
// model_state needs no explicit release. Element access through operator[]
// is unchecked, like the plain arrays it stands for: callers keep their
// indexes inside 0..n.
//
// A helper that cannot give an array leaves its destination empty (operator
// bool is false) after printing why; it never stores an error code. The
// caller refuses an empty array of a real size with `own_message_code`.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The storage of an owning array: a block of zeroed elements. A large
// block of numbers is mapped from the system, whose fresh pages read as
// zero (all bits zero is 0 for numbers), so its pages are not written until
// the run first uses them: an array the run never touches costs no time,
// and the first writes of one it does happen in the loops that use it, on
// their threads. Smaller blocks and other elements are value-initialised
// by new.
// Zeroed pages of at least `bytes` (null when the system refuses), and
// their release.
void* map_zeroed_pages(std::size_t bytes);
void unmap_zeroed_pages(void* p, std::size_t bytes);

template <class T>
struct zeroed_release {
  std::size_t mapped_bytes = 0;  // 0: allocated by new
  void operator()(T* p) const {
    if (mapped_bytes > 0)
      unmap_zeroed_pages(p, mapped_bytes);
    else
      delete[] p;
  }
};
template <class T>
using zeroed_block = std::unique_ptr<T[], zeroed_release<T>>;

// Blocks of at least this many bytes are mapped.
inline constexpr std::size_t mapped_block_bytes = std::size_t{1} << 16;

// A zeroed block of count elements; throws std::bad_alloc when memory
// cannot be had.
template <class T>
zeroed_block<T> make_zeroed(std::size_t count) {
  if constexpr (std::is_arithmetic_v<T>) {
    if (count <= static_cast<std::size_t>(-1) / sizeof(T) && count * sizeof(T) >= mapped_block_bytes) {
      const std::size_t bytes = count * sizeof(T);
      void* p = map_zeroed_pages(bytes);
      if (p == nullptr) throw std::bad_alloc();
      return zeroed_block<T>(static_cast<T*>(p), zeroed_release<T>{bytes});
    }
  }
  return zeroed_block<T>(new T[count](), zeroed_release<T>{});
}

// One dimension [0..n]: one block of n + 1 elements.
template <class T>
class array1d {
 public:
  array1d() = default;
  array1d(std::unique_ptr<T[]> block, std::size_t count)
      : data_(block.release(), zeroed_release<T>{}), count_(count) {}
  array1d(zeroed_block<T> block, std::size_t count) : data_(std::move(block)), count_(count) {}

  T& operator[](std::size_t i) {
    assert(i < count_);
    return data_[i];
  }
  const T& operator[](std::size_t i) const {
    assert(i < count_);
    return data_[i];
  }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  // Number of elements: n + 1 for an array of size n; 0 while empty.
  std::size_t size() const { return count_; }
  explicit operator bool() const { return data_ != nullptr; }
  void reset() {
    data_.reset();
    count_ = 0;
  }

 private:
  zeroed_block<T> data_;
  std::size_t count_ = 0;
};

// Two dimensions: a table of row pointers over either one contiguous block
// (row i starts at element i * cols of the block) or separately allocated
// rows (entry 0 of the table then holds no row).
template <class T>
class array2d {
 public:
  array2d() = default;

  T* operator[](std::size_t i) {
    assert(i < rows_);
    return table_[i];
  }
  const T* operator[](std::size_t i) const {
    assert(i < rows_);
    return table_[i];
  }
  // The row table, for code that hands the array on as T** (read only:
  // const T* const*).
  T** data() { return table_.get(); }
  const T* const* data() const { return table_.get(); }
  // Number of row-table entries (a + 1) and of elements per row (b + 1).
  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  // True for the one-block layout.
  bool contiguous() const { return block_ != nullptr; }
  explicit operator bool() const { return table_ != nullptr; }
  void reset() {
    table_.reset();
    block_.reset();
    row_blocks_.clear();
    rows_ = cols_ = 0;
  }

  // Builds either layout; gives an empty array when memory cannot be had.
  static array2d make_contiguous(std::size_t rows, std::size_t cols);
  static array2d make_separate_rows(std::size_t rows, std::size_t cols);

 private:
  std::unique_ptr<T*[]> table_;
  zeroed_block<T> block_;                          // one-block layout
  std::vector<std::unique_ptr<T[]>> row_blocks_;  // separate-rows layout
  std::size_t rows_ = 0;
  std::size_t cols_ = 0;
};

// Three dimensions [0..a][0..b][0..c]: a top table of a + 1 pointers into a
// middle table of (a + 1)(b + 1) row pointers into one block of elements.
template <class T>
class array3d {
 public:
  array3d() = default;

  T** operator[](std::size_t i) {
    assert(i < d1_);
    return top_[i];
  }
  const T* const* operator[](std::size_t i) const {
    assert(i < d1_);
    return top_[i];
  }
  T*** data() { return top_.get(); }
  // Entries per dimension: a + 1, b + 1, c + 1.
  std::size_t dim1() const { return d1_; }
  std::size_t dim2() const { return d2_; }
  std::size_t dim3() const { return d3_; }
  explicit operator bool() const { return top_ != nullptr; }
  void reset() {
    top_.reset();
    middle_.reset();
    block_.reset();
    d1_ = d2_ = d3_ = 0;
  }

  static array3d make(std::size_t d1, std::size_t d2, std::size_t d3);

 private:
  std::unique_ptr<T**[]> top_;
  std::unique_ptr<T*[]> middle_;
  zeroed_block<T> block_;
  std::size_t d1_ = 0, d2_ = 0, d3_ = 0;
};

// Element count of a block of a * b * c elements, or 0 when it overflows.
std::size_t checked_count(std::size_t a, std::size_t b, std::size_t c = 1);

template <class T>
array2d<T> array2d<T>::make_contiguous(std::size_t rows, std::size_t cols) {
  array2d out;
  const std::size_t count = checked_count(rows, cols);
  // Sizes whose bytes overflow are refused before anything is allocated.
  if (count == 0 || checked_count(count, sizeof(T)) == 0 || checked_count(rows, sizeof(T*)) == 0) return out;
  try {
    out.table_ = std::make_unique<T*[]>(rows);
    out.block_ = make_zeroed<T>(count);
  } catch (const std::bad_alloc&) {
    return array2d();
  }
  for (std::size_t i = 0; i < rows; ++i) out.table_[i] = out.block_.get() + i * cols;
  out.rows_ = rows;
  out.cols_ = cols;
  return out;
}

template <class T>
array2d<T> array2d<T>::make_separate_rows(std::size_t rows, std::size_t cols) {
  array2d out;
  if (rows == 0 || cols == 0) return out;
  try {
    out.table_ = std::make_unique<T*[]>(rows);  // entry 0 stays null
    out.row_blocks_.resize(rows);
    for (std::size_t i = 1; i < rows; ++i) {
      out.row_blocks_[i] = std::make_unique<T[]>(cols);
      out.table_[i] = out.row_blocks_[i].get();
    }
  } catch (const std::bad_alloc&) {
    return array2d();
  }
  out.rows_ = rows;
  out.cols_ = cols;
  return out;
}

template <class T>
array3d<T> array3d<T>::make(std::size_t d1, std::size_t d2, std::size_t d3) {
  array3d out;
  const std::size_t rows = checked_count(d1, d2);
  const std::size_t count = checked_count(d1, d2, d3);
  if (rows == 0 || count == 0 || checked_count(count, sizeof(T)) == 0 || checked_count(rows, sizeof(T*)) == 0)
    return out;
  try {
    out.top_ = std::make_unique<T**[]>(d1);
    out.middle_ = std::make_unique<T*[]>(rows);
    out.block_ = make_zeroed<T>(count);
  } catch (const std::bad_alloc&) {
    return array3d();
  }
  for (std::size_t i = 0; i < d1; ++i) out.top_[i] = out.middle_.get() + i * d2;
  for (std::size_t r = 0; r < rows; ++r) out.middle_[r] = out.block_.get() + r * d3;
  out.d1_ = d1;
  out.d2_ = d2;
  out.d3_ = d3;
  return out;
}

// ---- Named helpers: zero-filled arrays of n + 1 elements per dimension ----
// The destination is replaced by the new array or left empty.

// Size 0 gives no array silently; size -1 prints
// "Error: Attempting to allocate array of size 0\n".
void alloc_1d_double(array1d<double>& dest, int n, const char* name);
// As alloc_1d_double; size -1 and failures also print
// "Error allocating memory for variable %s\n" with the name.
void alloc_1d_int(array1d<int>& dest, int n, const char* name);
// A zero size prints the size-0 line and then the allocation line with the name.
void alloc_2d_double(int a, int b, array2d<double>& dest, const char* name);
void alloc_2d_char(int a, int b, array2d<char>& dest, const char* name);
void alloc_2d_int(array2d<int>& dest, int a, int b, const char* name);
void alloc_3d_double(int a, int b, int c, array3d<double>& dest, const char* name);
// [0..lakes][0..3][0..n] of ints; prints the fixed name "lake_search".
void alloc_lake_search(int lakes, int unused, int n, array3d<int>& dest, const char* name);
// [0..a + 1][0..n] of doubles; prints the fixed name "stream_pointsource".
void alloc_stream_pointsource(array2d<double>& dest, int a, int n, const char* name);
// [0..a][0..n] of doubles; prints the fixed name "stream_pumps".
void alloc_stream_pumps(array2d<double>& dest, int a, int n, const char* name);

// ---- Raw builders and fill routines ----
// The builders print "Error: Attempting to allocate array of size 0\n" for a
// zero size and give an empty array for that, a negative size or memory that
// cannot be had. Their elements start at zero.
array2d<double> new_2d_double(int a, int b);
array2d<int> new_2d_int(int a, int b);
array2d<char> new_2d_char(int a, int b);
array3d<double> new_3d_double(int a, int b, int c);
// [0..a][0..3][0..b] of ints.
array3d<int> new_3d_int4(int a, int b);
// Separate rows: a table of rows + 1 entries with rows 1..rows of cols + 1
// zeroed elements each; entry 0 holds no row. Empty for a negative size.
array2d<double> alloc_rows_2d_double(int rows, int cols);
// Set every element [0..a][0..b] (or [0..a][0..b][0..c]) to value; indexes
// beyond the array's own extent are left out.
void fill_2d_double(array2d<double>& array, int a, int b, double value);
void fill_3d_double(array3d<double>& array, int a, int b, int c, double value);
// Releases a three-dimensional array; nothing happens when it is empty.
template <class T>
void free_3d(array3d<T>& array) {
  array.reset();
}
