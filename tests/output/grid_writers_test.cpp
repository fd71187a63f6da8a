// The ASCII grid and raster map writers: whole files of small grids, the
// no-data and outside values, mask order, the lower-left centre and a grid
// without active cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/grid_writers.h"
#include "base/alloc.h"
#include "base/file_handle.h"
#include "written_text.h"

namespace {

using torva_test::written;

// A mask over [0..rows+1][0..cols+1] from rows of 0/1, numbered row by row.
array2d<int> numbered_mask(const std::vector<std::string>& rows) {
  array2d<int> mask;
  // The width comes from the first row alone, so the rows must be given at equal length and there
  // must be at least one.
  const int r = static_cast<int>(rows.size()), c = static_cast<int>(rows.front().size());
  // The bounds are the highest indices, which leaves a border of zeros around the grid's positions
  // 1..r and 1..c.
  alloc_2d_int(mask, r + 1, c + 1, "mask");
  // The count is raised before it is stored, so active cells start at 1 and 0 is left to mean
  // outside. For "011", "110" the numbers are 0 1 2 and 3 4 0, and the cell numbers index the
  // values directly.
  int n = 0;
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) mask[i][j] = rows[i - 1][j - 1] == '1' ? ++n : 0;
  return mask;
}

// One grid with the whole file expected from each of the two writers. The bounds are in the order
// grid_geometry takes them.
struct grid_case {
  const char* what;
  std::vector<std::string> mask;
  double north, south, east, west;
  std::vector<double> values;  // element 0 is a sentinel the writers must not read
  const char* ascii;           // cell size 10
  const char* raster;
};

// In the second case the lower-left centre is 500 + 10 / 2 = 505 and 1000 + 10 / 2 = 1005, taken
// from the smaller bound of each pair, whereas the raster header repeats the bounds as given. The
// 99.0 at the head of each value list would show up in the text if a writer used element 0 for an
// outside position.
const grid_case grid_cases[] = {
    {"cells outside get the no-data value or zero, each followed by a blank",
     {"011", "110"}, 20.0, 0.0, 30.0, 0.0, {99.0, 1.5, 2.25, 3.0, 4.125},
     "ncols \t3\nnrows \t2\nxllcenter      5.00\nyllcenter      5.00\ncellsize     10.00\nNODATA_value -9999.99\n"
     "-9999.9900 1.5000 2.2500 \n3.0000 4.1250 -9999.9900 \n",
     "north:     20.00\nsouth:      0.00\neast:     30.00\nwest:      0.00\nrows:     2\ncols:     3\n"
     "0.000000 1.500000 2.250000 \n3.000000 4.125000 0.000000 \n"},
    {"east given smaller than west and north smaller than south: the smaller plus half a cell",
     {"1", "1"}, 1000.0, 1020.0, 500.0, 510.0, {99.0, -0.5, 7.0},
     "ncols \t1\nnrows \t2\nxllcenter    505.00\nyllcenter   1005.00\ncellsize     10.00\nNODATA_value -9999.99\n"
     "-0.5000 \n7.0000 \n",
     "north:   1000.00\nsouth:   1020.00\neast:    500.00\nwest:    510.00\nrows:     2\ncols:     1\n"
     "-0.500000 \n7.000000 \n"},
    {"no active cell: headers and rows of no data or zeros",
     {"00", "00"}, 20.0, 0.0, 20.0, 0.0, {99.0},
     "ncols \t2\nnrows \t2\nxllcenter      5.00\nyllcenter      5.00\ncellsize     10.00\nNODATA_value -9999.99\n"
     "-9999.9900 -9999.9900 \n-9999.9900 -9999.9900 \n",
     "north:     20.00\nsouth:      0.00\neast:     20.00\nwest:      0.00\nrows:     2\ncols:     2\n"
     "0.000000 0.000000 \n0.000000 0.000000 \n"},
};

TEST(GridWriters, WholeFilesOfSmallGrids) {
  for (const grid_case& c : grid_cases) {
    SCOPED_TRACE(c.what);
    const array2d<int> mask = numbered_mask(c.mask);
    // The geometry holds a pointer to the mask, so the mask has to outlive it.
    const grid_geometry g{&mask, c.north, c.south, c.east, c.west, static_cast<int>(c.mask.size()),
                          static_cast<int>(c.mask.front().size())};
    // Only the ASCII form is passed a cell size; the raster map describes its extent by the four
    // bounds and the row and column counts.
    EXPECT_EQ(written([&](file_handle& f) { write_ascii_grid(f, g, c.values, 10.0); }), c.ascii);
    EXPECT_EQ(written([&](file_handle& f) { write_grid_map(f, g, c.values); }), c.raster);
  }
}

TEST(GridWriters, ValuesShorterThanTheActiveCellsLeaveTheRestAsNoData) {
  // Three active cells, but the values end at element 1: cells 2 and 3 have a number in the mask
  // and nothing to look up, so the writer has to check the length before it reads.
  const array2d<int> mask = numbered_mask({"111"});
  const grid_geometry g{&mask, 10.0, 0.0, 30.0, 0.0, 1, 3};
  const std::vector<double> values = {0.0, 1.0};
  const std::string ascii = written([&](file_handle& f) { write_ascii_grid(f, g, values, 10.0); });
  EXPECT_NE(ascii.find("\n1.0000 -9999.9900 -9999.9900 \n"), std::string::npos) << ascii;
  // A grid larger than its mask reads no position outside it.
  const grid_geometry wide{&mask, 10.0, 0.0, 30.0, 0.0, 2, 5};
  // The mask reaches index 2 by rows and 4 by columns, so column 5 of this geometry lies beyond it
  // and row 2 falls on the zero border. Both print as 0, as do cells 2 and 3, which have no value.
  const std::string raster = written([&](file_handle& f) { write_grid_map(f, wide, values); });
  EXPECT_NE(raster.find("\n1.000000 0.000000 0.000000 0.000000 0.000000 \n0.000000 0.000000 0.000000 0.000000 "
                        "0.000000 \n"),
            std::string::npos)
      << raster;
}

}  // namespace
