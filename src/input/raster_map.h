// Raster map reader: the grid input format of TORVA (watershed mask,
// elevations, parameter maps, category maps, hot-start and exchange maps).
//
// File layout: six header entries, each a label and a value, in the order
// north, south, east, west, rows, cols (labels are not compared; any white
// space, line ends included, may separate them), then the grid values, row 1
// (north) first and west to east within a row.
//   - Real maps (kinds 1 and 3): one text line per grid row; blanks, tabs and
//     commas separate the values; replacement pairs are applied to the lines
//     when replacement is active. Every row holds all its values: a row that
//     stops short (a blank line inside the grid too) is refused as a file that
//     ends early is. An active cell must hold a finite value of magnitude
//     max_map_value at most; inactive cells may hold any number (nan, inf and
//     no-data marks included), which is dropped.
//   - Integer maps (kinds 2 and 4): rows x cols integers separated by any
//     white space; line ends carry no meaning. A value written with a decimal
//     point is accepted when it is a whole number (1.0), refused otherwise.
//
// Refused, with a message naming the file (and the row and column where one
// applies): a malformed header, a header size that differs from the grid
// (codes 72, 73, 74), a header size the rest of the file cannot hold, a file
// that ends early, a short row, a value that is not a number
// (not an integer in kinds 2 and 4), values beyond the last column or row,
// and, in kind 4, a category id of an active cell outside 0..10,000.
// Every failure other than the size codes prints its own explanation and
// stores `own_message_code`; the reader reports the error itself and returns false.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "base/alloc.h"

struct file_handle;
struct grid_record;
struct raster_header;

// The four kinds of read.
inline constexpr int map_kind_real = 1;         // reals of the active cells, packed into the first array
inline constexpr int map_kind_mask = 2;         // integers into the mask itself, at [row][col]
inline constexpr int map_kind_real_second = 3;  // reals of the active cells, packed into the second array
inline constexpr int map_kind_category = 4;     // category ids of the active cells, packed, and counted

// Largest category id of a category map (kind 4).
inline constexpr int max_map_category = 10000;

// Active cells per category id, 0..10,000, of the last category map read.
// Every kind-4 read clears the whole table before it counts.
extern std::array<int, max_map_category + 1> map_category_count;

// Largest magnitude of a value of an active cell in a real map (kinds 1 and
// 3): products and squares of two such values stay finite.
inline constexpr double max_map_value = 1e100;

// An integer grid addressed [r][c] through its row table, for r in
// 0..nrows-1 and c in 0..ncols-1. The mask of the run is (rows + 2) x
// (cols + 2), used at [1..rows][1..cols].
struct int_grid_ref {
  int* const* row = nullptr;
  int nrows = 0;
  int ncols = 0;

  int_grid_ref() = default;
  int_grid_ref(int* const* table, int table_rows, int table_cols) : row(table), nrows(table_rows), ncols(table_cols) {}
  int_grid_ref(array2d<int>& grid)  // NOLINT: a grid converts implicitly
      : row(grid.data()), nrows(static_cast<int>(grid.rows())), ncols(static_cast<int>(grid.cols())) {}

  int& at(int r, int c) const { return row[r][c]; }
};

// The same grid, read only: the mask a read of kinds 1, 3 and 4 looks up.
struct int_grid_cref {
  const int* const* row = nullptr;
  int nrows = 0;
  int ncols = 0;

  int_grid_cref() = default;
  int_grid_cref(int_grid_ref grid)  // NOLINT: a writable grid reads as well
      : row(grid.row), nrows(grid.nrows), ncols(grid.ncols) {}
  int_grid_cref(const array2d<int>& grid)  // NOLINT: a grid converts implicitly
      : row(grid.data()), nrows(static_cast<int>(grid.rows())), ncols(static_cast<int>(grid.cols())) {}

  int at(int r, int c) const { return row[r][c]; }
};

// How far an edge of a map's header may lie from the same edge of the
// watershed mask's: a tenth of the mask's cell along that axis (north and
// south: its north-south cell size), but never below 0.01, the two decimals
// the program writes its own map headers with. A map of the grid (the forms
// below taking the grid) whose edge lies further away is refused, naming
// both files, once the grid holds its mask's name; one within it leaves the
// mask's edges in the header it fills.
double map_edge_tolerance(const raster_header& mask, bool north_south);

// Reads one raster map from the open `map` (positioned at its start; the
// caller opens and closes it). `file_name` is used in messages only.
// The header values land in north .. cols as they are read. The mask marks
// the active cells (entry not 0); kind 2 writes it instead. The k-th active
// cell in row order goes to position k (from 1) of `first` (kind 1),
// `second` (kind 3) or `ids` (kind 4); arrays the kind does not use may be
// empty. Returns true on success; on failure the error is stored and
// reported (error_record) and false is returned; values stored before the
// failure stay.
bool read_grid_map(file_handle& map, const std::string& file_name, int kind, double& north, double& south,
                   double& east, double& west, int& rows, int& cols, int_grid_ref mask, std::span<double> first,
                   std::span<double> second, std::span<int> ids, int expected_rows, int expected_cols);

// Reads only the header of the open `map` and checks it before anything is
// sized by it: its rows and columns against the grid's, and the value count
// against what the rest of the file can hold. On success the file is put back
// where it was; otherwise the error is stored and reported as by
// read_grid_map and false is returned.
bool check_grid_map_size(file_handle& map, const std::string& file_name, int expected_rows, int expected_cols);

// The same read of a map of the grid's size (grid.rows, grid.cols) onto the
// grid's mask, kinds 1, 3 and 4, the header landing in `header` (the grid's
// map_header; a set-up of another folder holds that member alone). Kind 2 is
// refused here: a mask is read by read_grid_mask.
bool read_grid_map(const grid_record& grid, raster_header& header, file_handle& map, const std::string& file_name,
                   int kind, std::span<double> first, std::span<double> second, std::span<int> ids);

// A mask read (kind 2) of a map of the grid's size: its integers into
// `target` (the grid's mask, its scratch grid or an index map), the header
// into `header`.
bool read_grid_mask(const grid_record& grid, raster_header& header, file_handle& map, const std::string& file_name,
                    int_grid_ref target);
