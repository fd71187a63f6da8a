/*
 * Offers the soil's top-layer pools to the overland water: for each species and pool pair and each
 * cell, the share not yet pending is added to both the exchange row and the mixing row. The pools
 * themselves are only read. Rows are looked up and length-checked before the parallel loop, so a
 * refused call returns false with nothing changed.
 */
#include "transport/vok_overland_step.h"

#include <algorithm>
#include <array>

#include "transport/ov_contam_cells.h"

namespace {

constexpr int pair_count = static_cast<int>(std::size(vok_exchange_pairs));

// Row r of a table when it holds cells 1..n, else null.
double* cell_row(safe_array_2d<double>& table, int r, int n) {
  double* row = table.row(r);
  // Strictly greater, because cells count from 1 and index n needs n + 1 elements.
  return row != nullptr && table.row_length(r) > n ? row : nullptr;
}

}  // namespace

double vok_handover_amount(double amount, double pending) {
  // Written as a negation so that a NaN amount gives 0 too.
  if (!(amount > 0.0)) return 0.0;
  // An amount of 5 with 2 pending leaves 3, and with 8 pending 0; a negative pending counts as 0.
  return std::clamp(amount - std::max(pending, 0.0), 0.0, amount);
}

bool vok_overland_handover(vok_overland& o) {
  const int n = o.cell_count;
  if (n < 1) return true;
  if (o.soil_part == nullptr || o.soil_exchange_rows == nullptr || o.mixing_mass_rows == nullptr) return false;
  vok_soils& soils = *o.soil_part;
  if (soils.cell_count < n || soils.layer_count < 1) return false;
  // Every row and pool the loop touches is found before it starts, so the
  // loop itself indexes only checked storage.
  std::array<double*, pair_count> exchange{}, mixing{};
  std::array<safe_array_2d<double>*, pair_count> pool{};
  for (int p = 0; p < pair_count; ++p) {
    const vok_pool_pair& pair = vok_exchange_pairs[p];
    exchange[p] = cell_row(*o.soil_exchange_rows, o.first_vok_constituent + pair.species, n);
    mixing[p] = cell_row(*o.mixing_mass_rows, o.first_vok_constituent + pair.pool, n);
    pool[p] = &soils.pools[static_cast<std::size_t>(pair.pool)].amount;
    if (exchange[p] == nullptr || mixing[p] == nullptr || pool[p]->rows < n || pool[p]->columns < 1) return false;
  }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    for (int p = 0; p < pair_count; ++p) {
      const double a = vok_handover_amount(pool[p]->row(i)[1], mixing[p][i]);
      // Adding to both rows marks the share as pending, so a second call with the same pool and an
      // unreset mixing row finds nothing left to offer.
      exchange[p][i] += a;
      mixing[p][i] += a;
    }
  }
  return true;
}

void vok_overland_step(vok_overland& o, double /*vok_ov_dt*/, const double* /*rain_rate*/) { vok_overland_handover(o); }
