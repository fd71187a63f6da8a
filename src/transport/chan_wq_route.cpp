#include "transport/chan_wq_route.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "channel/channel_network.h"
#include "base/convergence.h"
#include "transport/chan_sed_steps.h"

namespace {

constexpr double tiny = 1e-16;
constexpr double min_substep = 0.1;  // s
constexpr double max_courant = 0.5;
constexpr double settle_tolerance = 1e-6;
constexpr int iteration_budget = 100;

class wq_router {
 public:
  wq_router(const channel_network& net, const channel_state& st, double dt, wq_rows& w)
      : net_(net), st_(st), dt_(dt), w_(w), S_(static_cast<std::size_t>(net.node_extent)) {}

  void run() {
    const std::size_t F = w_.conc.size();
    w_.adv_flux_sum.assign(F, 0.0);
    std::fill(w_.lake_in.begin(), w_.lake_in.end(), 0.0);
    std::fill(w_.lake_out.begin(), w_.lake_out.end(), 0.0);
    w_.decay_taken.assign(F, 0.0);
    w_.decay_step.assign(F, 0.0);
    w_.sink_short.assign(F, 0.0);
    w_.sink_short_step.assign(F, 0.0);
    std::fill(w_.lake_sink_short.begin(), w_.lake_sink_short.end(), 0.0);
    std::fill(w_.lake_decay_taken.begin(), w_.lake_decay_taken.end(), 0.0);
    w_.conc_iter = w_.conc;
    w_.mass_iter = w_.mass;
    w_.conc_start = w_.conc;
    w_.mass_start = w_.mass;
    for_routed([&](int i, int k) { w_.area_adt[p(i, k)] = st_.area_old[k][i]; });
    const bool lakes = has_lakes();
    if (lakes)
      for (int L = 1; L <= net_.lakes.num_lakes; ++L) w_.lake_volume[L] = st_.lake_volume_last_chan[L];

    double h = dt_, r = dt_;
    int budget = iteration_budget;  // corrector passes a sub-step may take
    while (r > tiny) {
      double cmax = 0.0;
      for (int i = net_.num_links; i >= 1; --i) {
        if (!is_routed_link(net_.ltype[i])) continue;
        for (int k = net_.nx[i]; k >= 1; --k) {
          const std::size_t e = p(i, k);
          w_.conc_start[e] = w_.conc_iter[e] = w_.conc[e];
          w_.mass_start[e] = w_.mass_iter[e] = w_.mass[e];
          cmax = std::max(cmax, courant(i, k, h));
        }
      }
      if (cmax > max_courant && h > min_substep) h = std::max(min_substep, h * max_courant / cmax);
      // The last sub-step ends at the end of the interval; a rounding
      // remainder joins the sub-step before it.
      double step = std::min(h, r);
      if (r - step < 1e-9 * dt_) step = r;
      r -= step;
      w_.newest_weight.assign(F, 0.5);
      bool weighed = false;
      for_routed([&](int i, int k) {
        const std::size_t e = p(i, k);
        w_.area_adt[e] += (st_.area[k][i] - st_.area_old[k][i]) * step / dt_;
        // A node that passes more water in the sub-step than it holds at
        // its end (one filling from dry, or nearly drained) would make the
        // averaged passes swing about its implicit mass; weighing the
        // newest pass by 1 / (1 + that share) settles them at once.
        const double v = w_.area_adt[e] * net_.chan_dx[i];
        const double share = v > tiny ? Q(i, k) * step / dt_ / v : 0.0;
        if (share > 1.0) {
          w_.newest_weight[e] = 1.0 / (1.0 + share);
          weighed = true;
        }
      });
      if (lakes)
        for (int L = 1; L <= net_.lakes.num_lakes; ++L)
          w_.lake_volume[L] += (st_.lake_volume[L] - st_.lake_volume_last_chan[L]) * step / dt_;

      // Predictor.
      calc_wq_flux(w_.conc, step, w_.adv_flux, w_.disp_flux);
      limit_sent(step, w_.adv_flux, w_.disp_flux);
      update_wq_mass(w_.adv_flux, w_.disp_flux, step, w_.conc_iter, w_.mass_iter);
      // Corrector: fluxes averaged with the previous ones until the
      // concentrations settle or the sub-step's budget is spent. w_.conc
      // and w_.mass take the new values and are swapped with the iterate.
      double change = 0.0;
      int passes = 0;
      do {
        calc_wq_flux(w_.conc_iter, step, w_.adv_flux2, w_.disp_flux2);
        // Such a node's newest mass is weighed before it is limited (a
        // limited one would not move with the iterate), and the weighed
        // averages are limited again.
        if (weighed) w_.adv_flux_raw = w_.adv_flux2;
        limit_sent(step, w_.adv_flux2, w_.disp_flux2);
        for (std::size_t e = 0; e < F; ++e) {
          const double a = w_.newest_weight[e];
          w_.adv_flux2[e] = a == 0.5 ? 0.5 * (w_.adv_flux2[e] + w_.adv_flux[e])
                                     : a * w_.adv_flux_raw[e] + (1.0 - a) * w_.adv_flux[e];
          w_.disp_flux2[e] = 0.5 * (w_.disp_flux2[e] + w_.disp_flux[e]);
        }
        if (weighed) limit_sent(step, w_.adv_flux2, w_.disp_flux2);
        update_wq_mass(w_.adv_flux2, w_.disp_flux2, step, w_.conc, w_.mass);
        change = 0.0;
        for_routed([&](int i, int k) {
          const std::size_t e = p(i, k);
          change = worst_of(change, std::fabs(w_.conc[e] - w_.conc_iter[e]));
        });
        std::swap(w_.conc, w_.conc_iter);
        std::swap(w_.mass, w_.mass_iter);
        std::swap(w_.adv_flux, w_.adv_flux2);
        std::swap(w_.disp_flux, w_.disp_flux2);
        ++w_.iterations;
        ++passes;
      } while (!within_tolerance(change, settle_tolerance) && passes <= budget && std::isfinite(change));
      ++w_.substeps;
      if (!std::isfinite(change)) {
        w_.failed = true;
        return;
      }

      // A sub-step whose corrector did not settle halves the ones after it.
      // Once even the shortest sub-step does not settle, the rest of the
      // call does one corrector pass a sub-step.
      if (passes > budget && h <= min_substep) budget = 0;
      if (r > tiny && passes > iteration_budget && h > min_substep) h = std::max(min_substep, 0.5 * h);
      // Commit the iterate.
      for_routed([&](int i, int k) {
        const std::size_t e = p(i, k);
        w_.conc[e] = w_.conc_iter[e];
        w_.mass[e] = w_.mass_iter[e];
        w_.decay_taken[e] += w_.decay_step[e];
        w_.sink_short[e] += w_.sink_short_step[e];
      });
      for (std::size_t e = 0; e < F; ++e) w_.adv_flux_sum[e] += w_.adv_flux[e];
      if (lakes) exchange_wq_lakes(step);
    }
  }

 private:
  const channel_network& net_;
  const channel_state& st_;
  double dt_;
  wq_rows& w_;
  std::size_t S_;

  std::size_t p(int i, int k) const { return static_cast<std::size_t>(i) * S_ + static_cast<std::size_t>(k); }
  double Q(int i, int k) const { return st_.qp_vol[k][i]; }

  template <class Visit>
  void for_routed(Visit visit) const {
    for (int i = 1; i <= net_.num_links; ++i)
      if (is_routed_link(net_.ltype[i]))
        for (int k = 1; k <= net_.nx[i]; ++k) visit(i, k);
  }

  int lake_of(int i) const {
    const array1d<int>& l2l = net_.lakes.lake2link;
    if (!l2l || static_cast<std::size_t>(i) >= l2l.size()) return 0;
    const int L = l2l[i];
    return L >= 1 && L <= net_.lakes.num_lakes && static_cast<std::size_t>(L) < w_.lake_conc.size() ? L : 0;
  }
  bool lake_like(int i) const { return lake_like_link(net_.ltype[i]); }
  bool structure(int i) const { return (net_.ltype[i] & ltype_structure) != 0 && !lake_like(i); }
  double lake_concentration(int i) const {
    const int L = lake_of(i);
    return L > 0 ? w_.lake_conc[L] : 0.0;
  }

  bool has_lakes() const {
    if (net_.lakes.num_lakes < 1 || w_.lake_volume.size() <= static_cast<std::size_t>(net_.lakes.num_lakes))
      return false;
    for (int i = 1; i <= net_.num_links; ++i)
      if (lake_like(i)) return true;
    return false;
  }

  // The share of a node's water that passes its downstream face in a
  // sub-step of length h, against the larger of its volume now and at the
  // end of the interval: a node filling from dry is not held to the few
  // litres its interpolated area gives it early on (what it sends is never
  // more than it holds), and a node that holds no water now nor then sets
  // no limit.
  double courant(int i, int k, double h) const {
    const double v = net_.chan_dx[i] * std::max(w_.area_adt[p(i, k)], st_.area[k][i]);
    return v > 1e-6 ? h * Q(i, k) / dt_ / v : 0.0;
  }

  // Advective mass (g) and dispersive rate (g/s) across every node's
  // downstream face over a sub-step of length h, from the concentrations C.
  void calc_wq_flux(const std::vector<double>& C, double h, std::vector<double>& A, std::vector<double>& D) const {
    std::fill(A.begin(), A.end(), 0.0);
    std::fill(D.begin(), D.end(), 0.0);
    const double f = h / dt_;
    for (int i = net_.num_links; i >= 1; --i) {
      if (structure(i)) {
        structure_flux(i, C, f, A);
        continue;
      }
      const bool routed = is_routed_link(net_.ltype[i]);
      if (!routed && !lake_like(i)) continue;
      const double dx = net_.chan_dx[i];
      if (routed && i == net_.num_links && net_.nx[i] >= 1) {
        // The outlet face: the water that leaves takes the last node's
        // concentration; water coming back in from outside brings none.
        const std::size_t last = p(i, net_.nx[i]);
        const double q = Q(i, net_.nx[i]);
        A[last] = q > 0.0 ? q * f * C[last] : 0.0;
      }
      if (routed)
        for (int k = net_.nx[i]; k >= 2; --k) {
          const std::size_t up = p(i, k - 1), down = p(i, k);
          const double q = Q(i, k - 1);
          A[up] = q * f * (q < 0.0 ? C[down] : C[up]);
          const double a1 = st_.area_old[k - 1][i], a2 = st_.area_old[k][i];
          if (a1 > 0.0 && a2 > 0.0) D[up] = std::min(a1 * w_.disp[up], a2 * w_.disp[down]) * (C[up] - C[down]) / dx;
        }
      for (int e = 1; e <= net_.ndep[i]; ++e) {
        const int u = net_.uslinks[i][e];
        if (!net_.holds_link(u) || structure(u) || net_.nx[u] < 1) continue;
        const int n = net_.nx[u];
        const std::size_t face = p(u, n);
        const double q = Q(u, n);
        if (!routed) {
          // Into a lake: from a routed link; lakes in a chain pass nothing.
          if (is_routed_link(net_.ltype[u])) A[face] = q * f * (q < 0.0 ? lake_concentration(i) : C[face]);
          continue;
        }
        const std::size_t head = p(i, 1);
        if (lake_like(u)) {
          // The routing books a lake's outflow as the discharge of the first
          // node below it (lake links carry no discharge of their own).
          const double out = std::fabs(q) >= tiny ? q : Q(i, 1);
          A[face] = out * f * (out < 0.0 ? C[head] : lake_concentration(u));
          continue;
        }
        if (!is_routed_link(net_.ltype[u])) continue;
        A[face] = q * f * (q < 0.0 ? C[head] : C[face]);
        const double a1 = st_.area_old[n][u], a2 = st_.area_old[1][i];
        if (a1 > 0.0 && a2 > 0.0)
          D[face] = std::min(a1 * w_.disp[face], a2 * w_.disp[head]) * (C[face] - C[head]) / dx;
      }
    }
  }

  // Visits every face between two routed nodes (or a routed node and the
  // outside) as visit(face, up, down), up or down -1 where no routed node
  // stands on that side; a structure's faces are visited by their donor face
  // alone (the last node of its upstream link), the structure's own nodes
  // carrying copies of that face.
  template <class Visit>
  void for_faces(Visit visit) const {
    for (int i = 1; i <= net_.num_links; ++i) {
      const bool routed = is_routed_link(net_.ltype[i]);
      if (routed) {
        for (int k = 1; k < net_.nx[i]; ++k) visit(p(i, k), static_cast<long>(p(i, k)), static_cast<long>(p(i, k + 1)));
        if (i == net_.num_links && net_.nx[i] >= 1) visit(p(i, net_.nx[i]), static_cast<long>(p(i, net_.nx[i])), -1L);
      }
      if (!routed && !lake_like(i)) continue;
      for (int e = 1; e <= net_.ndep[i]; ++e) {
        const int u = net_.uslinks[i][e];
        if (!net_.holds_link(u) || net_.nx[u] < 1) continue;
        const std::size_t face = p(u, net_.nx[u]);
        const long head = routed ? static_cast<long>(p(i, 1)) : -1L;
        if (structure(u)) {
          const int up = net_.ndep[u] >= 1 ? net_.uslinks[u][1] : 0;
          if (routed && net_.holds_link(up) && is_routed_link(net_.ltype[up]) && net_.nx[up] >= 1)
            visit(p(up, net_.nx[up]), static_cast<long>(p(up, net_.nx[up])), head);
          continue;
        }
        visit(face, is_routed_link(net_.ltype[u]) ? static_cast<long>(face) : -1L, head);
      }
    }
  }

  // No node sends more in a sub-step of length h than it holds: its mass at
  // the sub-step's start, its own source and what the nodes above it (taken
  // first) and the lakes send it. The advective and dispersive masses leaving
  // a node that would send more are scaled down together, the same face
  // value debiting the giver and crediting the taker.
  void limit_sent(double h, std::vector<double>& A, std::vector<double>& D) {
    if (w_.node_faces.size() != w_.conc.size()) {
      w_.faces.clear();
      w_.node_faces.assign(w_.conc.size(), {});
      for_faces([&](std::size_t f, long up, long down) {
        const int j = static_cast<int>(w_.faces.size());
        w_.faces.push_back({f, up, down});
        if (up >= 0) w_.node_faces[static_cast<std::size_t>(up)].push_back(j);
        if (down >= 0) w_.node_faces[static_cast<std::size_t>(down)].push_back(j);
      });
    }
    limit_lake_sent(h, A);
    for_routed([&](int i, int k) {
      const long e = static_cast<long>(p(i, k));
      double in = 0.0, out = 0.0;
      auto tally = [&](double g, long up, long down) {
        const long giver = g > 0.0 ? up : down;
        if (giver == e)
          out += std::fabs(g);
        else if (giver < e)
          in += std::fabs(g);
      };
      for (int j : w_.node_faces[static_cast<std::size_t>(e)]) {
        const wq_face& fc = w_.faces[static_cast<std::size_t>(j)];
        tally(A[fc.f], fc.up, fc.down);
        tally(D[fc.f] * h, fc.up, fc.down);
      }
      const std::size_t n = static_cast<std::size_t>(e);
      const double holds = std::max(0.0, w_.mass_start[n] + w_.source_rate[n] * h + in);
      if (out <= holds) return;
      const double scale = holds / out;
      for (int j : w_.node_faces[n]) {
        const wq_face& fc = w_.faces[static_cast<std::size_t>(j)];
        if ((A[fc.f] > 0.0 ? fc.up : fc.down) == e) A[fc.f] *= scale;
        if ((D[fc.f] > 0.0 ? fc.up : fc.down) == e) D[fc.f] *= scale;
      }
    });
    // A structure's nodes carry its donor face's mass.
    for (int s = 1; s <= net_.num_links; ++s) {
      if (!structure(s) || net_.ndep[s] < 1) continue;
      const int up = net_.uslinks[s][1];
      if (!net_.holds_link(up) || !is_routed_link(net_.ltype[up]) || net_.nx[up] < 1) continue;
      for (int k = 1; k <= std::max(1, net_.nx[s]); ++k) A[p(s, k)] = A[p(up, net_.nx[up])];
    }
  }

  // No lake sends its channel more in a sub-step of length h than it holds
  // at the sub-step's start with its own gains: what the channels bring it
  // in the sub-step joins it after. The outflow is scaled on its face (on
  // every node of a structure below the lake), before the nodes below take
  // it in.
  void limit_lake_sent(double h, std::vector<double>& A) const {
    if (w_.lake_mass.empty()) return;
    for (int i = 1; i <= net_.num_links; ++i) {
      if (!lake_like(i)) continue;
      const int L = lake_of(i);
      const int d = net_.dslink[i];
      if (L == 0 || !net_.holds_link(d) || lake_like(d)) continue;
      const std::size_t face = structure(d) ? p(d, 1) : p(i, std::max(1, net_.nx[i]));
      const double out = A[face];
      const double holds = std::max(0.0, w_.lake_mass[L] + h * std::max(w_.lake_source_rate[L], 0.0));
      if (!(out > holds)) continue;
      const double scale = holds / out;
      if (structure(d))
        for (int k = 1; k <= std::max(1, net_.nx[d]); ++k) A[p(d, k)] *= scale;
      else
        A[face] *= scale;
    }
  }

  // A structure passes one mass, computed once from its donor: the last
  // node of its first upstream link for flow downstream, node 1 of its
  // downstream link for flow back (a lake's concentration when the donor is
  // a lake). Every node of the structure and the donor's face carry it.
  void structure_flux(int s, const std::vector<double>& C, double f, std::vector<double>& A) const {
    const double q1 = Q(s, 1);
    if (std::fabs(q1) < tiny || net_.ndep[s] < 1) return;
    const int up = net_.uslinks[s][1], down = net_.dslink[s];
    if (!net_.holds_link(up) || !net_.holds_link(down)) return;
    double c = 0.0;
    if (q1 > 0.0) {
      if (lake_like(up))
        c = lake_concentration(up);
      else if (is_routed_link(net_.ltype[up]) && net_.nx[up] >= 1)
        c = C[p(up, net_.nx[up])];
    } else {
      if (lake_like(down))
        c = lake_concentration(down);
      else if (is_routed_link(net_.ltype[down]))
        c = C[p(down, 1)];
    }
    const double T = q1 * f * c;
    for (int k = 1; k <= std::max(1, net_.nx[s]); ++k) A[p(s, k)] = T;
    if (is_routed_link(net_.ltype[up]) && net_.nx[up] >= 1) A[p(up, net_.nx[up])] = T;
  }

  // Node masses and concentrations after a sub-step of length h with the
  // fluxes A, D, from the start-of-sub-step masses.
  void update_wq_mass(const std::vector<double>& A, const std::vector<double>& D, double h, std::vector<double>& C,
                      std::vector<double>& M) const {
    for (int i = 1; i <= net_.num_links; ++i) {
      if (!is_routed_link(net_.ltype[i])) continue;
      const double dx = net_.chan_dx[i];
      for (int k = 1; k <= net_.nx[i]; ++k) {
        const std::size_t e = p(i, k);
        const double S = w_.source_rate[e];
        double dm;
        if (k > 1) {
          dm = (D[e - 1] - D[e] + S) * h + (A[e - 1] - A[e]);
        } else {
          dm = (S - D[e]) * h - A[e];
          for (int j = 1; j <= net_.ndep[i]; ++j) {
            const int u = net_.uslinks[i][j];
            if (!net_.holds_link(u) || net_.nx[u] < 1) continue;
            const std::size_t face = p(u, net_.nx[u]);
            dm += h * D[face] + A[face];
          }
        }
        double m = w_.mass_start[e] + dm;
        // No node sends more than it holds, so only its net sink can leave it
        // below zero: the sink takes what is there, and the rest of it is
        // left to the caller to book down.
        w_.sink_short_step[e] = 0.0;
        if (m < 0.0 && S < 0.0) {
          w_.sink_short_step[e] = std::min(-m, -S * h);
          m += w_.sink_short_step[e];
        }
        // Decay over the sub-step takes the exact first-order share of what
        // the node holds at its end, never more than it holds.
        w_.decay_step[e] = 0.0;
        if (w_.decay_rate[e] > 0.0 && m > 0.0) {
          w_.decay_step[e] = -m * std::expm1(-w_.decay_rate[e] * h);
          m -= w_.decay_step[e];
        }
        // A node with no water keeps what it held on its bed, at no
        // concentration, until water comes back and takes it on.
        const double v = w_.area_adt[e] * dx;
        M[e] = m;
        C[e] = v >= tiny ? m / v : 0.0;
      }
    }
  }

  // What the channels bring into each lake and take out of it in the
  // sub-step, then the lake's own source and its new concentration (0 for a
  // lake that holds no water).
  void exchange_wq_lakes(double h) {
    const std::vector<double>& A = w_.adv_flux;
    for (int i = 1; i <= net_.num_links; ++i) {
      if (!lake_like(i)) continue;
      const int L = lake_of(i);
      if (L == 0) continue;
      for (int e = 1; e <= net_.ndep[i]; ++e) {
        const int u = net_.uslinks[i][e];
        if (!net_.holds_link(u) || lake_like(u) || net_.nx[u] < 1) continue;
        const double in = A[p(u, net_.nx[u])];
        w_.lake_mass[L] += in;
        w_.lake_in[L] += in;
      }
      const int d = net_.dslink[i];
      if (!net_.holds_link(d) || lake_like(d)) continue;
      const double out = structure(d) ? A[p(d, 1)] : A[p(i, std::max(1, net_.nx[i]))];
      w_.lake_mass[L] -= out;
      w_.lake_out[L] += out;
    }
    for (int L = 1; L <= net_.lakes.num_lakes; ++L) {
      w_.lake_mass[L] += h * w_.lake_source_rate[L];
      if (w_.lake_mass[L] < 0.0 && w_.lake_source_rate[L] < 0.0) {
        const double short_g = std::min(-w_.lake_mass[L], -h * w_.lake_source_rate[L]);
        w_.lake_mass[L] += short_g;
        w_.lake_sink_short[L] += short_g;
      }
      if (w_.lake_decay_rate[L] > 0.0 && w_.lake_mass[L] > 0.0) {
        const double taken = -w_.lake_mass[L] * std::expm1(-w_.lake_decay_rate[L] * h);
        w_.lake_mass[L] -= taken;
        w_.lake_decay_taken[L] += taken;
      }
      const double V = w_.lake_volume[L];
      w_.lake_conc[L] = V > tiny ? w_.lake_mass[L] / V : 0.0;
    }
  }
};

}  // namespace

void size_wq_rows(wq_rows& w, const channel_network& net) {
  const std::size_t F = static_cast<std::size_t>(std::max(net.node_extent, 1)) * std::max(net.link_extent, 1) + 1;
  for (std::vector<double>* v : {&w.conc, &w.mass, &w.disp, &w.source_rate, &w.adv_flux, &w.disp_flux, &w.adv_flux2,
                                 &w.disp_flux2, &w.conc_iter, &w.mass_iter, &w.conc_start, &w.mass_start,
                                 &w.adv_flux_sum, &w.area_adt, &w.decay_rate, &w.decay_taken, &w.decay_step,
                                 &w.sink_short, &w.sink_short_step})
    v->resize(F, 0.0);
  const std::size_t lakes = static_cast<std::size_t>(std::max(net.lakes.num_lakes, 0)) + 1;
  for (std::vector<double>* v :
       {&w.lake_conc, &w.lake_mass, &w.lake_source_rate, &w.lake_volume, &w.lake_in, &w.lake_out, &w.lake_decay_rate,
        &w.lake_decay_taken, &w.lake_sink_short})
    v->resize(lakes, 0.0);
}

void chan_wq_route(const channel_network& net, const channel_state& st, double dt, wq_rows& w) {
  w.substeps = 0;
  w.iterations = 0;
  w.failed = false;
  if (dt <= tiny || net.num_links < 1) return;
  size_wq_rows(w, net);
  wq_router(net, st, dt, w).run();
}
