#include "sewer/superlink_substeps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "base/interrupt.h"
#include "sewer/manhole_pond.h"
#include "sewer/pipe_hydraulics.h"
#include "sewer/pipe_slot.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_solve.h"
#include "sewer/superlink_update.h"
#include "sewer/superlink_work.h"

namespace {

// Superlink l's node depths, discharges and owed water at the sub-step's
// start.
void save_link(const superlink_network& net, int l, superlink_state& s) {
  for (int k = 1; k <= s.n + 1; ++k) {
    const auto K = static_cast<std::size_t>(k);
    s.y_saved[K] = net.slink_node_depth[K][l];
    s.Q_saved[K] = s.Q[K];
  }
  s.Q_us_saved = s.Q_us;
  s.Q_ds_saved = s.Q_ds;
  s.owed_saved = s.owed_ds;
}

void restore_link(superlink_network& net, int l, superlink_state& s) {
  for (int k = 1; k <= s.n + 1; ++k) {
    const auto K = static_cast<std::size_t>(k);
    net.slink_node_depth[K][l] = s.y_saved[K];
    s.Q[K] = s.Q_saved[K];
  }
  s.Q_us = s.Q_us_saved;
  s.Q_ds = s.Q_ds_saved;
  s.owed_ds = s.owed_saved;
}

void restore_state(superlink_network& net, superlink_work& w) {
  for (int j = 1; j <= net.n_sjunc; ++j) net.sjunc_head[j] = w.head_saved[static_cast<std::size_t>(j)];
  for (int l = 1; l <= net.n_slink; ++l) restore_link(net, l, w.link[static_cast<std::size_t>(l)]);
}

// The water the depth floor of 0.0001 m stands for in every node and pipe of
// the network (m3): raising a dry node to it makes that much at most, however
// short the sub-step, so halving cannot help below it.
double floor_water(const superlink_network& net, const superlink_work& w) {
  constexpr double floor_depth = 0.0001;
  double v = 0.0;
  for (int l = 1; l <= net.n_slink; ++l) {
    const int n = w.link[static_cast<std::size_t>(l)].n;
    for (int k = 1; k <= n + 1; ++k) v += net.As[k][l] * floor_depth;
    for (int k = 1; k <= n; ++k) {
      pipe_geometry g;
      pipe_section(net.diameter[k][l], floor_depth, net.width[k][l], net.sec_type[k][l], g);
      v += net.dxc[k][l] * std::fabs(g.area);
    }
  }
  return v;
}

// A free outfall's end depth follows its discharge by the control depth
// taken at the discharge of the sub-step's start; one that moved far from
// it left that line, and the depth it gave is not one the outfall can have.
bool outfall_moved_far(const superlink_state& s) {
  const double q = s.ds_control.q;
  return s.kH_ds == 0.0 && s.kQ_ds > 0.0 && q > superlink_outfall_trace &&
         std::fabs(s.Q_ds - q) > superlink_outfall_change * q;
}

bool any_outfall_moved_far(const superlink_network& net, const superlink_work& w) {
  for (int l = 1; l <= net.n_slink; ++l)
    if (outfall_moved_far(w.link[static_cast<std::size_t>(l)])) return true;
  return false;
}

// A sub-step passes when no head and no inner depth had to be raised to its
// floor or thrown out, no free outfall left its control line (`links_sound`
// false for either of the last two), and the water it made is a small share
// of the water it moved, or no more than the depth floor stands for.
bool sound(const superlink_work& w, bool links_sound, const water_check& c, double floor) {
  return w.heads_raised == 0 && links_sound && std::fabs(c.made) <= superlink_water_tolerance * c.moved + floor;
}

// Volumes that crossed the two ends of every superlink in the sub-step of h
// seconds; at a fixed head the end node and its half pipe pass on what they
// do not keep.
void end_volumes(const superlink_network& net, superlink_work& w, double h) {
  for (int l = 1; l <= net.n_slink; ++l) {
    superlink_state& s = w.link[static_cast<std::size_t>(l)];
    s.step_us = h * s.Q[1];
    s.step_ds = h * s.Q[static_cast<std::size_t>(s.n)];
    if (net.bound[net.us_sjunc[l]]) s.step_us += superlink_end_storage(net, w, l, true) - s.end_us_before;
    if (net.bound[net.ds_sjunc[l]]) {
      s.step_ds -= superlink_end_storage(net, w, l, false) - s.end_ds_before + s.owed_ds;
      s.owed_ds = 0.0;
      if (s.step_ds < 0.0 && s.Q_ds >= 0.0) {
        s.owed_ds = -s.step_ds;
        s.step_ds = 0.0;
      }
    }
  }
}

// The depths the last solve found become the guesses of the next pass,
// which starts again from the sub-step's start.
void guess_depths_and_restore(superlink_network& net, superlink_work& w) {
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    w.head_guess[J] = net.sjunc_head[J];
    net.sjunc_head[J] = w.head_saved[J];
  }
  w.head_secant = true;
  for (int l = 1; l <= net.n_slink; ++l) {
    superlink_state& s = w.link[static_cast<std::size_t>(l)];
    for (int k = 1; k <= s.n + 1; ++k) s.y_guess[static_cast<std::size_t>(k)] = net.slink_node_depth[k][l];
    s.secant = true;
    s.momentum_kept = true;
    s.Q_ds_found = s.Q_ds;
    restore_link(net, l, s);
  }
}

// A sub-step as long as the update before it, which it took whole, starts
// with each node's storage width taken between its depth now and the depth
// the last updates' course carried on gives: the last change once, or, when
// the update before the last was also taken whole at this step, the
// parabola through the three depths. A flow changing at an even or evenly
// changing pace then keeps its water in the first solve, and the storage
// passes mend only what a change of pace leaves. This for superlink l, whose
// saved depths are still those of the last update's start; `parabola`: the
// update before the last was taken whole at this step too.
void predict_link(const superlink_network& net, int l, superlink_state& s, bool parabola) {
  for (int k = 1; k <= s.n + 1; ++k) {
    const auto K = static_cast<std::size_t>(k);
    const double y = net.slink_node_depth[K][l];
    const double next = parabola ? 3.0 * (y - s.y_saved[K]) + s.y_older[K] : 2.0 * y - s.y_saved[K];
    s.y_guess[K] = std::max(next, 0.0);
    s.y_older[K] = s.y_saved[K];
  }
  s.secant = true;
}

// The start of a sub-step: each superlink's state saved and its end storage
// at a fixed head taken; at an update's first sub-step (`first`) its end
// volumes set to 0 and, with `predict`, its storage widths started toward
// the depths the last updates carry on to (predict_link).
void start_substep(const superlink_network& net, superlink_work& w, bool first, bool predict) {
  for (int j = 1; j <= net.n_sjunc; ++j) w.head_saved[static_cast<std::size_t>(j)] = net.sjunc_head[j];
  for (int l = 1; l <= net.n_slink; ++l) {
    superlink_state& s = w.link[static_cast<std::size_t>(l)];
    if (first) s.vol_us = s.vol_ds = 0.0;
    if (predict) predict_link(net, l, s, w.predicted);
    save_link(net, l, s);
    s.end_us_before = net.bound[net.us_sjunc[l]] ? superlink_end_storage(net, w, l, true) : 0.0;
    s.end_ds_before = net.bound[net.ds_sjunc[l]] ? superlink_end_storage(net, w, l, false) : 0.0;
  }
  if (first) w.predicted = predict;
}

// Water rose within a pipe's height from `before` to `after` (levels above
// `invert`, m) by more than superlink_rise_share of the height.
bool rose_far_in_pipe(double before, double after, double invert, double height) {
  if (!(height > 0.0)) return false;
  const double rise = std::clamp(after - invert, 0.0, height) - std::clamp(before - invert, 0.0, height);
  return rise > superlink_rise_share * height;
}

// Some free junction's head or some node's depth rose too far within the
// pipes whose ends it holds over the sub-step (superlink_rise_share); nodes
// at a fixed head take its level and are left out.
bool rose_too_far(const superlink_network& net, const superlink_work& w) {
  for (int l = 1; l <= net.n_slink; ++l) {
    const superlink_state& s = w.link[static_cast<std::size_t>(l)];
    const int N = s.n, us = net.us_sjunc[l], ds = net.ds_sjunc[l];
    const auto Us = static_cast<std::size_t>(us), Ds = static_cast<std::size_t>(ds);
    if (!net.bound[us] && rose_far_in_pipe(w.head_saved[Us], net.sjunc_head[us], net.us_Zinv[l], net.diameter[1][l]))
      return true;
    if (!net.bound[ds] && rose_far_in_pipe(w.head_saved[Ds], net.sjunc_head[ds], net.ds_Zinv[l], net.diameter[N][l]))
      return true;
    for (int k = 1; k <= N + 1; ++k) {
      if ((k == 1 && net.bound[us]) || (k == N + 1 && net.bound[ds])) continue;
      const double y0 = s.y_saved[static_cast<std::size_t>(k)], y1 = net.slink_node_depth[k][l];
      if (k > 1 && rose_far_in_pipe(y0, y1, 0.0, net.diameter[k - 1][l])) return true;
      if (k <= N && rose_far_in_pipe(y0, y1, 0.0, net.diameter[k][l])) return true;
    }
  }
  return false;
}

// Lets go of the guesses of the passes; true when no superlink's inner depth
// was raised to empty or thrown out and no free outfall left its control
// line.
bool clear_guesses(const superlink_network& net, superlink_work& w) {
  w.head_secant = false;
  bool sound_links = true;
  for (int l = 1; l <= net.n_slink; ++l) {
    superlink_state& s = w.link[static_cast<std::size_t>(l)];
    s.secant = false;
    s.momentum_kept = false;
    s.Q_ds_found = std::numeric_limits<double>::quiet_NaN();
    if (s.clamped || outfall_moved_far(s)) sound_links = false;
  }
  return sound_links;
}

// Water node k of superlink l holds at depth y: its plan area, its half of
// each pipe it joins and its pond, as superlink_storage counts them. The
// sections are kept for the solves to come, or with `keep` false worked out
// and let go (a search through depths no solve asks again).
double node_storage(const superlink_network& net, const superlink_work& w, int l, std::size_t k, double y,
                    bool keep = true) {
  const auto L = static_cast<std::size_t>(l);
  const superlink_state& s = w.link[L];
  y = std::max(y, 0.0);
  const auto area = [&](std::size_t p) {
    return keep ? pipe_end_section(net, l, s, p, k, y).area
                : slot_section(net.diameter[p][L], y, net.width[p][L], net.sec_type[p][L]).area;
  };
  double v = net.As[k][L] * y, above = 0.0;
  if (k > 1) {
    above = area(k - 1);
    v += 0.5 * net.dxc[k - 1][L] * above;
  }
  if (k <= static_cast<std::size_t>(s.n)) v += 0.5 * net.dxc[k][L] * (k > 1 && node_section_shared(s, k) ? above : area(k));
  return v + node_pond_water(net, l, s, k, y);
}

// The depth at which node k of superlink l holds `water` (m3), never below
// empty: the node's storage rises with its depth, so halving the bracket
// finds it to round-off.
double depth_holding(const superlink_network& net, const superlink_work& w, int l, std::size_t k, double water,
                     double guess) {
  if (water <= 0.0) return 0.0;
  double lo = 0.0, hi = std::max(guess, 1e-3);
  for (int i = 0; i < 64 && node_storage(net, w, l, k, hi, false) < water; ++i) lo = hi, hi *= 2.0;
  for (int i = 0; i < 100 && hi - lo > 1e-12 * hi; ++i) {
    const double mid = 0.5 * (lo + hi);
    (node_storage(net, w, l, k, mid, false) < water ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// A free junction keeps its continuity together with the end nodes its row
// holds (those that do not fall freely into it): what its plan area and
// those nodes gained against what its inflow and superlink ends brought. The
// solver kept it with linear widths; the rest is booked on the junction's
// own storage (its shaft and, above the rim, its pond), its head moved by
// it, never below its bottom.
void close_junction_continuity(superlink_network& net, superlink_work& w, double h) {
  std::vector<double> gap(static_cast<std::size_t>(net.n_sjunc) + 1, 0.0);
  for (int l = 1; l <= net.n_slink; ++l) {
    const superlink_state& s = w.link[static_cast<std::size_t>(l)];
    const auto us = static_cast<std::size_t>(net.us_sjunc[l]), ds = static_cast<std::size_t>(net.ds_sjunc[l]);
    const auto end = static_cast<std::size_t>(s.n) + 1;
    gap[us] += h * s.Q_us;
    gap[ds] -= h * s.Q_ds;
    if (s.free_us == 0.0)
      gap[us] += node_storage(net, w, l, 1, net.slink_node_depth[1][l]) - node_storage(net, w, l, 1, s.y_saved[1]);
    if (s.free_ds == 0.0)
      gap[ds] += node_storage(net, w, l, end, net.slink_node_depth[end][l]) -
                 node_storage(net, w, l, end, s.y_saved[end]);
  }
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (net.bound[J] || !(net.As_sjunc[J] > 0.0)) continue;
    const double water = junction_water(net, w, j, w.head_saved[J]) + h * net.Q_junc[J] - gap[J];
    net.sjunc_head[J] = junction_level_holding(net, w, j, water);
  }
}

// A sub-step whose passes still leave more than a trace of water made or lost
// closes each node's own continuity: a node takes the depth at which it holds
// its water at the start plus what its pipes and inlet brought in the
// sub-step (an end node only where its pipe falls freely into the junction;
// otherwise the junction's row holds it), and each free junction books the
// rest of its row on its own storage. The solver kept that continuity with
// storage widths that a depth moving far within the sub-step no longer
// matches; the discharges it found stand, so what crossed every node, end
// and outfall is what the solver found, and depths stay at or above empty.
void close_node_continuity(superlink_network& net, superlink_work& w, double h) {
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const superlink_state& s = w.link[L];
    const auto N = static_cast<std::size_t>(s.n);
    for (std::size_t k = 1; k <= N + 1; ++k) {
      // An end node keeps its own continuity only where the pipe falls
      // freely into the junction; otherwise the junction's row holds it.
      if ((k == 1 && (s.free_us == 0.0 || net.bound[net.us_sjunc[l]])) ||
          (k == N + 1 && (s.free_ds == 0.0 || net.bound[net.ds_sjunc[l]])))
        continue;
      const double in = k == 1 ? s.Q_us : s.Q[k - 1];
      const double out = k == N + 1 ? s.Q_ds : s.Q[k];
      const double node_in = k == 1 || k == N + 1 ? 0.0 : net.Q_node[k][L];
      const double water = node_storage(net, w, l, k, s.y_saved[k]) + h * (in - out + node_in);
      net.slink_node_depth[k][L] = depth_holding(net, w, l, k, water, net.slink_node_depth[k][L]);
    }
  }
  close_junction_continuity(net, w, h);
}

// Share of the water a pass moves that it may still make before the storage
// widths are taken again.
constexpr double storage_tolerance = 1e-5;

}  // namespace

water_check network_residual(const superlink_network& net, const superlink_work& w, double h, double before) {
  water_check c;
  c.storage = superlink_storage(net, w);
  c.made = c.storage - before;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    if (net.bound[j]) continue;
    c.made -= h * net.Q_junc[j];
    c.moved += h * std::fabs(net.Q_junc[j]);
  }
  for (int l = 1; l <= net.n_slink; ++l) {
    const superlink_state& s = w.link[static_cast<std::size_t>(l)];
    for (int k = 2; k <= s.n; ++k) {
      c.made -= h * net.Q_node[k][l];
      c.moved += h * std::fabs(net.Q_node[k][l]);
    }
    if (net.bound[net.us_sjunc[l]]) c.made -= s.step_us;
    if (net.bound[net.ds_sjunc[l]]) c.made += s.step_ds;
    c.moved += h * (std::fabs(s.Q_us) + std::fabs(s.Q_ds));
  }
  return c;
}

superlink_substeps superlink_hydraulics_in_substeps(superlink_network& net, superlink_work& w, double dt,
                                                    double storage) {
  superlink_substeps r;
  if (!(w.floor_volume >= 0.0)) w.floor_volume = floor_water(net, w);
  const double floor = w.floor_volume;
  // Position and length of the sub-step in units of the smallest sub-step.
  constexpr long units = 1L << superlink_max_halvings;
  long at = 0;
  // Sub-steps never grow back past `fewest` halvings: the last update's
  // rise limit less one, raised as this update's rises ask.
  int fewest = std::max(w.rise_halvings - 1, 0);
  int halvings = fewest;
  bool first = true;
  // The water held at the sub-step's start: a refused sub-step puts the
  // state back to it, a taken one leaves what its last balance summed.
  double before = std::isnan(storage) ? superlink_storage(net, w) : storage;
  while (at < units) {
    // A signal to stop ends the halving: the rest of the update is taken in
    // one sub-step, its continuity closed as at the smallest sub-step, so
    // the run reaches the end of its step within a few solves.
    const bool stopping = interrupt_signal() != 0;
    const long size = stopping ? units - at : units >> halvings;
    const double h = size == units ? dt : dt * static_cast<double>(size) / static_cast<double>(units);
    start_substep(net, w, first, first && w.last_substeps == 1 && std::fabs(w.last_step - h) <= 1e-3 * h);
    first = false;
    water_check check;
    for (int pass = 0;; ++pass) {
      if (!superlink_hydraulics(net, w, h)) {
        r.ok = false;
        clear_guesses(net, w);
        return r;
      }
      ++r.solves;
      // A head drained below its junction's bottom is not the storage
      // widths' doing: the sub-step is halved without further passes.
      if (w.heads_raised > 0 && halvings < superlink_max_halvings && !stopping) break;
      end_volumes(net, w, h);
      check = network_residual(net, w, h, before);
      if (pass + 1 >= superlink_storage_passes ||
          (std::fabs(check.made) <= storage_tolerance * check.moved + 1e-9 && !any_outfall_moved_far(net, w)))
        break;
      // Solve again with every node's storage width taken between its depth
      // at the start and the depth just found, and every free outfall's
      // control depth at the discharge just found.
      guess_depths_and_restore(net, w);
    }
    const bool links_sound = clear_guesses(net, w);
    const bool may_halve = halvings < superlink_max_halvings && !stopping;
    const bool too_fast = may_halve && w.heads_raised == 0 && rose_too_far(net, w);
    if ((!sound(w, links_sound, check, floor) || too_fast) && may_halve) {
      restore_state(net, w);
      ++halvings;
      if (too_fast) fewest = std::max(fewest, halvings);
      continue;
    }
    if (std::fabs(check.made) > storage_tolerance * check.moved + 1e-9) {
      close_node_continuity(net, w, h);
      check = network_residual(net, w, h, before);
    }
    r.created += check.made;
    before = check.storage;
    for (int l = 1; l <= net.n_slink; ++l) {
      superlink_state& s = w.link[static_cast<std::size_t>(l)];
      s.vol_us += s.step_us;
      s.vol_ds += s.step_ds;
    }
    ++r.taken;
    w.last_step = h;
    at += size;
    // Grow back once the sub-step ends on a boundary of the one twice as long.
    if (halvings > fewest && at % (size * 2) == 0) --halvings;
  }
  w.rise_halvings = fewest;
  w.last_substeps = r.taken;
  r.storage = before;
  return r;
}
