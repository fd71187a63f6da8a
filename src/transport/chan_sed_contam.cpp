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

#include "run/model_state.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

class attached_step {
 public:
  attached_step(model_state& ms, double dt)
      : ms_(ms), cs_(ms.chan_sed), dt_(dt), S_(static_cast<std::size_t>(ms.node_extent)),
        lakes_(ms.chan_lake_count > 0 && ms.lake_tot_mass) {}

  void run() {
    const int n = static_cast<int>(ms_.chan_step.size()) - 1;
    for (int c = 1; c <= n; ++c) {
      if (chan_constituent_type(ms_, c) == 0) continue;
      advect(c);
      const std::size_t o = p(ms_.num_links, ms_.nx[ms_.num_links]);
      const double out = ms_.sed_contam_flux[o] / 1000.0;
      ms_.chan_totals[static_cast<std::size_t>(c)][ct_sed_out] += out;
      ms_.event_chan_totals[static_cast<std::size_t>(c)][ct_sed_out] += out;
      if (c <= ms_.GLOBAL_MASS_OUT.size) ms_.GLOBAL_MASS_OUT[c] += out;
      partition_nodes(c);
      if (lakes_) partition_lakes(c);
    }
  }

 private:
  model_state& ms_;
  channel_sediment_state& cs_;
  double dt_;
  std::size_t S_;
  bool lakes_;

  std::size_t p(int i, int k) const { return static_cast<std::size_t>(i) * S_ + static_cast<std::size_t>(k); }
  int fine() const { return cs_.allocated ? cs_.classes.nfine : 0; }
  int cls(int m) const { return cs_.classes.fine_class(m); }
  bool lake_like(int i) const { return lake_like_link(ms_.ltype[i]); }
  bool structure(int i) const { return (ms_.ltype[i] & ltype_structure) != 0 && !lake_like(i); }
  int lake_of(int i) const {
    const int L = ms_.lakes.lake2link ? ms_.lakes.lake2link[i] : 0;
    return lakes_ && L >= 1 && L <= ms_.chan_lake_count ? L : 0;
  }

  // Attached mass per m3 of suspended sediment of class m at node q, or in
  // the lake of a lake-like link.
  double node_conc(int c, std::size_t q, int m) const { return ms_.chan_sed_contam_node_conc[c][q][cls(m)]; }
  double lake_conc(int c, int link, int m) const {
    const int L = lake_of(link);
    return L > 0 ? ms_.lake_sed_contam_conc[c][L][cls(m)] : 0.0;
  }
  // Donor concentration of class m behind (link, node) for a discharge of sign w.
  double donor(int c, int i, int k, int m, double w) const {
    if (w >= 0.0) {
      if (lake_like(i)) return lake_conc(c, i, m);
      return chan_contam_link(ms_.ltype[i]) ? node_conc(c, p(i, k), m) : 0.0;
    }
    if (k < ms_.nx[i]) return chan_contam_link(ms_.ltype[i]) ? node_conc(c, p(i, k + 1), m) : 0.0;
    const int d = ms_.dslink[i];
    if (!ms_.holds_link(d)) return 0.0;
    if (lake_like(d)) return lake_conc(c, d, m);
    return chan_contam_link(ms_.ltype[d]) ? node_conc(c, p(d, 1), m) : 0.0;
  }

  double qs(int i, int k, int m) const { return cs_.qsmax ? cs_.qsmax[p(i, k)][m] : 0.0; }

  void advect(int c) {
    std::vector<double>& flux = ms_.sed_contam_flux;
    std::vector<double>& lat = ms_.sed_contam_lat;
    std::fill(flux.begin(), flux.end(), 0.0);
    std::fill(lat.begin(), lat.end(), 0.0);
    const int classes = static_cast<int>(ms_.chan_qlat_sed_mass.dim3()) - 1;
    for (int i = ms_.num_links; i >= 1; --i) {
      const bool routed = chan_contam_link(ms_.ltype[i]);
      // Lakes in a chain pass nothing.
      if (lake_like(i) && ms_.holds_link(ms_.dslink[i]) && lake_like(ms_.dslink[i])) continue;
      if (structure(i)) {
        structure_transfer(c, i);
        continue;
      }
      for (int k = ms_.nx[i]; k >= 1; --k) {
        const std::size_t e = p(i, k);
        // The last node above a structure carries the structure's transfer.
        const int d = ms_.dslink[i];
        if (!(k == ms_.nx[i] && ms_.holds_link(d) && structure(d)))
          for (int m = 1; m <= fine(); ++m) {
            const double w = qs(i, k, m);
            flux[e] += w * dt_ * donor(c, i, k, m, w);
          }
        for (int cl = 0; cl <= classes; ++cl) {
          double& q = ms_.chan_qlat_sed_mass[c][e][cl];
          if (routed && cl >= 1) lat[e] += q;
          q = 0.0;
        }
      }
    }
    // Node totals: what entered less what left.
    double lateral = 0.0;
    for (int i = 1; i <= ms_.num_links; ++i) {
      if (lake_like(i)) {
        if (const int L = lake_of(i)) lake_exchange(c, i, L);
        continue;
      }
      if (!chan_contam_link(ms_.ltype[i])) continue;
      for (int k = 1; k <= ms_.nx[i]; ++k) {
        const std::size_t e = p(i, k);
        double in = lat[e];
        lateral += lat[e];
        if (k > 1) {
          in += flux[e - 1];
        } else {
          for (int u = 1; u <= ms_.ndep[i]; ++u) {
            const int up = ms_.uslinks[i][u];
            if (ms_.holds_link(up) && ms_.nx[up] >= 1) in += flux[p(up, ms_.nx[up])];
          }
        }
        ms_.chan_tot_node_mass[c][e] += in - flux[e];
      }
    }
    ms_.chan_totals[static_cast<std::size_t>(c)][ct_sed_lateral] += lateral / 1000.0;
    ms_.event_chan_totals[static_cast<std::size_t>(c)][ct_sed_lateral] += lateral / 1000.0;
    if (!lakes_) return;
    for (int L = 1; L <= ms_.chan_lake_count; ++L) {
      double settled = 0.0;
      for (int m = 1; m <= fine(); ++m)
        settled += ms_.lake_sed_contam_conc[c][L][cls(m)] * cs_.lakes.SS_vol_lake_settled[L][m];
      ms_.lake_settled_sed_mass[c][L] = settled;
      ms_.lake_tot_mass[c][L] += ms_.ov_lake_sed_source[c][L] + ms_.chan_lake_sed_source[c][L] - settled;
      for (std::vector<double>* t : {&ms_.chan_totals[static_cast<std::size_t>(c)],
                                     &ms_.event_chan_totals[static_cast<std::size_t>(c)]})
        (*t)[lt_sed_settled] += settled / 1000.0;
    }
  }

  // One transfer through structure s, from its donor: the last node of its
  // first upstream link going down, node 1 of its downstream link (or the
  // lake) going back. The structure's nodes and the face above carry it.
  void structure_transfer(int c, int s) {
    if (ms_.ndep[s] < 1 || ms_.nx[s] < 1) return;
    const int up = ms_.uslinks[s][1], down = ms_.dslink[s];
    if (!ms_.holds_link(up) || !ms_.holds_link(down)) return;
    double T = 0.0;
    for (int m = 1; m <= fine(); ++m) {
      const double w = qs(s, 1, m);
      double conc = 0.0;
      if (w >= 0.0)
        conc = lake_like(up) ? lake_conc(c, up, m)
                             : (chan_contam_link(ms_.ltype[up]) ? node_conc(c, p(up, ms_.nx[up]), m) : 0.0);
      else
        conc = lake_like(down) ? lake_conc(c, down, m)
                               : (chan_contam_link(ms_.ltype[down]) ? node_conc(c, p(down, 1), m) : 0.0);
      T += w * dt_ * conc;
    }
    for (int k = 1; k <= ms_.nx[s]; ++k) ms_.sed_contam_flux[p(s, k)] = T;
    if (ms_.nx[up] >= 1) ms_.sed_contam_flux[p(up, ms_.nx[up])] = T;
  }

  // Lake L of lake-like link i gains what its upstream links pass into it
  // and loses what the link below takes.
  void lake_exchange(int c, int i, int L) {
    const std::vector<double>& flux = ms_.sed_contam_flux;
    double& into = ms_.chan_lake_sed_source[c][L];
    for (int u = 1; u <= ms_.ndep[i]; ++u) {
      const int up = ms_.uslinks[i][u];
      if (ms_.holds_link(up) && !lake_like(up) && ms_.nx[up] >= 1) into += flux[p(up, ms_.nx[up])];
    }
    const int d = ms_.dslink[i];
    if (ms_.holds_link(d) && !lake_like(d) && ms_.nx[i] >= 1) into -= flux[p(i, ms_.nx[i])];
  }

  void partition_nodes(int c) {
    const double K = c < static_cast<int>(ms_.chan_soil_water_partition.size())
                         ? ms_.chan_soil_water_partition[static_cast<std::size_t>(c)] / 1e6
                         : 0.0;
    for (int i = ms_.num_links; i >= 1; --i) {
      if (!chan_contam_link(ms_.ltype[i])) continue;
      for (int k = ms_.nx[i]; k >= 1; --k) {
        const std::size_t e = p(i, k);
        const double V = ms_.area[k][i] * ms_.chan_dx[i];
        if (V > tiny && cs_.allocated) {
          double* sed = cs_.chan_sed_conc[e];
          sed[0] = 0.0;
          double S = 0.0;
          for (int m = 1; m <= fine(); ++m) {
            const int cl = cls(m);
            sed[cl] = cs_.classes.particle_density[static_cast<std::size_t>(cl)] * cs_.ch_wash_vol[k][i][m] / V;
            sed[0] += sed[cl];
            S += K * sed[cl];
          }
          double* frac = ms_.chan_sed_fract_attached[c][e];
          frac[0] = 0.0;
          for (int m = 1; m <= fine(); ++m) {
            const int cl = cls(m);
            const double f = K * sed[cl] / (S + 1.0);
            frac[cl] = f;
            frac[0] += f;
            const double held = cs_.ch_wash_vol[k][i][m];
            double& a = ms_.chan_sed_contam_node_conc[c][e][cl];
            a = held > tiny ? f * ms_.chan_tot_node_mass[c][e] / held : 0.0;
            if (std::isnan(a)) std::printf("bad number");
          }
          ms_.chan_node_fraction_dissolved[c][e] = 1.0 - frac[0];
        } else if (V > tiny) {
          ms_.chan_node_fraction_dissolved[c][e] = 1.0;
        }
        const double D = ms_.chan_tot_node_mass[c][e] * ms_.chan_node_fraction_dissolved[c][e];
        ms_.chan_node_sed_source_mass[c][e] += D - ms_.chan_node_mass.at(c, static_cast<int>(e));
        double& tot = ms_.chan_tot_node_mass[c][e];
        tot -= D;
        if (tot <= -tiny) std::printf("error");
        ms_.attached_chan_flux[c][e] = ms_.sed_contam_flux[e] / dt_;
      }
    }
  }

  void partition_lakes(int c) {
    const double K = c <= ms_.water_soil_partition_coef.size ? ms_.water_soil_partition_coef[c] / 1e6 : 0.0;
    for (int L = 1; L <= ms_.chan_lake_count; ++L) {
      double S = 0.0;
      for (int m = 1; m <= fine(); ++m) S += K * cs_.lakes.SS_conc_lake[L][m];
      double* frac = ms_.lake_sed_fract_attached[c][L];
      frac[0] = 0.0;
      for (int m = 1; m <= fine(); ++m) {
        const double f = K * cs_.lakes.SS_conc_lake[L][m] / (S + 1.0);
        frac[m] = f;
        frac[0] += f;
        // Per m3 of suspended sediment, as at the nodes.
        const double B = cs_.lakes.SS_vol_lake[L][m];
        double& a = ms_.lake_sed_contam_conc[c][L][cls(m)];
        a = B > tiny ? f * ms_.lake_tot_mass[c][L] / B : 0.0;
        if (std::isnan(a)) std::printf("bad number");
      }
      ms_.lake_fraction_dissolved[c][L] = 1.0 - frac[0];
      const double D = ms_.lake_tot_mass[c][L] * ms_.lake_fraction_dissolved[c][L];
      ms_.lake_sed_contam_source[c][L] += D - ms_.lake_mass[c][L];
      ms_.lake_tot_mass[c][L] -= D;
      if (ms_.lake_tot_mass[c][L] <= -tiny) std::printf("error");
      std::vector<double>& run = ms_.chan_totals[static_cast<std::size_t>(c)];
      std::vector<double>& ev = ms_.event_chan_totals[static_cast<std::size_t>(c)];
      run[lt_sed_chan] += ms_.chan_lake_sed_source[c][L] / 1000.0;
      ev[lt_sed_chan] += ms_.chan_lake_sed_source[c][L] / 1000.0;
      run[lt_sed_ov] += ms_.ov_lake_sed_source[c][L] / 1000.0;
      ev[lt_sed_ov] += ms_.ov_lake_sed_source[c][L] / 1000.0;
      ms_.chan_lake_sed_source[c][L] = 0.0;
      ms_.ov_lake_sed_source[c][L] = 0.0;
    }
  }
};

}  // namespace

namespace {

// Sorbed mass per m3 of fine sediment in the cell's mixing layer, as the
// overland pickup reckons it: the land's mass without the soil column, the
// top layer's sorbed share with it; 0 when the layer holds no fines.
double sorbed_per_m3(const model_state& ms, int c, int cell) {
  const ov_sed* ov = ms.ov_sediment.get();
  double fines = 0.0;
  for (int m = 1; m <= ms.chan_sed.classes.nfine; ++m) fines += ov->sed_fract[cell][ms.chan_sed.classes.fine_class(m)][1];
  const double porosity =
      ms.soil_porosity.size() > static_cast<std::size_t>(cell) ? ms.soil_porosity[static_cast<std::size_t>(cell)] : 0.0;
  const double solids = fines * (ms.mixing_layer_depth * ms.gridsize * ms.gridsize / 100.0) * (1.0 - porosity);
  if (!(solids > tiny)) return 0.0;
  double held = 0.0, factor = 0.0;
  if (ms.project.soil_con_trans) {
    double* const* layers = ms.soil_mass.slice(c);
    double* const* factors = ms.soil_diss_factor.slice(c);
    if (layers == nullptr || factors == nullptr || ms.soil_mass.rows < cell) return 0.0;
    held = layers[cell][1];
    factor = factors[cell][1];
  } else {
    const double* land = ms.land_mass.row(c);
    if (land == nullptr || ms.land_mass.row_length(c) <= cell) return 0.0;
    held = land[cell];
  }
  return std::max(held / solids * (1.0 - factor), 0.0);
}

}  // namespace

void chan_lateral_sed_contam(model_state& ms, int cell, int link, int node, double share) {
  if (!ms.chan_con_trans || !ms.project.sediment_contam || !ms.chan_contam_ready || !ms.chan_qlat_sed_mass) return;
  const ov_sed* ov = ms.ov_sediment.get();
  const channel_sediment_state& cs = ms.chan_sed;
  if (ov == nullptr || !ov->vol_sed || ov->vol_sed.dim3() <= 3 || !ov->sed_fract || !cs.allocated) return;
  if (!ms.holds_link(link) || !chan_contam_link(ms.ltype[link]) || node < 1 || node > ms.nx[link]) return;
  if (cell < 1 || cell > ms.num_cells || !(share > 0.0)) return;
  const std::size_t e = static_cast<std::size_t>(link) * static_cast<std::size_t>(ms.node_extent) +
                        static_cast<std::size_t>(node);
  const int classes = static_cast<int>(ms.chan_qlat_sed_mass.dim3()) - 1;
  const int n = std::min(static_cast<int>(ms.chan_step.size()) - 1, ms.num_constituents);
  for (int c = 1; c <= n; ++c) {
    double* held = ms.ov_sed_contam_mass.row(c);
    double* const* conc = ms.ov_sed_contam_conc.slice(c);
    if (held == nullptr || conc == nullptr || ms.ov_sed_contam_mass.row_length(c) <= cell ||
        ms.ov_sed_contam_conc.rows < cell)
      continue;
    // The deposit the stream takes carries the land's sorbed mass with it:
    // from the land itself without the soil column, through the soil's
    // sediment exchange with it.
    double* land = ms.project.soil_con_trans ? nullptr : ms.land_mass.row(c);
    double* soil = ms.project.soil_con_trans ? ms.soil_sed_source.row(c) : nullptr;
    const double z = sorbed_per_m3(ms, c, cell);
    for (int m = 1; m <= cs.classes.nfine; ++m) {
      const int j = cs.classes.fine_class(m);
      if (j < 1 || j > classes || j > ms.ov_sed_contam_conc.columns) continue;
      // Suspended fines take their attached mass, never more than the
      // cell's sediment holds.
      const double suspended = std::min(std::max(share * ov->vol_sed[cell][j][2] * conc[cell][j], 0.0),
                                        std::max(held[cell], 0.0));
      held[cell] -= suspended;
      double deposited = std::max(share * ov->vol_sed[cell][j][3] * z, 0.0);
      if (land != nullptr && ms.land_mass.row_length(c) > cell) {
        deposited = std::min(deposited, std::max(land[cell], 0.0));
        land[cell] -= deposited;
      } else if (soil != nullptr && ms.soil_sed_source.row_length(c) > cell) {
        soil[cell] -= deposited;
      } else {
        deposited = 0.0;
      }
      ms.chan_qlat_sed_mass[c][e][j] += suspended + deposited;
    }
  }
}

void chan_sed_contam_step(model_state& ms) {
  if (!ms.chan_con_trans || !ms.project.sediment_contam || !ms.chan_contam_ready || !ms.chan_tot_node_mass) return;
  const process_clock& clock = ms.chan_contam_clocks[chan_contam_transport];
  const double now = ms.current_time;
  if (!clock_due(clock, now, ms.time_tolerance)) return;
  const double dt = (now - clock.last) * seconds_per_day;
  if (dt <= tiny) return;
  attached_step(ms, dt).run();
}
