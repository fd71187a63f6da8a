// The overland sediment of a cell that a channel lake floods: the fine
// classes join the lake's suspended sediment with the next channel step;
// the sand stays on the cell as deposit (sand under a lake remains overland
// sediment, as the sand the overland carries into a lake does).
#include "run/model_state.h"
#include "transport/chan_sed_steps.h"

void lake_takes_cell_sediment(model_state& ms, int lake, int cell) {
  ov_sed* sed = ms.ov_sediment.get();
  const int n = ms.sed_options.num_sed_classes;
  if (sed == nullptr || lake < 1 || cell < 1 || cell > ms.num_cells || n < 1) return;
  const std::size_t l = static_cast<std::size_t>(lake), c = static_cast<std::size_t>(cell);
  if (sed->vol_sed.dim1() <= c || sed->vol_sed.dim2() <= static_cast<std::size_t>(n) || sed->vol_sed.dim3() <= 3 ||
      ms.sed_vol_overland_to_lake.rows() <= l || ms.sed_vol_overland_to_lake.cols() <= static_cast<std::size_t>(n) ||
      ms.sand.size() <= static_cast<std::size_t>(n))
    return;
  double* const* v = sed->vol_sed[c];
  for (int k = 1; k <= n; ++k) {
    const std::size_t u = static_cast<std::size_t>(k);
    if (ms.sand[u] != 0) {
      v[k][3] += v[k][2];
      v[k][2] = 0.0;
      continue;
    }
    const double moved = v[k][2] + v[k][3];
    v[k][2] = v[k][3] = 0.0;
    ms.sed_vol_overland_to_lake[l][u] += moved;
    if (ms.sed_to_lakes_total.size() > u) ms.sed_to_lakes_total[u] += moved;
  }
}
