// Growable arrays with bounds and pointer checks: safe_array (one dimension),
// safe_array_2d (rows, owned or adopted) and safe_array_3d (slices of rows).
//
// Each array keeps its storage in private owning records. Its public fields
// (data and size; rows, columns and row_table; slices, rows, columns and
// slice_table) are the published view, there for code that hands raw pointers
// on. After every change the array republishes the view and keeps a shadow of
// it; every growth first compares the view with the shadow and refuses, with a
// message, when something has written over it. Storage is always copied and
// released through the private records, never through the view, so an
// overwritten pointer is never used to copy or free memory.
//
// Element access (at) never leaves the storage: an index outside it sets the
// range flag and yields a spare element that holds T() when handed out. A
// one-dimensional array reports a set range flag once, by name, when it is
// released. None of the checks stores an error code or stops the run.
//
// Like every array of the system they are used from index 1; element, row or
// slice 0 is allocated and carries no value.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/alloc.h"
#include "base/file_handle.h"

// Longest array name kept for the messages.
inline constexpr std::size_t safe_array_name_length = 50;
// Extension steps of the pointer lists: the constituent lists of the nutrient
// overland, stream and lake parts grow by 10, the soil part's by 13.
inline constexpr int extend_step_default = 10;
inline constexpr int extend_step_soils = 13;

namespace safe_array_detail {
void report_bad_pointers_1d(const std::string& name);
void report_bad_pointers_2d();
void report_bad_pointers_3d();
void report_bad_range(const std::string& name);
void report_alloc_failed(const std::string& name);
std::string clip_name(std::string_view name);
}  // namespace safe_array_detail

// ---------------------------------------------------------------------------
// One dimension: positions 0..size.
template <class T>
class safe_array {
 public:
  // Published view.
  T* data = nullptr;  // null while empty
  int size = 0;       // highest valid position
  // Values appended in input order; the n-th lands at position n.
  int append_count = 0;
  // Set by every access outside the storage; reported when the array is released.
  mutable bool range_flag = false;
  std::string name;
  // When set, index i addresses position i + 1.
  bool base_flag = false;
  // Growth of extend_safe_array.
  int extend_step = extend_step_default;

  safe_array() = default;
  explicit safe_array(std::string_view array_name, bool base = false)
      : name(safe_array_detail::clip_name(array_name)), base_flag(base) {}
  ~safe_array() { release(); }
  safe_array(const safe_array&) = delete;
  safe_array& operator=(const safe_array&) = delete;

  // Element i (position i, or i + 1 with the base flag).
  T& at(int i) { return position(static_cast<long long>(i) + (base_flag ? 1 : 0)); }
  const T& at(int i) const { return position(static_cast<long long>(i) + (base_flag ? 1 : 0)); }
  T& operator[](int i) { return at(i); }
  const T& operator[](int i) const { return at(i); }

  // Position p itself, whatever the base flag.
  T& position(long long p) {
    if (!holds(p)) return spare();
    return storage_[p];
  }
  const T& position(long long p) const {
    if (!holds(p)) return spare();
    return storage_[p];
  }

  // Stores the next value of a reader that fills the array in input order.
  void append(T value) {
    ++append_count;
    position(append_count) = std::move(value);
  }

  // True while the published view matches the shadow.
  bool matches_shadow() const { return data == storage_.get() && size == shadow_size_; }

  // Grows by n positions, keeping positions 0..size. Refused (false) when the
  // view was overwritten, n is negative or memory cannot be had.
  bool grow(int n) {
    if (!matches_shadow()) {
      safe_array_detail::report_bad_pointers_1d(name);
      return false;
    }
    if (n < 0) return false;
    const long long new_size = static_cast<long long>(size) + n;
    if (new_size >= INT_MAX) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    std::unique_ptr<T[]> fresh;
    try {
      fresh = std::make_unique<T[]>(static_cast<std::size_t>(new_size) + 1);
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    if (storage_)
      for (int p = 0; p <= shadow_size_; ++p) fresh[p] = std::move(storage_[p]);
    storage_ = std::move(fresh);
    shadow_size_ = static_cast<int>(new_size);
    data = storage_.get();
    size = shadow_size_;
    return true;
  }

  // Copies positions 1..min(sizes) of source; the target keeps its size and
  // position 0. Move-only elements (file handles) are moved, so every stream
  // has exactly one holder.
  void copy_from(std::conditional_t<std::is_copy_assignable_v<T>, const safe_array&, safe_array&> source) {
    if (&source == this) return;
    const int common = std::min(usable(), source.usable());
    for (int p = 1; p <= common; ++p) {
      if constexpr (std::is_copy_assignable_v<T>)
        storage_[p] = source.storage_[p];
      else
        storage_[p] = std::move(source.storage_[p]);
    }
  }

  // Reports a set range flag, releases every element and the storage.
  void release() {
    if (range_flag) {
      safe_array_detail::report_bad_range(name);
      range_flag = false;
    }
    if constexpr (std::is_same_v<T, file_handle>) {
      if (storage_)
        for (int p = 0; p <= shadow_size_; ++p) free_file_handle(storage_[p]);
    }
    storage_.reset();
    shadow_size_ = 0;
    data = nullptr;
    size = 0;
  }

 private:
  std::unique_ptr<T[]> storage_;  // shadow_size_ + 1 elements; the shadow of data
  int shadow_size_ = 0;
  mutable T spare_{};

  bool holds(long long p) const { return storage_ && p >= 0 && p <= size && p <= shadow_size_; }
  // Highest position both the view and the storage hold.
  int usable() const { return storage_ ? std::max(0, std::min(size, shadow_size_)) : 0; }
  T& spare() const {
    range_flag = true;
    spare_ = T();
    return spare_;
  }
};

template <class T>
bool grow_safe_array(safe_array<T>& array, int n) {
  return array.grow(n);
}

// Grows by the array's fixed step (10, or 13 for the soil constituent list).
template <class T>
bool extend_safe_array(safe_array<T>& array) {
  return array.grow(array.extend_step);
}

// Grows by n and sets the new positions to value.
template <class T>
bool grow_fill_safe_array(safe_array<T>& array, int n, const T& value) {
  const int old_size = array.size;
  if (!array.grow(n)) return false;
  for (int p = old_size + 1; p <= array.size; ++p) array.position(p) = value;
  return true;
}

template <class T>
safe_array<T>& copy_safe_array(safe_array<T>& target, const safe_array<T>& source)
  requires std::is_copy_assignable_v<T>
{
  target.copy_from(source);
  return target;
}

template <class T>
safe_array<T>& copy_safe_array(safe_array<T>& target, safe_array<T>& source)
  requires(!std::is_copy_assignable_v<T>)
{
  target.copy_from(source);
  return target;
}

template <class T>
void free_safe_array(safe_array<T>& array) {
  array.release();
}

// ---------------------------------------------------------------------------
// Two dimensions: rows 1..rows of elements 0..columns. A row is owned (the
// array allocated it and frees it) or adopted from the caller, who keeps it.
// Rows of a class element type (the map and link/node writer tables) hold
// writer objects, built by their constructors and destroyed with the row.
template <class T>
class safe_array_2d {
 public:
  static constexpr bool writer_rows = std::is_class_v<T>;

  // Published view.
  int columns = 0;  // highest element index of every row the array allocates
  int rows = 0;
  T** row_table = nullptr;  // entries 0..rows; entry 0 holds no row
  // Set by every access outside the storage.
  bool range_flag = false;
  std::string name;  // printed when memory cannot be had

  safe_array_2d() = default;
  explicit safe_array_2d(std::string_view array_name) : name(safe_array_detail::clip_name(array_name)) {}
  ~safe_array_2d() { release(); }
  safe_array_2d(const safe_array_2d&) = delete;
  safe_array_2d& operator=(const safe_array_2d&) = delete;

  // Row i for 1 <= i <= rows, otherwise null.
  T* row(int i) const { return in_rows(i) ? rows_[i].ptr : nullptr; }
  // Elements row i holds (columns + 1), or 0.
  int row_length(int i) const { return in_rows(i) && rows_[i].ptr ? rows_[i].length : 0; }
  bool owns_row(int i) const { return in_rows(i) && rows_[i].owned != nullptr; }

  // Element j of row i.
  T& at(int i, int j) {
    if (T* e = element(i, j)) return *e;
    range_flag = true;
    spare_ = T();
    return spare_;
  }
  // The same element read through a const array: T() outside the storage.
  T at(int i, int j) const {
    const T* e = element(i, j);
    return e ? *e : T();
  }

  // True when the view matches the shadow; prints the 2-D message otherwise.
  bool check() const {
    bool ok = shadow_rows_ == rows && shadow_table_ == row_table && columns >= 0;
    if (ok && rows > 0)
      for (int i = 0; i <= rows; ++i)
        if (row_table[i] != rows_[i].ptr) ok = false;
    if (!ok) safe_array_detail::report_bad_pointers_2d();
    return ok;
  }

  // Publishes the view again from the array's own records and takes the shadow.
  void refresh() {
    published_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) published_[i] = rows_[i].ptr;
    row_table = rows_.empty() ? nullptr : published_.data();
    rows = real_rows();
    shadow_table_ = row_table;
    shadow_rows_ = rows;
  }

  // Appends max(n, 0) owned rows. cols is a count, or negative when none is
  // given; it sets the columns of an array that has none yet (default 1).
  // Writer rows ignore cols and default to 2 columns.
  bool grow(int n, int cols) {
    if (!check()) return false;
    int new_columns = columns;
    if constexpr (writer_rows) {
      if (new_columns == 0) new_columns = 2;
    } else {
      if (cols >= 0 && new_columns == 0) new_columns = cols;
      if (new_columns == 0) new_columns = 1;
    }
    std::vector<row_record> fresh;
    try {
      for (int k = 0; k < std::max(n, 0); ++k) fresh.push_back(new_row(new_columns));
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    if (!commit(std::move(fresh))) return false;
    columns = new_columns;
    return true;
  }

  // Appends max(n, 1) owned rows and sets their elements 1..k to value, k being
  // the given column count (never above the array's columns) or the columns.
  bool grow_fill(int n, const T& value, int cols) {
    const int first = real_rows() + 1;
    if (!grow(std::max(n, 1), cols)) return false;
    const int k = std::min(cols >= 0 ? cols : columns, columns);
    for (int i = first; i <= real_rows(); ++i)
      for (int j = 1; j <= k; ++j) rows_[i].ptr[j] = value;
    return true;
  }

  // Appends max(n, 1) rows taken from the caller's 1-based table given; the
  // caller keeps them. Each must hold columns + 1 elements (the array's
  // columns after the call; cols sets them when the array has none).
  bool adopt(int n, T* const* given, int cols) {
    if (!check()) return false;
    if (given == nullptr) return false;
    const int new_columns = (cols >= 0 && columns == 0) ? cols : columns;
    std::vector<row_record> fresh;
    try {
      for (int k = 1; k <= std::max(n, 1); ++k)
        fresh.push_back(row_record{given[k], nullptr, given[k] != nullptr ? new_columns + 1 : 0});
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    if (!commit(std::move(fresh))) return false;
    columns = new_columns;
    return true;
  }

  // Makes the array at least rows_wanted x cols_wanted; new elements take fill.
  // It never shrinks.
  bool resize(int rows_wanted, int cols_wanted, const T& fill) {
    if (!check()) return false;
    if (real_rows() == 0) {
      if (cols_wanted > columns && columns > 0) columns = cols_wanted;
      if (!grow(rows_wanted, cols_wanted)) return false;
      for (int i = 1; i <= real_rows(); ++i)
        for (int j = 1; j <= columns; ++j) rows_[i].ptr[j] = fill;
      return true;
    }
    const int new_columns = std::max(columns, cols_wanted);
    std::vector<row_record> wider, fresh;
    try {
      if (new_columns > columns)
        for (int i = 1; i <= real_rows(); ++i) wider.push_back(new_row(new_columns));
      for (int k = real_rows(); k < rows_wanted; ++k) fresh.push_back(new_row(new_columns));
      rows_.reserve(rows_.size() + fresh.size());
      published_.reserve(rows_.size() + fresh.size());
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    // Wider rows take the old values; an adopted row is left to its owner.
    for (std::size_t w = 0; w < wider.size(); ++w) {
      row_record& old = rows_[w + 1];
      const int kept = old.ptr != nullptr ? std::min(columns, old.length - 1) : 0;
      for (int j = 0; j <= kept; ++j) wider[w].ptr[j] = old.ptr != nullptr ? old.ptr[j] : T();
      for (int j = kept + 1; j <= new_columns; ++j) wider[w].ptr[j] = fill;
      old = std::move(wider[w]);
    }
    for (row_record& r : fresh)
      for (int j = 1; j <= new_columns; ++j) r.ptr[j] = fill;
    for (row_record& r : fresh) rows_.push_back(std::move(r));
    columns = new_columns;
    refresh();
    return true;
  }

  // Releases the owned rows and the tables; adopted rows stay with their
  // owner. A view that was overwritten is reported, and only the array's own
  // records are used to release.
  void release() {
    check();
    rows_.clear();
    published_.clear();
    refresh();
  }

 private:
  struct row_record {
    T* ptr = nullptr;
    std::unique_ptr<T[]> owned;  // null for an adopted row
    int length = 0;              // elements the row holds
  };
  std::vector<row_record> rows_;  // entries 0..rows, or none before the first growth
  std::vector<T*> published_;
  T** shadow_table_ = nullptr;
  int shadow_rows_ = 0;
  T spare_{};

  int real_rows() const { return rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1; }
  bool in_rows(int i) const { return i >= 1 && i <= real_rows() && i <= rows; }
  // Element j of row i, or null outside the storage.
  T* element(int i, int j) const {
    if (!in_rows(i) || j < 0 || rows_[i].ptr == nullptr || j >= rows_[i].length) return nullptr;
    return rows_[i].ptr + j;
  }

  // A zeroed owned row of elements 0..cols; throws std::bad_alloc.
  static row_record new_row(int cols) {
    if (cols < 0 || cols == INT_MAX) throw std::bad_alloc();
    row_record r;
    r.owned = std::make_unique<T[]>(static_cast<std::size_t>(cols) + 1);
    r.ptr = r.owned.get();
    r.length = cols + 1;
    return r;
  }

  // Appends the new rows (after entry 0 for a first growth) and republishes.
  bool commit(std::vector<row_record>&& fresh) {
    const std::size_t wanted = (rows_.empty() ? 1 : rows_.size()) + fresh.size();
    if (wanted - 1 > static_cast<std::size_t>(INT_MAX)) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    try {
      rows_.reserve(wanted);
      published_.reserve(wanted);
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    if (rows_.empty()) rows_.emplace_back();
    for (row_record& r : fresh) rows_.push_back(std::move(r));
    refresh();
    return true;
  }
};

template <class T>
bool grow_safe_array_2d(safe_array_2d<T>& array, int n, int columns) {
  return array.grow(n, columns);
}
template <class T>
bool grow_fill_safe_array_2d(safe_array_2d<T>& array, int n, const T& value, int columns) {
  return array.grow_fill(n, value, columns);
}
template <class T>
bool adopt_rows_safe_array_2d(safe_array_2d<T>& array, int n, T* const* rows_given, int columns) {
  return array.adopt(n, rows_given, columns);
}
template <class T>
bool resize_safe_array_2d(safe_array_2d<T>& array, int rows, int columns, const T& fill) {
  return array.resize(rows, columns, fill);
}
template <class T>
T* get_row_safe_array_2d(const safe_array_2d<T>& array, int i) {
  return array.row(i);
}
template <class T>
void refresh_safe_array_2d(safe_array_2d<T>& array) {
  array.refresh();
}
template <class T>
bool check_safe_array_2d(const safe_array_2d<T>& array) {
  return array.check();
}
template <class T>
void free_safe_array_2d(safe_array_2d<T>& array) {
  array.release();
}

// ---------------------------------------------------------------------------
// Three dimensions: slices 1..slices, each a row table of rows 1..rows of
// elements 0..columns (entry 0 of each table holds nothing).

// A row table of rows + 1 entries with rows 1..rows of cols + 1 elements,
// elements 1..cols set to value (element 0 and entry 0 hold zero and null).
// Empty for a negative size or when memory cannot be had.
template <class T>
array2d<T> alloc_filled_rows(int rows, int cols, const T& value) {
  if (rows < 0 || cols < 0 || rows == INT_MAX || cols == INT_MAX) return {};
  array2d<T> table = array2d<T>::make_separate_rows(static_cast<std::size_t>(rows) + 1,
                                                     static_cast<std::size_t>(cols) + 1);
  if (!table) return table;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) table[i][j] = value;
  return table;
}

template <class T>
class safe_array_3d {
 public:
  // Published view.
  int slices = 0;
  int rows = 0;     // rows of the slices the next growth adds
  int columns = 0;  // highest element index of those slices' rows
  T*** slice_table = nullptr;  // entries 0..slices; entry 0 holds no slice
  bool range_flag = false;     // set by every access outside the storage
  std::string name;

  safe_array_3d() = default;
  explicit safe_array_3d(std::string_view array_name) : name(safe_array_detail::clip_name(array_name)) {}
  ~safe_array_3d() { release(); }
  safe_array_3d(const safe_array_3d&) = delete;
  safe_array_3d& operator=(const safe_array_3d&) = delete;

  // Slice i for 1 <= i <= slices, otherwise null.
  T** slice(int i) const { return in_slices(i) ? slices_[i].ptr : nullptr; }
  bool owns_slice(int i) const { return in_slices(i) && slices_[i].is_owned; }

  // Element k of row j of slice i; each slice keeps the sizes it was added with.
  T& at(int i, int j, int k) {
    if (T* e = element(i, j, k)) return *e;
    range_flag = true;
    spare_ = T();
    return spare_;
  }
  // The same element read through a const array: T() outside the storage.
  T at(int i, int j, int k) const {
    const T* e = element(i, j, k);
    return e ? *e : T();
  }

  // True when the view matches the shadow, the row tables of the slices
  // included (of the owned ones only with owned_only); prints the 3-D message
  // otherwise.
  bool check(bool owned_only) const {
    bool ok = shadow_slices_ == slices && shadow_table_ == slice_table && shadow_rows_ == rows;
    if (ok && slices > 0)
      for (int i = 0; i <= slices; ++i)
        if (slice_table[i] != slices_[i].ptr) ok = false;
    for (int i = 1; ok && i <= real_slices(); ++i) {
      const slice_record& s = slices_[i];
      if ((owned_only && !s.is_owned) || s.ptr == nullptr || s.rows <= 0) continue;
      for (int j = 0; j <= s.rows; ++j)
        if (s.ptr[j] != s.row_ptrs[j]) ok = false;
    }
    if (!ok) safe_array_detail::report_bad_pointers_3d();
    return ok;
  }

  // Publishes the view again and takes a new deep shadow: owned slices get
  // their row tables back from the array's records; the row pointers of
  // adopted slices are read again from their owner's tables.
  void refresh() {
    for (int i = 1; i <= real_slices(); ++i) {
      slice_record& s = slices_[i];
      if (s.ptr == nullptr) continue;
      for (int j = 0; j <= s.rows; ++j) {
        if (s.is_owned)
          s.ptr[j] = s.row_ptrs[j];
        else
          s.row_ptrs[j] = s.ptr[j];
      }
    }
    published_.resize(slices_.size());
    for (std::size_t i = 0; i < slices_.size(); ++i) published_[i] = slices_[i].ptr;
    slice_table = slices_.empty() ? nullptr : published_.data();
    slices = real_slices();
    shadow_table_ = slice_table;
    shadow_slices_ = slices;
    shadow_rows_ = rows;
  }

  // Appends n slices from the caller's 1-based table given (the caller keeps
  // them; each must hold the array's rows and columns). rows and columns set
  // the array's when not negative.
  bool adopt(int n, T** const* given, int new_rows, int new_columns) {
    if (!check(false)) return false;
    const int r = new_rows >= 0 ? new_rows : rows;
    const int c = new_columns >= 0 ? new_columns : columns;
    if (n > 0 && given == nullptr) return false;
    std::vector<slice_record> fresh;
    try {
      for (int k = 1; k <= n; ++k) {
        slice_record s;
        s.ptr = given[k];
        s.rows = r;
        s.columns = c;
        if (s.ptr != nullptr) s.row_ptrs.assign(s.ptr, s.ptr + r + 1);
        fresh.push_back(std::move(s));
      }
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    return commit(std::move(fresh), r, c);
  }

  // Appends n owned slices of rows x columns with elements 1..columns set to value.
  bool grow_fill(int n, const T& value, int new_rows, int new_columns) {
    if (!check(false)) return false;
    const int r = new_rows >= 0 ? new_rows : rows;
    const int c = new_columns >= 0 ? new_columns : columns;
    std::vector<slice_record> fresh;
    try {
      for (int k = 1; k <= n; ++k) {
        slice_record s;
        s.owned = alloc_filled_rows<T>(r, c, value);
        if (!s.owned) throw std::bad_alloc();
        s.ptr = s.owned.data();
        s.is_owned = true;
        s.rows = r;
        s.columns = c;
        s.row_ptrs.assign(s.ptr, s.ptr + r + 1);
        fresh.push_back(std::move(s));
      }
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    return commit(std::move(fresh), r, c);
  }

  // Releases the owned slices and the tables; adopted slices stay with their
  // owner. A view that was overwritten is reported, and only the array's own
  // records are used to release.
  void release() {
    if (slices_.empty()) return;
    check(true);
    slices_.clear();
    published_.clear();
    refresh();
  }

 private:
  struct slice_record {
    T** ptr = nullptr;
    array2d<T> owned;           // empty for an adopted slice
    bool is_owned = false;
    std::vector<T*> row_ptrs;   // deep shadow: the slice's row pointers 0..rows
    int rows = 0;
    int columns = 0;
  };
  std::vector<slice_record> slices_;  // entries 0..slices, or none before the first growth
  std::vector<T**> published_;
  T*** shadow_table_ = nullptr;
  int shadow_slices_ = 0;
  int shadow_rows_ = 0;
  T spare_{};

  int real_slices() const { return slices_.empty() ? 0 : static_cast<int>(slices_.size()) - 1; }
  bool in_slices(int i) const { return i >= 1 && i <= real_slices() && i <= slices; }
  // Element k of row j of slice i, or null outside the storage.
  T* element(int i, int j, int k) const {
    if (!in_slices(i)) return nullptr;
    const slice_record& s = slices_[i];
    if (j < 0 || j > s.rows || k < 0 || k > s.columns || s.row_ptrs[j] == nullptr) return nullptr;
    return s.row_ptrs[j] + k;
  }

  bool commit(std::vector<slice_record>&& fresh, int r, int c) {
    const std::size_t wanted = (slices_.empty() ? 1 : slices_.size()) + fresh.size();
    try {
      slices_.reserve(wanted);
      published_.reserve(wanted);
    } catch (const std::bad_alloc&) {
      safe_array_detail::report_alloc_failed(name);
      return false;
    }
    if (slices_.empty()) slices_.emplace_back();
    for (slice_record& s : fresh) slices_.push_back(std::move(s));
    rows = r;
    columns = c;
    refresh();
    return true;
  }
};

template <class T>
bool adopt_slices_safe_array_3d(safe_array_3d<T>& array, int n, T** const* slices_given, int rows,
                                int columns) {
  return array.adopt(n, slices_given, rows, columns);
}
template <class T>
bool grow_fill_safe_array_3d(safe_array_3d<T>& array, int n, const T& value, int rows, int columns) {
  return array.grow_fill(n, value, rows, columns);
}
template <class T>
bool check_safe_array_3d(const safe_array_3d<T>& array, bool owned_only) {
  return array.check(owned_only);
}
