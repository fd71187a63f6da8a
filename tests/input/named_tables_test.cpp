// Tables of the mapping table file with layouts of their own: wetlands, the
// time-series index, wells, sediments and soil erosion, the contaminant
// block and the Richards soil map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/mapping_tables.h"
#include "input/time_series.h"
#include "base/alloc.h"
#include "base/cards.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/input_view_of.h"
#include "run/model_state.h"
#include "run/subsurface_setup_view_of.h"
#include "subsurface/soil_tables.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// The id fills columns 1 to 6 and the description columns 7 to 86, so the values start at column
// 87. An id of more than six digits would push the other fields to the right.
std::string row(int id, const std::string& values) { return format_text("%-6d%-80s%s\n", id, "row text", values.c_str()); }

// Stands between the NUM_ lines and the first row of a table. It takes one line of the file, which
// counts in the line numbers the error messages are checked for.
const std::string column_header = "ID    DESCRIPTION                          VALUES\n";

// An index map of the given rows (values separated by blanks).
std::string index_map(const std::vector<std::string>& rows) {
  // Only the first row is measured: a column starts at each non-blank that opens the row or
  // follows a blank, so "7 0 3" gives 3. The other rows must hold as many values, as nothing here
  // checks them.
  std::size_t cols = 0;
  for (std::size_t i = 0; i < rows[0].size(); ++i)
    if (rows[0][i] != ' ' && (i == 0 || rows[0][i - 1] == ' ')) ++cols;
  // The extent is the same 30 by 30 for maps of any size; only rows and cols follow the given
  // text.
  std::string text = format_text("north: 100\nsouth: 70\neast: 130\nwest: 100\nrows: %zu\ncols: %zu\n", rows.size(), cols);
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

// Each test gets a fixture object of its own, hence a new directory and a new model state. The
// error record and the time-series list live outside that object, so they are cleared both before
// and after a test to keep one test from showing up in the next.
class SpecialTables : public ::testing::Test {
 protected:
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();
  int cells = 0;

  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
    free_time_series_list();
  }
  void TearDown() override {
    error_record.clear();
    free_time_series_list();
  }
  // The mask: one string per row, '1' active (numbered in row order), '0' outside.
  void grid(const std::vector<std::string>& active) {
    // Rows, columns and cell numbers count from 1, so the mask has one extra row and column.
    // {"111", "110"} numbers the first row 1 to 3 and the second 4 and 5. Cells outside are not
    // written here and rely on new_2d_int to hand out zeros. A test may call this again to replace
    // the mask.
    ms->rows = static_cast<int>(active.size());
    ms->cols = static_cast<int>(active[0].size());
    ms->mask = new_2d_int(ms->rows + 1, ms->cols + 1);
    cells = 0;
    for (int r = 1; r <= ms->rows; ++r)
      for (int c = 1; c <= ms->cols; ++c)
        if (active[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] == '1')
          ms->mask[static_cast<std::size_t>(r)][c] = ++cells;
    ms->num_cells = cells;
  }
  // Returns the full path as text, because the readers take file names as strings. A test can
  // write the same name again and go on using the path it already holds.
  std::string file(const std::string& name, const std::string& text) {
    write_file(dir / name, text);
    return (dir / name).string();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // A mapping table file declaring ids.map as "Land" (and soil.map as "Soils").
  std::string tables(const std::string& body) {
    return file("tables.cmt", "TORVA_INDEX_MAP_TABLES\nINDEX_MAP " + path("ids.map") + " Land\nINDEX_MAP " +
                                  path("soil.map") + " \"Soils\"\n" + body);
  }
};

// ---- Wetlands ----

TEST_F(SpecialTables, WetlandsAreNumberedByFirstAppearance) {
  // The active cells 1 to 5 carry the ids 7, 0, 3, 7, 7. The 9 has no row in the table and would
  // break the id count if the reader looked at inactive cells.
  grid({"111", "110"});
  file("ids.map", index_map({"7 0 3", "7 7 9"}));  // 9 stands on the inactive cell
  // The rows stand in the order 3, 7, while the map meets 7 first, so a reader numbering by table
  // order would fail. The expected records show the scaling: depths are divided by 1000 (2000
  // becomes 2.0), the two k values by 86400 (172800 becomes 2.0), and the sixth value stays as it
  // is.
  const std::string name = tables("WETLAND_PROPERTIES Land\nNUM_IDS 2\n" + column_header +
                                  row(3, "1000 2000 86400 4000 172800 0.05 7000") + row(7, "10 20 864 40 8640 0.1 70"));
  // Marks the index as loaded beforehand. Otherwise the first table read of a run also looks for
  // TIME_SERIES_INDEX, as the once-per-run test shows, and this file has no such table.
  ms->time_series_index_loaded = 1;
  int count = 0;
  array1d<wetland_props> records;
  array1d<int> numbers;
  alloc_1d_int(numbers, cells, "wetland_mask");
  stdout_capture cap;
  EXPECT_TRUE(read_wetland_table(view_of_input(*ms), name, count, records, numbers));
  const std::string out = cap.finish();
  EXPECT_EQ(count, 2);
  ASSERT_EQ(records.size(), 8u);  // records 0..7, the largest id of the map
  // Id 7 comes first: wetland 1; id 3 is wetland 2.
  EXPECT_DOUBLE_EQ(records[1].depth_1, 0.01);
  EXPECT_DOUBLE_EQ(records[1].kw, 0.01);
  EXPECT_DOUBLE_EQ(records[1].nw, 0.1);
  EXPECT_DOUBLE_EQ(records[2].dw, 2.0);
  EXPECT_DOUBLE_EQ(records[2].kw, 1.0);
  EXPECT_DOUBLE_EQ(records[2].ds, 4.0);
  EXPECT_DOUBLE_EQ(records[2].ks, 2.0);
  EXPECT_DOUBLE_EQ(records[2].spare, 0.0);
  EXPECT_DOUBLE_EQ(records[2].depth_7, 7.0);
  // Element 0 only fills the place before cell 1. Cell 2 has id 0, which means no wetland, so it
  // gets neither a number nor a share in the count of 2.
  const std::vector<int> want = {0, 1, 0, 2, 1, 1};
  for (int cell = 1; cell <= cells; ++cell) EXPECT_EQ(numbers[static_cast<std::size_t>(cell)], want[static_cast<std::size_t>(cell)]) << cell;
  // Counts active cells, not map entries of any other kind: id 7 stands on cells 1, 4 and 5.
  EXPECT_NE(out.find("category 7 has 3 values\n"), std::string::npos);
  EXPECT_NE(out.find("Simulating wetlands\n"), std::string::npos);
}

TEST_F(SpecialTables, WetlandIdCountsAndLimits) {
  struct wetland_case {
    const char* what;
    std::vector<std::string> map;
    std::vector<int> ids;
    std::string message;
  };
  // Each map isolates one check. With 1, 2, 301 against three rows the counts agree, so only the
  // limit of 300 can fail. With 1, 2, 5 against rows 1, 2, 3 the counts agree as well, and the
  // failure comes from id 5 lying above the table's largest id.
  const std::vector<wetland_case> cases = {
      {"fewer ids in the map", {"1 2", "2 1"}, {1, 2, 3},
       "There is a problem with the wetlands index map.  It contains\n2 ID's, while the mapping table file contains 3 "
       "ID's.\nThe index map and mapping table file must have the same number\nof ID's. \n"},
      {"id above 300", {"1 2", "301 1"}, {1, 2, 301}, "is over 300!  This is highly unusual."},
      // Both faults: the limit is tested before the ids are numbered.
      {"above 300 and a count mismatch", {"1 301", "1 1"}, {1, 2, 301}, "is over 300!"},
      {"map id above the table", {"1 2", "5 1"}, {1, 2, 3}, "Index ID exceeds table limit, file: "},
  };
  for (const wetland_case& c : cases) {
    grid({"11", "11"});
    file("ids.map", index_map(c.map));
    std::string body = "WETLAND_PROPERTIES Land\nNUM_IDS " + std::to_string(c.ids.size()) + "\n" + column_header;
    for (int id : c.ids) body += row(id, "1 2 3 4 5 6 7");
    const std::string name = tables(body);
    // No reader would produce -5, so finding it again after the call proves that a refused table
    // leaves the caller's count alone.
    int count = -5;
    array1d<wetland_props> records;
    array1d<int> numbers;
    alloc_1d_int(numbers, cells, "wetland_mask");
    error_record.clear();
    stdout_capture cap;
    EXPECT_FALSE(read_wetland_table(view_of_input(*ms), name, count, records, numbers)) << c.what;
    const std::string out = cap.finish();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
    // The count message may appear for the first case only. In the third case the counts differ
    // too, so its absence there proves that the limit is tested first.
    EXPECT_EQ(out.find("There is a problem") != std::string::npos, std::string(c.what) == "fewer ids in the map") << c.what;
    EXPECT_EQ(count, -5) << c.what;
    EXPECT_FALSE(records) << c.what;
    EXPECT_EQ(error_record.stop, 1) << c.what;
  }
}

// The map holds ids 1, 2, 3 and NUM_IDS is 3, so the count check passes although id 1 has two rows
// and id 7 is not in the map. The reader then goes on with warnings: the last row of an id wins,
// and an id without a row keeps a record of zeros. The error record must stay clear.
TEST_F(SpecialTables, WetlandRowOfAnUnusedIdIsSkippedWithAWarning) {
  grid({"111"});
  file("ids.map", index_map({"1 2 3"}));
  const std::string name = tables("WETLAND_PROPERTIES Land\nNUM_IDS 3\n" + column_header + row(1, "1 1 1 1 1 1 1") +
                                  row(1, "2 2 2 2 2 2 2") + row(7, "9 9 9 9 9 9 9"));
  int count = 0;
  array1d<wetland_props> records;
  array1d<int> numbers;
  alloc_1d_int(numbers, cells, "wetland_mask");
  stdout_capture cap;
  EXPECT_TRUE(read_wetland_table(view_of_input(*ms), name, count, records, numbers));
  const std::string out = cap.finish();
  EXPECT_EQ(count, 3);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_DOUBLE_EQ(records[1].nw, 2.0);  // the later row of id 1
  EXPECT_DOUBLE_EQ(records[2].nw, 0.0);
  EXPECT_DOUBLE_EQ(records[3].nw, 0.0);
  EXPECT_NE(out.find("Warning: the row of id 7 in table WETLAND_PROPERTIES of " + name + " is skipped"), std::string::npos);
  EXPECT_NE(out.find("uses id 2, which table WETLAND_PROPERTIES has no row for"), std::string::npos);
  EXPECT_EQ(error_record.stop, 0);
}

// The file is readable but has another table in it. A table that is absent is reported in the same
// words as one with no rows, with NUM_IDS given as 0.
TEST_F(SpecialTables, MissingWetlandTableIsCode66) {
  grid({"1"});
  file("ids.map", index_map({"1"}));
  int count = 0;
  array1d<wetland_props> records;
  array1d<int> numbers;
  alloc_1d_int(numbers, cells, "wetland_mask");
  stdout_capture cap;
  EXPECT_FALSE(read_wetland_table(view_of_input(*ms), tables("ROUGHNESS Land\n"), count, records, numbers));
  EXPECT_NE(cap.finish().find("no entries found in table WETLAND_PROPERTIES (NUM_IDS is 0)"), std::string::npos);
}

// ---- Time-series index ----

TEST_F(SpecialTables, TimeSeriesIndexFindsSeriesByLeadingName) {
  // The order matters: "rainfall_gauge" is created before "rain", so a row naming "rain" meets the
  // longer name first. The second half of the test checks which of the two is taken.
  for (const char* n : {"rainfall_gauge", "rain", "inflow_a", "my series"}) new_time_series()->name = n;
  grid({"1"});
  // The name starts in column 7 and ends at the next blank, so the second row asks for "nothing"
  // and the rest of that line is ignored. A name with a blank in it needs quotes, as in "my
  // series".
  const std::string name = tables("TIME_SERIES_INDEX\nNUM_IDS 4\n" + column_header + "5     rain\n" +
                                  "6     nothing  in column 7 on\n" + "5     inflow\n" + "8     \"my series\"\n");
  stdout_capture cap;
  EXPECT_TRUE(read_time_series_index(view_of_input(*ms), name));
  const std::string out = cap.finish();
  EXPECT_EQ(out,
            "Adding table to list: rain... Success!\n"
            "Adding table to list: nothing... Failure, table not found.\n"
            "Adding table to list: inflow... Success!\n"
            "Adding table to list: my series... Success!\n");
  EXPECT_EQ(find_time_series_index(*ms, 5)->series->name, "inflow_a");  // the later row of id 5
  EXPECT_EQ(find_time_series_index(*ms, 8)->series->name, "my series");
  // An id whose series was not found still has an entry, with a null series, while an id without a
  // row gives no entry at all. Code that looks up a series has to test both pointers.
  ASSERT_NE(find_time_series_index(*ms, 6), nullptr);
  EXPECT_EQ(find_time_series_index(*ms, 6)->series, nullptr);
  EXPECT_EQ(find_time_series_index(*ms, 7), nullptr);

  // The first series whose name begins with the row's name.
  ms = init_model_state();
  grid({"1"});
  free_time_series_list();
  for (const char* n : {"rainfall_gauge", "rain"}) new_time_series()->name = n;
  // The returned path is not needed, since the table file has a fixed name in the test's directory
  // and the path held in name now leads to the new text.
  tables("TIME_SERIES_INDEX\nNUM_IDS 1\n" + column_header + "1     rain\n");
  stdout_capture again;
  read_time_series_index(view_of_input(*ms), name);
  again.finish();
  ASSERT_NE(find_time_series_index(*ms, 1), nullptr);
  ASSERT_NE(find_time_series_index(*ms, 1)->series, nullptr);
  EXPECT_EQ(find_time_series_index(*ms, 1)->series->name, "rainfall_gauge");
}

// Reading an ordinary table brings in the time-series index as a side effect. The same table is
// read twice here to show that the index is loaded by the first read and not added again by the
// second.
TEST_F(SpecialTables, TimeSeriesIndexLoadsOncePerRunWithTheFirstTable) {
  new_time_series()->name = "flow";
  grid({"1"});
  file("ids.map", index_map({"1"}));
  const std::string name = tables("TIME_SERIES_INDEX\nNUM_IDS 1\n" + column_header + "3     flow\n" +
                                  "ROUGHNESS Land\nNUM_IDS 1\n" + column_header + row(1, "0.1"));
  // Two elements for one id: the values are stored by id, so element 1 belongs to id 1 and element
  // 0 is spare.
  std::vector<double> n(2, 0.0);
  stdout_capture cap;
  EXPECT_TRUE(read_mapping_table(view_of_input(*ms), name, mapping_card_roughness, table_outputs{std::span<double>(n)}));
  EXPECT_TRUE(read_mapping_table(view_of_input(*ms), name, mapping_card_roughness, table_outputs{std::span<double>(n)}));
  const std::string out = cap.finish();
  EXPECT_EQ(ms->time_series_index.size(), 1u);
  // The first hit from the front and the last from the back are at the same place, so the line was
  // printed once over both reads.
  EXPECT_EQ(out.find("Adding table to list: flow... Success!\n"), out.rfind("Adding table to list"));
  EXPECT_EQ(n[1], 0.1);
}

TEST_F(SpecialTables, TimeSeriesIndexRowWithoutAnIdIsRefused) {
  grid({"1"});
  const std::string name = tables("TIME_SERIES_INDEX\nNUM_IDS 2\n" + column_header + "1     a\n" + "   0  b\n");
  stdout_capture cap;
  EXPECT_FALSE(read_time_series_index(view_of_input(*ms), name));
  EXPECT_NE(cap.finish().find("line 8, columns 1 to 6: row 2 of table TIME_SERIES_INDEX needs an id"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

// ---- Wells ----

TEST_F(SpecialTables, WellRowsGiveRateOrSeriesIndex) {
  // The first value of a row selects the meaning of the others. Flag 0 takes the second value as
  // the rate and leaves the index 0; flags 1 and 2 take it as a series index and leave the rate 0.
  // Flag and index are cut to whole numbers, so 2.7 becomes 2 and 3.9 becomes 3. Id 4 has two rows
  // and both are kept, in table order.
  table_rows rows;
  rows.values_per_row = 3;
  rows.ids = {4, 5, 4};
  rows.values = {0, 0.02, 9, 1, 4, 9, 2.7, 3.9, 0};
  const std::vector<well_entry> wells = well_table_entries(rows);
  ASSERT_EQ(wells.size(), 3u);
  EXPECT_EQ(wells[0].cell_or_id, 4);
  EXPECT_EQ(wells[0].series_flag, 0);
  EXPECT_DOUBLE_EQ(wells[0].rate, 0.02);
  EXPECT_EQ(wells[0].series_index, 0);
  EXPECT_EQ(wells[1].series_flag, 1);
  EXPECT_DOUBLE_EQ(wells[1].rate, 0.0);
  EXPECT_EQ(wells[1].series_index, 4);
  EXPECT_EQ(wells[2].series_flag, 2);
  EXPECT_EQ(wells[2].series_index, 3);
}

TEST_F(SpecialTables, WellTableAcceptsCellsWithoutAWell) {
  grid({"11"});
  // Cell 1 has id 0 and the table has no row for it. That is accepted, because a cell need not
  // have a well.
  file("ids.map", index_map({"0 4"}));
  ms->time_series_index_loaded = 1;
  stdout_capture cap;
  EXPECT_TRUE(read_well_table(*ms, view_of_input(*ms), tables("WELL_TABLE Land\nNUM_IDS 1\n" + column_header + row(4, "0 0.5 0"))));
  EXPECT_FALSE(read_well_table(*ms, view_of_input(*ms), tables("ROUGHNESS Land\n")));
  EXPECT_NE(cap.finish().find("no entries found in table WELL_TABLE"), std::string::npos);
}

// ---- Sediments and soil erosion ----

TEST_F(SpecialTables, SedimentClassesAreReadFromColumn41) {
  // The description fills 40 columns whatever it holds. The numbers in "Clay 1.0 2.0 3.0" would be
  // taken for the class values if the reader split the whole line at blanks. The first row also
  // has a comma after a value and a quoted file name with a blank.
  const std::string classes = "SEDIMENTS\nNUM_SED 2\nDESCRIPTION\n" + format_text("%-40s%s\n", "Sand", "2.65, 0.5 0.1 \"sand out.txt\"") +
                              format_text("%-40s%s\n", "Clay 1.0 2.0 3.0", "2.5 0.002 0.9 clay.txt");
  ov_sed sed;
  int count = -1;
  stdout_capture cap;
  read_sediment_table(tables(classes), count, sed);
  cap.finish();
  ASSERT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(sed.spec_grav[1], 2.65);
  EXPECT_DOUBLE_EQ(sed.part_diam[1], 0.5);
  EXPECT_DOUBLE_EQ(sed.f_bind[1], 0.1);
  EXPECT_EQ(sed.output_filename[1], "sand out.txt");
  EXPECT_DOUBLE_EQ(sed.spec_grav[2], 2.5);
  EXPECT_DOUBLE_EQ(sed.part_diam[2], 0.002);
  EXPECT_EQ(sed.output_filename[2], "clay.txt");
  EXPECT_EQ(error_record.stop, 0);

  // A count of 0, or no table: no classes.
  for (const std::string& body : {std::string("SEDIMENTS\nNUM_SED 0\n"), std::string("ROUGHNESS Land\n")}) {
    ov_sed none;
    // Set to -1 again before each read, so that the 0 checked below must have been written by the
    // reader and not left from an earlier round.
    count = -1;
    read_sediment_table(tables(body), count, none);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(none.spec_grav);
  }

  // A class row short of its values is refused naming the line.
  ov_sed short_row;
  // The row has two of its four values, so the third, f_bind, is the first one missing and the one
  // named in the message.
  stdout_capture refused;
  read_sediment_table(tables("SEDIMENTS\nNUM_SED 1\nDESCRIPTION\n" + format_text("%-40s%s\n", "Sand", "2.65 0.5")),
                      count, short_row);
  EXPECT_NE(refused.finish().find(", line 7: sediment class 1 of the SEDIMENTS table lacks its f_bind"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(SpecialTables, SoilErosionTableFillsCellsAndClassFractions) {
  // The active cells are (1,1), (1,2) and (2,2), numbered 1 to 3. The 9 of the map stands on the
  // inactive cell and needs no row.
  grid({"11", "01"});
  file("ids.map", index_map({"2 1", "9 2"}));
  // A row has eight soil values and then one fraction for each sediment class, so its length
  // depends on NUM_SED: ten values for two classes.
  const std::string name = tables("SOIL_EROSION_PROPS Land\nNUM_IDS 2\nNUM_SED 2\n" + column_header +
                                  row(1, "1 2 3 4 0.5 6 7 8 0.25 0.75") + row(2, "11 1.2 13 14 0.15 1.6 17 18 0.6 0.4"));
  ms->time_series_index_loaded = 1;
  ov_sed sed;
  // The caller allocates the arrays for the number of active cells before the read; the reader
  // then copies the row of each cell's id into them.
  for (array1d<double>* a : {&sed.tc_coeff, &sed.tc_exp, &sed.tc_crit, &sed.splash_K, &sed.detach_coef, &sed.detach_exp,
                             &sed.detach_crit, &sed.sed_K})
    alloc_1d_double(*a, cells, "erosion");
  // Indexed by cell, then class. Cell 2 has id 1, so its class 2 holds 0.75, the last value of
  // that row.
  sed.sed_fract = new_3d_double(cells, 2, 3);
  stdout_capture cap;
  EXPECT_TRUE(read_soil_erosion_table(view_of_input(*ms), name, sed, 2));
  cap.finish();
  // Cells 1 and 3 have id 2, cell 2 id 1.
  EXPECT_DOUBLE_EQ(sed.tc_coeff[1], 11.0);
  EXPECT_DOUBLE_EQ(sed.tc_coeff[2], 1.0);
  EXPECT_DOUBLE_EQ(sed.detach_crit[2], 7.0);
  EXPECT_DOUBLE_EQ(sed.sed_K[3], 18.0);
  EXPECT_DOUBLE_EQ(sed.sed_fract[1][1][1], 0.6);
  EXPECT_DOUBLE_EQ(sed.sed_fract[2][2][1], 0.75);
  EXPECT_DOUBLE_EQ(sed.sed_fract[3][2][1], 0.4);

  // The class count of the table must be the sediment table's.
  stdout_capture mismatch;
  // The same file is read again with a class count of 3 from the caller, so the refusal can only
  // come from comparing it with the table's NUM_SED of 2.
  EXPECT_FALSE(read_soil_erosion_table(view_of_input(*ms), name, sed, 3));
  EXPECT_NE(mismatch.finish().find("Error: The number of sediments specified in the SEDIMENTS table is 3 while the number "
                                   "of sediments \nspecified in the SED_EROS_PROPS table is 2. The values must match.\n"),
            std::string::npos);
}

// ---- Contaminants ----

TEST_F(SpecialTables, QuotedFieldsAreTakenInTurn) {
  // Each call drops the text before the first quote, hands over the field with its quotes on, and
  // cuts the text forward to the next opening quote. After the last field the unquoted tail goes
  // too, which leaves the text empty.
  std::string text = "junk \"first field\" mid \"Land use\" x \"out.txt\" tail";
  std::string field;
  take_quoted_field(text, field);
  EXPECT_EQ(field, "\"first field\"");
  EXPECT_EQ(text, "\"Land use\" x \"out.txt\" tail");
  take_quoted_field(text, field);
  EXPECT_EQ(field, "\"Land use\"");
  take_quoted_field(text, field);
  EXPECT_EQ(field, "\"out.txt\"");
  EXPECT_EQ(text, "");
  // With no field left the result is an empty string and not the field of the previous call, so a
  // caller can tell that a name is missing.
  take_quoted_field(text, field);
  EXPECT_EQ(field, "");
  // Takes out every quote, also one inside the text, and not just the outer pair.
  remove_quotes(field = "\"a\"b\"");
  EXPECT_EQ(field, "ab");
}

// Owns the storage that a contaminant read fills. The member out holds plain pointers to the other
// members, so the object must stay where it was built and outlive the read.
struct contaminant_arrays {
  std::array<std::unique_ptr<safe_array_2d<double>>, 8> cells;
  safe_array<double> precip{"precip_conc"}, partition{"water_soil_partition_coef"};
  std::vector<std::string> descriptions, outputs;
  int count = -1;
  contaminant_outputs out;
  // The eight arrays take the eight values of a row, one array per column, each indexed by
  // constituent and then cell.
  contaminant_arrays() {
    for (std::size_t c = 0; c < 8; ++c) {
      cells[c] = std::make_unique<safe_array_2d<double>>("contam_cells");
      out.cell_arrays[c] = cells[c].get();
    }
    out.precip_conc = &precip;
    out.water_soil_partition_coef = &partition;
    out.descriptions = &descriptions;
    out.output_names = &outputs;
    out.constituent_count = &count;
  }
};

TEST_F(SpecialTables, ContaminantBlockReadsEveryConstituent) {
  grid({"11"});
  // Cell 1 has id 2 and cell 2 has id 1, the reverse of the row order, so the values 10 and 1
  // checked below show that cells are filled through the map.
  file("soil.map", index_map({"2 1"}));  // declared with its quotes: "Soils"
  const std::string name = tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Atrazine\" \"Soils\" \"atrazine.out\"\n"
                                  "PRECIP_CONC 0.5\nPARTITION 3.2\nNUM_IDS 2\n" + column_header +
                                  row(1, "1 2 3 4 5 6 7 8") + row(2, "10 20 30 40 50 60 70 80"));
  contaminant_arrays a;
  stdout_capture cap;
  EXPECT_TRUE(read_contaminant_table(view_of_input(*ms), name, a.out));
  const std::string out = cap.finish();
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.descriptions[1], "Atrazine");
  EXPECT_EQ(a.outputs[1], "atrazine.out");
  EXPECT_DOUBLE_EQ(a.precip.at(1), 0.5);
  EXPECT_DOUBLE_EQ(a.partition.at(1), 3.2);
  EXPECT_DOUBLE_EQ(a.cells[0]->at(1, 1), 10.0);
  EXPECT_DOUBLE_EQ(a.cells[0]->at(1, 2), 1.0);
  EXPECT_DOUBLE_EQ(a.cells[7]->at(1, 1), 80.0);
  // The name is filled with dots to 35 characters: 8 letters of "Atrazine" and 27 dots.
  EXPECT_NE(out.find("\nReading contaminant table...  1 contaminants found\n  Checking Atrazine" + std::string(27, '.') +
                     "In map"),
            std::string::npos);
  EXPECT_NE(out.find("found and read index map\n"), std::string::npos) << out;
}

TEST_F(SpecialTables, ContaminantWithAnUndeclaredMapIsCode69AfterTheBlock) {
  grid({"11"});
  file("soil.map", index_map({"1 1"}));
  const std::string thirty = "Thirty characters of a name..";  // 29 + 1 below
  // The first constituent names a map that is not declared and has no PARTITION line, while the
  // second is complete. The read must report the first, still take in the second, and return
  // failure only at the end of the block.
  const std::string name = tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 2\n\"" + thirty + "x\" \"Nowhere\" \"a.out\"\n"
                                  "PRECIP_CONC 0.3\nNUM_IDS 1\n" + column_header + row(1, "1 1 1 1 1 1 1 1") +
                                  "\"Second\" \"Soils\" \"b.out\"\nPRECIP_CONC 0.7\nPARTITION 2.0\nNUM_IDS 1\n" +
                                  column_header + row(1, "5 5 5 5 5 5 5 5"));
  contaminant_arrays a;
  stdout_capture cap;
  EXPECT_FALSE(read_contaminant_table(view_of_input(*ms), name, a.out));
  const std::string out = cap.finish();
  // The name is 30 characters long, so five dots bring it to the same 35.
  EXPECT_NE(out.find("  Checking " + thirty + "x.....unable to match index map\n"), std::string::npos);
  EXPECT_NE(out.find("  Checking Second"), std::string::npos);
  EXPECT_NE(out.find("Error reading the contaminant transport tables in the mapping table file.\n"), std::string::npos);
  // Each value stays with its constituent: the first has no PARTITION line.
  EXPECT_DOUBLE_EQ(a.precip.at(1), 0.3);
  EXPECT_DOUBLE_EQ(a.precip.at(2), 0.7);
  EXPECT_DOUBLE_EQ(a.partition.at(1), 0.0);
  EXPECT_DOUBLE_EQ(a.partition.at(2), 2.0);
  EXPECT_DOUBLE_EQ(a.cells[3]->at(2, 2), 5.0);
  // The first constituent's row holds ones, but without a map no cell can be tied to a row, so its
  // cells stay 0. Its rain concentration is kept all the same.
  EXPECT_DOUBLE_EQ(a.cells[3]->at(1, 2), 0.0);
  EXPECT_EQ(error_record.stop, 1);
}

// A constituent without its concentration in rain would run with 0: the
// block stops there, naming the file and the line.
TEST_F(SpecialTables, ContaminantWithoutItsPrecipConcentrationIsRefused) {
  grid({"11"});
  file("soil.map", index_map({"1 1"}));
  const std::string name = tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"First\" \"Soils\" \"a.out\"\n"
                                  "PARTITION 1.0\nNUM_IDS 1\n" + column_header + row(1, "1 1 1 1 1 1 1 1"));
  contaminant_arrays a;
  stdout_capture cap;
  EXPECT_FALSE(read_contaminant_table(view_of_input(*ms), name, a.out));
  const std::string out = cap.finish();
  EXPECT_NE(out.find("Error in reading the precip concentration of constituent #1\nError: mapping table file " + name +
                     ", line 7: contaminant 1 (\"First\") needs its PRECIP_CONC line (its concentration in rain) "
                     "here, but \"PARTITION 1.0\" stands there.\n"),
            std::string::npos)
      << out;
  // The missing line is noticed before the map is looked up. This error ends the block at once,
  // unlike an undeclared map, after which reading goes on.
  EXPECT_EQ(out.find("Checking First"), std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

// ---- Richards soil tables ----

TEST_F(SpecialTables, RichardsSoilMapIsFoundByItsCurve) {
  grid({"11"});
  // The line after the heading is no valid soil data. That does no harm here, because finding the
  // map needs only the heading and the INDEX_MAP lines.
  const std::string name = tables("RICHARDS_EQN_INFILTRATION_BROOKS \"Soils\"\nsoil table\n");
  std::string map_file = "stale";
  find_richards_index_map(name, 1, map_file);
  EXPECT_EQ(map_file, path("soil.map"));
  // Curve 2 has no table in this file. The result must be emptied, or the caller would go on with
  // the map found for curve 1.
  find_richards_index_map(name, 2, map_file);
  EXPECT_EQ(map_file, "");

  // One element more than the two cells, since cells count from 1. The -1 in element 0 must
  // survive the read.
  std::vector<int> soil(3, -1);
  stdout_capture missing;
  // soil.map is declared but not written yet, so the map cannot be read and the result is -1 in
  // place of a node count.
  EXPECT_EQ(read_richards_soil_maps(view_of_subsurface_setup(*ms), name, 1, soil), -1);
  EXPECT_NE(missing.finish().find("without using a valid soil type index map.\nIndex map filename = " + path("soil.map")),
            std::string::npos);

  file("soil.map", index_map({"4 2"}));
  // Type 4: 12 cm at 2 cm, 30 cm at 5 cm, 10 cm at 5 cm: nodes 6, 12, 15.
  // Type 2: 10 cm at 2, 5 and 5 cm: nodes 5, 7, 10. Their layers 2 and 3
  // follow the row on lines of their own.
  const auto layer = [](const char* depth, const char* spacing) {
    return std::string("1.0 0.4 0.05 0.2 0.1 0.3 ") + depth + " 0.5 20 " + spacing;
  };
  // row() ends its line itself, so layer 1 stands on the line with the id, and layers 2 and 3 have
  // lines without id or description.
  const std::string table = "RICHARDS_EQN_INFILTRATION_BROOKS \"Soils\"\nNUM_IDS 2\nNUM_LAYERS 3\n" + column_header +
                            row(4, layer("12", "2")) + layer("30", "5") + "\n" + layer("10", "5") + "\n" +
                            row(2, layer("10", "2")) + layer("10", "5") + "\n" + layer("10", "5") + "\n";
  const std::string with_table = tables(table);
  error_record.clear();
  stdout_capture cap;
  EXPECT_EQ(read_richards_soil_maps(view_of_subsurface_setup(*ms), with_table, 1, soil), 15 + 2);  // the largest column, plus 2
  cap.finish();
  EXPECT_EQ(soil, (std::vector<int>{-1, 4, 2}));
  // These arrays are indexed by the soil type id itself, not by order of appearance, and hold
  // running totals: 12 / 2 gives 6 nodes, and 30 / 5 adds 6 more to make 12. The last layer adds
  // one more than depth over spacing, so 10 / 5 takes type 2 from 7 to 10.
  EXPECT_EQ(ms->num1[4], 6);
  EXPECT_EQ(ms->num2[4], 12);
  EXPECT_EQ(ms->num3[2], 10);
  EXPECT_EQ(ms->numcells[2], 10);
  // Values of one kind lie side by side, one per layer, so the offset 2 selects layer 3. Element
  // 31 begins the next kind, the node spacing, with layer 1.
  EXPECT_DOUBLE_EQ(ms->soil_param_table[4].values[28 + 2], -20.0);  // bubbling pressure of layer 3, kept negative
  EXPECT_DOUBLE_EQ(ms->soil_param_table[2].values[31], 2.0);

  // An id outside 0..150 and a node spacing of 0 are refused with the file and value.
  struct bad_case {
    std::string table, message;
  } bad[] = {
      {"RICHARDS_EQN_INFILTRATION_BROOKS \"Soils\"\nNUM_IDS 1\nNUM_LAYERS 3\n" + column_header +
           row(151, layer("12", "2")) + layer("30", "5") + "\n" + layer("10", "5") + "\n",
       "the soil type id 151 lies outside 0 to 150."},
      {"RICHARDS_EQN_INFILTRATION_BROOKS \"Soils\"\nNUM_IDS 1\nNUM_LAYERS 3\n" + column_header +
           row(4, layer("12", "2")) + layer("30", "0") + "\n" + layer("10", "5") + "\n",
       "the node spacing of layer 2 of soil type 4, 0, must be above 0."},
  };
  for (const bad_case& b : bad) {
    const std::string bad_name = tables(b.table);
    // Cleared for each case, so that the stop flag checked at the end was set by this read and not
    // by the one before.
    error_record.clear();
    stdout_capture refused;
    EXPECT_EQ(read_richards_soil_maps(view_of_subsurface_setup(*ms), bad_name, 1, soil), -1);
    const std::string out = refused.finish();
    EXPECT_NE(out.find("Error in the Richards soil table " + bad_name), std::string::npos) << out;
    EXPECT_NE(out.find(b.message), std::string::npos) << out;
    EXPECT_EQ(error_record.stop, 1);
  }
}

}  // namespace
