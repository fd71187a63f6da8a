/*
 * Each low spot goes through a chain of tests, and the first one it fails becomes a finished
 * message for the caller. The table of sides supplies what differs between directions: which
 * neighbour table to read, which dike bit the neighbour needs and which words to print. The order
 * of the tests matters, because each one relies on values the earlier ones have proved usable: row
 * and column before the cell lookup, the side before the neighbour, the neighbour before its
 * elevation and dike bits. The only thing changed in the records is each spot's flow, set to zero
 * as the spot is reached.
 */
#include "surface/low_spot_checks.h"

#include <algorithm>
#include <string>

#include "input/grid_record.h"
#include "base/text_format.h"
#include "surface/overland_record.h"

namespace {

// What a low spot's side means: the neighbour table across it, the code the
// neighbour's dike must carry to face it, and the words of the messages.
struct side_row {
  int code;
  // A pointer to a member of grid_record, so one expression in check_spot reads whichever
  // neighbour table belongs to the side, with no branch per direction.
  array1d<int> grid_record::*across;
  int facing_code;
  const char* boundary_line;
  const char* side_line;
  const char* along_lines;
};

// Facing codes pair opposite sides: 1 with 4 and 2 with 8. Rows are found by their code, not their
// position, so their order is free, but a new row must have both codes right.
const side_row side_rows[] = {
    {1, &grid_record::abovecon, 4, "\nYou have specified a low spot on the top boundary of the grid\n",
     "Dike / low spot on top side of cell\n",
     "at this low spot across the top boundary of the cell, while the dike\n"
     "is running in a different direction than along the top of the cell.\n"},
    {2, &grid_record::rightcon, 8, "\nYou have specified a low spot on the right boundary of the grid\n",
     "Dike / low spot on right side of cell\n",
     "at this low spot across the right boundary of the cell, while the dike\n"
     "is running in a different direction than along the right side of the cell.\n"},
    {4, &grid_record::belowcon, 1, "\nYou have specified a low spot on the bottom boundary of the grid\n",
     "Dike / low spot on bottom side of cell\n",
     "at this low spot across the bottom boundary of the cell, while the dike\n"
     "is running in a different direction than along the bottom of the cell.\n"},
    {8, &grid_record::leftcon, 2, "\nYou have specified a low spot on the left boundary of the grid\n",
     "Dike / low spot on left side of cell\n",
     "at this low spot across the left boundary of the cell, while the dike\n"
     "is running in a different direction than along the left side of the cell.\n"},
};

// Only an exact code matches, so a combination of bits such as 3 (top and right) finds no row and
// gives null, which the caller must test before using the result.
const side_row* find_side(int code) {
  for (const side_row& row : side_rows)
    if (row.code == code) return &row;
  return nullptr;
}

// Entry i of a per-cell array, 0 when the array does not reach it.
template <class T>
T entry(const array1d<T>& a, int i) {
  // An array that was never sized therefore reads as no dike, no neighbour or ground at 0 m,
  // instead of being read past its end.
  return i >= 0 && static_cast<std::size_t>(i) < a.size() ? a[static_cast<std::size_t>(i)] : T{};
}

// The explanation of a failing spot, or an empty text.
std::string check_spot(const overland_record& overland, const grid_record& grid, const std::string& lowspot_file,
                       int index, const low_spot& spot) {
  const int row = spot.spot_row;
  const int col = spot.spot_col;
  // Must come before the mask lookup below, which indexes by row and column without a check of its
  // own. Both count from 1.
  if (row < 1 || row > grid.rows || col < 1 || col > grid.cols)
    return format_text("\nLow spot %d of the lowspot file %s lies in row %d col %d, outside the\n"
                       "grid of %d rows and %d columns.  Edit your lowspot file and try again.\n"
                       "Program terminated.\n",
                       index, lowspot_file.c_str(), row, col, grid.rows, grid.cols);
  const int cell = grid.mask[static_cast<std::size_t>(row)][col];

  // Written as a negated range so that a fraction that is not a number is refused too; both ends,
  // 0.0 and 1.5, pass.
  if (!(spot.width_fraction >= 0.0 && spot.width_fraction <= 1.5))
    return format_text("\nThe fraction of the grid-size specified for the lowspot in the grid at\n"
                       "row %d col %d is unreasonable, with a value of %f.  Acceptable\n"
                       " values range from 0.0 to 1.5.  Change the value.  Program terminated.\n",
                       row, col, spot.width_fraction);

  const side_row* side = find_side(spot.side);
  if (side == nullptr)
    return format_text("\nThe low spot flow direction specified in row %d col %d in the file %s\n"
                       "is not valid.  The only possible directions are: 1- top boundary, 2- right\n"
                       "boundary, 4- bottom boundary, or 8- left boundary.\n"
                       "Edit your lowspot file and try again.  Program terminated.\n",
                       row, col, lowspot_file.c_str());

  // Any dike bit on the spot's own cell is enough here; the direction is judged in the last test,
  // from the neighbour's bits.
  if (entry(overland.dike_mask, cell) == 0)
    return format_text("\nYou have specified an overland flow dike in row %d col %d\n"
                       "There is no dike adjacent to this grid cell.  Program stopped.\n",
                       row, col);

  const int other = entry(grid.*side->across, cell);
  // A neighbour number of 0 means there is no cell across that side.
  if (other == 0 || entry(overland.dike_mask, other) == 0)
    return side->boundary_line +
           format_text("cell at row %d col %d.  Either the side you have specified is not on\n"
                       "an overland flow dike, or the cell on the other side is out of the\n"
                       "watershed.  Check your low spot file.  Program terminated.\n",
                       row, col);

  // A crest level with the cell passes; one that is not a number does not.
  const double cell_elev = entry(overland.elevation, cell);
  if (!(spot.crest_elev >= cell_elev))
    return format_text("\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                       "cell located at row %d col %d is %f m.  This elevation is lower than the\n"
                       "elevation of the grid cell, which is %f m.  This situation is impossible.\n"
                       "Please raise the low spot elevation to be greater than the grid cell elevation.\n",
                       row, col, spot.crest_elev, cell_elev) +
           side->side_line + "Program terminated\n";

  const double other_elev = entry(overland.elevation, other);
  // Needed besides the test on the spot's own cell: with ground at 100 m here and 102 m across, a
  // crest of 101 m passes the first and fails this one.
  if (!(spot.crest_elev >= other_elev))
    return format_text("\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                       "cell located at row %d col %d is %f m.  This elevation is lower than the\n"
                       "elevation of the grid cell on the other side of the dike, which is %f m.\n"
                       "This situation is impossible.  Please raise the low spot elevation to be\n"
                       "greater than the grid cell elevation.\n",
                       row, col, spot.crest_elev, other_elev) +
           side->side_line + "Program terminated\n";

  // The dike map holds a sum of side codes, so one bit is tested. For a spot on side 2 the facing
  // code is 8: a neighbour with 12 (8 + 4) passes, one with 5 (4 + 1) fails.
  if ((entry(overland.dike_mask, other) & side->facing_code) == 0)
    return format_text("\nThe low spot you have specified in the grid at row %d  col %d does not\n"
                       "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n",
                       row, col) +
           side->along_lines + "Program terminated.\n";
  return {};
}

}  // namespace

std::string check_low_spots(overland_record& overland, const grid_record& grid, const std::string& lowspot_file) {
  // Entry 0 of the list is not a spot, so a list of 4 entries holds at most spots 1 to 3 even if
  // the count says 5. An empty list gives -1 and the loop never runs.
  const int count = std::min(overland.low_spot_count, static_cast<int>(overland.low_spots.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    low_spot& spot = overland.low_spots[static_cast<std::size_t>(i)];
    // Cleared before the check, so a failing spot has zero flow as well, while the spots after it
    // keep what they had.
    spot.spot_flow = 0.0;
    std::string failure = check_spot(overland, grid, lowspot_file, i, spot);
    if (!failure.empty()) return failure;
  }
  return {};
}
