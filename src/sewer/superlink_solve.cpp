#include "sewer/superlink_solve.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>
#include <cmath>
#include <cstddef>
#include <limits>

#include "base/error_record.h"
#include "sewer/dense_solver.h"
#include "sewer/manhole_pond.h"
#include "sewer/sparse_solver.h"
#include "sewer/pipe_hydraulics.h"
#include "sewer/pipe_momentum.h"
#include "sewer/pipe_slot.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_work.h"

namespace {

constexpr double g = sl_gravity;
constexpr double min_depth = 0.0001;

// Normal and critical depth of end pipe k of superlink l at the discharge q
// of its end, each worked out when first asked for and kept in `memo` for as
// long as q stays the same: the solves of a sub-step all start from the same
// end discharges. At another q each routine starts from the depth it last
// found, which the discharge of the step before seldom leaves far behind.
// The depth routines do not take arch sections, which fail at once whether
// asked or not. A failing routine sets `fail`.
class end_control {
 public:
  end_control(const superlink_network& net, int k, int l, double q, control_memo& memo, int& fail)
      : net_(net), k_(static_cast<std::size_t>(k)), l_(l), q_(q), memo_(memo), fail_(fail) {
    if (!(memo_.q == q)) {
      memo_.q = q;
      memo_.yn_known = memo_.yc_known = false;
    }
    if (net_.sec_type[k_][l_] == pipe_arch) {
      yn();
      yc();
    }
  }
  double yn() {
    if (!memo_.yn_known) {
      fail_ |= !superlink_norm_calc(net_.sec_type[k_][l_], net_.diameter[k_][l_], net_.width[k_][l_], net_.M_n[k_][l_],
                                    std::fabs(q_), std::fabs(net_.S0[k_][l_]), memo_.yn, memo_.yn);
      memo_.yn_known = true;
    }
    return memo_.yn;
  }
  // Whether the critical depth lies above y: the kept depth where there is
  // one, else told from the section at y where that can be, so that an end
  // whose junction's water stands above its critical depth needs no search.
  bool yc_above(double y) {
    if (!memo_.yc_known) {
      const int side = critical_depth_side(net_.sec_type[k_][l_], net_.diameter[k_][l_], std::fabs(q_), y);
      if (side != 0) return side > 0;
    }
    return yc() > y;
  }
  double yc() {
    if (!memo_.yc_known) {
      fail_ |= !superlink_crit_calc(net_.sec_type[k_][l_], net_.diameter[k_][l_], net_.width[k_][l_], std::fabs(q_),
                                    memo_.yc, memo_.yc);
      memo_.yc_known = true;
    }
    return memo_.yc;
  }

 private:
  const superlink_network& net_;
  std::size_t k_;
  int l_;
  double q_;
  control_memo& memo_;
  int& fail_;
};

// Storage width of pipe p of superlink l at node k (m): its top width at the
// node's depth, or with a guess of the depth at the step's end the water the
// section takes up between the two depths, per metre of depth.
double storage_width(const superlink_network& net, int l, const superlink_state& s, std::size_t p, std::size_t k) {
  const double y0 = net.slink_node_depth[k][l];
  if (s.secant) {
    const double y1 = std::max(s.y_guess[k], 0.0);
    if (std::fabs(y1 - y0) > 1e-7)
      return (pipe_end_section(net, l, s, p, k, y1).area - pipe_end_section(net, l, s, p, k, y0).area) / (y1 - y0);
  }
  return pipe_end_section(net, l, s, p, k, y0).top_width;
}

}  // namespace

const end_section& keep_pipe_end_section(const superlink_network& net, int l, std::size_t p, section_memo& m,
                                           double y) {
  const int i = m.next;
  m.next = i + 1 < section_memo::size ? i + 1 : 0;
  m.y[i] = y;
  const slot_geometry g = slot_section(net.diameter[p][l], y, net.width[p][l], net.sec_type[p][l]);
  m.at[i] = {g.area, g.top_width};
  return m.at[i];
}

void share_node_sections(const superlink_network& net, int l, superlink_state& s) {
  for (std::size_t k = 2; k <= static_cast<std::size_t>(s.n); ++k) {
    const bool same = net.diameter[k - 1][l] == net.diameter[k][l] && net.width[k - 1][l] == net.width[k][l] &&
                      net.sec_type[k - 1][l] == net.sec_type[k][l];
    s.sections[2 * (k - 1)].share = same ? 1 : 0;
  }
}

double end_storage_width(const superlink_state& s, bool upstream) {
  const std::size_t k = upstream ? 1 : static_cast<std::size_t>(s.n) + 1;
  return s.E[k] * s.dt;
}

void add_end_storage(const superlink_network& net, superlink_work& w, int l, double dt) {
  const auto L = static_cast<std::size_t>(l);
  const superlink_state& s = w.link[L];
  const int us = net.us_sjunc[L], ds = net.ds_sjunc[L];
  const std::array<int, 4>& at = w.slots[L];
  std::vector<double>& F = w.F.value;
  // y1 = kH_us H_us + kQ_us (au H_us + bu H_ds + gu) + k0_us, and the same
  // downstream; each end node stores what its continuity coefficient says:
  // its half pipe's top width times the half length, and its plan area.
  if (!net.bound[static_cast<std::size_t>(us)] && s.free_us == 0.0) {
    const double e = end_storage_width(s, true) / dt;
    F[static_cast<std::size_t>(at[0])] += e * (s.kH_us + s.kQ_us * s.alpha_u);
    F[static_cast<std::size_t>(at[1])] += e * s.kQ_us * s.beta_u;
    w.rhs[static_cast<std::size_t>(us)] += e * (net.slink_node_depth[1][L] - s.kQ_us * s.gamma_u - s.k0_us);
  }
  if (!net.bound[static_cast<std::size_t>(ds)] && s.free_ds == 0.0) {
    const double e = end_storage_width(s, false) / dt;
    F[static_cast<std::size_t>(at[2])] += e * (s.kH_ds + s.kQ_ds * s.beta_d);
    F[static_cast<std::size_t>(at[3])] += e * s.kQ_ds * s.alpha_d;
    w.rhs[static_cast<std::size_t>(ds)] +=
        e * (net.slink_node_depth[static_cast<std::size_t>(s.n) + 1][L] - s.kQ_ds * s.gamma_d - s.k0_ds);
  }
}

void superlink_state::resize(int pipes) {
  n = pipes;
  const std::size_t m = static_cast<std::size_t>(pipes) + 2;
  own_values.assign(std::size(state_rows) * m, 0.0);
  for (std::size_t i = 0; i < std::size(state_rows); ++i) this->*state_rows[i] = {own_values.data() + i * m, m};
  std::fill(R_kept.begin(), R_kept.end(), std::numeric_limits<double>::quiet_NaN());
  own_sections.assign(2 * static_cast<std::size_t>(pipes), section_memo{});
  sections = own_sections.data();
  secant = false;
  momentum_kept = false;
}

namespace {

// Pipe geometry, node velocities and the momentum coefficients of superlink
// l (s.n pipes) over a step of dt seconds, from the node depths and the
// discharges s.Q.
void pipe_momentum(const superlink_network& net, int l, superlink_state& s, double dt) {
  const int n = s.n;
  // The sections of a dry pipe are taken at a film of min_depth, so that no
  // area or radius is 0; the water the nodes hold stays their own depth, and
  // nothing is added to it.
  auto y = [&](int k) { return std::max(net.slink_node_depth[static_cast<std::size_t>(k)][l], min_depth); };

  // Pipe geometry: the section momentum and friction see (pipe_momentum.h),
  // from the depths of the pipe's nodes and its discharge of the last update.
  for (int k = 1; k <= n; ++k) {
    const auto K = static_cast<std::size_t>(k);
    s.ldepth[K] = (y(k) + y(k + 1)) * 0.5;
    const bool down = s.Q[K] >= 0.0;
    const momentum_section m = pipe_momentum_section(net.diameter[K][l], net.width[K][l], net.sec_type[K][l],
                                                     down ? y(k) : y(k + 1), down ? y(k + 1) : y(k), s.Q[K]);
    s.A[K] = m.area;
    s.top_width[K] = m.top_width;
    s.wet_per[K] = m.wet_per;
    s.hyd_R[K] = m.hyd_R;
    // The response to the step's end values (pipe_momentum.h): the depth
    // coefficient of the node the water comes from grows, the other stays.
    const double dy = y(k) - y(k + 1);
    const momentum_response r =
        pipe_momentum_response(m, net.diameter[K][l], net.width[K][l], net.sec_type[K][l], down ? y(k) : y(k + 1),
                               down ? y(k + 1) : y(k), s.Q[K], dy, net.S0[K][l], net.dxc[K][l], net.M_n[K][l]);
    s.gA[K] = m.depth_coef + (down ? r.from_coef : 0.0);
    s.gA_dn[K] = m.depth_coef + (down ? 0.0 : r.from_coef);
    s.damp[K] = r.damp;
    // At the start the linearised terms add nothing: r.from_coef times the
    // source node's depth then (its water, not the film), along the flow.
    const double source = std::max(net.slink_node_depth[down ? K : K + 1][l], 0.0);
    s.push[K] = r.damp * s.Q[K] - (down ? 1.0 : -1.0) * r.from_coef * source;
    s.l_veloc[K] = s.A[K] > 0.0 ? s.Q[K] / s.A[K] : 0.0;
    s.dx[K] = net.dxc[K][l];
  }
  s.dx[0] = 0.0;
  s.dx[static_cast<std::size_t>(n) + 1] = 0.0;
  s.top_width[0] = 0.0;
  s.top_width[static_cast<std::size_t>(n) + 1] = 0.0;

  const auto N = static_cast<std::size_t>(n);

  // Node velocities: the end pipes' at the ends, length-weighted inside.
  s.n_veloc[1] = s.l_veloc[1];
  s.n_veloc[N + 1] = s.l_veloc[N];
  for (std::size_t k = 2; k <= N; ++k) {
    const double len = s.dx[k - 1] + s.dx[k];
    s.n_veloc[k] = len > 0.0 ? (s.dx[k - 1] * s.l_veloc[k - 1] + s.dx[k] * s.l_veloc[k]) / len : 0.0;
  }

  // Momentum of pipe k: a Q(k-1) + b Q(k) + c Q(k+1) = P + gA y(k) - gA_dn y(k+1),
  // gA and gA_dn g A (1 - share Fr^2) but for the response of the node the
  // water comes from; damp and push the linearised terms.
  for (std::size_t k = 1; k <= N; ++k) {
    const double q = s.Q[k], area = s.A[k], len = s.dx[k];
    s.a[k] = s.n_veloc[k] > 0.0 ? -s.n_veloc[k] : 0.0;
    s.c[k] = s.n_veloc[k + 1] < 0.0 ? s.n_veloc[k + 1] : 0.0;
    // Friction per metre of pipe, so a pipe cut into pieces loses what it
    // loses whole; no local loss inside a superlink.
    double loss = 0.0;
    if (area > 0.0 && s.hyd_R[k] > 0.0) {
      const double mn = net.M_n[k][l];
      if (!(s.R_kept[k] == s.hyd_R[k])) {
        s.R_kept[k] = s.hyd_R[k];
        s.R43[k] = std::pow(s.hyd_R[k], 4.0 / 3.0);
      }
      loss = g * mn * mn * std::fabs(q) * len / (s.R43[k] * area);
    }
    s.b[k] = loss + len / dt - s.a[k] - s.c[k] + s.damp[k];
    s.P[k] = g * area * net.S0[k][l] * len + len * q / dt + s.push[k];
  }
}

}  // namespace

void superlink_coefficients(superlink_network& net, int l, superlink_state& s, double dt) {
  // A step solved again from the same start with other storage widths keeps
  // its pipes' geometry and momentum.
  if (!s.momentum_kept || s.dt != dt) pipe_momentum(net, l, s, dt);
  s.dt = dt;
  const auto N = static_cast<std::size_t>(s.n);

  // Continuity of node k: Q(k-1) - Q(k) = E y(k)new - D, E holding the
  // storage width of the node: its plan area and its two half pipes, each at
  // the node's own depth, as the network's storage counts them.
  for (std::size_t k = 1; k <= N + 1; ++k) {
    double width = node_store_width(net, l, s, k), below = 0.0;
    if (k <= N) {
      below = storage_width(net, l, s, k, k);
      width += s.dx[k] * 0.5 * below;
    }
    if (k >= 2)
      width += s.dx[k - 1] * 0.5 * (k <= N && node_section_shared(s, k) ? below : storage_width(net, l, s, k - 1, k));
    s.E[k] = width / dt;
    s.D[k] = s.E[k] * std::max(net.slink_node_depth[k][l], 0.0) + net.Q_node[k][l];
  }

  // The recurrences see the continuity of the inner nodes only. The upwind
  // term of an end pipe takes the discharge beyond the superlink's end as its
  // own (Q(0) = Q(1), Q(n+1) = Q(n)) in both of them alike, so they describe
  // one linear system and the depths and discharges the back-substitution
  // takes from either keep every node's continuity exactly.
  const auto Ei = [&](std::size_t k) { return k >= 2 && k <= N ? s.E[k] : 0.0; };
  const auto Di = [&](std::size_t k) { return k >= 2 && k <= N ? s.D[k] : 0.0; };

  // Forward recurrence: Q(k) = U y(k+1) + V + W y(1).
  s.T[1] = s.b[1] + s.a[1] + s.c[1];
  s.U[1] = (Ei(2) * s.c[1] - s.gA_dn[1]) / s.T[1];
  s.V[1] = (s.P[1] - Di(2) * s.c[1]) / s.T[1];
  s.W[1] = s.gA[1] / s.T[1];
  for (std::size_t k = 2; k <= N; ++k) {
    const double G = s.gA[k] - Ei(k) * s.a[k];
    const double e = s.U[k - 1] - Ei(k);
    s.T[k] = s.b[k] + s.a[k] + s.c[k] - G / e;
    s.U[k] = (Ei(k + 1) * s.c[k] - s.gA_dn[k]) / s.T[k];
    s.V[k] = (Di(k) * s.a[k] + s.P[k] - Di(k + 1) * s.c[k] - G * (Di(k) + s.V[k - 1]) / e) / s.T[k];
    s.W[k] = -G * s.W[k - 1] / (e * s.T[k]);
  }

  // Backward recurrence: Q(k) = X y(k) + Y + Z y(n+1).
  s.O[N] = s.b[N] + s.a[N] + s.c[N];
  s.X[N] = (s.gA[N] - Ei(N) * s.a[N]) / s.O[N];
  s.Y[N] = (Di(N) * s.a[N] + s.P[N]) / s.O[N];
  s.Z[N] = -s.gA_dn[N] / s.O[N];
  for (std::size_t k = N; k-- > 1;) {
    const double Kk = s.gA_dn[k] - s.c[k] * Ei(k + 1);
    const double f = Ei(k + 1) + s.X[k + 1];
    s.O[k] = s.b[k] + s.a[k] + s.c[k] + Kk / f;
    s.X[k] = (s.gA[k] - Ei(k) * s.a[k]) / s.O[k];
    s.Y[k] = (Di(k) * s.a[k] + s.P[k] - Di(k + 1) * s.c[k] - (Di(k + 1) - s.Y[k + 1]) * Kk / f) / s.O[k];
    s.Z[k] = Kk * s.Z[k + 1] / (f * s.O[k]);
  }
}

bool superlink_end_relations(const superlink_network& net, int l, superlink_state& s) {
  const auto L = static_cast<std::size_t>(l);
  const auto N = static_cast<std::size_t>(s.n);
  const double H_us = net.sjunc_head[static_cast<std::size_t>(net.us_sjunc[L])];
  const double H_ds = net.sjunc_head[static_cast<std::size_t>(net.ds_sjunc[L])];
  const double z_us = net.us_Zinv[L], z_ds = net.ds_Zinv[L];
  int fail = 0;

  // The control depth of an end is the smaller of critical and normal depth;
  // an end stands at it only where its superjunction's water stands lower,
  // and meets that water at its level otherwise. The end depth then moves
  // with the junction's water without a jump (a steep pipe's end would jump
  // from normal to critical depth as the water passed critical depth, and
  // flip between the two from update to update).
  // Upstream end: water leaving into a superjunction that stands below the
  // control depth above the invert fixes y(1) at the control depth.
  end_control c(net, 1, l, s.Q_us, s.us_control, fail);
  if (s.Q_us < 0.0 && c.yc_above(H_us - z_us) && c.yn() > H_us - z_us) {
    s.kH_us = 0.0;
    s.k0_us = 0.0;
    s.kQ_us = (s.Q_us > -1e-11 && s.Q_us < 1e-11) ? 0.0 : std::min(c.yc(), c.yn()) / s.Q_us;
  } else if (H_us < z_us && s.Q_us >= 0.0) {
    // The junction's water stands below the pipe: the end node is dry, not
    // at a negative depth that would draw water from nowhere.
    s.kH_us = s.k0_us = s.kQ_us = 0.0;
  } else {
    s.kH_us = 1.0;
    s.k0_us = -z_us;
    s.kQ_us = 0.0;
  }

  // Downstream end: water falling freely into a superjunction that stands
  // below the control depth above the invert leaves at that depth, its
  // velocity head carried away with it; any other end meets the
  // superjunction's water at its level, a submerged end as much as one that
  // carries its water on.
  // A pass solved again takes the control depth at the end discharge the
  // last pass found, so the end depth's line runs through the discharge the
  // step ends with.
  const double q_ds = s.Q_ds_found > 0.0 && s.Q_ds > 0.0 ? s.Q_ds_found : s.Q_ds;
  end_control d(net, s.n, l, q_ds, s.ds_control, fail);
  if (s.Q_ds > 0.0 && d.yc_above(H_ds - z_ds) && d.yn() > H_ds - z_ds) {
    s.kH_ds = 0.0;
    s.k0_ds = 0.0;
    s.kQ_ds = (q_ds > -1e-11 && q_ds < 1e-11) ? 0.0 : std::min(d.yc(), d.yn()) / q_ds;
  } else if (H_ds < z_ds && s.Q_ds <= 0.0) {
    s.kH_ds = s.k0_ds = s.kQ_ds = 0.0;
  } else {
    s.kH_ds = 1.0;
    s.k0_ds = -z_ds;
    s.kQ_ds = 0.0;
  }
  if (fail != 0) {
    error_record.set(own_message_code);
    return false;
  }

  // An end at its control depth keeps its node's continuity in the
  // superlink: Q_ds = Q(n) - E (y(n+1) - y start), Q_us = Q(1) + E (y(1) - y start).
  s.free_us = s.kH_us == 0.0 && s.kQ_us != 0.0 ? s.E[1] : 0.0;
  s.free_ds = s.kH_ds == 0.0 && s.kQ_ds != 0.0 ? s.E[N + 1] : 0.0;
  s.y_us_start = net.slink_node_depth[1][L];
  s.y_ds_start = net.slink_node_depth[N + 1][L];
  const double U = s.U[N] - s.free_ds, V = s.V[N] + s.free_ds * s.y_ds_start, W = s.W[N];
  const double X = s.X[1] + s.free_us, Y = s.Y[1] - s.free_us * s.y_us_start, Z = s.Z[1];
  const double up = 1.0 - s.kQ_ds * U;    // (1 - kQ_ds U_n)
  const double down = 1.0 - s.kQ_us * X;  // (1 - kQ_us X_1)
  const double us_part = s.k0_us * X + Y + s.k0_ds * Z;
  const double ds_part = s.k0_us * W + V + s.k0_ds * U;
  s.det = up * down - s.kQ_us * W * s.kQ_ds * Z;
  s.alpha_u = (up * X + s.kQ_ds * Z * W) * s.kH_us / s.det;
  s.beta_u = Z * s.kH_ds / s.det;
  s.gamma_u = (us_part * up + ds_part * s.kQ_ds * Z) / s.det;
  s.alpha_d = W * s.kH_us / s.det;
  s.beta_d = (down * U + s.kQ_us * W * Z) * s.kH_ds / s.det;
  s.gamma_d = (ds_part * down + us_part * s.kQ_us * W) / s.det;
  return true;
}

namespace {

// Solves the assembled system with row interchanges, for a system whose
// pivots in the sparse order came out too small; false when it is singular.
bool solve_dense(superlink_work& w, int J) {
  nr_matrix& a = w.factors;
  for (int r = 1; r <= J; ++r)
    for (int c = 1; c <= J; ++c) a[r][c] = 0.0;
  const sparse_system& F = w.F;
  for (std::size_t p = 0; p < static_cast<std::size_t>(J); ++p) {
    const int r = F.order[p];
    for (int e = F.start[p]; e < F.start[p + 1]; ++e)
      a[r][F.order[static_cast<std::size_t>(F.column[static_cast<std::size_t>(e)])]] = F.value[static_cast<std::size_t>(e)];
  }
  double parity = 1.0;
  if (!ludcmp(a, J, w.indx, parity)) return false;
  for (int r = 1; r <= J; ++r) w.solution[r] = w.rhs[static_cast<std::size_t>(r)];
  lu_backsub(a, J, w.indx, w.solution);
  for (int r = 1; r <= J; ++r) w.rhs[static_cast<std::size_t>(r)] = w.solution[r];
  ++w.dense_solves;
  return true;
}

}  // namespace

bool prepare_superjunction_system(const superlink_network& net, superlink_work& w) {
  const int J = net.n_sjunc, L = net.n_slink;
  std::vector<std::pair<int, int>> pairs;
  pairs.reserve(static_cast<std::size_t>(L));
  for (int l = 1; l <= L; ++l) pairs.emplace_back(net.us_sjunc[l], net.ds_sjunc[l]);
  sparse_analyse(J, pairs, w.F);
  w.slots.assign(static_cast<std::size_t>(L) + 1, {-1, -1, -1, -1});
  w.diag_slot.assign(static_cast<std::size_t>(J) + 1, -1);
  for (int j = 1; j <= J; ++j) w.diag_slot[static_cast<std::size_t>(j)] = sparse_slot(w.F, j, j);
  for (int l = 1; l <= L; ++l) {
    const int us = net.us_sjunc[l], ds = net.ds_sjunc[l];
    w.slots[static_cast<std::size_t>(l)] = {sparse_slot(w.F, us, us), sparse_slot(w.F, us, ds), sparse_slot(w.F, ds, ds),
                                            sparse_slot(w.F, ds, us)};
    for (int at : w.slots[static_cast<std::size_t>(l)])
      if (at < 0) return false;  // a superlink naming a superjunction outside 1..J
  }
  return true;
}

bool solve_superjunctions(superlink_network& net, superlink_work& w, double dt) {
  const int J = net.n_sjunc;
  if (J < 1) return true;
  sparse_clear(w.F);
  std::vector<double>& F = w.F.value;
  std::vector<double>& Sd = w.Sd;
  std::vector<double>& Gd = w.Gd;
  std::vector<double>& Su = w.Su;
  std::vector<double>& Gu = w.Gu;
  // The sums start at 0: each solve sets them back once read.
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const superlink_state& s = w.link[L];
    const int us = net.us_sjunc[L], ds = net.ds_sjunc[L];
    Sd[static_cast<std::size_t>(ds)] += s.beta_d;
    Gd[static_cast<std::size_t>(ds)] += s.gamma_d;
    if (us != ds) {
      Su[static_cast<std::size_t>(us)] += s.alpha_u;
      Gu[static_cast<std::size_t>(us)] += s.gamma_u;
    }
    if (!net.bound[static_cast<std::size_t>(us)]) F[static_cast<std::size_t>(w.slots[L][1])] += s.beta_u;
    if (!net.bound[static_cast<std::size_t>(ds)]) F[static_cast<std::size_t>(w.slots[L][3])] -= s.alpha_d;
  }
  for (int r = 1; r <= J; ++r) {
    const auto R = static_cast<std::size_t>(r);
    double& diag = F[static_cast<std::size_t>(w.diag_slot[R])];
    if (net.bound[R]) {
      diag = 1.0;
      w.rhs[R] = w.fixed_head[R];
    } else {
      const double store = junction_store_width(net, w, r) / dt;
      diag += store - Sd[R] + Su[R];
      w.rhs[R] = store * net.sjunc_head[R] + Gd[R] - Gu[R] + net.Q_junc[R];
    }
    Sd[R] = Gd[R] = Su[R] = Gu[R] = 0.0;
  }
  for (int l = 1; l <= net.n_slink; ++l) add_end_storage(net, w, l, dt);

  // A superjunction that no superlink reaches and that stores nothing has
  // an empty row: the heads cannot be had. A row whose diagonal holds a
  // number other than 0 is not empty.
  w.failed_junction = 0;
  for (int r = 1; r <= J && w.failed_junction == 0; ++r) {
    const auto R = static_cast<std::size_t>(r);
    if ((!(std::fabs(F[static_cast<std::size_t>(w.diag_slot[R])]) > 0.0) && sparse_row_empty(w.F, r)) ||
        !std::isfinite(w.rhs[R]))
      w.failed_junction = r;
  }
  if (w.failed_junction != 0) {
    error_record.set(err_superlink_update);
    return false;
  }
  if (sparse_factor(w.F) == 0) {
    sparse_solve(w.F, w.rhs);
  } else if (!solve_dense(w, J)) {
    w.failed_junction = 1;
    error_record.set(err_superlink_update);
    return false;
  }
  w.heads_raised = 0;
  for (int r = 1; r <= J; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const double head = w.rhs[R];
    // A head below the bottom by more than round-off of the solve is raised
    // and refuses the sub-step; one within a millimetre of it stands at the
    // bottom, where the storage already counts it (an empty junction).
    if (head - net.junc_bottom[R] < -0.001) {
      net.sjunc_head[R] = net.junc_bottom[R];
      if (!net.bound[R]) ++w.heads_raised;
    } else {
      net.sjunc_head[R] = net.bound[R] ? head : std::max(head, net.junc_bottom[R]);
    }
  }
  return true;
}

void superlink_back_substitute(superlink_network& net, int l, superlink_state& s) {
  const auto L = static_cast<std::size_t>(l);
  const int n = s.n;
  const auto N = static_cast<std::size_t>(n);
  const double H_us = net.sjunc_head[static_cast<std::size_t>(net.us_sjunc[L])];
  const double H_ds = net.sjunc_head[static_cast<std::size_t>(net.ds_sjunc[L])];
  s.Q_us = s.alpha_u * H_us + s.beta_u * H_ds + s.gamma_u;
  s.Q_ds = s.alpha_d * H_us + s.beta_d * H_ds + s.gamma_d;
  auto y = [&](std::size_t k) -> double& { return net.slink_node_depth[k][l]; };
  y(1) = s.kH_us * H_us + s.kQ_us * s.Q_us + s.k0_us;
  y(N + 1) = s.kH_ds * H_ds + s.kQ_ds * s.Q_ds + s.k0_ds;
  s.Q[1] = s.Q_us - s.free_us * (y(1) - s.y_us_start);
  s.Q[N] = s.Q_ds + s.free_ds * (y(N + 1) - s.y_ds_start);
  s.clamped = false;
  // An end node never stands below its invert: the storage counts a depth
  // below it as empty, so raising it moves no water; one far below refuses
  // the sub-step as an inner node does.
  for (const std::size_t k : {std::size_t{1}, N + 1})
    if (y(k) < 0.0) {
      if (y(k) < -0.001) s.clamped = true;
      y(k) = 0.0;
    }
  // An end falling freely into an outfall stands at its control depth,
  // which never lies above the crown (critical depth in a closed section
  // is below it); a discharge far beyond the one its line was taken at must
  // not carry it into the slot. The end node keeps its continuity: what it
  // does not keep passes on into the outfall.
  if (s.free_ds != 0.0 && net.bound[static_cast<std::size_t>(net.ds_sjunc[L])]) {
    y(N + 1) = std::min(y(N + 1), net.diameter[N][L]);
    s.Q_ds = s.Q[N] - s.free_ds * (y(N + 1) - s.y_ds_start);
  }
  s.bad_node = 0;
  if (!std::isfinite(y(1))) s.bad_node = 1;
  if (!std::isfinite(y(N + 1))) s.bad_node = n + 1;
  // Inner depths from the downstream end up: node k's continuity with the
  // forward relation of the pipe above it, E y(k) - D = U y(k) + V + W y(1)
  // - Q(k), gives y(k) from the discharge below it. E - U is at least the
  // node's storage width, so an error in a discharge only shrinks on its way
  // up, however little a dry pipe's discharge answers to its depths.
  for (std::size_t k = N; k >= 2; --k) {
    const double raw = (s.D[k] + s.V[k - 1] + s.W[k - 1] * y(1) - s.Q[k]) / (s.E[k] - s.U[k - 1]);
    // A depth above the crown is a head in the slot, kept as it is; a
    // negative one is raised to 0, which the sub-steps notice.
    double yk = raw;
    if (!std::isfinite(yk) && s.bad_node == 0) s.bad_node = static_cast<int>(k);
    if (!std::isfinite(yk) || yk < 0.0) yk = 0.0;
    if (yk != raw) s.clamped = true;
    y(k) = yk;
    if (k > 2) s.Q[k - 1] = s.U[k - 1] * yk + s.V[k - 1] + s.W[k - 1] * y(1);
  }
}

bool superlink_hydraulics(superlink_network& net, superlink_work& w, double dt) {
  for (int l = 1; l <= net.n_slink; ++l) {
    superlink_state& s = w.link[static_cast<std::size_t>(l)];
    superlink_coefficients(net, l, s, dt);
    if (!superlink_end_relations(net, l, s)) return false;
  }
  if (!solve_superjunctions(net, w, dt)) return false;
  w.failed_link = w.failed_node = 0;
  for (int l = 1; l <= net.n_slink; ++l) {
    superlink_state& s = w.link[static_cast<std::size_t>(l)];
    superlink_back_substitute(net, l, s);
    if (s.bad_node != 0 && w.failed_link == 0) {
      w.failed_link = l;
      w.failed_node = s.bad_node;
    }
  }
  if (w.failed_link != 0) {
    error_record.set(err_superlink_update);
    return false;
  }
  return true;
}
