// Grid set-up: cell numbering, the cell-size key and "maskmap".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "input/grid_setup.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Checks the numbering of a mask, the key made from a cell size and the text form of the mask. The
// masks are built from nested lists whose first row and column move to index 1 of the array.
// Numbering overwrites the mask in place, so a test reads the cell numbers back from the array it
// passed in.
array2d<int> grid_of(const std::vector<std::vector<int>>& rows) {
  const int r = static_cast<int>(rows.size());
  const int c = static_cast<int>(rows.front().size());
  array2d<int> mask = new_2d_int(r + 1, c + 1);
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) mask[static_cast<std::size_t>(i)][j] = rows[i - 1][j - 1];
  return mask;
}

TEST(NumberMaskCells, AnyNonZeroValueIsACellNumberedInRowOrder) {
  array2d<int> mask = grid_of({{0, 2, 0}, {-1, 0, 7}, {0, 0, 0}});
  EXPECT_EQ(number_mask_cells(mask, 3, 3), 3);
  // The comparison covers indexes 0 to 4 of a 3 by 3 grid, so the border around the cells must
  // still be 0 after the numbering.
  const int expected[5][5] = {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 2, 0, 3, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(mask[static_cast<std::size_t>(i)][j], expected[i][j]) << i << "," << j;
}

TEST(NumberMaskCells, AllZeroMaskHasNoCell) {
  array2d<int> mask = grid_of({{0, 0}, {0, 0}});
  EXPECT_EQ(number_mask_cells(mask, 2, 2), 0);
}

TEST(CellSizeKey, TruncatesTenthsAfterAddingAThousandth) {
  struct row {
    double size;
    double key;
  };
  // Tenths are cut off and not rounded, so 29.99 gives 299. 30.1 has no exact binary form and must
  // still give 301.
  const row rows[] = {{30.0, 300}, {30.004, 300}, {30.02, 300}, {30.1, 301}, {29.99, 299}, {100.0, 1000}};
  for (const row& r : rows) EXPECT_EQ(cell_size_key(r.size), r.key) << r.size;
}

TEST(MaskMapText, HeaderAndOneLinePerRowWithATrailingBlank) {
  auto ms = init_model_state();
  ms->rows = 2;
  ms->cols = 3;
  ms->map_header.north = 300.0;
  ms->map_header.south = 100.0;
  ms->map_header.east = 1234.567;
  ms->map_header.west = -5.0;
  ms->map_header.rows = 2;
  ms->map_header.cols = 3;
  ms->mask = grid_of({{0, 1, 2}, {3, 0, 0}});
  // The edges are rounded to two decimals, so 1234.567 is written as 1234.57.
  EXPECT_EQ(mask_map_text(*ms),
            "north:    300.00\nsouth:    100.00\neast:   1234.57\nwest:     -5.00\nrows:     2\ncols:     3\n"
            "0 1 2 \n3 0 0 \n");
}

}  // namespace
