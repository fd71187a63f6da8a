#include "transport/ov_contam_links.h"

#include <cstddef>
#include <vector>

#include "run/model_state.h"
#include "transport/ov_contam_cells.h"
#include "transport/soil_contam_step.h"

namespace {

// A piece exchanges when its link is routed (no structure, no lake, not
// overtaken by a lake) and its cell lies outside the channel lakes.
bool piece_exchanges(const model_state& ms, int link, int cell, const unsigned char* lake) {
  if (!ms.holds_link(link) || !is_routed_link(ms.ltype[static_cast<std::size_t>(link)])) return false;
  if (cell < 1 || cell > ms.num_cells) return false;
  return lake == nullptr || lake[cell] == 0;
}

// The channel rows of constituent c when channel constituent transport keeps
// them: the node concentrations and the pending lateral masses, flat.
struct chan_rows {
  const double* conc = nullptr;
  double* qlat = nullptr;
  int size = 0;
};

chan_rows chan_rows_of(model_state& ms, int c) {
  chan_rows r;
  if (!ms.chan_con_trans || !ms.chan_contam_ready) return r;
  const std::size_t k = static_cast<std::size_t>(c);
  if (ms.chan_conc.row_length(c) < ms.chan_flat_size || !ms.chan_qlat_mass || ms.chan_qlat_mass.rows() <= k ||
      ms.chan_qlat_mass.cols() < static_cast<std::size_t>(ms.chan_flat_size))
    return r;
  r.conc = ms.chan_conc.row(c);
  r.qlat = ms.chan_qlat_mass[k];
  r.size = ms.chan_flat_size;
  return r;
}

}  // namespace

void ov_chan_mass_exchange(model_state& ms) {
  grid_stream_tables& g = ms.gst;
  if (!g.gst_exchange_volume || g.num_stream_cells < 1) return;
  const unsigned char* lake = lake_cells_covered(ms);
  const int n = ms.num_cells;
  for (int c = 1; c <= ms.num_constituents; ++c) {
    const double* conc = cell_row(ms.ov_conc, c, n);
    double* booked = cell_row(ms.cell_chan_mass, c, n);
    if (conc == nullptr || booked == nullptr) continue;
    const chan_rows chan = chan_rows_of(ms, c);
    for (int s = 1; s <= g.num_stream_cells; ++s)
      for (int k = 1; k <= g.gst_ncellsingrid[static_cast<std::size_t>(s)]; ++k) {
        const int link = g.gst_link[s][k], cell = g.gst_gnum[s][k];
        if (!piece_exchanges(ms, link, cell, lake)) continue;
        const double V = g.gst_exchange_volume[s][k];
        const int e = link * ms.node_extent + g.gst_node[s][k];
        const bool node = chan.conc != nullptr && e >= 0 && e < chan.size;
        // Water coming back from the node carries the node's concentration;
        // without channel constituents there is none to carry.
        const double m = V >= 0.0 ? conc[cell] * V : (node ? chan.conc[e] * V : 0.0);
        if (node) chan.qlat[e] += m;
        booked[cell] += m;
      }
  }
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[static_cast<std::size_t>(s)]; ++k) g.gst_exchange_volume[s][k] = 0.0;
}

int soil_pool_of(const model_state& ms, int c) {
  if (!ms.nutrients || ms.first_vok_constituent < 1) return -1;
  return map_vok_species(ms.first_vok_constituent, c, true);
}

lake_rows lake_rows_of(model_state& ms, int c) {
  lake_rows r;
  const std::size_t k = static_cast<std::size_t>(c);
  if (ms.chan_lake_count < 1 || !ms.lake_conc || !ms.lake_ov_inflow_mass || ms.lake_conc.rows() <= k ||
      ms.lake_ov_inflow_mass.rows() <= k)
    return r;
  r.conc = ms.lake_conc[k];
  r.ov_inflow = ms.lake_ov_inflow_mass[k];
  r.count = ms.chan_lake_count;
  return r;
}

sed_lake_rows sed_lake_rows_of(model_state& ms, int c) {
  sed_lake_rows r;
  const std::size_t k = static_cast<std::size_t>(c);
  if (ms.chan_lake_count < 1 || !ms.lake_sed_contam_conc || !ms.ov_lake_sed_source ||
      ms.lake_sed_contam_conc.dim1() <= k || ms.ov_lake_sed_source.rows() <= k)
    return r;
  r.conc = ms.lake_sed_contam_conc[k];
  r.source = ms.ov_lake_sed_source[k];
  r.count = ms.chan_lake_count;
  return r;
}
