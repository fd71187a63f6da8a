// The overland sediment of a cell that a channel lake floods: the fine
// classes join the lake's suspended sediment with the next channel step;
// the sand stays on the cell as deposit (sand under a lake remains overland
// sediment, as the sand the overland carries into a lake does).
#include "transport/chan_sed_steps.h"
#include "transport/sediment_view.h"

void lake_takes_cell_sediment(const sediment_view& v, int lake, int cell) {
  ov_sed* sed = v.sediment.ov_sediment.get();
  const int n = v.sediment.sed_options.num_sed_classes;
  if (sed == nullptr || lake < 1 || cell < 1 || cell > v.grid.num_cells || n < 1) return;
  const std::size_t l = static_cast<std::size_t>(lake), c = static_cast<std::size_t>(cell);
  if (sed->vol_sed.dim1() <= c || sed->vol_sed.dim2() <= static_cast<std::size_t>(n) || sed->vol_sed.dim3() <= 3 ||
      v.sediment.sed_vol_overland_to_lake.rows() <= l ||
      v.sediment.sed_vol_overland_to_lake.cols() <= static_cast<std::size_t>(n) ||
      v.sediment.sand.size() <= static_cast<std::size_t>(n))
    return;
  double* const* slots = sed->vol_sed[c];
  for (int k = 1; k <= n; ++k) {
    const std::size_t u = static_cast<std::size_t>(k);
    if (v.sediment.sand[u] != 0) {
      slots[k][3] += slots[k][2];
      slots[k][2] = 0.0;
      continue;
    }
    const double moved = slots[k][2] + slots[k][3];
    slots[k][2] = slots[k][3] = 0.0;
    v.sediment.sed_vol_overland_to_lake[l][u] += moved;
    if (v.sediment.sed_to_lakes_total.size() > u) v.sediment.sed_to_lakes_total[u] += moved;
  }
}
