#include "subsurface/groundwater_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/convergence.h"
#include "base/error_record.h"
#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_floor.h"
#include "subsurface/groundwater_sweeps.h"
#include "subsurface/groundwater_view.h"
#include "subsurface/richards_water_table.h"
#include "subsurface/subsurface_steps.h"
#include "subsurface/well_list.h"

namespace {

constexpr double dry_thickness = 0.01;   // m: no leakage and no pumping below it
constexpr double picard_tolerance = 0.001;  // m
constexpr int picard_notice = 49;
constexpr int storage_rounds = 20;  // Picard rounds that update a Richards cell's coefficient
constexpr int parallel_cells = 20000;

using std::size_t;

std::span<double> cells(array1d<double>& a) { return {a.data(), a.size()}; }

bool fixed_head(int type) { return type == 2 || type == 5; }

void stop_solver(const char* text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  report_error(error_record);
}

// Transmissivity-weighted conductance between a cell and its neighbour
// across a face, divided by the cell's width; 0 when both sides carry no
// transmissivity.
double face_coefficient(double t_c, double t_n, double w_c, double w_n) {
  const double den = w_n * t_c + w_c * t_n;
  if (den == 0.0 || w_c == 0.0) return 0.0;
  return 2.0 * t_c * t_n / den / w_c;
}

// The leakage and the pumping of one cell for a step of dt seconds: none
// from an aquifer thinner than the dry thickness, leakage at most what it holds.
void cell_rates(const groundwater_view& v, size_t k, double dt, double leak_rate) {
  const double b = v.groundwater.elevgw[k] - v.groundwater.bottom_elev[k];
  double leak = leak_rate;
  if (b < dry_thickness)
    leak = 0.0;
  else if (leak * dt > b)
    leak = b / dt;
  v.groundwater.gw_leakage[k] = leak;
  if (!v.groundwater.wells_from_table) v.groundwater.gw_well_rate[k] = v.groundwater.gw_static_flux[k];
  if (b < dry_thickness && v.groundwater.gw_well_rate[k] > 0.0) v.groundwater.gw_well_rate[k] = 0.0;
}

// A fixed head that supplies (volume > 0) or takes (< 0) what the drains
// and streams over it exchange: the head boundary's share, by direction.
void book_fixed_head_supply(groundwater_record& g, double volume) {
  g.gw_head_bound_total += volume;
  if (volume > 0.0)
    g.gw_head_bound_in_total += volume;
  else
    g.gw_head_bound_out_total -= volume;
}

double leakage_rate(const groundwater_view& v) { return v.project.gw_leakage_rate / 100.0 / 3600.0; }

// The net sink of every free cell over the whole step (m/s), consuming the
// exchange volumes; returns the volume added to the aquifer.
double net_sinks(const groundwater_view& v, double dt) {
  const int n = v.grid.num_cells;
  const bool lakes = v.channel.chan_lakes_on && v.channel.lake_loss_on && v.groundwater.lake_source;
  const bool river = v.channel.chan_explicit && v.groundwater.gw_river_vol;
  // Tile drains of the storm-sewer network leave their volumes per cell.
  const bool tiles = v.groundwater.gw_tile_volume.size() > static_cast<size_t>(n);
  const double leak_rate = leakage_rate(v);
  double total = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (fixed_head(v.groundwater.gwbound[k])) {
      // A fixed head feeds the drains and the streams over it from outside
      // the aquifer, and takes what the streams lose.
      if (tiles && v.groundwater.gw_tile_volume[k] != 0.0) {
        v.groundwater.gw_tile_total += v.groundwater.gw_tile_volume[k];
        book_fixed_head_supply(v.groundwater, v.groundwater.gw_tile_volume[k]);
        total -= v.groundwater.gw_tile_volume[k];
        v.groundwater.gw_tile_volume[k] = 0.0;
      }
      if (river && v.groundwater.gw_river_vol[k] != 0.0) {
        book_fixed_head_supply(v.groundwater, v.groundwater.gw_river_vol[k]);
        total -= v.groundwater.gw_river_vol[k];
        v.groundwater.gw_river_vol[k] = 0.0;
      }
      continue;
    }
    const double area = v.groundwater.gw_dx[k] * v.groundwater.gw_dy[k];
    const double b = v.groundwater.elevgw[k] - v.groundwater.bottom_elev[k];
    double lake = 0.0;
    if (lakes) {
      lake = v.groundwater.lake_source[k] / dt / area;
      if (lake != 0.0) v.groundwater.lake_source[k] = 0.0;
    }
    double river_term = 0.0;
    if (river) {
      river_term = v.groundwater.gw_river_vol[k] / dt / area;
      v.groundwater.gw_river_vol[k] = 0.0;
    }
    double tile = 0.0;
    if (tiles) {
      tile = v.groundwater.gw_tile_volume[k] / dt / area;
      v.groundwater.gw_tile_total += v.groundwater.gw_tile_volume[k];
      v.groundwater.gw_tile_volume[k] = 0.0;
    }
    const double out = v.soil.gw_surface_out[k] / dt;
    v.soil.gw_surface_out[k] = 0.0;
    const double tr = v.groundwater.gw_trickery[k] / -100.0 / dt;
    v.groundwater.gw_trickery[k] = 0.0;
    cell_rates(v, k, dt, leak_rate);
    double w = v.groundwater.gw_well_rate[k] - v.soil.gw_recharge[k] / 100.0 / dt + v.groundwater.gw_leakage[k] + tr +
               out + river_term + lake + tile;
    // The water above the least thickness is what the cell can give: the
    // thickness times the coefficient its table falls with.
    const double s = v.groundwater.gw_storage[k] > 0.0 ? v.groundwater.gw_storage[k] : 1.0;
    double limited = w;
    if (b < gw_min_thickness && w > 0.0) limited = 0.0;
    if (limited > 0.0 && b - limited * dt / s < gw_min_thickness) limited = (b - gw_min_thickness) * s / dt;
    // What the nearly dry cell cannot give is taken off its pumping first,
    // then its leakage, so that both are booked as the water that left; what
    // the soil above has claimed from it beyond that stays owed to the soil
    // (handed over again at the next step).
    double cut = w - limited;
    const double off_wells = std::clamp(cut, 0.0, std::max(v.groundwater.gw_well_rate[k], 0.0));
    v.groundwater.gw_well_rate[k] -= off_wells;
    cut -= off_wells;
    const double off_leakage = std::clamp(cut, 0.0, std::max(v.groundwater.gw_leakage[k], 0.0));
    v.groundwater.gw_leakage[k] -= off_leakage;
    cut -= off_leakage;
    if (cut > 0.0) v.groundwater.gw_trickery[k] -= cut * dt * 100.0;
    w = limited;
    v.groundwater.gw_net_sink[k] = w;
    total -= dt * w * area;
  }
  return total;
}

// The coefficients of every cell's equation for a sub-step of tau seconds,
// from the transmissivities of the last iterate; heads at the sub-step start.
void build_equations(const groundwater_view& v, double tau) {
  const int n = v.grid.num_cells;
  // A team pays off only on large grids; each cell's equation is its own, so
  // the coefficients do not depend on the thread count.
#pragma omp parallel for schedule(static) if (n >= parallel_cells)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (fixed_head(v.groundwater.gwbound[k])) {
      v.groundwater.gw_coef_above[k] = v.groundwater.gw_coef_below[k] = v.groundwater.gw_coef_left[k] =
          v.groundwater.gw_coef_right[k] = 0.0;
      v.groundwater.gw_coef_diag[k] = 1.0;
      v.groundwater.gw_rhs[k] = v.groundwater.elevgw[k];
      continue;
    }
    const auto up = static_cast<size_t>(v.grid.abovecon[k]), down = static_cast<size_t>(v.grid.belowcon[k]);
    const auto west = static_cast<size_t>(v.grid.leftcon[k]), east = static_cast<size_t>(v.grid.rightcon[k]);
    const double ty = v.groundwater.gw_ty[k], tx = v.groundwater.gw_tx[k], dy = v.groundwater.gw_dy[k],
                 dx = v.groundwater.gw_dx[k];
    const double above = up ? face_coefficient(ty, v.groundwater.gw_ty[up], dy, v.groundwater.gw_dy[up]) : 0.0;
    const double below = down ? face_coefficient(ty, v.groundwater.gw_ty[down], dy, v.groundwater.gw_dy[down]) : 0.0;
    const double left = west ? face_coefficient(tx, v.groundwater.gw_tx[west], dx, v.groundwater.gw_dx[west]) : 0.0;
    const double right = east ? face_coefficient(tx, v.groundwater.gw_tx[east], dx, v.groundwater.gw_dx[east]) : 0.0;
    v.groundwater.gw_coef_above[k] = above;
    v.groundwater.gw_coef_below[k] = below;
    v.groundwater.gw_coef_left[k] = left;
    v.groundwater.gw_coef_right[k] = right;
    const double s = v.groundwater.gw_storage[k] / tau;
    double diag = -(above + left + right + below + s);
    double rhs = v.groundwater.gw_net_sink[k] - s * v.groundwater.elevgw[k];
    if (diag == 0.0) {  // no storage and no neighbour to exchange with: the head stays
      diag = 1.0;
      rhs = v.groundwater.elevgw[k];
    }
    v.groundwater.gw_coef_diag[k] = diag;
    v.groundwater.gw_rhs[k] = rhs;
  }
}

// The water the solver moved across the faces between free cells and fixed
// heads (types 2 and 5) in one sub-step of tau seconds, per free cell (m3):
// each face's flux from the coefficient of the free cell's own equation
// (the harmonic mean of both transmissivities over the two half widths, the
// one the heads were solved with) times the solved head difference, so the
// aquifer's water and the boundary totals agree whatever the free cell is
// (type 0, 1, 3, 4, 6 or 7) and whatever it does. Must run on the solved
// heads, before they are settled or held at the floor.
void boundary_flux(const groundwater_view& v, double tau, array1d<double>& in, array1d<double>& out) {
  const groundwater_record& g = v.groundwater;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    in[k] = out[k] = 0.0;
    if (fixed_head(g.gwbound[k])) continue;
    const double volume = g.gw_dx[k] * g.gw_dy[k] * tau;
    const auto face = [&](int nb, double coef) {
      if (nb == 0 || !fixed_head(g.gwbound[static_cast<size_t>(nb)])) return;
      const double q = coef * (g.elevgw[static_cast<size_t>(nb)] - g.elevgw[k]) * volume;
      if (q > 0.0)
        in[k] += q;
      else
        out[k] -= q;
    };
    face(v.grid.abovecon[k], g.gw_coef_above[k]);
    face(v.grid.belowcon[k], g.gw_coef_below[k]);
    face(v.grid.leftcon[k], g.gw_coef_left[k]);
    face(v.grid.rightcon[k], g.gw_coef_right[k]);
  }
}

// The sweeps stop at their tolerance, where the solved heads satisfy each
// cell's equation only to within it: the water the heads hold would then
// differ from what the sinks and the faces moved by the sum of those
// residuals. Each free cell with storage takes instead the head its own
// equation gives from the faces' flows at the solved heads (kept in
// iterate_new) and its sink: every face moves the same water out of one
// cell and into the other, so the aquifer's water changes by the sinks and
// the head boundaries exactly. The change is within the sweeps' tolerance.
void conserve_substep_water(const groundwater_view& v, double tau) {
  groundwater_record& g = v.groundwater;
  const int n = v.grid.num_cells;
#pragma omp parallel for schedule(static) if (n >= parallel_cells)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (fixed_head(g.gwbound[k]) || !(g.gw_storage[k] > 0.0)) continue;
    const double h = g.iterate_new[k];
    double inflow = -g.gw_net_sink[k];
    const auto face = [&](int nb, double coef) {
      if (nb != 0) inflow += coef * (g.iterate_new[static_cast<size_t>(nb)] - h);
    };
    face(v.grid.abovecon[k], g.gw_coef_above[k]);
    face(v.grid.belowcon[k], g.gw_coef_below[k]);
    face(v.grid.leftcon[k], g.gw_coef_left[k]);
    face(v.grid.rightcon[k], g.gw_coef_right[k]);
    g.elevgw[k] = g.substep_head[k] + tau / g.gw_storage[k] * inflow;
  }
}

// The boundary volumes of a sub-step into the run totals and the cells'
// step totals (gw_flux, m3, positive into the aquifer).
void book_boundary_flux(const groundwater_view& v, const array1d<double>& in, const array1d<double>& out) {
  groundwater_record& g = v.groundwater;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (in[k] == 0.0 && out[k] == 0.0) continue;
    g.gw_head_bound_in_total += in[k];
    g.gw_head_bound_out_total += out[k];
    g.gw_head_bound_total += in[k] - out[k];
    g.gw_flux[k] += in[k] - out[k];
  }
}

// Picard iterations of one sub-step; false after a stop.
bool picard(const groundwater_view& v, double tau) {
  const int n = v.grid.num_cells;
  const gw_equations eq{cells(v.groundwater.gw_coef_above), cells(v.groundwater.gw_coef_left),
                        cells(v.groundwater.gw_coef_diag),  cells(v.groundwater.gw_coef_right),
                        cells(v.groundwater.gw_coef_below), cells(v.groundwater.gw_rhs)};
  const gw_line_work work{cells(v.groundwater.A), cells(v.groundwater.B), cells(v.groundwater.C),
                          cells(v.groundwater.D)};
  for (int it = 1;; ++it) {
    if (it >= picard_notice) print_message(summary_log, "GW IS NOT CONVERGING \n");
    if (it >= gw_max_picard) {
      stop_solver("Error: Non-convergence in the groundwater after 1000 tries.\n");
      return false;
    }
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      v.groundwater.iterate_new[k] = v.groundwater.iterate_old[k] = v.groundwater.elevgw[k];
      const double b = v.groundwater.elevgw[k] - v.groundwater.bottom_elev[k];
      v.groundwater.gw_sat_thick[k] = b;
      v.groundwater.gw_tx[k] = std::max(b, gw_min_thickness) * v.groundwater.gw_kx[k];
      v.groundwater.gw_ty[k] = std::max(b, gw_min_thickness) * v.groundwater.gw_ky[k];
      v.groundwater.elevgw[k] = v.groundwater.substep_head[k];
    }
    build_equations(v, tau);
    const gw_sweep_result r =
        gw_lsor_sweeps(cells(v.groundwater.elevgw), v.project.gw_relax_coeff, v.grid.rows, v.grid.cols, eq,
                       v.project.gw_lsor_con, work, v.groundwater.lsor_order, v.project.gw_lsor_dir, v.grid.mask);
    if (!r.converged) {
      char text[160];
      std::snprintf(text, sizeof text, "Error: Non-convergence in the groundwater after %d tries.\n", r.sweeps);
      stop_solver(text);
      return false;
    }
    double change = 0.0;
    int first_bad = 0;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      change = worst_of(change, std::fabs(v.groundwater.elevgw[k] - v.groundwater.iterate_new[k]));
      if (first_bad == 0 && !std::isfinite(change)) first_bad = i;
      v.groundwater.iterate_old[k] = v.groundwater.iterate_new[k];
      v.groundwater.iterate_new[k] = v.groundwater.elevgw[k];
    }
    if (first_bad > 0) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "Error: the groundwater head of grid cell %d is not a number after Picard iteration %d.\n",
                    first_bad, it);
      stop_solver(text);
      return false;
    }
    // A coefficient that changes with the iterate can keep a table swinging
    // between two nodes of different contents: after a few rounds it stays,
    // and the transmissivities alone are iterated (the heads are settled on
    // the aquifer's water afterwards, whatever coefficient moved them).
    if (v.soil.infil->type == infil_type::richards && change > picard_tolerance && it < storage_rounds)
      for (int i = 1; i <= n; ++i)
        if (!fixed_head(v.groundwater.gwbound[static_cast<size_t>(i)]))
          value_at_water_table(v, i, v.groundwater.elevgw[static_cast<size_t>(i)],
                               v.groundwater.substep_head[static_cast<size_t>(i)]);
    if (within_tolerance(change, picard_tolerance)) return true;
  }
}

// With the Richards columns: the storage coefficient of every free cell for
// a sub-step of tau seconds from the nodes its table will cross, and the
// largest number of nodes a table crosses. A table that would fill the last
// unsaturated node of a short column within tau cuts tau (to 1 s at least).
int richards_crossings(const groundwater_view& v, double& tau) {
  int most = 0;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto c = static_cast<size_t>(i);
    if (fixed_head(v.groundwater.gwbound[c])) continue;
    const int n = v.soil.numcells[c];
    const double* thetas = v.soil.THETAS[c];
    const double* theta = v.soil.THETA[c];
    const double* dz = v.soil.DZ[c];
    const double w = v.groundwater.gw_net_sink[c];
    if (v.groundwater.elevgw[c] >= v.overland.elevation[c] || n < 2) {
      v.groundwater.gw_storage[c] = thetas[n >= 1 ? 1 : 0];
      continue;
    }
    const int last = n - 1;  // the last unsaturated node
    if (n <= 2) {
      v.groundwater.gw_storage[c] = thetas[last];
      const double room = thetas[last] - theta[last];
      if (w != 0.0 && room > 0.0 && -w * 100.0 * tau / (dz[last] * room) > dz[last]) {
        tau = -room * dz[last] / (w * 100.0);
        if (tau < 1.0) tau = 1.0;
      }
      continue;
    }
    if (w > 0.0) {
      v.groundwater.gw_storage[c] = thetas[last];
      const double crossed = w * 100.0 * tau / thetas[last] / dz[n];
      most = std::max(most, crossed < 1e9 ? static_cast<int>(crossed) : 1000000000);
      continue;
    }
    double rise = -w * tau * 100.0;  // cm of water
    if (!(rise > 0.0)) {
      v.groundwater.gw_storage[c] = thetas[last];
      continue;
    }
    const auto type = static_cast<size_t>(v.soil.soiltype[c]);
    const double first_spacing = v.soil.soiltype[c] >= 0 && type < v.soil.soil_param_table.size()
                                     ? v.soil.soil_param_table[type].values[31]
                                     : 0.0;
    double depth = 0.0, water = 0.0;
    int k = last;
    while (rise > 0.0) {
      double h = k > 0 ? dz[k] : first_spacing;
      const double sat = k > 0 ? thetas[k] : 1.0;
      if (k <= 0 && !(h * sat > 0.0)) break;  // nothing above the ground to fill
      rise -= h * sat;
      if (rise < 0.0) h = (h * sat + rise) / sat;
      depth += h;
      water += h * sat;
      --k;
    }
    most = std::max(most, last - k);
    v.groundwater.gw_storage[c] = (k <= 0 || depth > dz[k]) && depth > 0.0 ? water / depth : thetas[last];
  }
  return most;
}

// With the Richards columns the aquifer holds the water of its profile
// (aquifer_storage.h), while the solver moved each table with the
// coefficient of the nodes it crossed: every free cell's head is placed where
// the water the solver moved puts it.
void settle_on_profile(const groundwater_view& v) {
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const auto k = static_cast<size_t>(i);
    if (fixed_head(v.groundwater.gwbound[k])) continue;
    const storage_profile p = aquifer_profile_of(v.soil, v.groundwater, v.overland.elevation[k], k);
    const double h0 = v.groundwater.substep_head[k];
    const double moved = v.groundwater.gw_storage[k] * (v.groundwater.elevgw[k] - h0);
    v.groundwater.elevgw[k] = head_holding(p, water_held(p, h0) + moved);
  }
}

bool grow(array1d<double>& a, int n, const char* name) {
  if (a && a.size() >= static_cast<size_t>(n) + 1) return true;
  alloc_1d_double(a, n, name);
  return static_cast<bool>(a);
}

}  // namespace

bool alloc_groundwater_solver(groundwater_record& gw, const grid_record& grid) {
  const int n = grid.num_cells;
  const int line = std::max({n, grid.rows, grid.cols});
  struct named {
    array1d<double>* a;
    int size;
    const char* name;
  };
  const named arrays[] = {
      {&gw.gw_net_sink, n, "gw_net_sink"},     {&gw.gw_sat_thick, n, "gw_sat_thick"},
      {&gw.gw_tx, n, "gw_tx"},                 {&gw.gw_ty, n, "gw_ty"},
      {&gw.gw_coef_above, n, "gw_coef_above"}, {&gw.gw_coef_left, n, "gw_coef_left"},
      {&gw.gw_coef_diag, n, "gw_coef_diag"},   {&gw.gw_coef_right, n, "gw_coef_right"},
      {&gw.gw_coef_below, n, "gw_coef_below"}, {&gw.gw_rhs, n, "gw_rhs"},
      {&gw.lake_source, n, "lake_source"},     {&gw.substep_head, n, "substep_head"},
      {&gw.iterate_new, n, "iterate_new"},     {&gw.iterate_old, n, "iterate_old"},
      {&gw.substep_bound_in, n, "substep_bound_in"}, {&gw.substep_bound_out, n, "substep_bound_out"},
      {&gw.substep_floor_lift, n, "substep_floor_lift"},
      {&gw.A, line, "A"},                      {&gw.B, line, "B"},
      {&gw.C, line, "C"},                      {&gw.D, line, "D"},
  };
  for (const named& x : arrays)
    if (!grow(*x.a, x.size, x.name)) {
      error_record.set(own_message_code);
      report_error(error_record);
      return false;
    }
  return true;
}

double solve_groundwater(const groundwater_view& v, double dt) {
  if (!alloc_groundwater_solver(v.groundwater, v.grid)) return 0.0;
  const int n = v.grid.num_cells;
  for (int i = 0; i <= n; ++i) v.groundwater.gw_trickery_step[static_cast<size_t>(i)] = 0.0;
  if (v.groundwater.wells_from_table)
    apply_well_rates(v.groundwater, v.input, cells(v.groundwater.gw_well_rate), v.clock.current_time, v.clock.gridsize);
  double total = net_sinks(v, dt);
  if (dt <= 0.0) return total;

  double remaining = dt;
  double tau = dt;  // carries from one sub-step to the next
  array1d<double>& bound_in = v.groundwater.substep_bound_in;
  array1d<double>& bound_out = v.groundwater.substep_bound_out;
  while (remaining > 0.0) {
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      v.groundwater.substep_head[k] = v.groundwater.elevgw[k];
      if (std::isnan(v.groundwater.elevgw[k])) {
        char text[120];
        std::snprintf(text, sizeof text, "elevgw NaN in main()- point 7, grid cell %d\n", i);
        stop_solver(text);
        return 0.0;
      }
    }
    if (v.soil.infil->type == infil_type::richards)
      while (richards_crossings(v, tau) > 2) {
        tau *= 0.5;
        if (tau <= 1.0) break;
      }
    if (tau > remaining) tau = remaining;
    if (!picard(v, tau)) return 0.0;
    const bool richards = v.soil.infil->type == infil_type::richards;
    boundary_flux(v, tau, bound_in, bound_out);
    conserve_substep_water(v, tau);
    if (richards) settle_on_profile(v);
    remaining -= tau;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      if (!fixed_head(v.groundwater.gwbound[k]) ||
          v.groundwater.elevgw[k] - v.groundwater.bottom_elev[k] >= gw_min_thickness)
        continue;
      // A fixed head below the floor is raised to it from outside the aquifer.
      book_fixed_head_supply(v.groundwater, floor_lift(v, k, true));
      v.groundwater.elevgw[k] = v.groundwater.bottom_elev[k] + gw_min_thickness;
    }
    total += hold_dry_cells(v, tau, dt, remaining, richards, bound_out);
    book_boundary_flux(v, bound_in, bound_out);
    if (richards)
      for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (fixed_head(v.groundwater.gwbound[k])) continue;
        // gw_trickery holds what the aquifer still owes; the rebuild leaves
        // in it what the column handed over in this sub-step, which the
        // aquifer takes over the rest of the step, or at the next step.
        const double owed = v.groundwater.gw_trickery[k];
        adjust_moisture_profile(v, i);
        const double handed = v.groundwater.gw_trickery[k];
        v.groundwater.gw_trickery[k] = owed;
        v.groundwater.gw_trickery_step[k] += handed;
        if (remaining > 0.0) {
          const double area = v.groundwater.gw_dx[k] * v.groundwater.gw_dy[k];
          v.groundwater.gw_net_sink[k] += -handed / 100.0 / remaining;
          total += handed / 100.0 * area;
        } else {
          v.groundwater.gw_trickery[k] += handed;
        }
      }
  }
  return total;
}
