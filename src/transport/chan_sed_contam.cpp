// Sediment-bound constituents in the channels (card sediment_contam): the
// attached mass moves with the fine-sediment discharge of the channel step,
// leaves at the outlet, enters and settles in the lakes, and the total mass
// of every node and lake is split anew into a dissolved part and a part
// attached to each fine class by linear partitioning. The change of the
// dissolved part is left pending for the transport step.
//
// Every transfer debits one store and credits another by the same mass: a
// structure passes one mass computed from its donor in either direction,
// and a lake gives what the link below it receives.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/constituents_view.h"
#include "transport/sed_contam_kernels.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

class attached_step {
 public:
  attached_step(const constituents_view& v, double dt)
      : v_(v),
        cs_(v.sediment.chan_sed),
        dt_(dt),
        S_(static_cast<std::size_t>(v.channel.node_extent)),
        lakes_(v.constituents.chan_lake_count > 0 && v.constituents.lake_tot_mass) {}

  void run() {
    const int n = static_cast<int>(v_.constituents.chan_step.size()) - 1;
    for (int c = 1; c <= n; ++c) {
      if (chan_constituent_type(v_, c) == 0) continue;
      advect(c);
      const std::size_t o = p(v_.channel.num_links, v_.channel.nx[v_.channel.num_links]);
      const double out = v_.constituents.sed_contam_flux[o] / 1000.0;
      v_.constituents.chan_totals[static_cast<std::size_t>(c)][ct_sed_out] += out;
      v_.constituents.event_chan_totals[static_cast<std::size_t>(c)][ct_sed_out] += out;
      if (c <= v_.constituents.GLOBAL_MASS_OUT.size) v_.constituents.GLOBAL_MASS_OUT[c] += out;
      partition_nodes(c);
      if (lakes_) partition_lakes(c);
    }
  }

 private:
  const constituents_view v_;
  const channel_sediment_state& cs_;
  double dt_;
  std::size_t S_;
  bool lakes_;

  std::size_t p(int i, int k) const { return static_cast<std::size_t>(i) * S_ + static_cast<std::size_t>(k); }
  int fine() const { return cs_.allocated ? cs_.classes.nfine : 0; }
  int cls(int m) const { return cs_.classes.fine_class(m); }
  bool lake_like(int i) const { return lake_like_link(v_.channel.ltype[i]); }
  bool structure(int i) const { return (v_.channel.ltype[i] & ltype_structure) != 0 && !lake_like(i); }
  int lake_of(int i) const {
    const int L = v_.channel.lakes.lake2link ? v_.channel.lakes.lake2link[i] : 0;
    return lakes_ && L >= 1 && L <= v_.constituents.chan_lake_count ? L : 0;
  }

  // Attached mass per m3 of suspended sediment of class m at node q, or in
  // the lake of a lake-like link.
  double node_conc(int c, std::size_t q, int m) const {
    return v_.constituents.chan_sed_contam_node_conc[c][q][cls(m)];
  }
  double lake_conc(int c, int link, int m) const {
    const int L = lake_of(link);
    return L > 0 ? v_.constituents.lake_sed_contam_conc[c][L][cls(m)] : 0.0;
  }
  // Donor concentration of class m behind (link, node) for a discharge of sign w.
  double donor(int c, int i, int k, int m, double w) const {
    if (w >= 0.0) {
      if (lake_like(i)) return lake_conc(c, i, m);
      return chan_contam_link(v_.channel.ltype[i]) ? node_conc(c, p(i, k), m) : 0.0;
    }
    if (k < v_.channel.nx[i]) return chan_contam_link(v_.channel.ltype[i]) ? node_conc(c, p(i, k + 1), m) : 0.0;
    const int d = v_.channel.dslink[i];
    if (!v_.channel.holds_link(d)) return 0.0;
    if (lake_like(d)) return lake_conc(c, d, m);
    return chan_contam_link(v_.channel.ltype[d]) ? node_conc(c, p(d, 1), m) : 0.0;
  }

  double qs(int i, int k, int m) const { return cs_.qsmax ? cs_.qsmax[p(i, k)][m] : 0.0; }

  void advect(int c) {
    std::vector<double>& flux = v_.constituents.sed_contam_flux;
    std::vector<double>& lat = v_.constituents.sed_contam_lat;
    std::fill(flux.begin(), flux.end(), 0.0);
    std::fill(lat.begin(), lat.end(), 0.0);
    const int classes = static_cast<int>(v_.constituents.chan_qlat_sed_mass.dim3()) - 1;
    for (int i = v_.channel.num_links; i >= 1; --i) {
      const bool routed = chan_contam_link(v_.channel.ltype[i]);
      // Lakes in a chain pass nothing.
      if (lake_like(i) && v_.channel.holds_link(v_.channel.dslink[i]) && lake_like(v_.channel.dslink[i])) continue;
      if (structure(i)) {
        structure_transfer(c, i);
        continue;
      }
      for (int k = v_.channel.nx[i]; k >= 1; --k) {
        const std::size_t e = p(i, k);
        // The last node above a structure carries the structure's transfer.
        const int d = v_.channel.dslink[i];
        if (!(k == v_.channel.nx[i] && v_.channel.holds_link(d) && structure(d)))
          for (int m = 1; m <= fine(); ++m) {
            const double w = qs(i, k, m);
            flux[e] += w * dt_ * donor(c, i, k, m, w);
          }
        for (int cl = 0; cl <= classes; ++cl) {
          double& q = v_.constituents.chan_qlat_sed_mass[c][e][cl];
          if (routed && cl >= 1) lat[e] += q;
          q = 0.0;
        }
      }
    }
    // Node totals: what entered less what left.
    double lateral = 0.0;
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (lake_like(i)) {
        if (const int L = lake_of(i)) lake_exchange(c, i, L);
        continue;
      }
      if (!chan_contam_link(v_.channel.ltype[i])) continue;
      for (int k = 1; k <= v_.channel.nx[i]; ++k) {
        const std::size_t e = p(i, k);
        double in = lat[e];
        lateral += lat[e];
        if (k > 1) {
          in += flux[e - 1];
        } else {
          for (int u = 1; u <= v_.channel.ndep[i]; ++u) {
            const int up = v_.channel.uslinks[i][u];
            if (v_.channel.holds_link(up) && v_.channel.nx[up] >= 1) in += flux[p(up, v_.channel.nx[up])];
          }
        }
        v_.constituents.chan_tot_node_mass[c][e] += in - flux[e];
      }
    }
    v_.constituents.chan_totals[static_cast<std::size_t>(c)][ct_sed_lateral] += lateral / 1000.0;
    v_.constituents.event_chan_totals[static_cast<std::size_t>(c)][ct_sed_lateral] += lateral / 1000.0;
    if (!lakes_) return;
    for (int L = 1; L <= v_.constituents.chan_lake_count; ++L) {
      double settled = 0.0;
      for (int m = 1; m <= fine(); ++m)
        settled += v_.constituents.lake_sed_contam_conc[c][L][cls(m)] * cs_.lakes.SS_vol_lake_settled[L][m];
      v_.constituents.lake_settled_sed_mass[c][L] = settled;
      v_.constituents.lake_tot_mass[c][L] +=
          v_.constituents.ov_lake_sed_source[c][L] + v_.constituents.chan_lake_sed_source[c][L] - settled;
      for (std::vector<double>* t : {&v_.constituents.chan_totals[static_cast<std::size_t>(c)],
                                     &v_.constituents.event_chan_totals[static_cast<std::size_t>(c)]})
        (*t)[lt_sed_settled] += settled / 1000.0;
    }
  }

  // One transfer through structure s, from its donor: the last node of its
  // first upstream link going down, node 1 of its downstream link (or the
  // lake) going back. The structure's nodes and the face above carry it.
  void structure_transfer(int c, int s) {
    if (v_.channel.ndep[s] < 1 || v_.channel.nx[s] < 1) return;
    const int up = v_.channel.uslinks[s][1], down = v_.channel.dslink[s];
    if (!v_.channel.holds_link(up) || !v_.channel.holds_link(down)) return;
    double T = 0.0;
    for (int m = 1; m <= fine(); ++m) {
      const double w = qs(s, 1, m);
      double conc = 0.0;
      if (w >= 0.0)
        conc = lake_like(up)
                   ? lake_conc(c, up, m)
                   : (chan_contam_link(v_.channel.ltype[up]) ? node_conc(c, p(up, v_.channel.nx[up]), m) : 0.0);
      else
        conc = lake_like(down) ? lake_conc(c, down, m)
                               : (chan_contam_link(v_.channel.ltype[down]) ? node_conc(c, p(down, 1), m) : 0.0);
      T += w * dt_ * conc;
    }
    for (int k = 1; k <= v_.channel.nx[s]; ++k) v_.constituents.sed_contam_flux[p(s, k)] = T;
    if (v_.channel.nx[up] >= 1) v_.constituents.sed_contam_flux[p(up, v_.channel.nx[up])] = T;
  }

  // Lake L of lake-like link i gains what its upstream links pass into it
  // and loses what the link below takes.
  void lake_exchange(int c, int i, int L) {
    const std::vector<double>& flux = v_.constituents.sed_contam_flux;
    double& into = v_.constituents.chan_lake_sed_source[c][L];
    for (int u = 1; u <= v_.channel.ndep[i]; ++u) {
      const int up = v_.channel.uslinks[i][u];
      if (v_.channel.holds_link(up) && !lake_like(up) && v_.channel.nx[up] >= 1) into += flux[p(up, v_.channel.nx[up])];
    }
    const int d = v_.channel.dslink[i];
    if (v_.channel.holds_link(d) && !lake_like(d) && v_.channel.nx[i] >= 1) into -= flux[p(i, v_.channel.nx[i])];
  }

  void partition_nodes(int c) {
    const double K = c < static_cast<int>(v_.constituents.chan_soil_water_partition.size())
                         ? v_.constituents.chan_soil_water_partition[static_cast<std::size_t>(c)] / 1e6
                         : 0.0;
    for (int i = v_.channel.num_links; i >= 1; --i) {
      if (!chan_contam_link(v_.channel.ltype[i])) continue;
      for (int k = v_.channel.nx[i]; k >= 1; --k) {
        const std::size_t e = p(i, k);
        const double V = v_.channel.area[k][i] * v_.channel.chan_dx[i];
        if (V > tiny && cs_.allocated) {
          double* sed = v_.chan_sed_conc[e];
          sed[0] = 0.0;
          double S = 0.0;
          for (int m = 1; m <= fine(); ++m) {
            const int cl = cls(m);
            sed[cl] = cs_.classes.particle_density[static_cast<std::size_t>(cl)] * cs_.ch_wash_vol[k][i][m] / V;
            sed[0] += sed[cl];
            S += K * sed[cl];
          }
          double* frac = v_.constituents.chan_sed_fract_attached[c][e];
          frac[0] = 0.0;
          for (int m = 1; m <= fine(); ++m) {
            const int cl = cls(m);
            const double f = K * sed[cl] / (S + 1.0);
            frac[cl] = f;
            frac[0] += f;
            const double held = cs_.ch_wash_vol[k][i][m];
            double& a = v_.constituents.chan_sed_contam_node_conc[c][e][cl];
            a = held > tiny ? f * v_.constituents.chan_tot_node_mass[c][e] / held : 0.0;
            if (std::isnan(a)) std::printf("bad number");
          }
          v_.constituents.chan_node_fraction_dissolved[c][e] = 1.0 - frac[0];
        } else if (V > tiny) {
          v_.constituents.chan_node_fraction_dissolved[c][e] = 1.0;
        }
        const double D = v_.constituents.chan_tot_node_mass[c][e] * v_.constituents.chan_node_fraction_dissolved[c][e];
        v_.constituents.chan_node_sed_source_mass[c][e] +=
            D - v_.constituents.chan_node_mass.at(c, static_cast<int>(e));
        double& tot = v_.constituents.chan_tot_node_mass[c][e];
        tot -= D;
        if (tot <= -tiny) std::printf("error");
        v_.constituents.attached_chan_flux[c][e] = v_.constituents.sed_contam_flux[e] / dt_;
      }
    }
  }

  void partition_lakes(int c) {
    const double K =
        c <= v_.constituents.water_soil_partition_coef.size ? v_.constituents.water_soil_partition_coef[c] / 1e6 : 0.0;
    for (int L = 1; L <= v_.constituents.chan_lake_count; ++L) {
      double S = 0.0;
      for (int m = 1; m <= fine(); ++m) S += K * cs_.lakes.SS_conc_lake[L][m];
      double* frac = v_.constituents.lake_sed_fract_attached[c][L];
      frac[0] = 0.0;
      for (int m = 1; m <= fine(); ++m) {
        const double f = K * cs_.lakes.SS_conc_lake[L][m] / (S + 1.0);
        frac[m] = f;
        frac[0] += f;
        // Per m3 of suspended sediment, as at the nodes.
        const double B = cs_.lakes.SS_vol_lake[L][m];
        double& a = v_.constituents.lake_sed_contam_conc[c][L][cls(m)];
        a = B > tiny ? f * v_.constituents.lake_tot_mass[c][L] / B : 0.0;
        if (std::isnan(a)) std::printf("bad number");
      }
      v_.constituents.lake_fraction_dissolved[c][L] = 1.0 - frac[0];
      const double D = v_.constituents.lake_tot_mass[c][L] * v_.constituents.lake_fraction_dissolved[c][L];
      v_.constituents.lake_sed_contam_source[c][L] += D - v_.constituents.lake_mass[c][L];
      v_.constituents.lake_tot_mass[c][L] -= D;
      if (v_.constituents.lake_tot_mass[c][L] <= -tiny) std::printf("error");
      std::vector<double>& run = v_.constituents.chan_totals[static_cast<std::size_t>(c)];
      std::vector<double>& ev = v_.constituents.event_chan_totals[static_cast<std::size_t>(c)];
      run[lt_sed_chan] += v_.constituents.chan_lake_sed_source[c][L] / 1000.0;
      ev[lt_sed_chan] += v_.constituents.chan_lake_sed_source[c][L] / 1000.0;
      run[lt_sed_ov] += v_.constituents.ov_lake_sed_source[c][L] / 1000.0;
      ev[lt_sed_ov] += v_.constituents.ov_lake_sed_source[c][L] / 1000.0;
      v_.constituents.chan_lake_sed_source[c][L] = 0.0;
      v_.constituents.ov_lake_sed_source[c][L] = 0.0;
    }
  }
};

}  // namespace

namespace {

// The fines of the cell's mixing layer as the overland pickup reckons them:
// the land's mass without the soil column; with it, the top layer's as the
// soil's next step will find it (with what the sediment took or laid since).
mixing_layer_fines cell_mixing_fines(const constituents_record& con, const sed_lateral_reads& r, int c, int cell) {
  const ov_sed* ov = r.sediment.ov_sediment.get();
  double fines = 0.0;
  for (int m = 1; m <= r.sediment.chan_sed.classes.nfine; ++m)
    fines += ov->sed_fract[cell][r.sediment.chan_sed.classes.fine_class(m)][1];
  const double porosity = r.soil.soil_porosity.size() > static_cast<std::size_t>(cell)
                              ? r.soil.soil_porosity[static_cast<std::size_t>(cell)]
                              : 0.0;
  double held = 0.0, factor = 0.0;
  if (r.project.soil_con_trans) {
    double* const* layers = con.soil_mass.slice(c);
    double* const* factors = con.soil_diss_factor.slice(c);
    const double* pending = con.soil_sed_source.row(c);
    if (layers == nullptr || factors == nullptr || con.soil_mass.rows < cell) return {};
    held = layers[cell][1];
    if (pending != nullptr && con.soil_sed_source.row_length(c) > cell) held += pending[cell];
    factor = factors[cell][1];
  } else {
    const double* land = con.land_mass.row(c);
    if (land == nullptr || con.land_mass.row_length(c) <= cell) return {};
    held = land[cell];
  }
  return mixing_layer_sorbed(held, factor, fines, con.mixing_layer_depth, r.clock.gridsize, porosity);
}

}  // namespace

void chan_lateral_sed_contam(constituents_record& con, const sed_lateral_reads& r, int cell, int link, int node,
                             double share) {
  if (!con.chan_con_trans || !r.project.sediment_contam || !con.chan_contam_ready || !con.chan_qlat_sed_mass) return;
  const ov_sed* ov = r.sediment.ov_sediment.get();
  const channel_sediment_state& cs = r.sediment.chan_sed;
  if (ov == nullptr || !ov->vol_sed || ov->vol_sed.dim3() <= 3 || !ov->sed_fract || !cs.allocated) return;
  if (!r.channel.holds_link(link) || !chan_contam_link(r.channel.ltype[link]) || node < 1 || node > r.channel.nx[link])
    return;
  if (cell < 1 || cell > r.grid.num_cells || !(share > 0.0)) return;
  const std::size_t e =
      static_cast<std::size_t>(link) * static_cast<std::size_t>(r.channel.node_extent) + static_cast<std::size_t>(node);
  const int classes = static_cast<int>(con.chan_qlat_sed_mass.dim3()) - 1;
  const int n = std::min(static_cast<int>(con.chan_step.size()) - 1, con.num_constituents);
  for (int c = 1; c <= n; ++c) {
    double* held = con.ov_sed_contam_mass.row(c);
    double* const* conc = con.ov_sed_contam_conc.slice(c);
    if (held == nullptr || conc == nullptr || con.ov_sed_contam_mass.row_length(c) <= cell ||
        con.ov_sed_contam_conc.rows < cell)
      continue;
    // The deposit the stream takes carries the land's sorbed mass with it:
    // from the land itself without the soil column, through the soil's
    // sediment exchange with it.
    double* land = r.project.soil_con_trans ? nullptr : con.land_mass.row(c);
    double* soil = r.project.soil_con_trans ? con.soil_sed_source.row(c) : nullptr;
    const mixing_layer_fines layer = cell_mixing_fines(con, r, c, cell);
    // The layer's sorbed mass still there for the deposit to take.
    double sorbed = layer.sorbed_per_m3 * layer.solids;
    for (int m = 1; m <= cs.classes.nfine; ++m) {
      const int j = cs.classes.fine_class(m);
      if (j < 1 || j > classes || j > con.ov_sed_contam_conc.columns) continue;
      // Suspended fines take their attached mass, never more than the
      // cell's sediment holds.
      const double suspended = std::min(std::max(share * ov->vol_sed[cell][j][2] * conc[cell][j], 0.0),
                                        std::max(held[cell], 0.0));
      held[cell] -= suspended;
      double deposited = std::min(std::max(share * ov->vol_sed[cell][j][3] * layer.sorbed_per_m3, 0.0), sorbed);
      sorbed -= deposited;
      if (land != nullptr && con.land_mass.row_length(c) > cell) {
        deposited = std::min(deposited, std::max(land[cell], 0.0));
        land[cell] -= deposited;
      } else if (soil != nullptr && con.soil_sed_source.row_length(c) > cell) {
        soil[cell] -= deposited;
      } else {
        deposited = 0.0;
      }
      con.chan_qlat_sed_mass[c][e][j] += suspended + deposited;
    }
  }
}

void chan_sed_contam_step(const constituents_view& v) {
  if (!v.constituents.chan_con_trans || !v.project.sediment_contam || !v.constituents.chan_contam_ready ||
      !v.constituents.chan_tot_node_mass)
    return;
  const process_clock& clock = v.constituents.chan_contam_clocks[chan_contam_transport];
  const double now = v.clock.current_time;
  if (!clock_due(clock, now, v.clock.time_tolerance)) return;
  const double dt = (now - clock.last) * seconds_per_day;
  if (dt <= tiny) return;
  attached_step(v, dt).run();
}
