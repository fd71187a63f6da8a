// Exchange between the overland cells and the stream nodes lying in them.
//
// Overland water enters a node over a broad-crested weir (reduced by the
// submergence factor when the channel stands high); with overbank flow,
// channel water above the bank spills back onto the cell over the weir or,
// when the cell's water stands above the bank, by Manning's relation; with
// overland backwater a channel standing above the ground takes the cell's
// water by Manning's relation. The exchange is booked as qlat per unit length
// of the node, which the routing applies, and as a change of ov_depth.
#include "channel/lateral_inflow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "channel/channel_view.h"
#include "channel/ex_section.h"
#include "channel/section_powers.h"
#include "input/mapping_table_file.h"
#include "base/error_record.h"

double weir_submergence_factor(double x) {
  static constexpr std::array<double, 11> xs = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.76, 0.8, 0.95, 1.0};
  static constexpr std::array<double, 11> ys = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.947, 0.75, 0.0};
  if (x > 1.0 - 1e-7) return 0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (std::fabs(x - xs[i]) < 1e-4) return ys[i];
    if (i + 1 < xs.size() && xs[i] < x && x < xs[i + 1])
      return ys[i + 1] + (xs[i + 1] - x) / (xs[i + 1] - xs[i]) * (ys[i] - ys[i + 1]);
  }
  return 0.0;  // below 0, or not a number
}

namespace {

// Coefficient of the broad-crested weir in SI units.
constexpr double weir_coefficient = 3.40978982734;

enum class exchange_form { none, weir_in, weir_out, manning_in, manning_out };

struct exchange {
  exchange_form form = exchange_form::none;
  double head = 0.0;        // M: weir head, or the head above which an outflow is limited
  double flow_depth = 0.0;  // O: flow depth of the Manning forms
  double factor = 1.0;      // submergence factor of the weir forms
};

// Picks the form of the exchange between a cell and a node. h overland
// depth, zg ground, zb bed, zk bank top, ys channel water surface.
exchange pick_form(bool overbank, bool backwater, double h, double zg, double zb, double zk, double ys) {
  exchange e;
  const double wso = zg + h;
  const bool channel_above_ground = ys > zg && zg > zb;
  if (overbank && channel_above_ground) {
    double second_head = 0.0;
    if (zk > wso && ys > zk) {
      e.form = exchange_form::weir_out;
      e.head = ys - zk;
      second_head = std::max(wso - zk, 0.0);
    } else if (zk < wso && ys > wso) {
      e.form = exchange_form::manning_out;
      e.flow_depth = (h + ys - zg) / 2.0;
      e.head = ys - zg;
    } else {
      e.form = exchange_form::manning_in;
      e.flow_depth = h;
    }
    if (e.form == exchange_form::weir_out) {
      const double r = second_head / e.head;
      const double ratio = r * std::sqrt(r);  // r^1.5
      e.factor = ratio < 1e-7 ? 1.0 : weir_submergence_factor(ratio);
    }
    return e;
  }
  if (backwater && channel_above_ground) {
    if (ys < wso && zk < wso) {
      e.form = exchange_form::manning_in;
      e.flow_depth = h;
    }
    return e;
  }
  e.form = exchange_form::weir_in;
  e.head = h;
  return e;
}

// Magnitude of the exchange flow (m3/s) of one piece of length dx x share.
double exchange_flow(const exchange& e, double dx, double share, double roughness, double ys, double wso,
                     double grid_size) {
  switch (e.form) {
    case exchange_form::weir_in:
    case exchange_form::weir_out:
      return e.head > 0.0 ? weir_coefficient * e.factor * (e.head * std::sqrt(e.head)) * dx * share : 0.0;
    case exchange_form::manning_in:
    case exchange_form::manning_out: {
      // A cell without a roughness cannot carry a Manning flow.
      if (!(e.flow_depth > 0.0) || !(roughness > 0.0)) return 0.0;
      const double o = e.flow_depth;
      return (1.0 / roughness) * section_powers::two_thirds(o) * std::sqrt(std::fabs(ys - wso) / grid_size) * o * dx *
             share;
    }
    case exchange_form::none: break;
  }
  return 0.0;
}

}  // namespace

double chan_lateral_inflow(const channel_view& v, double dt, double share) {
  channel_record& ms = v.channel;
  const overland_record& ov = v.overland;
  const soil_record& soil = v.soil;
  const grid_stream_tables& g = ms.gst;
  const double grid_size = v.clock.gridsize;
  const double g2 = grid_size * grid_size;
  if (!(dt > 0.0) || !(share > 0.0) || !(g2 > 0.0) || g.num_stream_cells < 1 || !ms.qlat || !ov.ov_depth || !ov.elevation) return 0.0;
  const bool lakes = ms.chan_lakes_on && ms.lakes.num_lakes > 0 && ms.lake_mask;
  double total = 0.0;
  int last_node = 0, last_link = 0;
  for (int s = 1; s <= g.num_stream_cells; ++s) {
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) {
      const int J = g.gst_link[s][k];
      const int I = g.gst_node[s][k];
      const int c = g.gst_gnum[s][k];
      const double p = g.gst_pct[s][k];
      if (!ms.holds_link(J) || !is_routed_link(ms.ltype[J])) continue;
      // A node beyond nx has been captured by a lake.
      if (I < 1 || I > ms.nx[J] || c < 1 || c > v.grid.num_cells) continue;
      if (lakes && ms.lake_mask[c] >= 1) continue;
      last_node = I;
      last_link = J;
      // The piece's share of the Sacramento outflow.
      if (soil.sacramento) {
        const double vs = soil.sac_outflow_rate * g.gst_sac_weight[s][k];
        ms.qlat[I][J] += vs * share / ms.chan_dx[J];
        total += vs * dt;
        v.sac_routed_volume += vs * dt;
      }

      const double dx = ms.chan_dx[J];
      const double h = ov.ov_depth[c];
      const double zg = ov.elevation[c];
      const double wso = zg + h;
      const double zb = ms.bel[I][J];
      const double zk = zb + ms.bankfull_dep[I][J];
      const double ys = ms.yp[I][J];
      const exchange e = pick_form(ms.overbank_flow != 0, ov.overland_backwater != 0, h, zg, zb, zk, ys);
      const double roughness = ov.roughness ? ov.roughness[c] : 0.0;
      double q = exchange_flow(e, dx, p, roughness, ys, wso, grid_size);

      if (e.form != exchange_form::weir_out && e.form != exchange_form::manning_out) {
        // Into the channel: the cell gives at most the water it holds.
        if (h * g2 - q * dt < 1e-16) {
          v.ov_depth[c] = 0.0;
          q = h * g2 / dt;
        } else {
          v.ov_depth[c] = h - q * dt / g2;
        }
      } else {
        // Out of the channel: at most 1 % per channel step of the piece's
        // water above the level ys - M.
        const double a_full = node_area_at_depth(ms, J, I, ys - zb);
        const double a_low = node_area_at_depth(ms, J, I, std::max(ys - e.head - zb, 0.0));
        const double va = (a_full - a_low) * dx * p;
        if (!(va > 0.0)) {
          q = 0.0;
        } else if ((va - q * dt / share) / va < 0.99) {
          q = 0.01 * va * share / dt;
        }
        v.ov_depth[c] = h + q * dt / g2;
        // The cell's water surface may not end above the node's: the excess
        // stays in the channel, so the outflow shrinks by it (the node's
        // area is left as it is, the water is counted once).
        const double excess = (ov.ov_depth[c] + zg - ys) * g2;
        if (excess > 0.0) {
          v.ov_depth[c] -= excess / g2;
          q -= excess / dt;
        }
        q = -q;
      }
      ms.qlat[I][J] += q * share / dx;
      total += q * dt;
      // The overland constituents follow the water across (cell to node positive).
      if (v.constituents.ov_con_trans && ms.gst.gst_exchange_volume) ms.gst.gst_exchange_volume[s][k] += q * dt;
    }
  }
  if (std::isnan(total))
    print_message(summary_log, format_text("lateral inflow for node %d link %d is not a number \n", last_node, last_link));
  return total;
}
