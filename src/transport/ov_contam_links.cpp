#include "transport/ov_contam_links.h"

#include <cstddef>
#include <vector>

#include "run/model_state.h"
#include "transport/ov_contam_cells.h"

namespace {

// A piece exchanges when its link is routed (no structure, no lake, not
// overtaken by a lake) and its cell lies outside the channel lakes.
bool piece_exchanges(const model_state& ms, int link, int cell, const std::vector<unsigned char>& lake) {
  if (!ms.holds_link(link) || !is_routed_link(ms.ltype[static_cast<std::size_t>(link)])) return false;
  if (cell < 1 || cell > ms.num_cells) return false;
  return lake.empty() || lake[static_cast<std::size_t>(cell)] == 0;
}

}  // namespace

void ov_chan_mass_exchange(model_state& ms) {
  grid_stream_tables& g = ms.gst;
  if (!g.gst_exchange_volume || g.num_stream_cells < 1) return;
  const std::vector<unsigned char> lake = lake_cells_covered(ms);
  const int n = ms.num_cells;
  for (int c = 1; c <= ms.num_constituents; ++c) {
    const double* conc = cell_row(ms.ov_conc, c, n);
    double* booked = cell_row(ms.cell_chan_mass, c, n);
    if (conc == nullptr || booked == nullptr) continue;
    for (int s = 1; s <= g.num_stream_cells; ++s)
      for (int k = 1; k <= g.gst_ncellsingrid[static_cast<std::size_t>(s)]; ++k) {
        const int link = g.gst_link[s][k], cell = g.gst_gnum[s][k];
        if (!piece_exchanges(ms, link, cell, lake)) continue;
        const double V = g.gst_exchange_volume[s][k];
        // Water coming back from the node carries the node's concentration,
        // which only exists with channel constituent transport.
        const double m = V >= 0.0 ? conc[cell] * V : 0.0;
        booked[cell] += m;
      }
  }
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[static_cast<std::size_t>(s)]; ++k) g.gst_exchange_volume[s][k] = 0.0;
}

int soil_pool_of(const model_state&, int) { return -1; }

lake_rows lake_rows_of(model_state&, int) { return {}; }

sed_lake_rows sed_lake_rows_of(model_state&, int) { return {}; }
