/*
 * Steps the soil water of the grid's columns and books what infiltrates, drains and evaporates.
 * richards_column_step skips or short-cuts some cells, loads the others into a richards_cell and
 * hands them to richards_cell_step, which cuts the step into sub-steps. Each iteration of a
 * sub-step runs substep_solver in a fixed order: face conductivities, heads, fluxes, all three
 * sharing k_interface. The fluxes then move the contents, and heads and contents are reconciled
 * node by node. Node 0 stands for the surface, nodes 1 to nc-1 are solved and node nc is the
 * bottom boundary.
 */
#include "subsurface/richards_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/convergence.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "subsurface/soil_view.h"
#include "subsurface/solve_tridiag.h"
#include "subsurface/subsurface_steps.h"

namespace {

constexpr double saturated_start_h = 1.0 / 720.0;  // 5 s
// Longest next sub-step, 72 s, once the surface water has limited infiltration or has just run out
// over a saturated top node.
constexpr double surface_limited_h = 0.02;
constexpr double shortest_substep_h = 1e-6;  // no sub-step shrinks below this

struct substep_solver {
  richards_column& col;
  richards_cell& cell;
  const richards_settings& s;
  richards_work& w;
  int nc;

  // Distance between node centres: thicknesses of 2 and 4 cm give 3 cm.
  double spacing_below(int l) const { return (col.DZ[l] + col.DZ[l + 1]) / 2.0; }
  double spacing_above(int l) const { return (col.DZ[l - 1] + col.DZ[l]) / 2.0; }

  // Face l lies between nodes l-1 and l and takes the saturated conductivity of the lower one. The
  // geometric mean of relative values 0.25 and 1 is 0.5; the weighted mean with weight 1 takes the
  // upper node's value alone.
  void face_conductivities(bool head) {
    double* k = w.k_interface.data();
    if (head) {
      if (s.upper_option == 3)
        col.KHEAD[0] = 1.0;
      else if (s.upper_option != 2)
        col.KHEAD[0] = col.KHEAD[1];
    }
    for (int l = 1; l <= nc; ++l) {
      const double rel = s.k_option == 1 ? (1.0 - s.weight) * col.KHEAD[l] + s.weight * col.KHEAD[l - 1]
                                         : std::sqrt(col.KHEAD[l - 1] * col.KHEAD[l]);
      k[l] = rel * col.KS[l];
    }
    if (head && s.upper_option == 2) k[1] = col.KS[1];
    // Otherwise water entering from the ponded surface moves at the
    // conductivity of the saturated side it comes from (upstream), so a dry
    // top node cannot seal the surface against water it would take.
    if (head && s.upper_option != 2 && s.upper_option != 3 && entering_from_surface()) k[1] = col.KS[1];
  }

  // Sign of the downward gradient across the top face, gravity included. Heads of 0 above and 5 cm
  // below, 2 cm apart, give 1 - 2.5 = -1.5, so water would move up and the upstream rule does not
  // apply.
  bool entering_from_surface() const {
    const double d = spacing_above(1);
    return d > 0.0 && 1.0 + (col.PHEAD[0] - col.PHEAD[1]) / d > 0.0;
  }

  // Assembles and solves the heads; false when the solve failed.
  bool solve_heads(double p, bool flux) {
    double* k = w.k_interface.data();
    double *a = w.a.data(), *b = w.b.data(), *c = w.c.data(), *d = w.d.data();
    const double surface_face = k[1];
    // Under a supplied flux the top face is closed, because the supply already enters through
    // SOURCE[1]. The conductivity is put back after the solve, since fluxes() and a retry under a
    // ponded head both read it.
    if (flux) k[1] = 0.0;
    for (int l = 1; l <= nc - 1; ++l) {
      const double dd = spacing_above(l), du = spacing_below(l), dz = col.DZ[l];
      // Implicit balance of node l: a couples it to the node below, c to the node above, and b
      // holds both plus the storage term. The gravity part of the face fluxes goes to the
      // right-hand side.
      a[l] = -k[l + 1] / (dz * du);
      c[l] = -k[l] / (dz * dd);
      b[l] = k[l + 1] / (dz * du) + col.WATCAP[l] / p + k[l] / (dz * dd);
      d[l] = col.WATCAP[l] * col.PHEAD[l] / p + (k[l] - k[l + 1]) / dz + col.SOURCE[l];
    }
    // The surface head is known, so its term moves to the right-hand side; with the top face
    // closed c[1] is zero and nothing moves.
    d[1] -= c[1] * col.PHEAD[0];
    const int last = nc - 1;
    if (s.water_table) {
      d[last] -= a[last] * col.PHEAD[nc];
    } else {
      // Free drainage: node nc has the head of the last solved node, so its coefficient folds into
      // the diagonal and the bottom flux becomes the face conductivity alone.
      b[last] += a[last];
      a[last] = 0.0;
    }
    bool failed = !solve_tridiag(1, last, a, b, c, d);
    for (int l = 1; l <= last; ++l) {
      // A head that is not finite is not stored; the node keeps its former one and the solve
      // counts as failed.
      if (std::isfinite(d[l]))
        col.PHEAD[l] = d[l];
      else
        failed = true;
      // A nearly saturated node cannot hold so strong a suction. Under a flux this counts as
      // failure, which makes the caller retry with a ponded surface.
      if (flux && col.PHEAD[l] < -1e7 && col.THETA[l] > 0.95 * col.THETAS[l]) failed = true;
    }
    if (!s.water_table) col.PHEAD[nc] = col.PHEAD[nc - 1];
    k[1] = surface_face;
    return !failed;
  }

  void fluxes() {
    const double* k = w.k_interface.data();
    for (int l = 1; l <= nc; ++l) {
      // Positive downward. Equal heads leave gravity alone and give k; a lower head larger by
      // exactly the spacing gives 0.
      col.WATFLUX[l] = k[l] - k[l] * (col.PHEAD[l] - col.PHEAD[l - 1]) / spacing_above(l);
      if (std::isnan(col.WATFLUX[l])) std::fputs("three", stdout);
    }
  }
};

}  // namespace

double richards_cell_step(richards_column& col, richards_cell& cell, const richards_settings& s, richards_work& w,
                          double dt_h) {
  const int nc = cell.numcells;
  // A column needs at least one node above the bottom node. The negated test also turns away a
  // step that is not a number.
  if (nc < 2 || !(dt_h > 1e-16)) return 0.0;
  w.grow(static_cast<std::size_t>(nc) + 2);
  substep_solver solver{col, cell, s, w, nc};
  const double E = cell.demand;
  const double R = cell.root_depth;
  double evaporated = 0.0;  // m
  double p = std::min(cell.dtr, dt_h);
  // A saturated top node starts at 5 s in place of a longer carried sub-step; carried values up to
  // 3.6 s are kept.
  if (p > 0.001 && col.PHEAD[1] >= 0.0) p = saturated_start_h;
  p = std::max(p, shortest_substep_h);
  double r = dt_h;
  double n = p;
  for (;;) {
    ++cell.substeps;
    // The start of the sub-step, to which every further iteration goes back. phead_iter instead
    // follows the last iteration, for the convergence test.
    for (int l = 0; l <= nc; ++l) {
      w.phead_old[l] = col.PHEAD[l];
      w.theta_substep[l] = col.THETA[l];
      w.phead_iter[l] = col.PHEAD[l];
      col.SOURCE[l] = 0.0;
    }
    col.PHEAD[0] = 0.0;
    col.THETA[0] = col.THETA[1];

    // Surface water of the sub-step after evaporation, cm.
    const double e = E * p;
    // Negative when the demand exceeds the water present: 0.01 cm of water against 0.03 cm of
    // demand leaves -0.02, so 0.01 is booked as surface evaporation and 0.02 is asked of the soil.
    double sw = 100.0 * cell.depth - e;
    if (s.long_term) {
      if (sw < 0.0) {
        cell.surf_et += e + sw;
        evaporated += (e + sw) / 100.0;
        // What the soil gives up is bounded by the sub-step's demand.
        sw = std::max(sw, -cell.demand_cap * p);
      } else {
        cell.surf_et += e;
        evaporated += e / 100.0;
      }
    }

    // Upper boundary.
    bool head = true;
    double uptake = 0.0;    // U, cm/h
    double supplied = 0.0;  // SOURCE of node 1 under a supplied flux, 1/h
    if (cell.bound_type == 2 && sw > 1e-10) {
      // Head at the centre of node 0, half its thickness above the ground, so that the pressure at
      // the ground equals the water depth: 0.5 cm of water and a 2 cm node give -0.5.
      col.PHEAD[0] = sw - col.DZ[0] / 2.0;
    } else if (cell.bound_type == 2 && col.PHEAD[1] >= 0.0) {
      col.PHEAD[0] = -col.DZ[0] / 2.0;
    } else if (cell.bound_type == 3) {
      // The saturated surface lasts one sub-step, then the cell goes on as a head boundary.
      col.PHEAD[0] = -col.DZ[0] / 2.0;
      cell.bound_type = 2;
    } else {
      head = false;
      cell.bound_type = 1;
      if (sw < 0.0) {
        if (R > 1e-16) {
          // The demand is spread evenly over the root depth and each node gives its share times f,
          // which rises from 0 at THETAWP to 1 at THETAFC: content 0.15 between 0.10 and 0.30
          // gives 0.25. What a dry node withholds is not asked of the others.
          double left = R;
          for (int l = 1; l <= nc - 1 && left > 1e-16; ++l) {
            double f = 1.0;
            if (col.THETA[l] <= col.THETAWP[l])
              f = 0.0;
            else if (col.THETA[l] < col.THETAFC[l])
              f = (col.THETA[l] - col.THETAWP[l]) / (col.THETAFC[l] - col.THETAWP[l]);
            col.SOURCE[l] = sw / (p * R) * f;
            uptake -= col.SOURCE[l] * col.DZ[l];
            left -= col.DZ[l];
          }
        }
      } else {
        // The surface water is spread over all that is left of the step, not over this sub-step:
        // 0.1 cm, 0.05 h and a 2 cm node give 1 per hour, a supply of 2 cm/h.
        col.SOURCE[1] = sw / (r * col.DZ[1]);
      }
      // Kept aside because each flux iteration clears SOURCE[1] after booking it as the top flux.
      supplied = col.SOURCE[1];
    }

    // Iterations.
    double measure = 1.0;
    bool surface_limited = false;
    double m = 1e-4;
    // The limit is read anew each pass, so a flux sub-step that turns to a ponded head gains the
    // head's five iterations.
    for (int it = 0; (measure > 0.1 || std::isnan(measure)) && it < (head ? 5 : s.iter_max); ++it) {
      solver.face_conductivities(head);
      if (!head) col.SOURCE[1] = supplied;
      bool solved = solver.solve_heads(p, !head);
      solver.fluxes();
      if (!head) {
        // The soil does not take the supply when the surface node saturates
        // under it: the water ponds.
        if (!solved || col.PHEAD[1] >= 0.0) {
          // The iteration is repeated at once with a ponded surface, from the heads at the start
          // of the sub-step, since the rejected solve has overwritten them. The source goes to
          // zero because the surface head now brings the water in.
          head = true;
          cell.bound_type = 2;
          col.PHEAD[0] = sw - col.DZ[0] / 2.0;
          col.SOURCE[1] = 0.0;
          for (int l = 1; l <= nc; ++l) col.PHEAD[l] = w.phead_old[l];
          solved = solver.solve_heads(p, false);
          solver.fluxes();
        } else {
          // The source of node 1 becomes the flux through the top face; left in place it would be
          // counted twice in the content change below.
          col.WATFLUX[1] = col.DZ[1] * col.SOURCE[1];
          col.SOURCE[1] = 0.0;
        }
      }
      // Infiltration cannot exceed the water on the surface: 0.1 cm over 0.1 h allows 1 cm/h.
      // Upward flux passes unchanged.
      if (col.WATFLUX[1] > 0.0 && sw < col.WATFLUX[1] * p) {
        col.WATFLUX[1] = std::max(sw / p, 0.0);
        surface_limited = true;
      }
      m = 1e-4;
      for (int l = 1; l <= nc - 1; ++l) {
        // Water balance of the node: 2 cm/h in and 1 out of a 5 cm node over 0.1 h raises the
        // content by 0.02.
        const double change = ((col.WATFLUX[l] - col.WATFLUX[l + 1]) / col.DZ[l] + col.SOURCE[l]) * p;
        col.THETA[l] += change;
        if (std::isnan(col.THETA[l])) std::fputs("two", stdout);
        col.THETA[l] = std::max(col.THETA[l], col.THETAR[l]);
        m = std::max(m, std::fabs(change));
      }
      col.THETA[0] = col.THETA[1];
      if (!s.water_table) col.THETA[nc] = col.THETA[nc - 1];
      // Scales the next sub-step so that the largest change would be dtheta_max: 0.0025 against a
      // change of 0.01 quarters it. The floor of 1e-4 on m limits growth, to 25 times with that
      // setting.
      n = p * s.dtheta_max / m;
      if (surface_limited) n = std::min(n, surface_limited_h);
      for (int l = 1; l <= nc - 1; ++l) {
        // The capped infiltration has left the top node just short of saturation while its solved
        // head is still that of a saturated one, so the head must follow the content here.
        if (l == 1 && surface_limited && col.THETA[1] < 0.999999 * col.THETAS[1] && col.PHEAD[1] >= 0.0) {
          head_from_theta(col, 1, s.curve);
          surface_limited = false;
        } else if (col.THETA[l] >= col.THETAS[l] || col.THETA[l - 1] >= col.THETAS[l - 1] ||
                   col.THETA[l + 1] >= col.THETAS[l + 1]) {
          // At saturation the content no longer tells the head, so a saturated node and its
          // neighbours keep the solved head and take their content from it. Elsewhere the content
          // from the fluxes rules and the head follows.
          theta_from_head(col, l, s.curve);
        } else {
          head_from_theta(col, l, s.curve);
        }
      }
      if (!s.water_table) {
        col.THETA[nc] = col.THETA[nc - 1];
        col.PHEAD[nc] = col.PHEAD[nc - 1];
      }
      node_props(col, nc, s.curve);
      measure = 0.0;
      bool first = true;
      for (int l = 1; l <= nc - 1; ++l) {
        // Change since the last iteration in percent of the new head; a head of zero counts as
        // unchanged, which avoids dividing by it.
        const double change = col.PHEAD[l] != 0.0 ? 100.0 * (col.PHEAD[l] - w.phead_iter[l]) / col.PHEAD[l] : 0.0;
        measure = first ? change : worst_of(measure, change);
        first = false;
        w.phead_iter[l] = col.PHEAD[l];
      }
      if (std::isnan(measure)) {
        cell.failed = true;
        return evaporated;
      }
      // Only when another iteration follows: contents are advanced by adding the change, so the
      // next pass must begin from the sub-step's start. The last pass is kept even if it has not
      // converged.
      if (measure > 0.1 && it + 1 < (head ? 5 : s.iter_max)) {
        for (int l = 1; l <= nc - 1; ++l) {
          col.PHEAD[l] = w.phead_old[l];
          col.THETA[l] = w.theta_substep[l];
        }
        col.PHEAD[0] = head ? col.PHEAD[0] : 0.0;
        col.THETA[0] = col.THETA[1];
      }
    }

    // Results of the sub-step.
    cell.inf_rate = col.WATFLUX[1];
    if (sw <= 0.0) {
      cell.depth = 0.0;
      cell.bound_type = 1;
      // Under root uptake the top flux holds only node 1's share; the rate booked is that of all
      // rooted nodes.
      if (cell.inf_rate < 0.0) cell.inf_rate = -uptake;
    } else {
      const double left = cell.depth - (cell.inf_rate + E) * p / 100.0;
      if (left > 1e-16) {
        cell.depth = left;
        // The next sub-step should not outlast the pond: 0.8 cm left, losing 4 cm/h, allows 0.2 h.
        if (E + cell.inf_rate > 0.0) n = std::min(n, 100.0 * left / (E + cell.inf_rate));
      } else {
        cell.depth = 0.0;
        if (col.THETA[1] == col.THETAS[1] && cell.bound_type == 2) {
          cell.bound_type = 3;
          n = std::min(n, surface_limited_h);
        } else {
          cell.bound_type = 1;
        }
      }
    }
    // Over a water table the nodes beside a saturated one take their content
    // from their heads and the driest keep their residual content, not what
    // their fluxes bring: the face to the table carries what the column's
    // balance leaves, so the column holds exactly the infiltration booked at
    // its top less the recharge booked at its bottom.
    if (s.water_table) {
      double gained = 0.0;
      for (int l = 1; l <= nc - 1; ++l) gained += (col.THETA[l] - w.theta_substep[l]) * col.DZ[l];
      // An infiltration of 2 cm/h with 0.05 cm gained over 0.1 h sends 1.5 cm/h to the table.
      col.WATFLUX[nc] = cell.inf_rate - gained / p;
    }
    // A negative rate is water lost to evaporation and joins the returned depth; cum_inf takes
    // only inflow, while inf_rich takes both signs.
    if (cell.inf_rate >= 0.0)
      cell.cum_inf += cell.inf_rate * p / 100.0;
    else
      evaporated += -cell.inf_rate * p / 100.0;
    cell.inf_rich += p * cell.inf_rate / 100.0;
    cell.recharge += p * col.WATFLUX[nc];
    n = std::max(n, shortest_substep_h);

    r -= p;
    if (!(r > 1e-16)) break;
    // With 0.03 h left and 0.02 h allowed, two sub-steps of 0.015 h follow.
    const double next = std::min(dt_h, n);
    // What is left of the step is taken whole, or in two equal halves when
    // it is less than two sub-steps: a sliver at the end would cap the next
    // step's first sub-step (a sub-step grows from the one before it).
    p = (r < next || r - next < 1e-8) ? r : r < 2.0 * next ? r / 2.0 : next;
  }
  // Carries the length allowed next, not the length of the last sub-step, which may have been cut
  // to fit.
  cell.dtr = n;
  return evaporated;
}

// ---- The step over the cells of a run ----

namespace {

// An array that is absent or too short reads as 0, so optional inputs need no test by the caller.
double cell_value(const array1d<double>& a, std::size_t k) { return k < a.size() ? a[k] : 0.0; }

}  // namespace

richards_settings richards_settings_of(const soil_view& v) {
  richards_settings s;
  s.curve = v.project.richards_c_option;
  s.k_option = v.project.richards_k_option;
  s.upper_option = v.project.richards_upper_option;
  s.iter_max = v.project.richards_iter_max;
  s.weight = v.project.richards_weight;
  s.dtheta_max = v.project.richards_dtheta_max;
  s.water_table = v.groundwater.water_table != 0;
  s.long_term = v.control.long_term != 0;
  return s;
}

double richards_column_step(const soil_view& v, double seconds) {
  if (v.soil.infil->type != infil_type::richards || !v.soil.THETA) return 0.0;
  const richards_settings s = richards_settings_of(v);
  const double dt_h = seconds / 3600.0;
  double evaporated = 0.0;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Such a cell is left wholly untouched for this step: no infiltration, drainage or
    // evaporation.
    if (s.long_term && cell_value(v.soil.cfgi_cell, k) > 83.0) continue;
    if (v.channel.chan_lakes_on && k < v.channel.lake_mask.size() && v.channel.lake_mask[k] >= 1) continue;
    // Evaporation is asked only in long-term runs and while no rain falls on the cell; the factor
    // turns a rate per second into one per hour.
    const double demand =
        s.long_term && cell_value(v.rainfall.rain_rate, k) <= 0.0 ? cell_value(v.soil.pet_rate, k) * 3600.0 : 0.0;
    double& depth = v.ov_depth[k];
    if (v.soil.yes_exfil[k] == 1) {
      // The table holds the column saturated: only the surface water evaporates.
      const double e = demand * dt_h;
      const double left = 100.0 * depth - e;
      const double gone = left < 0.0 ? e + left : e;
      if (v.soil.surf_et_acc) v.soil.surf_et_acc[k] += gone;
      depth = left < 0.0 ? 0.0 : left / 100.0;
      evaporated += gone / 100.0;
      continue;
    }
    richards_column col = column_of(v.soil, i);
    richards_cell c;
    c.numcells = v.soil.numcells[k];
    c.bound_type = v.soil.bound_type[k];
    c.dtr = v.soil.dtr[k];
    c.root_depth = s.long_term ? v.soil.root_depth[k] * 100.0 : 0.0;
    c.depth = depth;
    c.demand = demand;
    c.demand_cap = cell_value(v.soil.et_demand_rate, k) * 3600.0;
    c.inf_rate = v.soil.inf_rate[k];
    c.cum_inf = v.soil.cum_inf[k];
    c.inf_rich = v.soil.inf_rich[k];
    evaporated += richards_cell_step(col, c, s, v.soil.richards_scratch, dt_h);
    // Leaves before the cell's state is written back and before later cells are stepped; the
    // evaporation summed so far is still returned.
    if (c.failed) {
      print_message(summary_log, format_text("Error: the Richards column of grid cell %d holds pressure heads that are "
                                             "not numbers.\n",
                                             i));
      error_record.set(own_message_code);
      report_error(error_record);
      return evaporated;
    }
    v.soil.bound_type[k] = c.bound_type;
    v.soil.dtr[k] = c.dtr;
    depth = c.depth;
    v.soil.inf_rate[k] = c.inf_rate;
    v.soil.cum_inf[k] = c.cum_inf;
    v.soil.inf_rich[k] = c.inf_rich;
    // Added, not assigned, because c.recharge starts at 0 for each call, whereas cum_inf and
    // inf_rich were loaded with their running totals.
    v.soil.gw_recharge[k] += c.recharge;
    v.soil.cum_gw_recharge[k] += c.recharge;
    // Without the aquifer model the water leaves the soil at the column's bottom.
    if (!v.groundwater.gw_simulation)
      v.soil.downward_flux_total += c.recharge / 100.0 * v.clock.gridsize * v.clock.gridsize;
    if (v.soil.surf_et_acc) v.soil.surf_et_acc[k] += c.surf_et;
  }
  return evaporated;
}
