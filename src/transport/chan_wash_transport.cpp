// Wash load (the fine classes) through the network: donor-node advection
// with the water that passed every node's downstream face, every flux
// limited by what its donor holds, as a predictor and a corrector whose
// fluxes are averaged; junctions mix, structures pass what their donor
// gives, the channel lakes collect, settle and release.
//
// Every flux debits one store and credits another by the same volume: the
// last node above a structure carries the structure's flux, a lake that
// drains into a channel link gives what that link's first node receives, and
// a node that runs dry keeps its sediment (at concentration 0) until water
// comes back.
#include <algorithm>
#include <cmath>

#include "transport/chan_sed_steps.h"
#include "transport/sediment_view.h"

namespace {

class wash_router {
 public:
  wash_router(const sediment_view& v, double dt)
      : v_(v),
        cs_(v.sediment.chan_sed),
        c_(v.sediment.chan_sed.classes),
        l_(v.sediment.chan_sed.lakes),
        dt_(dt),
        F_(c_.nfine),
        width_(static_cast<std::size_t>(c_.nfine) + 1) {}

  void run() {
    chan_sed_work& w = cs_.work;
    const std::size_t rows = static_cast<std::size_t>(v_.channel.link_extent) * v_.channel.node_extent + 2;
    for (std::vector<double>* v : {&w.advect_flux, &w.temp_flux, &w.temp_conc, &w.temp_mass, &mass_, &conc_, &total_})
      v->assign(rows * width_, 0.0);
    prep_wash_nodes();
    // Sub-steps short enough that no node passes on more water than it
    // holds: the wash load then travels as far as its water does.
    const int substeps = wash_substeps();
    scale_ = 1.0 / substeps;
    for (int step = 0; step < substeps; ++step) {
      w.temp_mass = mass_;
      w.temp_conc = conc_;
      calc_wash_flux(conc_, mass_, w.temp_flux);
      update_wash_mass(w.temp_flux, w.temp_mass, w.temp_conc);
      calc_wash_flux(w.temp_conc, w.temp_mass, w.advect_flux);
      for (std::size_t e = 0; e < w.advect_flux.size(); ++e) {
        w.advect_flux[e] = (w.temp_flux[e] + w.advect_flux[e]) * 0.5;
        total_[e] += w.advect_flux[e];
      }
      update_wash_mass(w.advect_flux, mass_, conc_);
    }
    w.advect_flux = total_;
    rates();
    store();
    if (l_.count > 0 && has_lake_links()) {
      settle_lake_wash();
      lake_wash_balance();
    }
  }

  const sediment_view& v_;
  channel_sediment_state& cs_;
  const chan_sed_classes& c_;
  chan_sed_lakes& l_;
  double dt_;
  int F_;
  std::size_t width_;
  std::vector<double> mass_, conc_;  // the node volumes and concentrations of the step, by flat row
  std::vector<double> total_;        // the fluxes of the step, summed over its sub-steps
  double scale_ = 1.0;               // the share of the step's water one sub-step passes

  // Most sub-steps of one channel step.
  static constexpr int most_substeps = 1000;

  // The sub-steps that keep every node's outflow within its water.
  int wash_substeps() const {
    double most = 0.0;
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (!sediment_link(v_.channel.ltype[i])) continue;
      for (int k = 1; k <= v_.channel.nx[i]; ++k) {
        const double V = water(i, k);
        if (!(V > 1e-16)) continue;
        double out = std::max(0.0, v_.channel.qp_vol_sed[k][i]);
        if (k > 1) out += std::max(0.0, -v_.channel.qp_vol_sed[k - 1][i]);
        most = std::max(most, out / V);
      }
    }
    if (!(most > 1.0)) return 1;
    return most >= most_substeps ? most_substeps : static_cast<int>(std::ceil(most));
  }
  // What a lake may give in one sub-step: its share of what it holds.
  double lake_held(int lake, int m) const { return std::max(0.0, l_.SS_vol_lake[lake][m]) * scale_; }

  std::size_t row(int i, int k) const { return (static_cast<std::size_t>(i) * v_.channel.node_extent + k) * width_; }
  double water(int i, int k) const { return v_.channel.area[k][i] * v_.channel.chan_dx[i]; }
  double Q(int i, int k) const { return v_.channel.qp_vol_sed[k][i] * scale_; }
  int lake_of(int i) const {
    const int lake = v_.channel.lakes.lake2link ? v_.channel.lakes.lake2link[i] : 0;
    return lake >= 1 && lake <= l_.count ? lake : 0;
  }
  bool has_lake_links() const {
    for (int i = 1; i <= v_.channel.num_links; ++i)
      if (lake_like_link(v_.channel.ltype[i])) return true;
    return false;
  }

  // Lateral inflow and the start-of-step concentrations. Wash load left in
  // the nodes of a link a lake has taken over joins the lake.
  void prep_wash_nodes() {
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (lake_like_link(v_.channel.ltype[i])) {
        if (const int L = lake_of(i); L > 0)
          for (int k = 1; k <= v_.channel.nx[i]; ++k)
            for (int m = 1; m <= F_; ++m) {
              double& held = cs_.ch_wash_vol[k][i][m];
              if (held != 0.0) gain(L, m, held, l_.SS_vol_chan_to_lake, l_.GLOBAL_SS_vol_chan_to_lake);
              held = 0.0;
              cs_.ch_wash_vol[k][i][0] = 0.0;
            }
      }
      if (!sediment_link(v_.channel.ltype[i])) continue;
      for (int k = 1; k <= v_.channel.nx[i]; ++k) {
        double* held = cs_.ch_wash_vol[k][i];
        for (int m = 1; m <= F_; ++m) {
          const double v = cs_.qlat_sed[k][i][c_.fine_class(m)];
          held[m] += v;
          held[0] += v;
          cs_.tot_wash_from_overland += v;
        }
        const double V = water(i, k);
        const std::size_t r = row(i, k);
        for (int m = 0; m <= F_; ++m) {
          mass_[r + m] = held[m];
          conc_[r + m] = V > 1e-16 ? held[m] / V : 0.0;
        }
      }
    }
  }

  // A flux of q x c from a donor holding `held`, no larger in size than it.
  static double limited(double q, double c, double held) {
    const double f = q * c;
    if (std::fabs(f) > held) return f < 0.0 ? -held : held;
    return f;
  }

  void calc_wash_flux(const std::vector<double>& C, const std::vector<double>& M, std::vector<double>& flux) {
    std::fill(flux.begin(), flux.end(), 0.0);
    std::vector<double>& W = cs_.work.withdrawn;
    W.assign(width_ + 1, 0.0);
    for (int i = v_.channel.num_links; i >= 1; --i) {
      const int t = v_.channel.ltype[i];
      if (sediment_link(t))
        routed_link(i, C, M, flux, W);
      else if ((t & ltype_structure) && !lake_like_link(t))
        structure_link(i, C, M, flux);
      else if (lake_like_link(t))
        lake_link(i, C, M, flux);
    }
    // The outlet passes wash load out only.
    const int L = v_.channel.num_links;
    if (!sediment_link(v_.channel.ltype[L])) return;
    const int n = v_.channel.nx[L];
    const std::size_t r = row(L, n);
    for (int m = 1; m <= F_; ++m) flux[r + m] = std::max(0.0, std::min(C[r + m] * Q(L, n), M[r + m]));
  }

  void routed_link(int i, const std::vector<double>& C, const std::vector<double>& M, std::vector<double>& flux,
                   std::vector<double>& W) {
    for (int k = v_.channel.nx[i]; k >= 2; --k) {
      const double q = Q(i, k - 1);
      const std::size_t face = row(i, k - 1), down = row(i, k);
      for (int m = 1; m <= F_; ++m) {
        if (q < 0.0)
          flux[face + m] = limited(q, C[down + m], M[down + m]);
        else
          flux[face + m] = std::min(q * C[face + m], M[face + m]);
      }
    }
    if (v_.channel.ndep[i] < 1) return;
    const std::size_t head = row(i, 1);
    std::fill(W.begin(), W.end(), 0.0);
    for_upstream(i, [&](int u, double q, std::size_t r) {
      const int lake = lake_like_link(v_.channel.ltype[u]) ? lake_of(u) : 0;
      for (int m = 1; m <= F_; ++m) {
        if (q < 0.0) {
          // Reverse flow out of node 1 into u: all such withdrawals
          // together take no more than node 1 holds.
          double f = q * C[head + m];
          const double before = W[m];
          if (before - f > M[head + m]) f = -std::max(0.0, M[head + m] - before);
          W[m] = before - f;
          flux[r + m] = f;
        } else if (lake > 0) {
          flux[r + m] = std::min(q * v_.sediment.SS_conc_vol_lake[lake][m], lake_held(lake, m));
        } else {
          flux[r + m] = std::min(q * C[r + m], M[r + m]);
        }
      }
    });
  }

  // Every upstream link of i but the structures (whose rows the structure
  // sets), with the water past its last node and that node's flux row.
  template <class Visit>
  void for_upstream(int i, Visit visit) const {
    for (int e = 1; e <= v_.channel.ndep[i]; ++e) {
      const int u = v_.channel.uslinks[i][e];
      if (!v_.channel.holds_link(u) || (v_.channel.ltype[u] & ltype_structure)) continue;
      visit(u, Q(u, v_.channel.nx[u]), row(u, v_.channel.nx[u]));
    }
  }

  // A structure passes one flux, computed from its donor: the last node of
  // its upstream link for flow downstream, node 1 of its downstream link
  // (or the lake) for flow back. Every node of the structure and the last
  // node above it carry that flux.
  void structure_link(int s, const std::vector<double>& C, const std::vector<double>& M, std::vector<double>& flux) {
    const double q1 = Q(s, 1);
    if (std::fabs(q1) < 1e-16 || v_.channel.ndep[s] < 1) return;
    const int up = v_.channel.uslinks[s][1], down = v_.channel.dslink[s];
    if (!v_.channel.holds_link(up) || !v_.channel.holds_link(down)) return;
    const int donor = q1 > 0.0 ? up : down;
    const int node = q1 > 0.0 ? v_.channel.nx[up] : 1;
    const int lake = lake_like_link(v_.channel.ltype[donor]) ? lake_of(donor) : 0;
    if (lake_like_link(v_.channel.ltype[donor]) && lake == 0) return;
    const std::size_t dr = row(donor, node);
    std::vector<double>& f = cs_.work.structure_flux;
    f.assign(width_, 0.0);
    for (int m = 1; m <= F_; ++m) {
      const double c = lake > 0 ? v_.sediment.SS_conc_vol_lake[lake][m] : C[dr + m];
      const double held = lake > 0 ? lake_held(lake, m) : std::max(0.0, M[dr + m]);
      f[static_cast<std::size_t>(m)] = limited(q1, c, held);
    }
    for (int k = 1; k <= std::max(1, v_.channel.nx[s]); ++k)
      for (int m = 1; m <= F_; ++m) flux[row(s, k) + m] = f[static_cast<std::size_t>(m)];
    if (sediment_link(v_.channel.ltype[up]))
      for (int m = 1; m <= F_; ++m) flux[row(up, v_.channel.nx[up]) + m] = f[static_cast<std::size_t>(m)];
  }

  void lake_link(int i, const std::vector<double>& C, const std::vector<double>& M, std::vector<double>& flux) {
    const int lake = lake_of(i);
    for_upstream(i, [&](int u, double q, std::size_t r) {
      for (int m = 1; m <= F_; ++m) {
        double f = 0.0;
        if (lake_like_link(v_.channel.ltype[u]) || std::fabs(q) <= 1e-16)
          f = 0.0;
        else if (q > 0.0)
          f = std::min(q * C[r + m], M[r + m]);
        else if (lake > 0)
          f = limited(q, v_.sediment.SS_conc_vol_lake[lake][m], lake_held(lake, m));
        flux[r + m] = f;
      }
    });
  }

  // The node update: what entered less what left; a dry node keeps its
  // sediment at concentration 0.
  void update_wash_mass(const std::vector<double>& flux, std::vector<double>& M, std::vector<double>& C) {
    std::vector<double>& D = cs_.work.change;
    D.assign(width_ + 1, 0.0);
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (!sediment_link(v_.channel.ltype[i])) continue;
      for (int k = 1; k <= v_.channel.nx[i]; ++k) {
        const std::size_t r = row(i, k);
        for (int m = 1; m <= F_; ++m) {
          double in = 0.0;
          if (k > 1) {
            in = flux[row(i, k - 1) + m];
          } else {
            for (int e = 1; e <= v_.channel.ndep[i]; ++e) {
              const int u = v_.channel.uslinks[i][e];
              if (v_.channel.holds_link(u)) in += flux[row(u, v_.channel.nx[u]) + m];
            }
          }
          D[m] = in - flux[r + m];
        }
        const double V = water(i, k);
        M[r] = 0.0;
        C[r] = 0.0;
        for (int m = 1; m <= F_; ++m) {
          M[r + m] += D[m];
          C[r + m] = V >= 1e-16 ? M[r + m] / V : 0.0;
          if (C[r + m] < -1e-16) M[r + m] = C[r + m] = 0.0;
          M[r] += M[r + m];
          C[r] += C[r + m];
        }
      }
    }
  }

  // The sediment discharges of the step from its summed fluxes.
  void rates() {
    chan_sed_work& w = cs_.work;
    for (int i = 1; i <= v_.channel.num_links; ++i)
      for (int k = 1; k <= std::max(1, v_.channel.nx[i]); ++k) {
        double* q = cs_.qsmax[static_cast<std::size_t>(i) * v_.channel.node_extent + k];
        for (int m = 1; m <= F_; ++m) q[m] = w.advect_flux[row(i, k) + m] / dt_;
      }
    const int L = v_.channel.num_links, n = v_.channel.nx[L];
    const double* q = cs_.qsmax[static_cast<std::size_t>(L) * v_.channel.node_extent + n];
    double total = 0.0;
    for (int m = 1; m <= F_; ++m) {
      cs_.wash_out_rate[static_cast<std::size_t>(m)] = sediment_link(v_.channel.ltype[L]) ? q[m] : 0.0;
      total += cs_.wash_out_rate[static_cast<std::size_t>(m)];
    }
    cs_.wash_out_rate[0] = total;
  }

  void store() {
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (!sediment_link(v_.channel.ltype[i])) continue;
      for (int k = 1; k <= v_.channel.nx[i]; ++k) {
        const std::size_t r = row(i, k), p = static_cast<std::size_t>(i) * v_.channel.node_extent + k;
        const double V = water(i, k);
        double* held = cs_.ch_wash_vol[k][i];
        double* conc = cs_.chan_sed_conc[p];
        double* vconc = cs_.SS_node_conc_vol[p];
        conc[0] = 0.0;
        for (int m = 0; m <= F_; ++m) {
          held[m] = mass_[r + m];
          vconc[m] = conc_[r + m];
        }
        for (int m = 1; m <= F_; ++m) {
          const int c = c_.fine_class(m);
          conc[c] = V > 1e-16 ? held[m] * c_.particle_density[static_cast<std::size_t>(c)] / V : 0.0;
          conc[0] += conc[c];
        }
      }
    }
  }

  // Settling over the lake's area, no more than the lake holds, spread over
  // its cells' deposited overland sediment.
  void settle_lake_wash() {
    std::fill(l_.num_lake_cells.begin(), l_.num_lake_cells.end(), 0);
    const int cells = v_.grid.num_cells;
    for (int c = 1; c <= cells; ++c) {
      const int lake = v_.channel.lake_mask ? v_.channel.lake_mask[c] : 0;
      if (lake >= 1 && lake <= l_.count) ++l_.num_lake_cells[static_cast<std::size_t>(lake)];
    }
    for (int L = 1; L <= l_.count; ++L) {
      l_.SS_vol_lake_settled[L][0] = 0.0;
      const int n = l_.num_lake_cells[static_cast<std::size_t>(L)];
      for (int m = 1; m <= F_; ++m) {
        const double volm =
            dt_ * c_.settling_velocity[static_cast<std::size_t>(c_.fine_class(m))] * v_.channel.lake_area[L];
        double settled = volm * v_.sediment.SS_conc_vol_lake[L][m];
        settled = n > 0 ? std::clamp(settled, 0.0, std::max(0.0, l_.SS_vol_lake[L][m])) : 0.0;
        l_.SS_vol_lake_settled[L][m] = settled;
        l_.SS_vol_lake_settled[L][0] += settled;
      }
    }
    ov_sed* ov = v_.sediment.ov_sediment.get();
    if (ov == nullptr || !ov->vol_sed || ov->vol_sed.dim3() <= 3) return;
    for (int c = 1; c <= cells; ++c) {
      const int L = v_.channel.lake_mask ? v_.channel.lake_mask[c] : 0;
      if (L < 1 || L > l_.count) continue;
      const double share = 1.0 / l_.num_lake_cells[static_cast<std::size_t>(L)];
      for (int m = 1; m <= F_; ++m) ov->vol_sed[c][c_.fine_class(m)][3] += l_.SS_vol_lake_settled[L][m] * share;
    }
  }

  void lake_wash_balance() {
    const std::vector<double>& flux = cs_.work.advect_flux;
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (!lake_like_link(v_.channel.ltype[i])) continue;
      const int L = lake_of(i);
      if (L == 0) continue;
      for (int e = 1; e <= v_.channel.ndep[i]; ++e) {
        const int u = v_.channel.uslinks[i][e];
        if (!v_.channel.holds_link(u) || lake_like_link(v_.channel.ltype[u])) continue;
        const std::size_t r = row(u, v_.channel.nx[u]);
        for (int m = 1; m <= F_; ++m) gain(L, m, flux[r + m], l_.SS_vol_chan_to_lake, l_.GLOBAL_SS_vol_chan_to_lake);
      }
      const int d = v_.channel.dslink[i];
      if (!v_.channel.holds_link(d) || lake_like_link(v_.channel.ltype[d])) continue;
      // Out through a structure: its flux; straight into a channel link:
      // what that link's first node took from the lake's last node.
      const std::size_t r = (v_.channel.ltype[d] & ltype_structure) ? row(d, 1) : row(i, v_.channel.nx[i]);
      for (int m = 1; m <= F_; ++m) gain(L, m, -flux[r + m], l_.SS_vol_lake_to_chan, l_.GLOBAL_SS_vol_lake_to_chan, -1.0);
    }
    for (int L = 1; L <= l_.count; ++L) {
      const double V = v_.channel.lake_volume[L];
      l_.SS_conc_lake[L][0] = 0.0;
      for (int m = 1; m <= F_; ++m) {
        const int c = c_.fine_class(m);
        const double from_land = v_.sediment.sed_vol_overland_to_lake[L][c];
        l_.GLOBAL_sed_vol_overland_to_lake += from_land;
        l_.from_land_total[static_cast<std::size_t>(L)] += from_land;
        l_.settled_total[static_cast<std::size_t>(L)] += l_.SS_vol_lake_settled[L][m];
        const double change = from_land - l_.SS_vol_lake_settled[L][m];
        l_.GLOBAL_SS_vol_lake_settled += l_.SS_vol_lake_settled[L][m];
        l_.SS_vol_lake[L][m] += change;
        l_.SS_vol_lake[L][0] += change;
        v_.sediment.SS_conc_vol_lake[L][m] = V > 1e-16 ? l_.SS_vol_lake[L][m] / V : 0.0;
        l_.SS_conc_lake[L][m] = V > 1e-16 ? l_.SS_vol_lake[L][m] * 998200.0 * c_.spec_grav[static_cast<std::size_t>(c)] / V : 0.0;
        l_.SS_conc_lake[L][0] += l_.SS_conc_lake[L][m];
      }
      for (int c = 0; c <= c_.n; ++c) v_.sediment.sed_vol_overland_to_lake[L][c] = 0.0;
      v_.sediment.SS_conc_vol_lake[L][0] = V > 1e-16 ? l_.SS_vol_lake[L][0] / V : 0.0;
    }
  }

  // The lake gains v of class m; the running account grows by sign x v.
  void gain(int L, int m, double v, array2d<double>& account, double& global, double sign = 1.0) {
    l_.SS_vol_lake[L][m] += v;
    l_.SS_vol_lake[L][0] += v;
    account[L][m] += sign * v;
    account[L][0] += sign * v;
    global += sign * v;
  }
};

}  // namespace

void chan_wash_transport(const sediment_view& v, double dt) {
  if (!v.sediment.chan_sed.allocated || v.channel.num_links < 1 || dt <= 0.0) return;
  wash_router(v, dt).run();
}
