// Flow over dike low spots: a weir between the cell of the spot and the cell
// across the dike, for a whole overland interval.
#include <cstddef>
#include <limits>

#include "surface/explicit_routing.h"
#include "surface/olake_record.h"
#include "surface/overland_kernels.h"
#include "surface/overland_record.h"

namespace {

// Grid position across a dike side: 1 top, 2 right, 4 bottom, 8 left.
bool across(int side, int& row, int& col) {
  switch (side) {
    case 1: row -= 1; return true;
    case 2: col += 1; return true;
    case 4: row += 1; return true;
    case 8: col -= 1; return true;
    default: return false;
  }
}

}  // namespace

void embankment_flow(double dt, double dx, const array2d<int>& mask, const double* elevation, double* depth, int count,
                     std::vector<low_spot>& spots, const int* lake_of_cell, std::vector<olake_data>* lakes) {
  if (!mask || elevation == nullptr || depth == nullptr) return;
  const int lake_count = lakes != nullptr ? static_cast<int>(lakes->size()) - 1 : 0;
  // The overland lake of a cell, or 0.
  auto lake_of = [&](int cell) {
    if (lake_of_cell == nullptr) return 0;
    const int lake = lake_of_cell[cell];
    return lake > 0 && lake <= lake_count ? lake : 0;
  };
  // The mask has a border row and column on every side; a spot must lie
  // inside it so that its neighbour is still on the mask.
  const int last_row = static_cast<int>(mask.rows()) - 2;
  const int last_col = static_cast<int>(mask.cols()) - 2;
  const int spots_held = static_cast<int>(spots.size()) - 1;
  const int n = count < spots_held ? count : spots_held;
  const double area = dx * dx;
  for (int k = 1; k <= n; ++k) {
    low_spot& spot = spots[static_cast<std::size_t>(k)];
    spot.spot_flow = 0.0;
    int row = spot.spot_row;
    int col = spot.spot_col;
    if (row < 1 || row > last_row || col < 1 || col > last_col) continue;
    const int c = mask[row][col];
    if (!across(spot.side, row, col)) continue;
    const int other = mask[row][col];
    if (c <= 0 || other <= 0) continue;

    // A lake side offers its lake's surface and, for the cap, all its water.
    const int lake_c = lake_of(c);
    const int lake_n = lake_of(other);
    const double unlimited = std::numeric_limits<double>::infinity();
    const double e_c = lake_c ? (*lakes)[static_cast<std::size_t>(lake_c)].wse : elevation[c] + depth[c];
    const double e_n = lake_n ? (*lakes)[static_cast<std::size_t>(lake_n)].wse : elevation[other] + depth[other];
    const overland::weir_flow flow =
        overland::low_spot_flow(e_c, e_n, lake_c ? unlimited : depth[c], lake_n ? unlimited : depth[other],
                                spot.crest_elev, spot.width_fraction, dx, dt);
    if (flow.depth <= 0.0) continue;
    spot.spot_flow = flow.rate;
    const double sign_c = flow.from_c ? -1.0 : 1.0;
    if (lake_c)
      (*lakes)[static_cast<std::size_t>(lake_c)].pending_change += sign_c * flow.depth * area;
    else
      depth[c] += sign_c * flow.depth;
    if (lake_n)
      (*lakes)[static_cast<std::size_t>(lake_n)].pending_change -= sign_c * flow.depth * area;
    else
      depth[other] -= sign_c * flow.depth;
  }
}
