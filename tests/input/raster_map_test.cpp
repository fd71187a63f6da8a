// Raster map reader: headers, the four kinds of read, placement of the values
// on the active cells, category counts, warnings and refused maps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/raster_map.h"
#include "input/replace_values.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "test_support.h"
#include "input/run_carryover.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Writes small maps as text, reads them back through read_grid_map and compares its return value,
// its printed text, the header numbers and the filled arrays. A grid supplies the mask and the
// arrays with their guard entries, read_map carries a text through file, handle and reader, and
// read_result brings back what the test checks. The reader places each value by the cell number in
// the mask, so a mask has to be numbered before a real or category map is read over it. The error
// record, the category count table and the replacement list are shared by the whole program, so
// tests that touch them clear or restore them.
const std::string raster_data = std::string(TORVA_TEST_DATA) + "/raster/";

std::string header(int rows, int cols) {
  return "north: 100\nsouth: 70\neast: 130\nwest: 100\nrows: " + std::to_string(rows) +
         "\ncols: " + std::to_string(cols) + "\n";
}

// A grid of the run: its mask (rows + 2) x (cols + 2) and the cell arrays.
struct grid {
  // The size of the run's grid, handed to the reader apart from the map's own header. A test can
  // therefore make the two disagree.
  int rows = 0, cols = 0;
  // 0 marks an inactive cell; any other value is the cell's index into the arrays below, counted
  // from 1.
  array2d<int> mask;
  // A read of kind map_kind_real fills first, one of kind map_kind_real_second fills second, and a
  // category read fills ids.
  std::vector<double> first, second;
  std::vector<int> ids;

  // active: one string per row, '1' for an active cell; empty for all active.
  grid(int r, int c, const std::vector<std::string>& active = {}) : rows(r), cols(c) {
    // Rows and columns count from 1 and a border surrounds them, so a 2 x 3 grid has a 4 x 5 mask.
    // Only active cells are written below; the others rely on the new array holding zeros.
    mask = array2d<int>::make_contiguous(static_cast<std::size_t>(r + 2), static_cast<std::size_t>(c + 2));
    // Numbers run along the rows: {"110", "011"} gives 1 2 0 in the first row and 0 3 4 in the
    // second.
    int n = 0;
    // The mask counts from 1 but the strings from 0, hence the - 1 on both indexes below.
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= c; ++j)
        if (active.empty() || active[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] == '1')
          mask[static_cast<std::size_t>(i)][j] = ++n;
    // One entry more than the cells, filled with a mark that no read writes.
    first.assign(static_cast<std::size_t>(n) + 2, -7.0);
    // With n + 2 entries, index 0 and index n + 1 are guards around the cells 1 to n. Five cells
    // make seven entries.
    second.assign(static_cast<std::size_t>(n) + 2, -7.0);
    ids.assign(static_cast<std::size_t>(n) + 2, -7);
  }
  // Takes the two guard entries off again. It goes by the length of first, so it no longer gives
  // the active cells once a test has resized that array.
  int cells() const { return static_cast<int>(first.size()) - 2; }
};

// Keeps the return value and the stop mark of the error record apart, because a refused map has to
// show in both.
struct read_result {
  bool ok = false;
  // Copied before read_map clears the record, since afterwards the mark is gone.
  bool stopped = false;
  std::string out;
  double north = 0, south = 0, east = 0, west = 0;
  int rows = 0, cols = 0;
};

// Writes text to a file, reads it as kind `kind` over g and reports what happened.
read_result read_map(const std::string& text, int kind, grid& g, const std::string& name = "test.map") {
  // The name serves both as the file's name and as the name passed to the reader, so messages and
  // expected texts agree on "test.map" unless a test gives another.
  temp_dir dir;
  write_file(dir / name, text);
  read_result r;
  file_handle h;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return a read_result.
  EXPECT_TRUE(open_file_handle(h, (dir / name).string(), "r"));
  // Without this, a stop left by an earlier test would be counted against this read.
  error_record.clear();
  summary_log = nullptr;
  // Capturing starts after the file is open, so that out holds the text of the read alone.
  stdout_capture cap;
  // The last entry of every array stays outside the read.
  r.ok = read_grid_map(h, name, kind, r.north, r.south, r.east, r.west, r.rows, r.cols, g.mask,
                       {g.first.data(), g.first.size() - 1}, {g.second.data(), g.second.size() - 1},
                       {g.ids.data(), g.ids.size() - 1}, g.rows, g.cols);
  r.out = cap.finish();
  // Has to come before the clear on the next line, which would wipe the mark.
  r.stopped = error_record.stop != 0;
  // Leaves the shared record empty for the next read, also when this one was refused on purpose.
  error_record.clear();
  close_file_handle(h);
  return r;
}

// Skips the unused entry 0 and copies the next n. A test may ask for one more than the active
// cells to show that the entry behind them still holds -7; n + 1 must not exceed the size of a.
// The braces choose the constructor from two iterators.
std::vector<double> packed(const std::vector<double>& a, int n) { return {a.begin() + 1, a.begin() + 1 + n}; }
std::vector<int> packed(const std::vector<int>& a, int n) { return {a.begin() + 1, a.begin() + 1 + n}; }

// ---- Headers ----

TEST(RasterHeader, VariantsReadTheSameMap) {
  // Shared by the variants that differ only in their header. The one with \r\n line ends spells
  // its rows out, since they need the same line ends.
  const std::string rows = "1 2 3\n4 5 6\n";
  // Each text has to give the same six numbers. Blanks, tabs, line ends or nothing at all may
  // follow the colon, and 1.0e2, +70, 100. and 3.0 are accepted spellings, the last one even for
  // the whole number of columns.
  const std::string variants[] = {
      "north: 100\nsouth: 70\neast: 130\nwest: 100\nrows: 2\ncols: 3\n" + rows,
      // Read by their labels: in any order and any case.
      "ROWS: 2\nCols: 3\nwest: 100\nEast: 130\nsouth: 70\nNorth: 100\n" + rows,
      "north: 100 south: 70 east: 130 west: 100 rows: 2 cols: 3\n" + rows,
      "north:\n100\nsouth:\t70\n\neast:   130\nwest: 100\nrows:\n2\ncols: 3\n\n\n" + rows,
      "north:100\nsouth:70\neast:130\nwest:100\nrows:2\ncols:3\n" + rows,
      "north: 1.0e2\nsouth: +70\neast: 130.000\nwest: 100.\nrows: 2\ncols: 3.0\n" + rows,
      "north: 100\r\nsouth: 70\r\neast: 130\r\nwest: 100\r\nrows: 2\r\ncols: 3\r\n1 2 3\r\n4 5 6\r\n",
  };
  for (const std::string& text : variants) {
    // A new grid for each variant; otherwise the values of the variant before would hide a read
    // that stored nothing.
    grid g(2, 3);
    const read_result r = read_map(text, map_kind_real, g);
    // The text is added to the message because the loop gives no other hint of which variant
    // failed.
    ASSERT_TRUE(r.ok) << text << r.out;
    EXPECT_EQ(r.north, 100.0);
    EXPECT_EQ(r.south, 70.0);
    EXPECT_EQ(r.east, 130.0);
    EXPECT_EQ(r.west, 100.0);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.cols, 3);
    EXPECT_EQ(packed(g.first, 6), (std::vector<double>{1, 2, 3, 4, 5, 6})) << text;
    // None of the values is zero, so not even a warning may be printed.
    EXPECT_EQ(r.out, "") << text;
  }
}

// ---- Refused maps ----

struct bad_case {
  const char* name;
  int kind;
  std::string text;
  // Pieces that must each occur somewhere in the output. They need not make up the whole of it.
  std::vector<std::string> out_has;
};

// Runs each text against a 3 x 3 grid with nine active cells and demands a false return, a stop in
// the error record and the message that names the place. The guard entries and the absence of
// later reports are checked for each case too.
TEST(RasterMap, BadMapsAreRefusedWithTheirFileRowAndColumn) {
  const std::string h = header(3, 3);
  const std::string eof = "Unexpected end of file in file: test.map\n";
  const bad_case cases[] = {
      {"rows_differ", map_kind_real, header(2, 3) + "1 2 3\n4 5 6\n",
       {"\nIncorrect number of rows in map: test.map\n",
        "  The map header gives 2 rows and 3 columns; the grid has 3 rows and 3 columns.\n"}},
      {"cols_differ", map_kind_mask, header(3, 4) + "1 1 1 1\n1 1 1 1\n1 1 1 1\n",
       {"\nIncorrect number of columns in map: test.map\n"}},
      {"both_differ", map_kind_category, header(4, 4), {"\nIncorrect number of rows and columns in map: test.map\n"}},
      {"empty_file", map_kind_real, "", {eof, "before the north entry of its header"}},
      {"header_cut", map_kind_real, "north: 100\nsouth: 70\neast:", {eof, "before the east value of its header"}},
      {"label_missing", map_kind_real, "north: 100\n70\neast: 130\nwest: 100\nrows: 3\ncols: 3\n",
       {"Error: the header of map test.map has no label before its south value \"70\" (line 2).\n"}},
      // The labels are checked: another grid format, a label of no entry, an entry twice.
      {"esri_header", map_kind_real, "ncols 3\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9\n",
       {"Error: map test.map has an ESRI ASCII grid header (\"ncols\" at line 1); TORVA reads the header\n",
        "rows = nrows, cols = ncols, west = xllcorner, south = yllcorner,\n"}},
      {"unknown_label", map_kind_real, "north: 100\nsouth: 70\neast: 130\nwest: 100\nbar: 3\ncols: 3\n",
       {"Error: the header of map test.map has the label \"bar:\" (line 5), which is none of north, south, east, "
        "west, rows and cols.\n"}},
      {"label_twice", map_kind_real, "north: 100\nsouth: 70\nnorth: 130\nwest: 100\nrows: 3\ncols: 3\n",
       {"Error: the header of map test.map gives north twice (line 3).\n"}},
      {"bound_not_number", map_kind_real, "north: 100\nsouth: x70\neast: 130\nwest: 100\nrows: 3\ncols: 3\n",
       {"Error: the south value of the header of map test.map is not a number: \"x70\" (line 2).\n"}},
      {"bound_overflows", map_kind_real, "north: 1e308\nsouth: 70\neast: 130\nwest: 100\nrows: 3\ncols: 3\n",
       {"Error: the north value of the header of map test.map, 1e308 (line 1), is larger than any map value can be "
        "(1e+100) and would overflow the computations.\n"}},
      {"rows_fraction", map_kind_mask, "north: 100\nsouth: 70\neast: 130\nwest: 100\nrows: 2.5\ncols: 3\n",
       {"Error: the rows value of the header of map test.map is not a whole number above 0: \"2.5\" (line 5).\n"}},
      {"cols_zero", map_kind_mask, "north: 100\nsouth: 70\neast: 130\nwest: 100\nrows: 3\ncols: 0\n",
       {"the cols value of the header of map test.map is not a whole number above 0: \"0\""}},
      {"real_last_row_missing", map_kind_real, h + "1 2 3\n4 5 6\n",
       {eof, "  The map ends before row 3, column 1 of its 3 rows and 3 columns.\n"}},
      {"real_last_row_missing_no_newline", map_kind_real_second, h + "1 2 3\n4 5 6", {eof, "before row 3, column 1"}},
      {"int_one_value_short", map_kind_mask, h + "1 1 1\n1 1 1\n1 1\n", {eof, "before row 3, column 3"}},
      {"category_one_value_short", map_kind_category, h + "1 1 1 1 1 1 1 1", {eof, "before row 3, column 3"}},
      // A real row that stops short, the last one included, is refused as a short file is.
      {"real_last_row_short", map_kind_real, h + "1 2 3\n4 5 6\n7 8\n",
       {"Unexpected end of row in file: test.map\n  Row 3 (line 9) stops after 2 of its 3 values.\n"}},
      {"real_row_short_inside", map_kind_real_second, h + "1 2 3\n4\n7 8 9\n", {"Row 2 (line 8) stops after 1 of"}},
      {"real_blank_row_inside", map_kind_real, h + "1 2 3\n\n7 8 9\n4 5 6\n", {"Row 2 (line 8) stops after 0 of"}},
      // Active cells hold finite values small enough to compute with.
      {"real_nan", map_kind_real, h + "1 2 3\n4 nan 6\n7 8 9\n",
       {"Error: map test.map, row 2, column 2 (line 8): \"nan\" is not a finite number.\n"}},
      {"real_inf", map_kind_real, h + "1 2 3\n4 5 6\n7 8 inf\n", {"row 3, column 3 (line 9): \"inf\" is not a finite"}},
      {"real_minus_infinity", map_kind_real_second, h + "-INFINITY 2 3\n4 5 6\n7 8 9\n", {"row 1, column 1 (line 7)"}},
      {"real_huge", map_kind_real, h + "1 2 3\n4 5 6\n7 1e308 9\n",
       {"Error: map test.map, row 3, column 2 (line 9): 1e308 is larger than any map value can be (1e+100) and would "
        "overflow the computations.\n"}},
      {"real_huge_negative", map_kind_real, h + "1 2 3\n4 5 -1.5e101\n7 8 9\n", {"row 2, column 3 (line 8): -1.5e101"}},
      {"real_beyond_double", map_kind_real, h + "1 2 3\n4 5 6\n7 8 1e400\n", {"row 3, column 3 (line 9): \"1e400\""}},
      {"real_word", map_kind_real, h + "1 2 3\n4 x 6\n7 8 9\n",
       {"Error: map test.map, row 2, column 2 (line 8): \"x\" is not a number.\n"}},
      {"real_number_with_tail", map_kind_real, h + "1 2 3abc\n4 5 6\n7 8 9\n", {"row 1, column 3 (line 7): \"3abc\""}},
      {"real_cut_exponent", map_kind_real, h + "1 2 3\n4 5 6\n7 8 1.5e\n", {"row 3, column 3 (line 9): \"1.5e\""}},
      {"real_quoted", map_kind_real, h + "1 \"2\" 3\n4 5 6\n7 8 9\n", {"row 1, column 2"}},
      {"int_fraction", map_kind_mask, h + "1 1 1\n1 2.5 1\n1 1 1\n",
       {"Error: map test.map, row 2, column 2 (line 8): \"2.5\" is not an integer.\n"}},
      {"int_word", map_kind_category, h + "1 1 1 1 1\n1 1 soil 1\n", {"row 3, column 2 (line 8): \"soil\""}},
      {"int_too_big", map_kind_mask, h + "1 1 1 1 1 1 1 1 3000000000\n", {"row 3, column 3", "\"3000000000\""}},
      {"int_comma", map_kind_mask, h + "1,1,1 1 1 1 1 1 1\n", {"row 1, column 1", "\"1,1,1\""}},
      {"real_extra_column", map_kind_real, h + "1 2 3\n4 5 6 6.5\n7 8 9\n",
       {"Error: map test.map, row 2 (line 8) holds more than 3 values: \"6.5\" stands in column 4.\n"}},
      {"real_extra_row", map_kind_real, h + "1 2 3\n4 5 6\n7 8 9\n\n10 11 12\n",
       {"Error: map test.map holds values after its last cell (row 3, column 3): \"10\" at line 11.\n"}},
      {"int_extra_value", map_kind_mask, h + "1 1 1\n1 1 1\n1 1 1 1\n", {"after its last cell (row 3, column 3): \"1\" at line 9"}},
      {"category_above_table", map_kind_category, h + "1 2 3\n10001 5 6\n7 8 9\n",
       {"Error: map test.map, row 2, column 1 (line 8): category 10001 is outside 0 to 10000.\n"}},
      {"category_negative", map_kind_category, h + "1 2 3\n4 5 6\n7 8 -1\n", {"row 3, column 3 (line 9): category -1"}},
      {"unknown_kind", 5, h + "1 2 3\n4 5 6\n7 8 9\n", {"Error: map test.map cannot be read: unknown map kind 5.\n"}},
  };
  for (const bad_case& c : cases) {
    // Nine cells give arrays of eleven entries, so index 10 is the guard behind the last cell.
    grid g(3, 3);
    const read_result r = read_map(c.text, c.kind, g);
    EXPECT_FALSE(r.ok) << c.name;
    // The return value alone is not enough: the stop mark has to be set with it.
    EXPECT_TRUE(r.stopped) << c.name;
    for (const std::string& s : c.out_has) EXPECT_NE(r.out.find(s), std::string::npos) << c.name << ": " << r.out;
    // Warnings sum up a complete map, so a refused one must not print them.
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << c.name;
    // The case category_one_value_short holds eight ones before it ends. Counts printed in spite
    // of the refusal would show here.
    EXPECT_EQ(r.out.find("category 1 has"), std::string::npos) << c.name;
    // Cells count from 1, so a write to entry 0 would mean that an inactive cell or a wrong index
    // was used.
    EXPECT_EQ(g.first[0], -7.0) << c.name;
    // The reader was given ten entries, 0 to 9; this one lies just past them.
    EXPECT_EQ(g.first[10], -7.0) << c.name;
    EXPECT_EQ(g.ids[10], -7) << c.name;
  }
}

// The header's numbers are handed out before its size is compared with the grid, so the caller
// sees 2 rows although the map is refused. The comparison comes before any value is stored.
TEST(RasterMap, SizeMismatchStoresNothingButKeepsTheHeader) {
  grid g(3, 3);
  const read_result r = read_map(header(2, 3) + "1 2 3\n4 5 6\n", map_kind_real, g);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rows, 2);
  EXPECT_EQ(r.north, 100.0);
  // Eleven entries are nine cells and two guards, each still at its mark.
  EXPECT_EQ(g.first, std::vector<double>(11, -7.0));
}

// Values are stored while the file is read, not at the end. After a refusal the array may
// therefore be partly filled, and a caller must not take it as untouched.
TEST(RasterMap, EndOfFileKeepsTheValuesRead) {
  grid g(3, 3);
  const read_result r = read_map(header(3, 3) + "1 2 3\n4 5 6\n", map_kind_real, g);
  EXPECT_FALSE(r.ok);
  // Two rows of three fill the cells 1 to 6; the seventh, where the file ended, keeps -7.
  EXPECT_EQ(packed(g.first, 7), (std::vector<double>{1, 2, 3, 4, 5, 6, -7}));
}

// A category map and a real map are each read over a mask with gaps. What stands in the gaps would
// be refused on an active cell, or at least stored there.
TEST(RasterMap, InactiveCellsMayHoldAnything) {
  // Out-of-range ids and no-data marks are only refused on active cells.
  grid g(2, 3, {"110", "011"});
  // The mask numbers the cells 1 2 0 and 0 3 4. So -9999 and 20000 fall on inactive cells, and 4,
  // 10000, 0 and 4 go to the entries 1 to 4. 10000 is the highest category accepted.
  const read_result r = read_map(header(2, 3) + "4 10000 -9999\n20000 0 4\n", map_kind_category, g);
  ASSERT_TRUE(r.ok) << r.out;
  // Category 0 is stored like any other, but the output checked next has no count line for it.
  EXPECT_EQ(packed(g.ids, 4), (std::vector<int>{4, 10000, 0, 4}));
  EXPECT_EQ(r.out, "In map test.map category 4 has 2 values\nIn map test.map category 10000 has 1 values\n");

  // Real maps: no-data marks, not-a-numbers and huge values off the watershed.
  grid h(2, 3, {"010", "001"});
  // Active are row 1, column 2 and row 2, column 3, which receive 5 and 6. The 1e308 beside them
  // is beyond the limit of 1e+100 and is still passed over.
  const read_result real = read_map(header(2, 3) + "nan 5 -3.4e38\ninf 1e308 6\n", map_kind_real, h);
  ASSERT_TRUE(real.ok) << real.out;
  // The third entry is the guard behind the two active cells.
  EXPECT_EQ(packed(h.first, 3), (std::vector<double>{5, 6, -7}));
  EXPECT_EQ(real.out, "");
}

// The mask's size is checked before a grid of that size is reserved: its
// header against ROWS and COLS, and its value count against the file.
TEST(RasterMap, SizeCheckBeforeReservingTheGrid) {
  // An empty out means that the map has to be accepted, so this field also decides which branch of
  // the loop runs.
  struct row {
    const char* name;
    std::string text;
    int rows, cols;
    std::string out;  // empty: accepted
  };
  // The count of characters includes the line end that closes the header: after it "1 1 1" and its
  // own line end make 7, and "1" makes 3. The largest header needs 2147483647 x 2147483647 =
  // 4611686014132420609 values, which only a 64-bit product can hold.
  const row rows[] = {
      {"agrees", header(2, 3) + "1 0 1\n0 1 1\n", 2, 3, ""},
      {"rows_card_too_big", header(3, 3) + "1 1 1\n1 1 1\n1 1 1\n", 40000, 3,
       "\nIncorrect number of rows in map: test.map\n"
       "  The map header gives 3 rows and 3 columns; the grid has 40000 rows and 3 columns.\n"},
      {"both_cards_too_big", header(3, 3) + "1 1 1\n1 1 1\n1 1 1\n", 40000, 40000,
       "\nIncorrect number of rows and columns in map: test.map\n"},
      {"header_beyond_the_file", header(40000, 40000) + "1 1 1\n", 40000, 40000,
       "Unexpected end of file in file: test.map\n  Its header gives 40000 rows and 40000 columns (1600000000 "
       "values), more than the 7 characters after the header can hold.\n"},
      {"largest_header", header(2147483647, 2147483647) + "1\n", 2147483647, 2147483647,
       "(4611686014132420609 values), more than the 3 characters"},
      {"header_cut", "north: 100\nsouth: 70\n", 2, 3, "before the east entry of its header"},
  };
  for (const row& c : rows) {
    temp_dir dir;
    write_file(dir / "test.map", c.text);
    file_handle h;
    ASSERT_TRUE(open_file_handle(h, (dir / "test.map").string(), "r"));
    error_record.clear();
    stdout_capture cap;
    // Only looks at the header and the file's length; no mask or array is passed in.
    const bool ok = check_grid_map_size(h, "test.map", c.rows, c.cols);
    const std::string out = cap.finish();
    // The check succeeds exactly where no message is expected.
    EXPECT_EQ(ok, c.out.empty()) << c.name;
    EXPECT_EQ(error_record.stop != 0, !ok) << c.name;
    if (c.out.empty()) {
      // The file is back at its start: the map reads as usual.
      grid g(2, 3);
      double n = 0, s = 0, e = 0, w = 0;
      // k receives the number of columns, since c already names the case.
      int r = 0, k = 0;
      // The three arrays are empty because a mask read stores into the mask alone.
      EXPECT_TRUE(read_grid_map(h, "test.map", map_kind_mask, n, s, e, w, r, k, g.mask, {}, {}, {}, 2, 3)) << out;
      // The new grid had numbered this cell 6, so a 1 proves that the read replaced it with the
      // value from the file.
      EXPECT_EQ(g.mask[2][3], 1);
    } else {
      EXPECT_NE(out.find(c.out), std::string::npos) << c.name << ": " << out;
    }
    error_record.clear();
    close_file_handle(h);
  }
}

// Covers both ways in which the caller's storage can be too small: an array with fewer entries
// than active cells, and a mask without room for the grid and its border.
TEST(RasterMap, ArraysTooSmallForTheMaskAreRefused) {
  grid g(2, 2);
  g.first.resize(3);  // room for 1 cell, with the guard entry: the read sees 2 entries
  // The first cell still fits into entry 1. The second one, at row 1, column 2, would need entry 2
  // and is refused there.
  read_result r = read_map(header(2, 2) + "1 2\n3 4\n", map_kind_real, g);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("Error: map test.map, row 1, column 2: the watershed has more active cells than the array "
                       "the map is read into holds (1).\n"),
            std::string::npos)
      << r.out;
  // Entry 2 lies outside the span given to the reader and must keep its mark.
  EXPECT_EQ(g.first[2], -7.0);

  // A 3 x 3 grid needs a mask of 5 x 5 with its border. Only the mask is replaced here; rows and
  // cols still say 3.
  grid big(3, 3);
  big.mask = array2d<int>::make_contiguous(3, 3);  // [0..2][0..2]: too small for row and column 3
  r = read_map(header(3, 3) + "1 1 1\n1 1 1\n1 1 1\n", map_kind_mask, big);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("no watershed mask of 3 rows and 3 columns was given"), std::string::npos) << r.out;
}

// ---- Placement ----

TEST(RasterMap, RealValuesLandOnTheActiveCellsInRowOrder) {
  // Active are columns 1, 3 and 5 of row 2 and columns 2 and 5 of row 5. The rows without an
  // active cell have to be read past without moving the cell count.
  grid g(6, 5, {"00000", "10101", "00000", "00000", "01001", "00000"});
  ASSERT_EQ(g.cells(), 5);
  // From row 2 on, a value is ten times its row plus its column, so a misplaced value tells where
  // it came from: 52 is row 5, column 2.
  const std::string text = header(6, 5) +
                           "1 2 3 4 5\n"
                           "21 22 23 24 25\n"
                           "31 32 33 34 35\n"
                           "41 42 43 44 45\n"
                           "51 52 53 54 55\n"
                           "61 62 63 64 65\n";
  const read_result r = read_map(text, map_kind_real, g);
  ASSERT_TRUE(r.ok) << r.out;
  EXPECT_EQ(g.first, (std::vector<double>{-7, 21, 23, 25, 52, 55, -7}));
  // The other real array must stay as it was, entry by entry.
  EXPECT_EQ(g.second, std::vector<double>(7, -7.0));
  EXPECT_EQ(r.out, "");

  // A new grid, because first has to be untouched for the second half of the test.
  grid h(6, 5, {"00000", "10101", "00000", "00000", "01001", "00000"});
  ASSERT_TRUE(read_map(text, map_kind_real_second, h).ok);
  EXPECT_EQ(h.second, (std::vector<double>{-7, 21, 23, 25, 52, 55, -7}));
  EXPECT_EQ(h.first, std::vector<double>(7, -7.0));
}

// A comma separates the values of a real row, with or without blanks around it. In a mask the same
// text is refused, as the case int_comma of the refused maps shows.
TEST(RasterMap, RowSeparatorsAndBlankLinesAroundTheGrid) {
  grid g(4, 3);
  const std::string text = header(4, 3) +
                           "\n\n"       // blank lines after the header are skipped
                           "1,2,3\n"    // commas
                           "4 , 5 ,6\n" // comma between blanks
                           "7\t8  9\r\n"
                           "0 2 0\n"
                           "\n\n";      // and so are blank lines after the last row
  const read_result r = read_map(text, map_kind_real, g);
  ASSERT_TRUE(r.ok) << r.out;
  EXPECT_EQ(packed(g.first, 12), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 2, 0}));
  // Only the fourth row, 0 2 0, has zeros, which gives the 2 in the warning.
  EXPECT_EQ(r.out, "Warning: Map contains 2 cells with zero values. Map: test.map\n");
}

TEST(RasterMap, MaskReadPutsEveryValueAtItsRowAndColumn) {
  // The mask starts out numbered 1 to 12, so a zero found after the read must have come from the
  // file.
  grid g(3, 4);
  // Line ends carry no meaning; whole-number reals are integers.
  const std::string text = header(3, 4) + "2 -1\n0 7 0 0\n0 0 0 0 1.0\n  5 \n";
  // The four lines hold 2 + 4 + 5 + 1 = 12 values, cut into rows of four: 2 -1 0 7, then 0 0 0 0,
  // then 0 0 1 5.
  const read_result r = read_map(text, map_kind_mask, g);
  ASSERT_TRUE(r.ok) << r.out;
  // The size is that of the mask with its border, 3 + 2 rows by 4 + 2 columns. The border has to
  // stay zero, and a negative value is kept with its sign.
  const int expected[5][6] = {
      {0, 0, 0, 0, 0, 0}, {0, 2, -1, 0, 7, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 5, 0}, {0, 0, 0, 0, 0, 0}};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(g.mask[static_cast<std::size_t>(i)][j], expected[i][j]) << i << "," << j;
  EXPECT_EQ(r.out, "");
}

// ---- Category counts and warnings ----

TEST(RasterMap, CategoryCountsArePerRead) {
  // One grid serves all three reads, so counts carried over from an earlier map would show up in
  // the later ones.
  grid g(2, 3, {"111", "110"});
  // Five cells are active. The last 3 of the second row falls on the inactive cell, so category 3
  // counts 2 and not 3.
  read_result r = read_map(header(2, 3) + "3 3 1\n10000 0 3\n", map_kind_category, g, "a.map");
  ASSERT_TRUE(r.ok) << r.out;
  EXPECT_EQ(packed(g.ids, 5), (std::vector<int>{3, 3, 1, 10000, 0}));
  // The lines come in rising order of category. Categories that do not occur are left out, and so
  // is category 0.
  EXPECT_EQ(r.out,
            "In map a.map category 1 has 1 values\n"
            "In map a.map category 3 has 2 values\n"
            "In map a.map category 10000 has 1 values\n");
  // The table is global, indexed by the category itself, and still readable after the read. It
  // counts the zero that the printed lines pass over.
  EXPECT_EQ(map_category_count[0], 1);

  r = read_map(header(2, 3) + "2 2 2\n2 2 2\n", map_kind_category, g, "b.map");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.out, "In map b.map category 2 has 5 values\n");
  // Was 2 after a.map, so the read of b.map has to clear old entries before it counts.
  EXPECT_EQ(map_category_count[3], 0);
  EXPECT_EQ(map_category_count[2], 5);
  EXPECT_EQ(map_category_count[0], 0);

  r = read_map(header(2, 3) + "0 0 0\n0 0 0\n", map_kind_category, g, "c.map");
  ASSERT_TRUE(r.ok);
  // A category map gets this one line; the second warning, with the number of zero cells, belongs
  // to the real kinds.
  EXPECT_EQ(r.out, "Warning: Map contains only zero values. Map: c.map\n");
}

// The two warnings look at different sets of values: "only zero values" goes by the whole map, the
// number of zero cells by the active ones. A real map can raise both, either or none.
TEST(RasterMap, ZeroWarnings) {
  struct row {
    int kind;
    std::string values;
    std::string out;
  };
  const row rows[] = {
      // Zero values of active cells are counted; the inactive cell (row 2, column 3) is not.
      {map_kind_real, "1 0 2\n0 3 0\n", "Warning: Map contains 2 cells with zero values. Map: test.map\n"},
      {map_kind_real, "0 0 0\n0 0 0\n",
       "Warning: Map contains only zero values. Map: test.map\n"
       "Warning: Map contains 5 cells with zero values. Map: test.map\n"},
      // A value of an inactive cell still counts as a value that is not zero.
      {map_kind_real, "0 0 0\n0 0 9\n", "Warning: Map contains 5 cells with zero values. Map: test.map\n"},
      // A not-a-number of an inactive cell is dropped, yet it is no zero value.
      {map_kind_real_second, "0 0 0\n0 0 nan\n", "Warning: Map contains 5 cells with zero values. Map: test.map\n"},
      {map_kind_mask, "0 0 0\n0 0 0\n", "Warning: Map contains only zero values. Map: test.map\n"},
      {map_kind_mask, "0 0 0\n0 -3 0\n", ""},
  };
  for (const row& w : rows) {
    // Built anew for each case, since a mask read overwrites the mask that the other kinds depend
    // on.
    grid g(2, 3, {"111", "110"});
    const read_result r = read_map(header(2, 3) + w.values, w.kind, g);
    ASSERT_TRUE(r.ok) << w.values;
    EXPECT_EQ(r.out, w.out) << w.values;
  }
}

// ---- Replacement pairs ----

TEST(RasterMap, ReplacementAppliesToRealRowsOnly) {
  // Builds a pair by hand instead of reading the parameter and value files, so that only the map
  // reader's use of the list is under test.
  replace_pair p;
  p.token = "[n]";
  ASSERT_TRUE(parse_replace_format("%4.2f", p));
  // Prints as "0.25" in the format %4.2f and is exact in binary, so the values read can be
  // compared with plain equality.
  p.double_value = 0.25;
  // Replaces whatever the list held before with this single pair.
  carryover().replace_list.assign(1, p);
  // free_replace_list leaves this switch as it is, so the test has to put it back by itself.
  const bool was_active = carryover().replace_active;
  carryover().replace_active = true;

  grid g(2, 2);
  // The token is found both after a blank and after a comma: row 1 becomes 0.25 1 and row 2
  // becomes 2 0.25.
  read_result r = read_map(header(2, 2) + "[n] 1\n2,[n]\n", map_kind_real, g);
  EXPECT_TRUE(r.ok) << r.out;
  EXPECT_EQ(packed(g.first, 4), (std::vector<double>{0.25, 1, 2, 0.25}));

  // The switch is still on here, yet the token reaches the number check of the header unchanged.
  r = read_map("north: [n]\nsouth: 70\neast: 130\nwest: 100\nrows: 2\ncols: 2\n1 1\n1 1\n", map_kind_real, g);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("the north value of the header of map test.map is not a number: \"[n]\""), std::string::npos);

  r = read_map(header(2, 2) + "1 [n]\n1 1\n", map_kind_mask, g);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.out.find("row 1, column 2 (line 7): \"[n]\" is not an integer"), std::string::npos);

  // Only EXPECT checks stand between switching on and this line, so it is reached even when one of
  // them fails.
  carryover().replace_active = was_active;
  free_replace_list();
}

// ---- The run's header fields and fixture maps ----

TEST(RasterMap, FixtureMapsOfAWatershed) {
  // Follows the order of a run: read the mask, number its active cells, then read the other maps
  // by those numbers. The later steps reuse the numbered mask, so they cannot be moved ahead of
  // it.
  auto ms = init_model_state();
  ms->rows = 5;
  ms->cols = 4;
  // 5 + 2 rows and 4 + 2 columns, the border included.
  ms->mask = array2d<int>::make_contiguous(7, 6);
  // A reference, so the numbering below changes the very mask that the reader takes from the model
  // state.
  array2d<int>& mask = ms->mask;

  file_handle h;
  ASSERT_TRUE(open_file_handle(h, raster_data + "mask.map", "r"));
  error_record.clear();
  // Stays open over the first three maps. The comparison further down therefore also shows that
  // the mask and the elevation map printed nothing.
  stdout_capture cap;
  ASSERT_TRUE(read_grid_mask(*ms, ms->map_header, h, "mask.map", mask));
  close_file_handle(h);
  EXPECT_EQ(ms->map_header.north, 1150.0);
  EXPECT_EQ(ms->map_header.south, 1000.0);
  EXPECT_EQ(ms->map_header.east, 2120.0);
  EXPECT_EQ(ms->map_header.west, 2000.0);
  EXPECT_EQ(ms->map_header.rows, 5);
  EXPECT_EQ(ms->map_header.cols, 4);
  // After the read the mask holds the file's own values, which several cells may share. Each one
  // that is not zero now gets its own number, since the readers use it as an array index.
  int n = 0;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 5; ++j)
      if (mask[static_cast<std::size_t>(i)][j] != 0) mask[static_cast<std::size_t>(i)][j] = ++n;
  // The arrays below are sized for this count, so the test ends here if it differs.
  ASSERT_EQ(n, 10);

  // Ten cells and the unused entry 0.
  std::vector<double> elevation(11, -7.0);
  ASSERT_TRUE(open_file_handle(h, raster_data + "elevation.map", "r"));
  // This form takes the grid's size and its mask from the model state; the caller passes only the
  // arrays. The kind decides which of the three is filled, and the other two may be empty.
  ASSERT_TRUE(read_grid_map(*ms, ms->map_header, h, "elevation.map", map_kind_real, {elevation.data(), elevation.size()},
                            {}, {}));
  close_file_handle(h);
  EXPECT_EQ(elevation,
            (std::vector<double>{-7, 101.5, 102.5, 110, 111, 112, 113, 121, 122, 123, 130.25}));

  std::vector<int> soil(11, -7);
  ASSERT_TRUE(open_file_handle(h, raster_data + "soil.map", "r"));
  ASSERT_TRUE(read_grid_map(*ms, ms->map_header, h, "soil.map", map_kind_category, {}, {}, {soil.data(), soil.size()}));
  close_file_handle(h);
  // Category 3 stands at the entries 1, 2 and 10, category 2 at three and category 5 at four,
  // which adds up to the ten active cells.
  EXPECT_EQ(soil, (std::vector<int>{-7, 3, 3, 2, 2, 2, 5, 5, 5, 5, 3}));
  EXPECT_EQ(cap.finish(),
            "In map soil.map category 2 has 3 values\n"
            "In map soil.map category 3 has 3 values\n"
            "In map soil.map category 5 has 4 values\n");
  // Not cleared since before the first map, so this covers all three reads.
  EXPECT_EQ(error_record.stop, 0);

  // The grid's form reads onto the grid's own mask and never writes it: a
  // mask read there is refused, and the mask stays as numbered.
  const auto entries = [&] {
    // Reads through the reference at each call, so a call after the refused read sees the mask as
    // it is then.
    std::vector<int> all;
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 5; ++j) all.push_back(mask[static_cast<std::size_t>(i)][j]);
    return all;
  };
  const std::vector<int> numbered = entries();
  ASSERT_TRUE(open_file_handle(h, raster_data + "mask.map", "r"));
  stdout_capture cap_mask;
  EXPECT_FALSE(read_grid_map(*ms, ms->map_header, h, "mask.map", map_kind_mask, {}, {}, {}));
  close_file_handle(h);
  EXPECT_NE(cap_mask.finish().find("a mask is not read onto the grid's own mask"), std::string::npos);
  EXPECT_EQ(entries(), numbered);
  // The refusal above has set the stop mark, which would spoil the check of the next one.
  error_record.clear();

  // A map of another grid size stops the run.
  ms->rows = 6;
  ASSERT_TRUE(open_file_handle(h, raster_data + "elevation.map", "r"));
  stdout_capture cap2;
  // The map has 5 rows and the state now says 6. The mask was not enlarged with it, so the refusal
  // has to come from the size comparison.
  EXPECT_FALSE(read_grid_map(*ms, ms->map_header, h, "elevation.map", map_kind_real, {elevation.data(), elevation.size()},
                             {}, {}));
  close_file_handle(h);
  // Position 0 means that nothing was printed ahead of the message.
  EXPECT_EQ(cap2.finish().find("\nIncorrect number of rows in map: elevation.map\n"), 0u);
  EXPECT_EQ(error_record.stop, 1);
  error_record.clear();
}

// ---- Large maps ----

// Rows far longer than a text line of the other readers stay whole.
TEST(RasterMap, LongRowsStayWhole) {
  // Each real value takes five characters, such as "1.15 ", so a row is 25000 characters long and
  // passes the limit of 19999 that a line with replacements has.
  const int rows = 4, cols = 5000;
  std::string real_text = header(rows, cols);
  // Copied while the text holds only the header, so both maps start with the same one.
  std::string id_text = real_text;
  // Up to 8 characters per value here and 3 below, which is no less than either needs; it only
  // spares repeated growth of the strings.
  real_text.reserve(real_text.size() + static_cast<std::size_t>(rows) * cols * 8);
  id_text.reserve(id_text.size() + static_cast<std::size_t>(rows) * cols * 3);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) {
      // Whole part from the row, first decimal from the column's last digit: row 2, column 2 gives
      // 2.25 and row 4, column 5000 gives 4.05.
      real_text += std::to_string(i % 100) + "." + std::to_string(j % 10) + "5 ";
      // Stays within 1 to 50, well inside the accepted categories: row 1, column 1 gives (1 + 1) %
      // 50 + 1 = 3.
      id_text += std::to_string((i + j) % 50 + 1) + ' ';
    }
    real_text += '\n';
    id_text += '\n';
  }
  grid g(rows, cols);
  read_result r = read_map(real_text, map_kind_real, g);
  // Cut to 200 characters so that a failure does not flood the report.
  ASSERT_TRUE(r.ok) << r.out.substr(0, 200);
  r = read_map(id_text, map_kind_category, g);
  ASSERT_TRUE(r.ok) << r.out.substr(0, 200);
  // 4 x 5000 = 20000, the index of the last cell, as the whole grid is active.
  const std::size_t last = static_cast<std::size_t>(rows) * cols;
  // Values such as 1.15 have no exact binary form, so the comparison allows a few units in the
  // last place.
  EXPECT_DOUBLE_EQ(g.first[1], 1.15);
  EXPECT_DOUBLE_EQ(g.first[last], 4.05);  // row 4, column 5000
  // Index 5002 is row 2, column 2. A first row that was split or cut would shift another value to
  // this place.
  EXPECT_DOUBLE_EQ(g.first[cols + 2], 2.25);
  EXPECT_EQ(g.ids[1], 3);
  EXPECT_EQ(g.ids[last], 5);  // (4 + 5000) % 50 + 1
  // The guard behind the last cell, outside what the reader was given.
  EXPECT_EQ(g.first[last + 1], -7.0);
}

}  // namespace
