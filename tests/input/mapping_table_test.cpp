// Mapping table file: keyword catalogue, locator, checklist, row reader and
// the assignment of table values to the cells through an index map.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/mapping_tables.h"
#include "input/time_series.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/input_view_of.h"
#include "run/model_state.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Follows the mapping table reader from the keyword of a line to the values stored in the cells.
// Tests write a table file and an index map into a temporary directory, set up a grid by hand and
// capture what is printed. In a full read the mask's number picks the array entry, and the id at
// the same place of the index map picks the table row. A refusal shows in the false result, in the
// message and in arrays that still hold their mark of -1. The error record is shared, so the
// fixture clears it around each test.
const std::string mapping_data = std::string(TORVA_TEST_DATA) + "/mapping/";

// A table row in fixed columns: id in 1-6, text in 7-86, values from 87.
std::string row(int id, const std::string& values) { return format_text("%-6d%-80s%s\n", id, "row text", values.c_str()); }

// Stands between a table's count lines and its first row. A NUM_IDS or PRECIP_CONC line found in
// this place is refused.
const std::string column_header = "ID    DESCRIPTION                          VALUES\n";

// The four edges stay the same for all sizes, so a map made with this header can differ from the
// run's grid only in its rows, its columns and the ids that follow.
std::string map_header(int rows, int cols) {
  return format_text("north: 100\nsouth: 70\neast: 130\nwest: 100\nrows: %d\ncols: %d\n", rows, cols);
}

// A run's grid set up by hand: cells numbered in row order unless numbers are given.
struct run_grid {
  std::unique_ptr<model_state> ms = init_model_state();
  // The highest cell number in the mask. It equals the count of active cells as long as the
  // numbers run from 1 without a gap, which numbers given by hand have to keep.
  int cells = 0;

  // One string per row: '1' active, '0' outside the watershed.
  explicit run_grid(const std::vector<std::string>& active) {
    std::vector<std::vector<int>> numbers;
    for (const std::string& r : active) {
      numbers.emplace_back();
      // The counter goes up before it is used, so the first active cell is 1: "11" above "11"
      // becomes 1 2 / 3 4.
      for (char ch : r) numbers.back().push_back(ch == '1' ? ++cells : 0);
    }
    set(numbers);
  }
  // An empty tag that selects the constructor taking cell numbers. Without it a braced list of
  // small integers could also be read as the rows of text that the other constructor takes.
  struct numbered {};
  run_grid(numbered, const std::vector<std::vector<int>>& numbers) {
    for (const auto& r : numbers)
      for (int n : r) cells = std::max(cells, n);
    set(numbers);
  }
  // Both constructors settle cells before they call this, because num_cells is copied from it
  // here. Rows and columns count from 1 in the mask and from 0 in the lists, hence the shift by
  // one in each direction.
  void set(const std::vector<std::vector<int>>& numbers) {
    ms->rows = static_cast<int>(numbers.size());
    ms->cols = static_cast<int>(numbers[0].size());
    ms->mask = new_2d_int(ms->rows + 1, ms->cols + 1);
    for (int r = 1; r <= ms->rows; ++r)
      for (int c = 1; c <= ms->cols; ++c)
        ms->mask[static_cast<std::size_t>(r)][c] = numbers[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
    ms->num_cells = cells;
    ms->time_series_index_loaded = 1;  // no TIME_SERIES_INDEX in these files
  }
  // A per-cell array of N + 1 entries filled with a mark no read writes.
  std::vector<double> cell_array() const { return std::vector<double>(static_cast<std::size_t>(cells) + 1, -1.0); }
};

class MappingTable : public ::testing::Test {
 protected:
  temp_dir dir;
  // The error record, the log pointer and the file naming outlive a single test. A stop mark or an
  // input prefix left by one test, such as the prefix the checklist test sets, would change what
  // the next one sees.
  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
  }
  void TearDown() override {
    error_record.clear();
    reset_file_naming();
  }
  // Returns the full path, so the reader finds the file without an input prefix. Loops over cases
  // use the same name again and count on the new text replacing the old.
  std::string file(const std::string& name, const std::string& text) {
    write_file(dir / name, text);
    return (dir / name).string();
  }
  // A mapping table file whose only index map is ids.map, declared as "Land".
  std::string table_file(const std::string& tables) {
    return file("tables.cmt", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP " + (dir / "ids.map").string() + " Land\n" + tables);
  }
};

// ---- Keyword catalogue and locator ----

TEST_F(MappingTable, CardIdsAreTheFirstKeywordTheLineBeginsWith) {
  // A line with GROUNDWATER_BOUNDARY also begins with GROUNDWATER, so the longer keyword has to be
  // tried first, or the line would give 17 and not 18. The match is case-sensitive and starts in
  // the first column: a lower-case card or one after a blank gives 0, the id for no keyword.
  const std::vector<std::pair<std::string, int>> cases = {
      {"ROUGHNESS Land", 1},
      {"GROUNDWATER_BOUNDARY Land", 18},
      {"GROUNDWATER Land", 17},
      {"VOK_NX whatever follows", 20},
      {"VOK_SOIL_KOC Land", 32},
      {"RICHARDS_EQN_INFILTRAIION_HAVERCAMP Soils", 6},
      {"NUM_IDS 4", 137},
      {"NUM_SED 2", 140},
      {"INDEX_MAP a.map A", 138},
      {"PRECIP_CONC 1 2", 50000},
      {"PARTITION 0.3", 60000},
      {"roughness Land", 0},
      {" ROUGHNESS Land", 0},
      {"", 0},
  };
  for (const auto& [line, id] : cases) EXPECT_EQ(mapping_card_id(line), id) << line;
  EXPECT_EQ(mapping_card_text(12), "WETLAND_PROPERTIES");
  EXPECT_EQ(mapping_card_text(139), "NUM_CONTAM");
  EXPECT_EQ(mapping_values_per_row(4), 7);
  EXPECT_EQ(mapping_values_per_row(29), 4);
}

TEST_F(MappingTable, LocatorMatchesDeclaredMapNamesExactly) {
  struct locator_case {
    const char* what;
    std::string text;
    bool found;
    std::string map_file;
    int count;  // of the NUM_IDS line after the card
  };
  const std::string tail = "NUM_IDS 3\n";
  // After a failed search the count tells how far the file was read. A 3 means that the card was
  // met and the NUM_IDS line comes next, though its map name matched no declaration. A 0 means
  // that no card was recognised and no count was left to read. Declared names keep their trailing
  // blanks, so "Land" with two blanks after it is another name than "Land".
  const std::vector<locator_case> cases = {
      {"plain", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP a.map Land\nROUGHNESS Land\n" + tail, true, "a.map", 3},
      {"quoted names", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP \"my maps/a b.map\" \"Land use\"\nROUGHNESS \"Land use\"\n" + tail,
       true, "my maps/a b.map", 3},
      {"later declaration wins",
       "TORVA_INDEX_MAP_TABLES\nINDEX_MAP a.map Land\nINDEX_MAP b.map Land\nROUGHNESS Land\n" + tail, true, "b.map", 3},
      {"first card is read", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP a.map Land\nROUGHNESS Land\nNUM_IDS 5\nROUGHNESS Land\n" + tail,
       true, "a.map", 5},
      {"trailing blanks differ", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP a.map Land  \nROUGHNESS Land\n" + tail, false, "", 3},
      {"blank line ends the block", "TORVA_INDEX_MAP_TABLES\n\nINDEX_MAP a.map Land\nROUGHNESS Land\n" + tail, false, "", 3},
      {"lower-case card", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP a.map Land\nroughness Land\n" + tail, false, "", 0},
      {"no header", "TORVA_INDEX_MAPS\nINDEX_MAP a.map Land\nROUGHNESS Land\n" + tail, false, "", 0},
      {"card without a map name", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP a.map Land\nROUGHNESS\n" + tail, false, "", 3},
  };
  for (const locator_case& c : cases) {
    const std::string name = file("loc.cmt", c.text);
    // The search and the count read on from where the file stands, so each case opens it anew.
    mapping_file f;
    ASSERT_TRUE(open_mapping_file(f, name));
    // The failing cases expect an empty name, so the search has to clear what the caller left in
    // the string.
    std::string map_file = "stale";
    EXPECT_EQ(find_table_index_map(f, mapping_card_roughness, map_file), c.found) << c.what;
    EXPECT_EQ(map_file, c.map_file) << c.what;
    EXPECT_EQ(read_num_ids(f), c.count) << c.what;
  }
}

TEST_F(MappingTable, TimeSeriesIndexAndContaminantCardsAreFoundOrNotByTheirReaders) {
  const std::string name = file("loc.cmt", "TORVA_INDEX_MAP_TABLES\nROUGHNESS Land\n");
  // Neither card is in the file and the locator still returns true: for these two ids its result
  // says nothing about whether the table is there.
  for (int card : {15, 11}) {
    mapping_file f;
    ASSERT_TRUE(open_mapping_file(f, name));
    std::string map_file;
    EXPECT_TRUE(find_table_index_map(f, card, map_file));
  }
}

// ---- Row reader ----

TEST_F(MappingTable, RowReaderTakesTheIdFromSixColumnsAndValuesFromColumn87) {
  // Six columns of id and eighty of text put the first value in column 87. The first row is
  // written out by hand to set its id at the right end of the six columns and to part two of its
  // values with a tab.
  const std::string name = file("rows.txt", "    12" + std::string(80, 'x') + "  1.5\t3 4e1 5 6 7\n" +
                                                row(3, "1 2 3") + "  ab  " + std::string(80, ' ') + "1\n" +
                                                row(4, "1.5,2.0 3") + row(5, "1 0.5x 3") + "  6x  " +
                                                std::string(80, ' ') + "1\n");
  // Each call below takes the next line of this one file, so the calls have to stay in the order
  // of the rows.
  mapping_file f;
  ASSERT_TRUE(open_mapping_file(f, name));
  std::array<double, 7> v{};
  int id = 0;
  // Six values are asked for and the array has seven places, so the last keeps its 0. The word 4e1
  // is read as 40.
  EXPECT_TRUE(read_table_row(f, id, 6, v));
  EXPECT_EQ(id, 12);
  EXPECT_EQ(v, (std::array<double, 7>{1.5, 3, 40, 5, 6, 7, 0}));

  // The fourth of seven values is missing: result 0, values 4 to 7 stay 0.
  v.fill(0.0);
  table_row_read got;
  EXPECT_FALSE(read_table_row(f, id, 7, v, &got));
  EXPECT_EQ(id, 3);
  EXPECT_EQ(got.values_read, 3);
  EXPECT_EQ(v, (std::array<double, 7>{1, 2, 3, 0, 0, 0, 0}));

  // The id columns hold "ab". The line counts as read and the id does not, which tells a bad row
  // from the end of the file, where line_read is false too.
  EXPECT_FALSE(read_table_row(f, id, 1, v, &got));
  EXPECT_TRUE(got.line_read);
  EXPECT_FALSE(got.id_read);

  // A value is a whole word: a comma does not separate values, so "1.5,2.0"
  // is one word and no number; text after a number is refused too.
  EXPECT_FALSE(read_table_row(f, id, 2, v, &got));
  EXPECT_EQ(got.values_read, 0);
  EXPECT_EQ(got.refused, "1.5,2.0");
  EXPECT_FALSE(read_table_row(f, id, 3, v, &got));
  EXPECT_EQ(got.values_read, 1);
  EXPECT_EQ(got.refused, "0.5x");
  // So is an id with text after it inside its six columns.
  EXPECT_FALSE(read_table_row(f, id, 1, v, &got));
  EXPECT_TRUE(got.line_read);
  EXPECT_FALSE(got.id_read);
  // All the rows are used up by now, so this call meets the end of the file.
  EXPECT_FALSE(read_table_row(f, id, 1, v, &got));
  EXPECT_FALSE(got.line_read);
}

// ---- Checklist ----

TEST_F(MappingTable, ChecklistPrintsEveryTableInOrderWithDots) {
  set_input_prefix(mapping_data);
  // The place in this list gives the flag's index: entry i belongs to presence[i + 1], and
  // presence[0] belongs to no table. These numbers are not the card ids: Groundwater Boundary is
  // 16 here and 18 as a card.
  const std::vector<std::pair<std::string, char>> expected = {
      {"Roughness", 'Y'},
      {"Interception", 'N'},  // its index map file does not exist
      {"Retention", 'N'},     // its map name is not declared
      {"G&A Infiltration", 'Y'},
      {"G&A Soil Moisture", 'N'},
      {"Richards Havercamp", 'N'},
      {"Richards Brooks", 'Y'},
      {"Evapotranspiration", 'N'},
      {"Sediments", 'Y'},
      {"Sediment Erosion Properties", 'Y'},
      {"Contaminants", 'N'},
      {"Wetlands", 'Y'},
      {"Overland Boundary", 'Y'},
      {"Groundwater Wells", 'N'},
      {"Groundwater", 'N'},  // GROUNDWATER_BOUNDARY is not a GROUNDWATER card
      {"Groundwater Boundary", 'Y'},
      {"Area Reduction", 'N'},
      {"VOK Nitrogen", 'Y'},
      {"VOK Phosphorus", 'N'},  // written in lower case
      {"VOK Other", 'N'},
      {"VOK Carbon", 'N'},
      {"VOK Dispersion", 'N'},
      {"VOK Soil Carbon", 'N'},
      {"VOK Soil Nitrogen", 'N'},
      {"VOK Soil Phosphorus", 'N'},
      {"VOK Groundwater Nitrogen", 'N'},
      {"VOK Groundwater Phosphorus", 'N'},
      {"VOK Groundwater Other", 'N'},
      {"VOK Soil Km", 'N'},
      {"VOK Soil Koc", 'Y'},
  };
  std::string want = "\nChecking 2D grid mapping tables...\n";
  // Dots fill the label up to 35 characters, so the flags stand in one column. "Roughness" has 9
  // letters and takes 26 dots.
  for (const auto& [label, flag] : expected)
    want += "  " + label + std::string(35 - label.size(), '.') + flag + "\n";

  std::array<int, 31> presence{};
  stdout_capture cap;
  check_mapping_tables("checklist.cmt", presence);
  std::string out = cap.finish();
  // The missing index map is reported by the file naming step; the checklist itself follows.
  const std::string naming = "Error getting new filename from missing.idx\n  looked for it in: ";
  ASSERT_NE(out.find(naming), std::string::npos);
  // Cuts the naming message out of the text, up to and including the end of its line, because the
  // path in it depends on where the tests run. The message has a line break of its own, so the
  // search for its end starts behind the part that is already known.
  out.erase(out.find(naming), out.find('\n', out.find(naming) + naming.size()) + 1 - out.find(naming));
  EXPECT_EQ(out, want);
  EXPECT_NE(want.find("  Roughness..........................Y\n"), std::string::npos);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(presence[i + 1], expected[i].second == 'Y' ? 1 : 0) << expected[i].first;
  // A table that is absent, or whose index map cannot be found, only prints N; the checklist does
  // not stop the run for it.
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(MappingTable, ChecklistCountsOfSedimentsAndContaminants) {
  struct count_case {
    std::string tables;
    int sediments, contaminants;
  };
  // The flag is 0 or 1 and never the count: three sediments still give 1. The two tables differ
  // when the line after the card is no count line: sediments are then marked absent and
  // contaminants present.
  const std::vector<count_case> cases = {
      {"SEDIMENTS\nNUM_SED 0\nCONTAMINANT_TRANSPORT\nNUM_CONTAM 0\n", 0, 0},
      {"SEDIMENTS\nNUM_SED 3\nCONTAMINANT_TRANSPORT\nNUM_CONTAM 2\n", 1, 1},
      {"SEDIMENTS\nnot a count line\nCONTAMINANT_TRANSPORT\nnot a count line\n", 0, 1},
      // A count that is no whole number leaves the table to its reader, which refuses it.
      {"SEDIMENTS\nNUM_SED 2x\nCONTAMINANT_TRANSPORT\nNUM_CONTAM 1.5\n", 1, 1},
      {"ROUGHNESS Land\n", 0, 0},
  };
  for (const count_case& c : cases) {
    const std::string name = file("counts.cmt", "TORVA_INDEX_MAP_TABLES\n" + c.tables);
    std::array<int, 31> presence{};
    stdout_capture cap;
    check_mapping_tables(name, presence);
    cap.finish();
    EXPECT_EQ(presence[checklist_sediments], c.sediments) << c.tables;
    EXPECT_EQ(presence[checklist_contaminants], c.contaminants) << c.tables;
  }
}

// A table given twice would be read from its first card alone: the file is
// refused naming both lines, before the checklist.
TEST_F(MappingTable, ChecklistRefusesATableGivenTwice) {
  const std::string name = file("twice.cmt", "TORVA_INDEX_MAP_TABLES\nROUGHNESS Land\nNUM_IDS 1\n" + column_header +
                                                 row(1, "0.1") + "ROUGHNESS Land\nNUM_IDS 1\n" + column_header +
                                                 row(1, "0.2"));
  std::array<int, 31> presence{};
  error_record.clear();
  stdout_capture cap;
  check_mapping_tables(name, presence);
  const std::string out = cap.finish();
  EXPECT_NE(out.find("Error: mapping table file " + name +
                     ", line 6: a second ROUGHNESS table (the first begins on line 2); each table stands once in the "
                     "file.\n"),
            std::string::npos)
      << out;
  // The refusal comes before the checklist, so neither its heading nor a flag is set, although the
  // first ROUGHNESS table is complete.
  EXPECT_EQ(out.find("Checking 2D grid"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
  for (int flag : presence) EXPECT_EQ(flag, 0);
}

TEST_F(MappingTable, ChecklistOfAMissingFileReportsCode64AndSetsNoFlag) {
  std::array<int, 31> presence{};
  stdout_capture cap;
  check_mapping_tables((dir / "absent.cmt").string(), presence);
  const std::string out = cap.finish();
  EXPECT_NE(out.find("Unable to open Mapping Table file: " + (dir / "absent.cmt").string() + "\n"), std::string::npos);
  EXPECT_EQ(out.find("Checking 2D grid"), std::string::npos);
  // A missing mapping table file sets the stop mark, while a table missing from an existing file
  // does not.
  EXPECT_EQ(error_record.stop, 1);
  for (int flag : presence) EXPECT_EQ(flag, 0);
}

// ---- Assignment through the index map ----

TEST_F(MappingTable, TableValuesLandAtTheMaskCellNumbers) {
  // Cell numbers given out of row order: values follow the mask's numbers.
  run_grid g(run_grid::numbered{}, {{3, 0, 1}, {2, 4, 0}});
  file("ids.map", map_header(2, 3) + "7 99 3\n4 7 -4\n");  // inactive cells may hold anything
  const std::string name = table_file("ROUGHNESS Land\nNUM_IDS 3\n" + column_header + row(3, "0.05") + row(7, "0.1") +
                                      row(4, "0.2"));
  // Four cells need five entries. Entry 0 belongs to no cell and keeps its -1 through a successful
  // read.
  std::vector<double> n = g.cell_array();
  stdout_capture cap;
  EXPECT_TRUE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_roughness, table_outputs{std::span<double>(n)}));
  const std::string out = cap.finish();
  // cell 1 has id 3, cell 2 id 4, cells 3 and 4 id 7.
  EXPECT_EQ(n, (std::vector<double>{-1.0, 0.05, 0.2, 0.1, 0.1}));
  // Id 7 stands at cells 3 and 4, hence the 2. The rows come in the order 3, 7, 4, which plays no
  // part, because a cell finds its row by the id.
  EXPECT_NE(out.find("In map " + (dir / "ids.map").string() + " category 7 has 2 values\n"), std::string::npos);
  EXPECT_NE(out.find("category 3 has 1 values\n"), std::string::npos);
  EXPECT_NE(out.find("category 4 has 1 values\n"), std::string::npos);
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(MappingTable, AnIdWithoutItsRowIsRefusedNamingTheCellAndTheTable) {
  // Id 5 lies within the table's ids (3 to 7) but has no row: the cell
  // would take 0 for its roughness.
  run_grid g(run_grid::numbered{}, {{3, 0, 1}, {2, 4, 0}});
  // NUM_IDS counts rows and does not limit the ids: three rows carry the ids 3, 7 and 4. An id
  // such as 5 can therefore lie below the highest one and still have no row. The message gives the
  // place in the grid, row 2 and column 1, and not the cell number 2.
  file("ids.map", map_header(2, 3) + "7 99 3\n5 7 -4\n");
  const std::string name = table_file("ROUGHNESS Land\nNUM_IDS 3\n" + column_header + row(3, "0.05") + row(7, "0.1") +
                                      row(4, "0.2"));
  std::vector<double> n = g.cell_array();
  stdout_capture cap;
  EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_roughness, table_outputs{std::span<double>(n)}));
  const std::string out = cap.finish();
  EXPECT_NE(out.find("Error: index map " + (dir / "ids.map").string() + ", row 2, column 1: the cell holds id 5, but "
                     "table ROUGHNESS of the mapping table file " + name + " has no row with id 5.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(MappingTable, LaterRowOfAnIdWinsAndAnAbsentOutputIsLeftAlone) {
  run_grid g({"11", "11"});
  file("ids.map", map_header(2, 2) + "4 4\n1 4\n");
  // NUM_IDS is 3 because the repeated id 4 counts as a row each time. Cells 1, 2 and 4 hold id 4
  // and take 3.0 and 0.3 from its second row; cell 3 takes 2.0 and 0.2 from the row of id 1.
  const std::string name = table_file("INTERCEPTION Land\nNUM_IDS 3\n" + column_header + row(4, "1.0 0.1") +
                                      row(1, "2.0 0.2") + row(4, "3.0 0.3"));
  std::vector<double> capacity = g.cell_array();
  std::vector<double> coeff = g.cell_array();
  stdout_capture cap;
  EXPECT_TRUE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_interception, table_outputs{std::span<double>(capacity)}));
  // Outputs go by position: the first span takes the first value column and the second span the
  // second. An empty span skips its column, so this call fills coeff alone.
  EXPECT_TRUE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_interception,
                                 table_outputs{std::span<double>(), std::span<double>(coeff)}));
  cap.finish();
  EXPECT_EQ(capacity, (std::vector<double>{-1.0, 3.0, 3.0, 2.0, 3.0}));
  EXPECT_EQ(coeff, (std::vector<double>{-1.0, 0.3, 0.3, 0.2, 0.3}));
  // The map header of the index map read last is the run's.
  EXPECT_EQ(g.ms->map_header.rows, 2);
  EXPECT_EQ(g.ms->map_header.north, 100.0);
}

TEST_F(MappingTable, PrecipConcLineGoesToTheConcentrationOutput) {
  run_grid g({"11"});
  file("ids.map", map_header(1, 2) + "1 2\n");
  const std::string rows = column_header + row(1, "1 2 3 4") + row(2, "5 6 7 8");
  const std::string with = table_file("VOK_N Land\nNUM_IDS 2\nPRECIP_CONC 0.1 0.2 0.3 0.4\n" + rows);
  std::vector<double> c1 = g.cell_array(), c4 = g.cell_array();
  std::vector<double> conc(6, -1.0);
  stdout_capture cap;
  // The 4 is the number of constituents. Concentrations count from 1, so entries 1 to 4 are
  // filled, while entries 0 and 5 keep their -1. The two empty spans skip columns 2 and 3, so c4
  // gets the fourth value of each row.
  EXPECT_TRUE(read_mapping_table(view_of_input(*g.ms), with, mapping_card_vok_n,
                                 table_outputs{std::span<double>(c1), {}, {}, std::span<double>(c4)}, 4, conc));
  EXPECT_EQ(conc, (std::vector<double>{-1.0, 0.1, 0.2, 0.3, 0.4, -1.0}));
  EXPECT_EQ(c1, (std::vector<double>{-1.0, 1.0, 5.0}));
  EXPECT_EQ(c4, (std::vector<double>{-1.0, 4.0, 8.0}));

  // Without the line, the line after the count is the column header.
  const std::string without = table_file("VOK_N Land\nNUM_IDS 2\n" + rows);
  std::vector<double> untouched(6, -1.0);
  // The mark is put back first, or the values from the read before would satisfy the comparison
  // below.
  c1 = g.cell_array();
  EXPECT_TRUE(read_mapping_table(view_of_input(*g.ms), without, mapping_card_vok_n, table_outputs{std::span<double>(c1)}, 4, untouched));
  cap.finish();
  EXPECT_EQ(untouched, std::vector<double>(6, -1.0));
  EXPECT_EQ(c1, (std::vector<double>{-1.0, 1.0, 5.0}));
}

// The PRECIP_CONC line holds one concentration per constituent and nothing
// more, and a count or PRECIP_CONC line given again where the column header
// belongs is refused: each names the file and line, and nothing is assigned.
TEST_F(MappingTable, PrecipConcAndCountLinesAreReadWholeAndOnce) {
  run_grid g({"11"});
  file("ids.map", map_header(1, 2) + "1 2\n");
  const std::string rows = column_header + row(1, "1 2 3 4") + row(2, "5 6 7 8");
  // In the third case a stray blank splits 0.4 into 0 and .4. The first four words are still good
  // numbers, so only the look at what follows them keeps 0 from being taken as the fourth
  // concentration.
  const struct {
    std::string lines;  // after the count line
    std::string message;
  } cases[] = {
      {"PRECIP_CONC 0.1 0.2 0.3\n", "line 5: PRECIP_CONC holds 3 of its 4 concentrations (one per constituent)"},
      {"PRECIP_CONC 0.1 0.2 0.3 0.4 junk\n",
       "line 5: PRECIP_CONC holds more than its 4 concentrations: \"junk\" follows them"},
      {"PRECIP_CONC 0.1 0.2 0.3 0 .4\n", "line 5: PRECIP_CONC holds more than its 4 concentrations: \".4\" follows them"},
      {"PRECIP_CONC 0.1 0.2 0.3 0.4\nPRECIP_CONC 1 2 3 4\n",
       "line 6: \"PRECIP_CONC\" stands where the table's column header belongs; its count lines and its PRECIP_CONC "
       "line stand once each, before the column header"},
      {"NUM_IDS 2\n", "line 5: \"NUM_IDS\" stands where the table's column header belongs; its count lines and its "
                      "PRECIP_CONC line stand once each, before the column header"},
  };
  for (const auto& c : cases) {
    const std::string name = table_file("VOK_N Land\nNUM_IDS 2\n" + c.lines + rows);
    std::vector<double> c1 = g.cell_array();
    std::vector<double> conc(6, -1.0);
    stdout_capture cap;
    EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_vok_n, table_outputs{std::span<double>(c1)},
                                    4, conc));
    const std::string out = cap.finish();
    // Both rows after the faulty line are good, so a reader that went on past the fault would have
    // filled c1 with 1 and 5.
    EXPECT_EQ(c1, g.cell_array()) << c.lines;
    EXPECT_NE(out.find("Error: mapping table file " + name + ", " + c.message + ".\n"), std::string::npos) << out;
  }
  // Without constituents asked for, a NUM_IDS line given twice is refused too.
  const std::string twice = table_file("ROUGHNESS Land\nNUM_IDS 2\nNUM_IDS 3\n" + column_header + row(1, "0.1") +
                                       row(2, "0.2"));
  std::vector<double> n = g.cell_array();
  stdout_capture cap;
  EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), twice, mapping_card_roughness, table_outputs{std::span<double>(n)}));
  EXPECT_NE(cap.finish().find(", line 5: \"NUM_IDS\" stands where the table's column header belongs"), std::string::npos);
  EXPECT_EQ(n, g.cell_array());
}

// A value left out of a row is no 0: the row is refused, and so is text
// after the row's values; nothing is assigned.
TEST_F(MappingTable, RowsShortOfValuesOrWithTextAfterThemAreRefused) {
  run_grid g({"1"});
  file("ids.map", map_header(1, 1) + "1\n");
  const struct {
    std::string row;
    std::string message;
  } cases[] = {
      {row(1, "2"), "line 6: the row of id 1 in table OVERLAND_BOUNDARY holds 1 of its 2 values"},
      {row(1, "2 0.5 junk"), "line 6: the row of id 1 in table OVERLAND_BOUNDARY holds more than its 2 values "
                             "(from column 87 on): \"junk\" follows them"},
  };
  for (const auto& c : cases) {
    const std::string name = table_file("OVERLAND_BOUNDARY Land\nNUM_IDS 1\n" + column_header + c.row);
    std::vector<double> type = g.cell_array(), value = g.cell_array();
    stdout_capture cap;
    EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_overland_boundary,
                                    table_outputs{std::span<double>(type), std::span<double>(value)}));
    const std::string out = cap.finish();
    // The first value, 2, can be read in both cases. A reader that stored values while it was
    // still checking the row would have changed type already.
    EXPECT_EQ(type, g.cell_array());
    EXPECT_NE(out.find("Error: mapping table file " + name + ", " + c.message), std::string::npos) << out;
  }
}

// Every refused table: what it prints, and that nothing was assigned.
TEST_F(MappingTable, RefusedTablesAndIndexMaps) {
  struct refusal {
    const char* what;
    std::string tables;  // after the header and the declaration of ids.map as Land
    std::string map;     // the text of ids.map; empty: no such file
    // Each of these must occur somewhere in the output; their order is not checked.
    std::vector<std::string> messages;
  };
  // A good table with the ids 1 and 2, used by the cases in which the index map is refused.
  const std::string one_row = "ROUGHNESS Land\nNUM_IDS 2\n" + column_header + row(1, "0.1") + row(2, "0.2");
  const std::string good_map = map_header(2, 2) + "1 2\n2 1\n";
  const std::string map_name = (dir / "ids.map").string();
  // In "no table" the count is given as 0 although the file says NUM_IDS 1, because that line
  // belongs to RETENTION. Ids begin at 1, so an active cell with 0 or -2 is refused, and id 3 lies
  // above a table that ends at 2. Where the map's size is wrong, a message of its own tells apart
  // rows, columns and both together.
  const std::vector<refusal> cases = {
      {"count 0", "ROUGHNESS Land\nNUM_IDS 0\n" + column_header, good_map,
       {"Problem reading mapping table file -- no entries found in table ROUGHNESS (NUM_IDS is 0)\n"}},
      {"no table", "RETENTION Land\nNUM_IDS 1\n", good_map,
       {"no entries found in table ROUGHNESS (NUM_IDS is 0)\n", "has no ROUGHNESS table"}},
      {"undeclared map", "ROUGHNESS Forest\nNUM_IDS 2\n", good_map,
       {"no entries found in table ROUGHNESS", "names the index map \"Forest\", which no INDEX_MAP line"}},
      {"id above the table", one_row, map_header(2, 2) + "1 2\n2 3\n",
       {"Index ID exceeds table limit, file: " + map_name + " [row 2:col 2]\n"}},
      {"active cell with id 0", one_row, map_header(2, 2) + "1 2\n0 1\n",
       {"Error: index map " + map_name + ", row 2, column 1: the active cell holds id 0"}},
      {"negative id", one_row, map_header(2, 2) + "1 -2\n2 1\n",
       {"Error: index map " + map_name + ", row 1, column 2: the active cell holds id -2"}},
      {"rows and columns", one_row, map_header(3, 3) + "1 1 1\n1 1 1\n1 1 1\n",
       {"Incorrect number of rows and columns in map: " + map_name + "\n"}},
      {"rows", one_row, map_header(3, 2) + "1 1\n1 1\n1 1\n", {"Incorrect number of rows in map: " + map_name + "\n"}},
      {"columns", one_row, map_header(2, 1) + "1\n1\n", {"Incorrect number of columns in map: " + map_name + "\n"}},
      {"map ends early", one_row, map_header(2, 2) + "1 2\n2\n", {"Unexpected end of file in file: " + map_name + "\n"}},
      {"no index map file", one_row, "", {"Unable to open index file " + map_name + "\n"}},
      {"row id 0", "ROUGHNESS Land\nNUM_IDS 2\n" + column_header + row(1, "0.1") + row(0, "0.2"), good_map,
       {", line 7, columns 1 to 6: row 2 of table ROUGHNESS needs an id from 1 to"}},
      {"row without id", "ROUGHNESS Land\nNUM_IDS 1\n" + column_header + "      " + std::string(80, ' ') + "0.1\n",
       good_map, {", line 6, columns 1 to 6: row 1 of table ROUGHNESS"}},
      {"table ends early", "ROUGHNESS Land\nNUM_IDS 3\n" + column_header + row(1, "0.1") + row(2, "0.2"), good_map,
       {"ends after 2 of the 3 rows of table ROUGHNESS.\n"}},
      // Values read whole: the count, the ids and the row values.
      {"count with a letter", "ROUGHNESS Land\nNUM_IDS 2x\n" + column_header + row(1, "0.1") + row(2, "0.2"),
       good_map, {", line 4: NUM_IDS \"2x\" is not a whole number.\n"}},
      {"count not whole", "ROUGHNESS Land\nNUM_IDS 2.0\n" + column_header + row(1, "0.1") + row(2, "0.2"),
       good_map, {", line 4: NUM_IDS \"2.0\" is not a whole number.\n"}},
      {"count and more", "ROUGHNESS Land\nNUM_IDS 2 3\n" + column_header + row(1, "0.1") + row(2, "0.2"),
       good_map, {", line 4: NUM_IDS \"3\" follows the count.\n"}},
      {"value with a letter", "ROUGHNESS Land\nNUM_IDS 2\n" + column_header + row(1, "0.1") + row(2, "0.2x"),
       good_map, {", line 7: value 1 of the row of id 2 in table ROUGHNESS, \"0.2x\", is not a number.\n"}},
      {"value with a decimal comma", "ROUGHNESS Land\nNUM_IDS 2\n" + column_header + row(1, "0,1") + row(2, "0.2"),
       good_map, {", line 6: value 1 of the row of id 1 in table ROUGHNESS, \"0,1\", is not a number.\n"}},
      {"value not finite", "ROUGHNESS Land\nNUM_IDS 2\n" + column_header + row(1, "inf") + row(2, "0.2"),
       good_map, {"\"inf\", is not a number.\n"}},
  };
  for (const refusal& c : cases) {
    // The map of the case before has to go, or the case without an index map file would find that
    // one and read it.
    std::filesystem::remove(dir / "ids.map");
    if (!c.map.empty()) file("ids.map", c.map);
    const std::string name = table_file(c.tables);
    run_grid g({"11", "11"});
    std::vector<double> n = g.cell_array();
    // Cleared in each round, because a stop mark left by the case before would satisfy the check
    // for 1 below.
    error_record.clear();
    stdout_capture cap;
    EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_roughness, table_outputs{std::span<double>(n)})) << c.what;
    const std::string out = cap.finish();
    for (const std::string& m : c.messages) EXPECT_NE(out.find(m), std::string::npos) << c.what << "\n" << out;
    EXPECT_EQ(error_record.stop, 1) << c.what;
    EXPECT_EQ(n, g.cell_array()) << c.what;
  }
}

TEST_F(MappingTable, MissingMappingTableFileIsCode64) {
  run_grid g({"1"});
  std::vector<double> n = g.cell_array();
  stdout_capture cap;
  EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), (dir / "none.cmt").string(), mapping_card_roughness,
                                  table_outputs{std::span<double>(n)}));
  EXPECT_NE(cap.finish().find("Unable to open Mapping Table file: " + (dir / "none.cmt").string()), std::string::npos);
  // A missing file gives the same message and stop mark here as it does in the checklist.
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(MappingTable, OutputTooShortForTheCellsIsRefused) {
  run_grid g({"11", "11"});
  file("ids.map", map_header(2, 2) + "1 1\n1 1\n");
  const std::string name = table_file("ROUGHNESS Land\nNUM_IDS 1\n" + column_header + row(1, "0.1"));
  std::vector<double> n(3, -1.0);  // cells 1 and 2 only
  stdout_capture cap;
  EXPECT_FALSE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_roughness, table_outputs{std::span<double>(n)}));
  EXPECT_NE(cap.finish().find("the per-cell array of value column 1 holds 3 entries; the watershed's cells need 5"),
            std::string::npos);
  // Cells 1 and 2 would have fitted into the array, yet they keep their mark: the length is
  // checked before the first value is stored.
  EXPECT_EQ(n, std::vector<double>(3, -1.0));
}

TEST_F(MappingTable, CarriageReturnLineEndsReadLikeNewlines) {
  run_grid g({"1"});
  file("ids.map", map_header(1, 1) + "1\n");
  // The carriage return stands directly after the map name and after the count. Names are compared
  // exactly, so if it were kept, "Land" would match no declaration, and "1" with a character
  // behind it would be no whole number.
  const std::string name = table_file("RETENTION Land\r\nNUM_IDS 1\r\n" + column_header + row(1, "2.5"));
  std::vector<double> depth = g.cell_array();
  stdout_capture cap;
  EXPECT_TRUE(read_mapping_table(view_of_input(*g.ms), name, mapping_card_retention, table_outputs{std::span<double>(depth)}));
  cap.finish();
  EXPECT_EQ(depth[1], 2.5);
}

}  // namespace
