// The overland sediment at the edges of an event: what is still suspended
// settles when an event starts; the class totals of the cells are taken
// when it ends.
#include "transport/overland_sediment.h"
#include "transport/erosion_kernels.h"
#include "transport/constituent_hot_start.h"
#include "transport/sediment_view.h"
#include "transport/transport_steps.h"

namespace {

// Gate for the functions below: cells and classes count from 1, so each dimension must exceed its
// count, and the last must reach slot 4. `cells` and `n` are written only once the sediment
// pointer is fetched, whatever the result, so callers use them only on true.
bool volumes_ready(const sediment_view& v, int& cells, int& n) {
  const ov_sed* sed = v.sediment.ov_sediment.get();
  cells = v.grid.num_cells;
  n = v.sediment.sed_options.num_sed_classes;
  return sed != nullptr && n > 0 && cells > 0 && sed->vol_sed.dim1() > static_cast<std::size_t>(cells) &&
         sed->vol_sed.dim2() > static_cast<std::size_t>(n) && sed->vol_sed.dim3() > 4;
}

}  // namespace

// Overwrites the suspended (slot 2) and deposited (slot 3) volumes and leaves slots 1 and 4 as
// they are. A carried state whose cell or class count differs is ignored whole, since its entries
// would land on other cells or classes.
void take_carried_overland_sediment(const sediment_view& v, const carried_constituents& carried) {
  int cells = 0, n = 0;
  if (!carried.sediment || !volumes_ready(v, cells, n) || carried.cells != cells || carried.sed_classes != n) return;
  array3d<double>& vol = v.sediment.ov_sediment->vol_sed;
  sediment_events& e = v.sediment.sed_events;
  // One entry more than the classes, so that class c sits at index c; entry 0 stays 0.
  e.initial_suspended.assign(static_cast<std::size_t>(n) + 1, 0.0);
  e.initial_deposited.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int j = 1; j <= cells; ++j) {
    double* const* slots = vol[static_cast<std::size_t>(j)];
    for (int c = 1; c <= n; ++c) {
      const std::size_t at = carried.cell_at(c, j);
      slots[c][2] = carried.sed_suspended[at];
      slots[c][3] = carried.sed_deposited[at];
      e.initial_suspended[static_cast<std::size_t>(c)] += slots[c][2];
      e.initial_deposited[static_cast<std::size_t>(c)] += slots[c][3];
    }
  }
  // Makes the next settle_overland_sediment call leave the suspension just loaded in the water.
  v.sediment.carried_suspension = 1;
}

void settle_overland_sediment(const sediment_view& v) {
  int cells = 0, n = 0;
  if (!volumes_ready(v, cells, n)) return;
  // The flag works once: it is cleared here, so the event start after this one settles as usual.
  if (v.sediment.carried_suspension) {
    v.sediment.carried_suspension = 0;
    return;
  }
  array3d<double>& vol = v.sediment.ov_sediment->vol_sed;
  for (int j = 1; j <= cells; ++j) {
    double* const* slots = vol[static_cast<std::size_t>(j)];
    for (int c = 1; c <= n; ++c) {
      // The volume only changes slot, so each class keeps its suspended plus deposited sum in the
      // cell.
      slots[c][3] += slots[c][2];
      slots[c][2] = 0.0;
    }
    slots[0][2] = 0.0;
  }
}

void end_overland_sediment_event(const sediment_view& v) {
  int cells = 0, n = 0;
  if (!volumes_ready(v, cells, n)) return;
  ov_sed& sed = *v.sediment.ov_sediment;
  if (sed.tot_sed.rows() <= static_cast<std::size_t>(n) || sed.tot_sed.cols() < 5) return;
  // The totals are rebuilt from zero, so a repeated call does not count the cells twice. Row 0 is
  // cleared too but gets no sum below.
  for (int c = 0; c <= n; ++c)
    for (int k = 1; k <= 4; ++k) sed.tot_sed[static_cast<std::size_t>(c)][k] = 0.0;
  const bool lakes = v.channel.chan_lakes_on && v.channel.lake_mask.size() > static_cast<std::size_t>(cells);
  for (int j = 1; j <= cells; ++j) {
    const bool under_lake = lakes && v.channel.lake_mask[static_cast<std::size_t>(j)] > 0;
    double* const* slots = sed.vol_sed[static_cast<std::size_t>(j)];
    for (int c = 1; c <= n; ++c) {
      // Under a channel lake only the sand stays overland sediment.
      if (under_lake && v.sediment.sand[static_cast<std::size_t>(c)] == 0) continue;
      for (int k = 1; k <= 4; ++k) sed.tot_sed[static_cast<std::size_t>(c)][k] += slots[c][k];
    }
  }
  sediment_events& e = v.sediment.sed_events;
  // tot_sed is already filled here; a record not sized for the classes only misses its copy.
  if (e.eroded.size() <= static_cast<std::size_t>(n)) return;
  for (int c = 1; c <= n; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    e.eroded[k] = sed.tot_sed[k][1];
    e.suspended[k] = sed.tot_sed[k][2];
    e.deposited[k] = sed.tot_sed[k][3];
    e.outlet[k] = sed.tot_sed[k][4];
    e.to_lakes[k] = k < v.sediment.sed_to_lakes_total.size() ? v.sediment.sed_to_lakes_total[k] : 0.0;
  }
}

// The comparison is written as a negation so that a NaN duration is refused along with zero and
// negative ones.
void settle_still_surface(const sediment_view& v, double seconds) {
  int cells = 0, n = 0;
  if (v.sediment.sed_mode != 1 || !volumes_ready(v, cells, n) || !(seconds > 0.0)) return;
  const std::size_t N = static_cast<std::size_t>(cells), C = static_cast<std::size_t>(n);
  if (v.overland.ov_depth.size() <= N || v.sediment.settling_velocity.size() <= C ||
      v.sediment.ov_sed_vol_deposited.rows() <= N || v.sediment.ov_sed_vol_deposited.cols() <= C)
    return;
  array3d<double>& vol = v.sediment.ov_sediment->vol_sed;
  for (int j = 1; j <= cells; ++j) {
    const std::size_t i = static_cast<std::size_t>(j);
    double* const* slots = vol[i];
    double* deposited = v.sediment.ov_sed_vol_deposited[i];
    for (int c = 1; c <= n; ++c) {
      if (!(slots[c][2] > 0.0)) continue;
      const std::size_t k = static_cast<std::size_t>(c);
      const double F = settled_share(v.sediment.settling_velocity[k], v.overland.ov_depth[i], seconds);
      // A share of 1 or more moves the exact suspended volume, so the subtraction leaves 0 and
      // never a negative rest. With F = 0.25 and 2.0 suspended, 0.5 moves and 1.5 stays.
      const double moved = F >= 1.0 ? slots[c][2] : F * slots[c][2];
      slots[c][2] -= moved;
      slots[c][3] += moved;
      // Added to what the row already holds, per class and in entry 0 for all classes, so both
      // must grow by the same amount.
      deposited[k] += moved;
      deposited[0] += moved;
    }
  }
}
