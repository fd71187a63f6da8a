#include "transport/ov_contam_links.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "transport/constituents_view.h"
#include "transport/ov_contam_cells.h"
#include "transport/soil_contam_step.h"

namespace {

// A piece exchanges when its link is routed (no structure, no lake, not
// overtaken by a lake) and its cell lies outside the channel lakes.
bool piece_exchanges(const constituents_view& v, int link, int cell, const unsigned char* lake) {
  if (!v.channel.holds_link(link) || !is_routed_link(v.channel.ltype[static_cast<std::size_t>(link)])) return false;
  if (cell < 1 || cell > v.grid.num_cells) return false;
  return lake == nullptr || lake[cell] == 0;
}

// The channel rows of constituent c when channel constituent transport keeps
// them: the node concentrations and the pending lateral masses, flat.
struct chan_rows {
  const double* conc = nullptr;
  const double* mass = nullptr;
  double* qlat = nullptr;
  int size = 0;
};

chan_rows chan_rows_of(const constituents_view& v, int c) {
  chan_rows r;
  if (!v.constituents.chan_con_trans || !v.constituents.chan_contam_ready) return r;
  const std::size_t k = static_cast<std::size_t>(c);
  if (v.constituents.chan_conc.row_length(c) < v.constituents.chan_flat_size ||
      v.constituents.chan_node_mass.row_length(c) < v.constituents.chan_flat_size || !v.constituents.chan_qlat_mass ||
      v.constituents.chan_qlat_mass.rows() <= k ||
      v.constituents.chan_qlat_mass.cols() < static_cast<std::size_t>(v.constituents.chan_flat_size))
    return r;
  r.conc = v.constituents.chan_conc.row(c);
  r.mass = v.constituents.chan_node_mass.row(c);
  r.qlat = v.constituents.chan_qlat_mass[k];
  r.size = v.constituents.chan_flat_size;
  return r;
}

}  // namespace

double exchange_held(double m, double cell_mass, double node_mass) {
  if (m >= 0.0) return std::min(m, std::max(cell_mass, 0.0));
  return std::max(m, -std::max(node_mass, 0.0));
}

void ov_chan_mass_exchange(const constituents_view& v) {
  const grid_stream_tables& g = v.channel.gst;
  if (!g.gst_exchange_volume || g.num_stream_cells < 1) return;
  const unsigned char* lake = lake_cells_covered(v);
  const int n = v.grid.num_cells;
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    const double* conc = cell_row(v.constituents.ov_conc, c, n);
    double* held = cell_row(v.constituents.ov_mass, c, n);
    double* booked = cell_row(v.constituents.cell_chan_mass, c, n);
    if (conc == nullptr || held == nullptr || booked == nullptr) continue;
    const chan_rows chan = chan_rows_of(v, c);
    for (int s = 1; s <= g.num_stream_cells; ++s)
      for (int k = 1; k <= g.gst_ncellsingrid[static_cast<std::size_t>(s)]; ++k) {
        const int link = g.gst_link[s][k], cell = g.gst_gnum[s][k];
        if (!piece_exchanges(v, link, cell, lake)) continue;
        const double V = g.gst_exchange_volume[s][k];
        const int e = link * v.channel.node_extent + g.gst_node[s][k];
        const bool node = chan.conc != nullptr && e >= 0 && e < chan.size;
        // Water coming back from the node carries the node's concentration;
        // without channel constituents there is none to carry.
        const double m = V >= 0.0 ? conc[cell] * V : (node ? chan.conc[e] * V : 0.0);
        // One amount, limited to what the giving side holds, leaves the cell
        // now and is pending at the node: the cell's net loss and the node's
        // net gain are the same number, and neither side cuts it later.
        const double pending = node ? chan.qlat[e] : 0.0;
        const double x = exchange_held(m, held[cell], node ? chan.mass[e] + pending : 0.0);
        held[cell] -= x;
        if (node) chan.qlat[e] += x;
        booked[cell] += x;
      }
  }
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[static_cast<std::size_t>(s)]; ++k) v.gst_exchange_volume[s][k] = 0.0;
}

int soil_pool_of(const constituents_view& v, int c) {
  if (!v.constituents.nutrients || v.constituents.first_vok_constituent < 1) return -1;
  return map_vok_species(v.constituents.first_vok_constituent, c, true);
}

lake_rows lake_rows_of(const constituents_view& v, int c) {
  lake_rows r;
  const std::size_t k = static_cast<std::size_t>(c);
  if (v.constituents.chan_lake_count < 1 || !v.constituents.lake_conc || !v.constituents.lake_ov_inflow_mass ||
      v.constituents.lake_conc.rows() <= k || v.constituents.lake_ov_inflow_mass.rows() <= k)
    return r;
  r.conc = v.constituents.lake_conc[k];
  r.ov_inflow = v.constituents.lake_ov_inflow_mass[k];
  r.count = v.constituents.chan_lake_count;
  return r;
}

sed_lake_rows sed_lake_rows_of(const constituents_view& v, int c) {
  sed_lake_rows r;
  const std::size_t k = static_cast<std::size_t>(c);
  if (v.constituents.chan_lake_count < 1 || !v.constituents.lake_sed_contam_conc ||
      !v.constituents.ov_lake_sed_source || v.constituents.lake_sed_contam_conc.dim1() <= k ||
      v.constituents.ov_lake_sed_source.rows() <= k)
    return r;
  r.conc = v.constituents.lake_sed_contam_conc[k];
  r.source = v.constituents.ov_lake_sed_source[k];
  r.count = v.constituents.chan_lake_count;
  return r;
}
