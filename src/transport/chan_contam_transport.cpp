// The channel constituent transport step: the pending source and sink
// masses of every node and lake become limited net source rates, every
// dissolved constituent is routed through the network and its lakes, and
// the step's masses are booked into the run, event and global totals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "base/error_record.h"
#include "base/text_format.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/chan_wq_route.h"
#include "transport/constituents_view.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

using step_amounts = std::array<double, chan_step_amount_count>;

// The share of a pending amount that an interval of dt seconds covers when
// the amount was gathered over `interval` seconds.
double share(double pending, double dt, double interval, double tolerance_s) {
  return dt < interval - tolerance_s && interval > 0.0 ? pending * dt / interval : pending;
}

std::size_t flat(const constituents_view& v, int link, int node) {
  return static_cast<std::size_t>(link) * static_cast<std::size_t>(v.channel.node_extent) +
         static_cast<std::size_t>(node);
}

bool has_lake_links(const constituents_view& v) {
  if (v.constituents.chan_lake_count < 1) return false;
  for (int i = 1; i <= v.channel.num_links; ++i)
    if (lake_like_link(v.channel.ltype[i])) return true;
  return false;
}

// One sink of a store's step amounts: its slot, +1 when its loss is booked
// as a positive amount there (-1 when as a negative one), the pending mass
// that keeps what it gives back (nullptr: dropped) and a slot booking the
// same loss as a positive amount beside it (or the slot count for none).
struct sink_slot {
  chan_step_amount slot;
  double sign;
  double* pending;
  chan_step_amount twin = chan_step_amount_count;
};

void give_back(double grams, std::initializer_list<sink_slot> sinks, step_amounts& taken) {
  double took = 0.0;
  for (const sink_slot& s : sinks) took += std::max(0.0, s.sign * taken[s.slot]);
  if (!(grams > 0.0) || !(took > 0.0)) return;
  const double share = std::min(1.0, grams / took);
  for (const sink_slot& s : sinks) {
    const double loss = std::max(0.0, s.sign * taken[s.slot]);
    if (loss <= 0.0) continue;
    const double g = share < 1.0 ? loss * share : loss;
    taken[s.slot] -= s.sign * g;
    if (s.twin != chan_step_amount_count) taken[s.twin] -= g;
    if (s.pending != nullptr) *s.pending += s.sign * g;
  }
}

// The net mass (g) a lake's step amounts add to it.
double lake_net(const step_amounts& s) {
  return s[sa_lake_precip] - s[sa_lake_decay] + s[sa_lake_ov] + s[sa_lake_gw] + s[sa_lake_exchange] + s[sa_lake_vok] +
         s[sa_lake_sed];
}

struct booking {
  chan_total total;
  chan_step_amount amount;
  safe_array<double> constituents_record::*global;
};

const booking chan_bookings[] = {
    {ct_out, sa_out, &constituents_record::GLOBAL_MASS_OUT},
    {ct_point, sa_point, &constituents_record::GLOBAL_POINT_SOURCE},
    {ct_decay, sa_decay, &constituents_record::GLOBAL_MASS_DECAY},
    {ct_ov, sa_ov, nullptr},
    {ct_gw, sa_gw, &constituents_record::GLOBAL_GW_MASS},
    {ct_vok_gain, sa_vok_gain, &constituents_record::global_vok_gain_mass},
    {ct_vok_loss, sa_vok_loss, &constituents_record::global_vok_loss_mass},
};

const booking lake_bookings[] = {
    {lt_chan_in, sa_lake_chan_in, nullptr},
    {lt_out, sa_lake_out, nullptr},
    {lt_point, sa_lake_point, &constituents_record::GLOBAL_POINT_SOURCE},
    {lt_decay, sa_lake_decay, &constituents_record::GLOBAL_MASS_DECAY},
    {lt_gw, sa_lake_gw, &constituents_record::GLOBAL_GW_MASS},
    {lt_precip, sa_lake_precip, &constituents_record::global_precip_mass},
    {lt_exchange, sa_lake_exchange, nullptr},
    {lt_ov, sa_lake_ov, nullptr},
};

class transport_step {
 public:
  transport_step(const constituents_view& v, double dt)
      : v_(v),
        w_(v.constituents.wq),
        dt_(dt),
        tol_s_(v.clock.time_tolerance * seconds_per_day),
        lakes_(has_lake_links(v)),
        node_taken_(v.constituents.node_taken),
        lake_taken_(v.constituents.lake_taken) {}

  void run() {
    size_wq_rows(w_, v_.channel);
    const int n = static_cast<int>(v_.constituents.chan_step.size()) - 1;
    for (int c = 1; c <= n; ++c) {
      const int type = chan_constituent_type(v_, c);
      if (type == 3 || type == 0) continue;
      constituent(c, type);
      if (error_record.stop) return;
    }
  }

 private:
  const constituents_view v_;
  wq_rows& w_;
  double dt_, tol_s_;
  bool lakes_;
  // What each node's and lake's terms took in the step (g, step amounts).
  std::vector<step_amounts>& node_taken_;
  std::vector<step_amounts>& lake_taken_;

  node_terms terms(int type) const {
    node_terms t;
    t.points = v_.channel.chan_points.chan_points_on != 0;
    t.gw = v_.channel.stream_loss != 0;
    t.decay = v_.constituents.contam_table_read && type == 1;
    t.vok = type == 2;
    t.sed = v_.project.sediment_contam != 0;
    t.outlet_interval = v_.constituents.chan_outlet_interval;
    t.ov_interval = v_.constituents.ov_contam_clocks[ov_contam_overland].interval_s;
    t.gw_interval = v_.constituents.chan_gw_interval;
    t.decay_interval = v_.constituents.chan_decay_interval;
    t.vok_interval = v_.constituents.chan_vok_interval;
    return t;
  }

  void constituent(int c, int type) {
    step_amounts step{};
    node_terms t = terms(type);
    double* conc = v_.constituents.chan_conc.row(c);
    double* mass = v_.constituents.chan_node_mass.row(c);
    double* disp = v_.constituents.chan_node_disp.row(c);
    if (conc == nullptr || mass == nullptr || disp == nullptr) return;
    const int L = v_.channel.num_links;
    // Every routed node's and lake's entry is set where its terms are taken.
    if (node_taken_.size() != w_.conc.size()) node_taken_.assign(w_.conc.size(), step_amounts{});
    if (lake_taken_.size() != w_.lake_conc.size()) lake_taken_.assign(w_.lake_conc.size(), step_amounts{});
    // Decay is taken in the routing, from what each node holds.
    std::fill(w_.decay_rate.begin(), w_.decay_rate.end(), 0.0);
    for (int i = L; i >= 1; --i) {
      if (!chan_contam_link(v_.channel.ltype[i])) continue;
      for (int k = v_.channel.nx[i]; k >= 1; --k) {
        const std::size_t e = flat(v_, i, k);
        w_.conc[e] = conc[e];
        w_.mass[e] = mass[e];
        w_.disp[e] = disp[e];
        // Nodes a lake added to the link have no sources of their own.
        if (lakes_ && k > v_.channel.og_nx1[i]) {
          w_.source_rate[e] = 0.0;
          continue;
        }
        if (t.decay) w_.decay_rate[e] = v_.constituents.node_decay_coef[c][e];
        t.outlet_node = false;  // the routing carries the outlet's loss
        node_pending p = node_pending_of(c, e, t);
        node_taken_[e] = {};
        w_.source_rate[e] = limit_node_sources(mass[e], dt_, tol_s_, t, p, node_taken_[e]);
        put_node_pending(c, e, t, p);
      }
    }
    if (lakes_) take_lake_sources(c, t);
    chan_wq_route(v_.channel, v_.channel, dt_, w_);
    if (w_.failed) {
      print_message(summary_log, format_text("Error: the channel concentrations of constituent %d are not numbers after "
                                             "%d corrector passes of the channel transport.\n",
                                             c, w_.iterations));
      error_record.set(own_message_code);
      report_error(error_record);
      return;
    }
    book_sinks_taken(c, t, step);
    // What left by the outlet face in the routing is the outlet's mass; the
    // outlet clock's estimate (the last concentration times the outflow,
    // which may exceed what the node holds) is dropped.
    step[sa_out] += w_.adv_flux_sum[flat(v_, L, v_.channel.nx[L])];
    for (double g : w_.decay_taken) step[sa_decay] += g;
    if (lakes_)
      for (int k = 1; k <= v_.constituents.chan_lake_count; ++k) step[sa_lake_decay] += w_.lake_decay_taken[k];
    v_.constituents.chan_outlet_pending_mass[static_cast<std::size_t>(c)] = 0.0;
    store_nodes(c, conc, mass);
    if (lakes_) store_lakes(c, step);
    book(c, step);
  }

  node_pending node_pending_of(int c, std::size_t e, const node_terms& t) const {
    return {v_.constituents.chan_point_mass_flux[c][e],
            v_.constituents.chan_outlet_pending_mass[static_cast<std::size_t>(c)],
            v_.constituents.chan_qlat_mass[c][e],
            v_.constituents.chan_gw_mass[c][e],
            v_.constituents.chan_mass[c][e],
            v_.constituents.chan_vok_source[c][e],
            t.sed ? v_.constituents.chan_node_sed_source_mass[c][e] : 0.0};
  }

  void put_node_pending(int c, std::size_t e, const node_terms& t, const node_pending& p) {
    v_.constituents.chan_point_mass_flux[c][e] = p.point;
    v_.constituents.chan_qlat_mass[c][e] = p.ov;
    v_.constituents.chan_gw_mass[c][e] = p.gw;
    v_.constituents.chan_mass[c][e] = p.decay;
    v_.constituents.chan_vok_source[c][e] = p.vok;
    if (t.sed) v_.constituents.chan_node_sed_source_mass[c][e] = p.sed;
  }

  bool lake_sed(const node_terms& t) const { return t.sed && v_.constituents.lake_sed_contam_source; }

  lake_pending lake_pending_of(int c, int L, const node_terms& t) const {
    return {v_.constituents.lake_precip_mass[c][L],
            v_.constituents.lake_gw_mass[c][L],
            v_.constituents.lake_decay_mass[c][L],
            v_.constituents.lake_vok_source[c][L],
            v_.constituents.lake_ov_inflow_mass[c][L],
            v_.constituents.lake_chan_exchange_mass[c][L],
            lake_sed(t) ? v_.constituents.lake_sed_contam_source[c][L] : 0.0};
  }

  void put_lake_pending(int c, int L, const node_terms& t, const lake_pending& p) {
    v_.constituents.lake_precip_mass[c][L] = p.precip;
    v_.constituents.lake_gw_mass[c][L] = p.gw;
    v_.constituents.lake_decay_mass[c][L] = p.decay;
    v_.constituents.lake_vok_source[c][L] = p.vok;
    v_.constituents.lake_ov_inflow_mass[c][L] = p.ov;
    v_.constituents.lake_chan_exchange_mass[c][L] = p.exchange;
    if (lake_sed(t)) v_.constituents.lake_sed_contam_source[c][L] = p.sed;
  }

  node_terms lake_terms(node_terms t) const {
    t.gw = v_.channel.lake_loss_on != 0;
    return t;
  }

  void take_lake_sources(int c, const node_terms& node) {
    const node_terms t = lake_terms(node);
    for (int L = 1; L <= v_.constituents.chan_lake_count; ++L) {
      lake_pending p = lake_pending_of(c, L, t);
      w_.lake_conc[L] = v_.constituents.lake_conc[c][L];
      w_.lake_mass[L] = v_.constituents.lake_mass[c][L];
      w_.lake_decay_rate[L] = t.decay ? v_.constituents.lake_decay_coef[c][L] : 0.0;
      step_amounts& taken = lake_taken_[static_cast<std::size_t>(L)];
      taken = {};
      w_.lake_source_rate[L] = limit_lake_sources(v_.constituents.lake_mass[c][L], dt_, tol_s_, t, p, taken);
      put_lake_pending(c, L, t, p);
    }
  }

  // The sinks of every node and lake, given back by what the routing could
  // not take (their pending masses keep what waits), into the step amounts.
  void book_sinks_taken(int c, const node_terms& t, step_amounts& step) {
    auto add = [&step](const step_amounts& taken) {
      for (std::size_t s = 0; s < taken.size(); ++s) step[s] += taken[s];
    };
    for (int i = v_.channel.num_links; i >= 1; --i) {
      if (!chan_contam_link(v_.channel.ltype[i])) continue;
      for (int k = v_.channel.nx[i]; k >= 1; --k) {
        if (lakes_ && k > v_.channel.og_nx1[i]) continue;
        const std::size_t e = flat(v_, i, k);
        if (w_.sink_short[e] > 0.0) {
          node_pending p = node_pending_of(c, e, t);
          give_back_node_sinks(w_.sink_short[e], p, node_taken_[e]);
          put_node_pending(c, e, t, p);
        }
        add(node_taken_[e]);
      }
    }
    if (!lakes_) return;
    const node_terms lt = lake_terms(t);
    for (int L = 1; L <= v_.constituents.chan_lake_count; ++L) {
      const std::size_t l = static_cast<std::size_t>(L);
      if (w_.lake_sink_short[l] > 0.0) {
        lake_pending p = lake_pending_of(c, L, lt);
        give_back_lake_sinks(w_.lake_sink_short[l], p, lake_taken_[l]);
        put_lake_pending(c, L, lt, p);
      }
      add(lake_taken_[l]);
    }
  }

  void store_nodes(int c, double* conc, double* mass) {
    const bool sed = v_.project.sediment_contam && v_.constituents.chan_tot_node_mass;
    for (int i = 1; i <= v_.channel.num_links; ++i) {
      if (!chan_contam_link(v_.channel.ltype[i])) continue;
      for (int k = 1; k <= v_.channel.nx[i]; ++k) {
        const std::size_t e = flat(v_, i, k);
        // A node left with no water keeps its mass on its bed (the routing
        // neither sends nor cuts more than a node holds).
        const double m = w_.mass[e], cc = v_.channel.area[k][i] > 0.0 ? w_.conc[e] : 0.0;
        mass[e] = m;
        conc[e] = cc;
        v_.constituents.dissolved_chan_flux[c][e] = w_.adv_flux_sum[e] / dt_;
        if (sed) {
          double& tot = v_.constituents.chan_tot_node_mass[c][e];
          tot = std::max(0.0, tot + m);
          if (std::isnan(tot)) std::printf("Total node mass, contam %d chaddr %d NAN \n", c, static_cast<int>(e));
        }
      }
    }
  }

  void store_lakes(int c, step_amounts& step) {
    const bool sed = v_.project.sediment_contam && v_.constituents.lake_tot_mass;
    for (int L = 1; L <= v_.constituents.chan_lake_count; ++L) {
      double m = w_.lake_mass[L];
      v_.constituents.lake_conc[c][L] = m < 0.0 ? 0.0 : w_.lake_conc[L];
      v_.constituents.lake_mass[c][L] = m = std::max(m, 0.0);
      v_.constituents.lake_chan_inflow_mass[c][L] += w_.lake_in[L];
      v_.constituents.lake_chan_outflow_mass[c][L] += w_.lake_out[L];
      step[sa_lake_chan_in] += w_.lake_in[L];
      step[sa_lake_out] += w_.lake_out[L];
      if (sed) {
        double& tot = v_.constituents.lake_tot_mass[c][L];
        tot = std::max(0.0, tot + m);
        if (std::isnan(tot)) std::printf("Total lake mass, contam %d lake %d NAN \n", c, L);
      }
    }
  }

  // A step amount (g) into the run and event totals (kg) and, when the
  // booking names one, a global total.
  void book_one(int c, const booking& b, const step_amounts& s, std::vector<double>& run, std::vector<double>& ev) {
    const double kg = s[b.amount] / 1000.0;
    run[b.total] += kg;
    ev[b.total] += kg;
    if (b.global != nullptr) add_global(v_.constituents.*b.global, c, kg);
  }

  static void add_global(safe_array<double>& g, int c, double kg) {
    if (c <= g.size) g[c] += kg;
  }

  void book(int c, step_amounts& s) {
    std::vector<double>& run = v_.constituents.chan_totals[static_cast<std::size_t>(c)];
    std::vector<double>& ev = v_.constituents.event_chan_totals[static_cast<std::size_t>(c)];
    auto both = [&](chan_total slot, double grams) {
      run[slot] += grams / 1000.0;
      ev[slot] += grams / 1000.0;
    };
    for (const booking& b : chan_bookings) book_one(c, b, s, run, ev);
    if (v_.project.sediment_contam) both(ct_sed_exchange, s[sa_sed_exchange]);
    if (lakes_) {
      for (const booking& b : lake_bookings) book_one(c, b, s, run, ev);
      // Lake kinetics: a gain counts as a channel input, a loss as an output.
      const double vok = s[sa_lake_vok] / 1000.0;
      run[vok > 0.0 ? lt_chan_in_term : lt_chan_out_term] += std::fabs(vok);
      add_global(v_.constituents.*(vok > 0.0 ? &constituents_record::global_vok_gain_mass
                                             : &constituents_record::global_vok_loss_mass),
                 c, std::fabs(vok));
      if (v_.project.sediment_contam) {
        // What the lakes' dissolved mass took from, or gave to, the attached mass.
        both(lt_sed_source, s[sa_lake_sed]);
      }
    }
    const int last = v_.channel.num_links;
    v_.constituents.dissolved_chan_flux[c][flat(v_, last, v_.channel.nx[last])] = s[sa_out] / dt_;
  }
};

}  // namespace

double limit_node_sources(double node_mass, double dt, double tolerance_s, const node_terms& t, node_pending& p,
                          step_amounts& step) {
  double A = std::max(node_mass, 0.0);  // what the sinks may still take
  // Takes a gain (+) or loss (-) g from its pending amount; a loss takes no
  // more than A, and when `drop` what it could not take leaves the pending
  // amount as well.
  auto take = [&A](double& pending, double g, bool drop) {
    if (g < 0.0 && -g > A) {
      g = -std::max(A, 0.0);
      A = 0.0;
      pending = drop ? 0.0 : pending - g;
      return g;
    }
    if (g < 0.0) A += g;
    pending -= g;
    return g;
  };
  // The same for a pending loss held as a positive amount.
  auto take_loss = [&take](double& pending, double x, bool drop) {
    double gain = -pending;
    const double g = take(gain, -x, drop);
    pending = -gain;
    return -g;
  };
  double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0, x5 = 0.0, x6 = 0.0, x7 = 0.0;
  if (t.points) {
    x1 = p.point;
    if (A + x1 < 0.0) {
      x1 = -A;
      A = 0.0;
    } else {
      A += x1;
    }
    p.point -= x1;
    step[sa_point] += x1;
  }
  if (t.outlet_node && std::fabs(p.outlet) > tiny) {
    x2 = take_loss(p.outlet, share(p.outlet, dt, t.outlet_interval, tolerance_s), false);
    step[sa_out] += x2;
  }
  if (std::fabs(p.ov) > tiny) {
    x3 = take(p.ov, share(p.ov, dt, t.ov_interval, tolerance_s), false);
    step[sa_ov] += x3;
  }
  if (t.gw && std::fabs(p.gw) > tiny) {
    x4 = take(p.gw, share(p.gw, dt, t.gw_interval, tolerance_s), true);
    step[sa_gw] += x4;
  }
  if (t.decay && std::fabs(p.decay) > tiny) {
    x5 = take_loss(p.decay, share(p.decay, dt, t.decay_interval, tolerance_s), true);
    step[sa_decay] += x5;
  }
  if (t.vok && std::fabs(p.vok) > tiny) {
    x6 = take(p.vok, share(p.vok, dt, t.vok_interval, tolerance_s), true);
    step[x6 > 0.0 ? sa_vok_gain : sa_vok_loss] += std::fabs(x6);
    step[sa_vok] += x6;
  }
  if (t.sed && std::fabs(p.sed) > tiny) {
    x7 = p.sed;
    if (x7 < 0.0 && -x7 > A) x7 = -std::max(A, 0.0);
    if (x7 < 0.0) A += x7;
    p.sed -= x7;
    step[sa_sed_exchange] += x7;
  }
  // Every sink took no more than A, which only the point source raised, so
  // the rate never asks the node for more than it holds.
  return (x3 - x2 - x5 + x4 + x6 + x7 + x1) / dt;
}

double limit_lake_sources(double lake_mass, double dt, double tolerance_s, const node_terms& terms, lake_pending& p,
                          step_amounts& step) {
  step_amounts own{};
  auto take = [&](double& pending, double interval, chan_step_amount slot) {
    const double x = share(pending, dt, interval, tolerance_s);
    pending -= x;
    own[slot] += x;
  };
  take(p.precip, dt, sa_lake_precip);
  if (terms.gw) take(p.gw, terms.gw_interval, sa_lake_gw);
  if (terms.decay) take(p.decay, terms.decay_interval, sa_lake_decay);
  if (terms.vok) take(p.vok, terms.vok_interval, sa_lake_vok);
  take(p.ov, terms.ov_interval, sa_lake_ov);
  take(p.exchange, dt, sa_lake_exchange);
  if (terms.sed) take(p.sed, 0.0, sa_lake_sed);
  // Sinks beyond what the lake holds with its gains give the rest back.
  const double over = -(lake_net(own) + std::max(lake_mass, 0.0));
  if (over > 0.0) give_back_lake_sinks(over, p, own);
  for (std::size_t s = 0; s < own.size(); ++s) step[s] += own[s];
  return lake_net(own) / dt;
}

void give_back_node_sinks(double grams, node_pending& p, step_amounts& taken) {
  give_back(grams,
            {{sa_point, -1.0, &p.point},
             {sa_out, 1.0, &p.outlet},
             {sa_ov, -1.0, &p.ov},
             {sa_gw, -1.0, nullptr},
             {sa_decay, 1.0, nullptr},
             {sa_vok, -1.0, nullptr, sa_vok_loss},
             {sa_sed_exchange, -1.0, &p.sed}},
            taken);
}

void give_back_lake_sinks(double grams, lake_pending& p, step_amounts& taken) {
  give_back(grams,
            {{sa_lake_gw, -1.0, nullptr},
             {sa_lake_decay, 1.0, nullptr},
             {sa_lake_vok, -1.0, nullptr},
             {sa_lake_ov, -1.0, &p.ov},
             {sa_lake_exchange, -1.0, &p.exchange},
             {sa_lake_sed, -1.0, &p.sed}},
            taken);
}

void chan_contam_transport_step(const constituents_view& v) {
  if (!v.constituents.chan_con_trans || !v.constituents.chan_contam_ready) return;
  process_clock& clock = v.constituents.chan_contam_clocks[chan_contam_transport];
  const double now = v.clock.current_time;
  if (!clock_due(clock, now, v.clock.time_tolerance)) return;
  const double dt = (now - clock.last) * seconds_per_day;
  if (dt > tiny) transport_step(v, dt).run();
  clock.last = now;
  clock.next = v.channel.channel_clock.next;
  for (int i = 1; i <= v.channel.num_links; ++i)
    for (int k = 1; k <= v.channel.nx[i]; ++k) v.qp_vol[k][i] = 0.0;
  const grid_stream_tables& g = v.channel.gst;
  if (v.channel.stream_loss && g.gst_qriv_vol)
    for (int r = 1; r <= g.num_stream_cells; ++r)
      for (int k = 1; k <= g.gst_ncellsingrid[r]; ++k) v.gst_qriv_vol[r][k] = 0.0;
}
