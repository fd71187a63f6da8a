// The state the overland constituent steps carry from step to step, set at
// the end of the set-up once the initial masses are in place.
#include <cstddef>

#include "run/model_state.h"
#include "transport/ov_contam_cells.h"
#include "transport/transport_steps.h"

void init_ov_contam_steps(model_state& ms) {
  if (!ms.ov_con_trans || ms.num_cells < 1) return;
  const int n = ms.num_cells;
  alloc_1d_double(ms.contam_depth, n, "contam_depth");
  // The first transport step's "last depth" is the initial one.
  for (int i = 1; i <= n && ms.contam_depth && ms.ov_depth.size() > static_cast<std::size_t>(n); ++i)
    ms.contam_depth[static_cast<std::size_t>(i)] = ms.ov_depth[static_cast<std::size_t>(i)];
  ms.ov_sweep_order = 1;
  ms.ov_transport_scratch.size_for(n);
  if (!ms.project.sediment_contam) return;
  alloc_2d_double(n, ms.sed_options.num_sed_classes, ms.ov_sed_net_booked, "ov_sed_net_booked");
  // The sediment-bound store holds the cell's whole mass between the
  // transport and the next sediment-bound step: at the start, the dissolved
  // mass the set-up put on the cell.
  for (int c = 1; c <= ms.num_constituents; ++c) {
    const double* mass = cell_row(ms.ov_mass, c, n);
    double* total = cell_row(ms.ov_sed_contam_mass, c, n);
    if (mass == nullptr || total == nullptr) continue;
    for (int i = 1; i <= n; ++i) total[i] = mass[i];
  }
}
