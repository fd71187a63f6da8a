/*
 * Walks the shares of pipes lying in grid cells and, where a cell's water table stands above the
 * water in the pipe, adds the inflow to both the cell's and the pipe's totals. The junction and
 * node inflows of the network are zeroed first, but Q_tile_grid and superlink_tile_flow are only
 * added to, so they build on what they held at the call. A failure returns at once and leaves the
 * entries already booked in place.
 */
#include "sewer/tile_drain.h"

#include <cmath>
#include <cstddef>

#include "base/error_record.h"
#include "base/run_record.h"
#include "sewer/sewer_exchange_rates.h"
#include "sewer/sewer_view.h"

namespace {

// A cell number of 0 or beyond the grid gives ground at 0 instead of a read out of range.
double surface(const sewer_view& v, int cell) {
  const array1d<double>& elevation = v.overland.elevation;
  const auto c = static_cast<std::size_t>(cell);
  return cell > 0 && c < elevation.size() ? elevation[c] : 0.0;
}

// Covers the three arrays the main loop indexes by cell, so the loop reads them without further
// checks.
bool holds_cell(const sewer_view& v, int cell) {
  return cell > 0 && static_cast<std::size_t>(cell) < v.groundwater.elevgw.size() &&
         static_cast<std::size_t>(cell) < v.groundwater.bottom_elev.size() &&
         static_cast<std::size_t>(cell) < v.sewer.Q_tile_grid.size();
}

}  // namespace

int tile_drain_gw_flux(const sewer_view& v) {
  sewer_record& sewer = v.sewer;
  superlink_network& net = sewer;
  const array1d<double>& elevgw = v.groundwater.elevgw;
  const bool drainmod = v.project.superlink_drainmod != 0;
  for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[static_cast<std::size_t>(j)] = 0.0;
  for (int l = 1; l <= net.n_slink; ++l)
    for (int k = 1; k <= net.nnodes[static_cast<std::size_t>(l)]; ++k)
      net.Q_node[static_cast<std::size_t>(k)][l] = 0.0;

  int above = 0;
  for (int c = 1; c <= net.n_pipecells; ++c) {
    const auto C = static_cast<std::size_t>(c);
    for (int e = 1; e <= net.gpi_ncellsingrid[C]; ++e) {
      const auto E = static_cast<std::size_t>(e);
      const int l = net.gpi_link[C][E], p = net.gpi_node[C][E], g = net.gpi_gnum[C][E];
      const double f = net.gpi_pct[C][E];
      if (!holds_cell(v, g)) continue;  // a pipe cell outside the watershed
      const auto L = static_cast<std::size_t>(l), P = static_cast<std::size_t>(p);
      // The computational nodes and pipe of input pipe p (itself in tables
      // that were never cut).
      const bool cut = net.otc_node && net.otc_pipe;
      const int a = cut ? net.otc_node[P][L] : p;
      const int b = cut ? net.otc_node[P + 1][L] : p + 1;
      const int s = cut ? net.otc_pipe[P][L] : p;
      const auto A = static_cast<std::size_t>(a), B = static_cast<std::size_t>(b), S = static_cast<std::size_t>(s);
      // Cover of the pipe below the ground, the mean of its two ends.
      const double cover = ((surface(v, sewer.superlink_node_gnum[B][L]) - net.slink_node_Zinv[B][L]) +
                            (surface(v, sewer.superlink_node_gnum[A][L]) - net.slink_node_Zinv[A][L])) *
                           0.5;
      const double ground = surface(v, g);
      // The invert follows the ground at the mean cover: covers of 2.0 and 1.6 m at the ends give
      // 1.8, so ground at 101.2 puts it at 99.4.
      const double invert = ground - cover;
      const double level = (net.slink_node_depth[A][L] + net.slink_node_depth[B][L]) * 0.5 + invert;
      const auto G = static_cast<std::size_t>(g);
      if (!(elevgw[G] > level)) continue;
      // Set before the conductivity and spacing tests, so the result can be 1 although no water
      // entered.
      above = 1;
      const double h = elevgw[G] - level;
      const double k = net.superlink_pipe_conductivity[S][L] / 100.0;  // cm/h to m/h
      const double spacing = net.drain_spacing[S][L];
      // Comes before the aquifer bottom test, so a pipe without conductivity or spacing never
      // stops the run there.
      if (!(h > 1e-16) || k < 1e-16 || spacing < 1e-16) continue;
      const double d = invert - v.groundwater.bottom_elev[G];
      if (d < 0.0) {
        output_printf("\n Node elevation must be above bottom of groundwater media: Link %d Node %d Comp Node %d", l, p,
                      a);
        error_record.set(err_pipe_below_aquifer);
        error_record.stop = 1;
        return 1;
      }
      // The length is that of input pipe p, while diameter, spacing and conductivity come from
      // computational pipe s.
      const double q = tile_inflow_rate(h, d, k, spacing, net.diameter[S][L], f, net.dx[P][L], drainmod);
      if (std::isnan(q)) {
        output_printf("\n NaN error in groundwater tile exchange: Link %d Node %d Comp Node %d", l, p, a);
        error_record.set(err_tile_exchange_not_a_number);
        error_record.stop = 1;
        return 1;
      }
      // One rate goes to both sides, which keeps cell and pipe totals in step when several entries
      // share either.
      sewer.Q_tile_grid[G] += q;
      sewer.superlink_tile_flow[P][L] += q;
    }
  }
  return above;
}
