// Grid set-up as a user sees it: the cell numbering and "maskmap", the
// set-up notices, and every way a mask, an elevation map or the grid cards
// can stop the run.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// Runs small projects through the binary and holds each one to a row of expected exit status,
// console text and files. The rows are data and check_case does the work, so the suite has one
// test body. Message texts used in more than one place are constants above the table, which copies
// them when it is initialised, so they have to be defined before it. The refusal rows also list
// text that must not appear, which pins how far set-up got: a refused mask, for instance, must
// stop the run before the elevation map is read.
class GridE2E : public ::testing::TestWithParam<e2e_case> {};

// There is no branch per case here: a new case is a new row of grid_cases, and whatever it needs
// checked has to be expressed in the fields of e2e_case.
TEST_P(GridE2E, Case) { check_case(GetParam()); }

// Expected on the console and again in summary.txt, where the first row joins it with the values
// note, the cell count, the elevation notice and the outlet line into one string. That join fixes
// the order of the notices and allows nothing between them, so each piece keeps its closing
// newline. The file name is part of the text, so it fits only projects whose mask is mask.map.
const std::string mask_notice = "reading watershed mask from file: mask.map\n";
// A mask marking its cells with values other than 1 (2, -1 and 7 here) is
// taken, every value other than 0 a cell, and told so.
const std::string mask_values_note =
    "note: the watershed mask mask.map holds 3 values other than 0 and 1 (the first, 2, at row 1, column 2);\n"
    "  every value other than 0 marks a cell of the watershed.\n";
// Comes after the cell count, once the mask has been accepted. The rows that refuse a mask or a
// cell size therefore list "reading elevation map" as text that must be absent. The row whose
// elevation map ends early spells out its own notice, because its file is short_elev.map.
const std::string elevation_notice = "reading elevation map from file: elev.map\n";
// Then the line of the GRIDSIZE card.
const std::string cell_size_tail =
    "from the WATERSHED_MASK header.  Check your data to make sure they agree.\nTORVA terminating.\n";
// The part of the outlet refusal that is the same for both projects, with no file name in it. It
// ends in a newline because outlet_refusal() puts the lines of outlet_place directly after it, and
// the two are expected as one unbroken message.
const std::string outlet_lines =
    "\nThe outlet row and column you specified in the project file are not\n"
    "inside the watershed mask.  Check the outlet row and column again, and\n"
    "make sure they are correctly specified in the project file using the\n"
    "OUTROW and OUTCOL project file cards.  TORVA terminating.\n";
// Where the outlet lies, and the cards' lines, for outlet_outside*.prj.
const std::string outlet_place =
    "  OUTROW 1, OUTCOL 3: row 1, column 3 of the watershed mask mask.map holds 0 (outside the watershed); the "
    "outlet must be a cell of the mask.\n"
    "  (project file outlet_outside%s.prj, line 12: \"OUTROW              1\")\n"
    "  (project file outlet_outside%s.prj, line 13: \"OUTCOL              3\")\n";
// Fills the project's suffix into both "%s" marks of outlet_place: "_channel" turns
// outlet_outside%s.prj into outlet_outside_channel.prj on the OUTROW line and again on the OUTCOL
// line. The work is done on a copy, so the template is intact for the next call. Each pass
// searches from the start again and ends when no mark is left, so a suffix must not itself contain
// "%s", or the loop would not end. The 2 is the length of the mark.
std::string outlet_refusal(const std::string& suffix) {
  std::string place = outlet_place;
  for (std::size_t at = place.find("%s"); at != std::string::npos; at = place.find("%s")) place.replace(at, 2, suffix);
  return outlet_lines + place;
}

const e2e_case grid_cases[] = {
    {.name = "cells_are_numbered_and_written_to_maskmap",
     .fixture = "grid",
     .args = {"grid.prj"},
     .exit_status = 0,
     .stdout_has = {mask_notice, mask_values_note, "number of grid cells in watershed: 3\n", elevation_notice,
                    "outlet is in grid cell: 1\n"},
     .file_has = {{"maskmap",
                   "north:    300.00\nsouth:      0.00\neast:    300.00\nwest:      0.00\nrows:     3\ncols:     3\n"
                   "0 1 0 \n2 0 3 \n0 0 0 \n"},
                  {"summary.txt", mask_notice + mask_values_note + "number of grid cells in watershed: 3\n" +
                                      elevation_notice + "outlet is in grid cell: 1\n"}}},
    {.name = "north_south_cell_size_differs",
     .fixture = "grid",
     .args = {"cell_size.prj"},
     .exit_status = 1,
     .stdout_has = {"\nThe grid size specified in the project file: 30.0000 m differs from\n"
                    "the north-south dimension of the raster grid cells 100.0000 m as calculated\n" +
                    cell_size_tail + "  (project file cell_size.prj, line 6: \"GRIDSIZE            30.0\")\n\n"},
     .stdout_lacks = {"number of grid cells", "reading elevation map", "Running...."},
     .files_absent = {"maskmap"}},
    {.name = "east_west_cell_size_differs",
     .fixture = "grid",
     .args = {"wide.prj"},
     .exit_status = 1,
     .stdout_has = {"\nThe grid size specified in the project file: 100.0000 m differs from\n"
                    "the east-west dimension of the raster grid cells 200.0000 m as calculated\n" +
                    cell_size_tail + "  (project file wide.prj, line 6: \"GRIDSIZE            100.0\")\n\n"},
     .stdout_lacks = {"north-south", "reading elevation map"},
     .files_absent = {"maskmap"}},
    {.name = "zero_cell_size_is_refused",
     .fixture = "grid",
     .args = {"no_cell_size.prj"},
     .exit_status = 1,
     .stdout_has = {"\nThe grid size specified in the project file:  0.0000 m is not a cell size (above 0 m).\n"
                    "Give the GRIDSIZE card the cell size of the WATERSHED_MASK map mask.map.\nTORVA terminating.\n"},
     .stdout_lacks = {"reading elevation map"},
     .files_absent = {"maskmap"}},
    {.name = "grid_without_rows_is_refused",
     .fixture = "grid",
     .args = {"no_rows.prj"},
     .exit_status = 1,
     .stdout_has = {"\nThe project file gives a grid of 0 rows and 3 columns (cards ROWS and COLS);\n"
                    "the watershed mask mask.map needs at least one of each.  TORVA terminating.\n"},
     .stdout_lacks = {"reading watershed mask", "reading elevation map"},
     .files_absent = {"maskmap"}},
    {.name = "mask_with_more_rows_than_the_grid",
     .fixture = "grid",
     .args = {"mask_rows.prj"},
     .exit_status = 1,
     .stdout_has = {"Incorrect number of rows in map: rows_mask.map\n"},
     .stdout_lacks = {"number of grid cells", "reading elevation map"},
     .files_absent = {"maskmap"}},
    {.name = "mask_with_fewer_columns_than_the_grid",
     .fixture = "grid",
     .args = {"mask_cols.prj"},
     .exit_status = 1,
     .stdout_has = {"Incorrect number of columns in map: cols_mask.map\n"},
     .stdout_lacks = {"number of grid cells", "reading elevation map"},
     .files_absent = {"maskmap"}},
    {.name = "mask_that_ends_early",
     .fixture = "grid",
     .args = {"mask_short.prj"},
     .exit_status = 1,
     .stdout_has = {"Unexpected end of file in file: short_mask.map\n"},
     .stdout_lacks = {"number of grid cells", "reading elevation map"},
     .files_absent = {"maskmap"}},
    {.name = "elevations_that_end_early",
     .fixture = "grid",
     .args = {"elev_short.prj"},
     .exit_status = 1,
     .stdout_has = {"reading elevation map from file: short_elev.map\n",
                    "Unexpected end of file in file: short_elev.map\n"},
     .stdout_lacks = {"outlet is in grid cell", "Running...."},
     .files_absent = {"maskmap"}},  // written only once both maps are accepted
    {.name = "mask_of_zeros_has_no_watershed",
     .fixture = "grid",
     .args = {"zero_mask.prj"},
     .exit_status = 1,
     .stdout_has = {"Warning: Map contains only zero values. Map: zero_mask.map\n",
                    "\nThe watershed mask zero_mask.map has no active cell: every value of its grid is 0.\n"
                    "Mark the cells of the watershed with a value other than 0.  TORVA terminating.\n"},
     .stdout_lacks = {"reading elevation map"},
     .files_absent = {"maskmap"}},
    // A map whose edges lie within a tenth of a cell of the mask's (10 m
    // here) is taken; further off it is refused (setup_refusal_test.cpp).
    {.name = "map_header_within_a_tenth_of_a_cell_is_taken",
     .fixture = "minimal_project",
     .args = {"minimal.prj"},
     .exit_status = 0,
     .stdout_has = {"finished event"},
     .files_exist = {"outlet.hyd"},
     // The maps the run writes carry the mask's header.
     .file_has = {{"maskmap", "north:    300.00\nsouth:      0.00\n"}},
     .edits = {{"elev.map", {{"north: 300.0\nsouth: 0.0", "north: 309.9\nsouth: -9.9"}}}}},
    {.name = "outlet_outside_the_mask",
     .fixture = "grid",
     .args = {"outlet_outside.prj"},
     .exit_status = 1,
     .stdout_has = {outlet_refusal("")},
     .stdout_lacks = {"outlet is in grid cell", "Running...."}},
    // With channel routing too: the outlet cell is still the one the cards
    // give (the run stopped later, on its empty channel input file, before).
    {.name = "outlet_outside_the_mask_with_channel_routing",
     .fixture = "grid",
     .args = {"outlet_outside_channel.prj"},
     .exit_status = 1,
     .stdout_has = {outlet_refusal("_channel")},
     .stdout_lacks = {"outlet is in grid cell", "reading channel input data", "Running...."}},
};

// The row's name becomes the end of the test's name, as in
// Torva/GridE2E.Case/zero_cell_size_is_refused, which can be given to --gtest_filter to run one
// case. gtest requires these names to be unique and made of letters, digits and underscores; they
// are passed on unchanged here, so the rows themselves must keep to that.
INSTANTIATE_TEST_SUITE_P(Torva, GridE2E, ::testing::ValuesIn(grid_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
