#include "input/connectivity.h"
#include "run/text_format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "input/input_steps.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/model_state.h"

namespace {


// What a low spot's side means: the neighbour table across it, the code the
// neighbour's dike must carry to face it, and the words of the messages.
struct side_row {
  int code;
  array1d<int> model_state::*across;
  int facing_code;
  const char* boundary_line;
  const char* side_line;
  const char* along_lines;
};

const side_row side_rows[] = {
    {1, &model_state::abovecon, 4, "\nYou have specified a low spot on the top boundary of the grid\n",
     "Dike / low spot on top side of cell\n",
     "at this low spot across the top boundary of the cell, while the dike\n"
     "is running in a different direction than along the top of the cell.\n"},
    {2, &model_state::rightcon, 8, "\nYou have specified a low spot on the right boundary of the grid\n",
     "Dike / low spot on right side of cell\n",
     "at this low spot across the right boundary of the cell, while the dike\n"
     "is running in a different direction than along the right side of the cell.\n"},
    {4, &model_state::belowcon, 1, "\nYou have specified a low spot on the bottom boundary of the grid\n",
     "Dike / low spot on bottom side of cell\n",
     "at this low spot across the bottom boundary of the cell, while the dike\n"
     "is running in a different direction than along the bottom of the cell.\n"},
    {8, &model_state::leftcon, 2, "\nYou have specified a low spot on the left boundary of the grid\n",
     "Dike / low spot on left side of cell\n",
     "at this low spot across the left boundary of the cell, while the dike\n"
     "is running in a different direction than along the left side of the cell.\n"},
};

const side_row* find_side(int code) {
  for (const side_row& row : side_rows)
    if (row.code == code) return &row;
  return nullptr;
}

// Entry i of a per-cell array, 0 when the array does not reach it.
template <class T>
T entry(const array1d<T>& a, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < a.size() ? a[static_cast<std::size_t>(i)] : T{};
}

// The explanation of a failing spot, or an empty text.
std::string check_spot(const model_state& ms, int index, const low_spot& spot) {
  const int row = spot.spot_row;
  const int col = spot.spot_col;
  if (row < 1 || row > ms.rows || col < 1 || col > ms.cols)
    return format_text("\nLow spot %d of the lowspot file %s lies in row %d col %d, outside the\n"
                       "grid of %d rows and %d columns.  Edit your lowspot file and try again.\n"
                       "Program terminated.\n",
                       index, ms.project.lowspot_file.c_str(), row, col, ms.rows, ms.cols);
  const int cell = ms.mask[static_cast<std::size_t>(row)][col];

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
                       row, col, ms.project.lowspot_file.c_str());

  if (entry(ms.dike_mask, cell) == 0)
    return format_text("\nYou have specified an overland flow dike in row %d col %d\n"
                       "There is no dike adjacent to this grid cell.  Program stopped.\n",
                       row, col);

  const int other = entry(ms.*side->across, cell);
  if (other == 0 || entry(ms.dike_mask, other) == 0)
    return side->boundary_line +
           format_text("cell at row %d col %d.  Either the side you have specified is not on\n"
                       "an overland flow dike, or the cell on the other side is out of the\n"
                       "watershed.  Check your low spot file.  Program terminated.\n",
                       row, col);

  // A crest level with the cell passes; one that is not a number does not.
  const double cell_elev = entry(ms.elevation, cell);
  if (!(spot.crest_elev >= cell_elev))
    return format_text("\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                       "cell located at row %d col %d is %f m.  This elevation is lower than the\n"
                       "elevation of the grid cell, which is %f m.  This situation is impossible.\n"
                       "Please raise the low spot elevation to be greater than the grid cell elevation.\n",
                       row, col, spot.crest_elev, cell_elev) +
           side->side_line + "Program terminated\n";

  const double other_elev = entry(ms.elevation, other);
  if (!(spot.crest_elev >= other_elev))
    return format_text("\nThe elevation of the overland flow dike low spot you specified in the grid\n"
                       "cell located at row %d col %d is %f m.  This elevation is lower than the\n"
                       "elevation of the grid cell on the other side of the dike, which is %f m.\n"
                       "This situation is impossible.  Please raise the low spot elevation to be\n"
                       "greater than the grid cell elevation.\n",
                       row, col, spot.crest_elev, other_elev) +
           side->side_line + "Program terminated\n";

  if ((entry(ms.dike_mask, other) & side->facing_code) == 0)
    return format_text("\nThe low spot you have specified in the grid at row %d  col %d does not\n"
                       "cross the dike.  Rather, it runs _along_ the dike.  You specified flow\n",
                       row, col) +
           side->along_lines + "Program terminated.\n";
  return {};
}

}  // namespace

bool build_neighbour_tables(int rows, int cols, std::span<int> rightcon, std::span<int> belowcon,
                            std::span<int> abovecon, std::span<int> leftcon, const array2d<int>& mask) {
  if (rows < 0 || cols < 0 || mask.rows() < static_cast<std::size_t>(rows) + 2 ||
      mask.cols() < static_cast<std::size_t>(cols) + 2)
    return false;
  std::size_t k = 1;
  for (int r = 1; r <= rows; ++r) {
    const int* above = mask[static_cast<std::size_t>(r - 1)];
    const int* here = mask[static_cast<std::size_t>(r)];
    const int* below = mask[static_cast<std::size_t>(r + 1)];
    for (int c = 1; c <= cols; ++c) {
      if (here[c] == 0) continue;
      if (k >= rightcon.size() || k >= belowcon.size() || k >= abovecon.size() || k >= leftcon.size()) return false;
      rightcon[k] = c < cols ? here[c + 1] : 0;
      leftcon[k] = c > 1 ? here[c - 1] : 0;
      belowcon[k] = r < rows ? below[c] : 0;
      abovecon[k] = r > 1 ? above[c] : 0;
      ++k;
    }
  }
  return true;
}

void compute_slopes(int n, double dx, std::span<const double> elevation, std::span<const int> rightcon,
                    std::span<const int> belowcon, std::span<double> slope_x, std::span<double> slope_y) {
  for (int i = 1; i <= n; ++i) {
    const int right = rightcon[i];
    slope_x[i] = right != 0 ? (elevation[i] - elevation[right]) / dx : slope_x[i - 1];
  }
  for (int i = 1; i <= n; ++i) {
    const int below = belowcon[i];
    if (below == 0) continue;
    slope_y[i] = (elevation[i] - elevation[below]) / dx;
    if (belowcon[below] == 0) slope_y[below] = slope_y[i];
  }
}

std::string check_low_spots(model_state& ms) {
  const int count = std::min(ms.low_spot_count, static_cast<int>(ms.low_spots.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    low_spot& spot = ms.low_spots[static_cast<std::size_t>(i)];
    spot.spot_flow = 0.0;
    std::string failure = check_spot(ms, i, spot);
    if (!failure.empty()) return failure;
  }
  return {};
}

void build_cell_connectivity(model_state& ms) {
  console_notice(ms, "building cell to cell connectivity information\n");
  if (ms.num_cells < 1) return;  // the grid set-up stopped the run before any cell existed
  if (!build_neighbour_tables(ms.rows, ms.cols, {ms.rightcon.data(), ms.rightcon.size()},
                              {ms.belowcon.data(), ms.belowcon.size()}, {ms.abovecon.data(), ms.abovecon.size()},
                              {ms.leftcon.data(), ms.leftcon.size()}, ms.mask)) {
    std::printf("\nError: the neighbour tables do not match the cells of the watershed mask %s.\n",
                ms.project.watershed_mask.c_str());
    error_record.set(own_message_code, {}, ms.project.watershed_mask);
    report_error(error_record);
    return;
  }
  if (!ms.project.dike_map_on || !ms.project.lowspot_file_on) return;
  const std::string failure = check_low_spots(ms);
  if (failure.empty()) return;
  std::fwrite(failure.data(), 1, failure.size(), stdout);
  error_record.set(own_message_code, {}, ms.project.lowspot_file);
  report_error(error_record);
}

void compute_surface_slopes(model_state& ms) {
  const int n = ms.num_cells;
  if (n < 1 || !(ms.gridsize > 0.0)) return;
  compute_slopes(n, ms.gridsize, {ms.elevation.data(), ms.elevation.size()},
                 {ms.rightcon.data(), ms.rightcon.size()}, {ms.belowcon.data(), ms.belowcon.size()},
                 {ms.slope_x.data(), ms.slope_x.size()}, {ms.slope_y.data(), ms.slope_y.size()});
}
