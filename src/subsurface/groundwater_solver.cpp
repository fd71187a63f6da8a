#include "subsurface/groundwater_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "run/error_record.h"
#include "run/model_state.h"
#include "subsurface/groundwater_sweeps.h"
#include "subsurface/richards_water_table.h"
#include "subsurface/well_list.h"

namespace {

constexpr double min_thickness = 0.001;  // m: transmissivity floor, sinks stop, head held above the bottom
constexpr double dry_thickness = 0.01;   // m: no leakage and no pumping below it
constexpr double picard_tolerance = 0.001;  // m
constexpr int picard_notice = 49;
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
void cell_rates(model_state& ms, size_t k, double dt, double leak_rate) {
  const double b = ms.elevgw[k] - ms.bottom_elev[k];
  double leak = leak_rate;
  if (b < dry_thickness)
    leak = 0.0;
  else if (leak * dt > b)
    leak = b / dt;
  ms.gw_leakage[k] = leak;
  if (!ms.wells_from_table) ms.gw_well_rate[k] = ms.gw_static_flux[k];
  if (b < dry_thickness && ms.gw_well_rate[k] > 0.0) ms.gw_well_rate[k] = 0.0;
}

double leakage_rate(const model_state& ms) { return ms.project.gw_leakage_rate / 100.0 / 3600.0; }

// The net sink of every free cell over the whole step (m/s), consuming the
// exchange volumes; returns the volume added to the aquifer.
double net_sinks(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const bool richards = ms.infil_richards != 0;
  const bool lakes = ms.chan_lakes_on && ms.lake_loss_on && ms.lake_source;
  const bool river = ms.chan_explicit && ms.gw_river_vol;
  // Tile drains of the storm-sewer network leave their volumes per cell.
  const bool tiles = ms.vol_tile_grid.size() > static_cast<size_t>(n);
  const double leak_rate = leakage_rate(ms);
  double total = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (fixed_head(ms.gwbound[k])) {
      // A fixed head feeds the drains under it from outside the aquifer.
      if (tiles && ms.vol_tile_grid[k] != 0.0) {
        ms.gw_tile_total += ms.vol_tile_grid[k];
        ms.gw_head_bound_total += ms.vol_tile_grid[k];
        total -= ms.vol_tile_grid[k];
        ms.vol_tile_grid[k] = 0.0;
      }
      continue;
    }
    const double area = ms.gw_dx[k] * ms.gw_dy[k];
    const double b = ms.elevgw[k] - ms.bottom_elev[k];
    double lake = 0.0;
    if (lakes) {
      lake = ms.lake_source[k] / dt / area;
      if (lake != 0.0) ms.lake_source[k] = 0.0;
    }
    double river_term = 0.0;
    if (river) {
      river_term = ms.gw_river_vol[k] / dt / area;
      ms.gw_river_vol[k] = 0.0;
    }
    double tile = 0.0;
    if (tiles) {
      tile = ms.vol_tile_grid[k] / dt / area;
      ms.gw_tile_total += ms.vol_tile_grid[k];
      ms.vol_tile_grid[k] = 0.0;
    }
    const double out = ms.gw_surface_out[k] / dt;
    ms.gw_surface_out[k] = 0.0;
    const double tr = ms.gw_trickery[k] / -100.0 / dt;
    if (!richards) ms.gw_trickery[k] = 0.0;
    cell_rates(ms, k, dt, leak_rate);
    double w = ms.gw_well_rate[k] - ms.gw_recharge[k] / 100.0 / dt + ms.gw_leakage[k] + tr + out + river_term + lake + tile;
    if (b < min_thickness && w > 0.0) w = 0.0;
    if (w > 0.0 && b - w * dt < min_thickness) w = (b - min_thickness) / dt;
    ms.gw_net_sink[k] = w;
    total -= dt * w * area;
  }
  return total;
}

// The coefficients of every cell's equation for a sub-step of tau seconds,
// from the transmissivities of the last iterate; heads at the sub-step start.
void build_equations(model_state& ms, double tau) {
  const int n = ms.num_cells;
  // A team pays off only on large grids; each cell's equation is its own, so
  // the coefficients do not depend on the thread count.
#pragma omp parallel for schedule(static) if (n >= parallel_cells)
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (fixed_head(ms.gwbound[k])) {
      ms.gw_coef_above[k] = ms.gw_coef_below[k] = ms.gw_coef_left[k] = ms.gw_coef_right[k] = 0.0;
      ms.gw_coef_diag[k] = 1.0;
      ms.gw_rhs[k] = ms.elevgw[k];
      continue;
    }
    const auto up = static_cast<size_t>(ms.abovecon[k]), down = static_cast<size_t>(ms.belowcon[k]);
    const auto west = static_cast<size_t>(ms.leftcon[k]), east = static_cast<size_t>(ms.rightcon[k]);
    const double ty = ms.gw_ty[k], tx = ms.gw_tx[k], dy = ms.gw_dy[k], dx = ms.gw_dx[k];
    const double above = up ? face_coefficient(ty, ms.gw_ty[up], dy, ms.gw_dy[up]) : 0.0;
    const double below = down ? face_coefficient(ty, ms.gw_ty[down], dy, ms.gw_dy[down]) : 0.0;
    const double left = west ? face_coefficient(tx, ms.gw_tx[west], dx, ms.gw_dx[west]) : 0.0;
    const double right = east ? face_coefficient(tx, ms.gw_tx[east], dx, ms.gw_dx[east]) : 0.0;
    ms.gw_coef_above[k] = above;
    ms.gw_coef_below[k] = below;
    ms.gw_coef_left[k] = left;
    ms.gw_coef_right[k] = right;
    const double s = ms.gw_storage[k] / tau;
    double diag = -(above + left + right + below + s);
    double rhs = ms.gw_net_sink[k] - s * ms.elevgw[k];
    if (diag == 0.0) {  // no storage and no neighbour to exchange with: the head stays
      diag = 1.0;
      rhs = ms.elevgw[k];
    }
    ms.gw_coef_diag[k] = diag;
    ms.gw_rhs[k] = rhs;
  }
}

// Flux out of every type-2 cell into its free neighbours over tau seconds.
void book_boundary_flux(model_state& ms, double tau) {
  const int n = ms.num_cells;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (ms.gwbound[k] != 2) continue;
    const double h = ms.elevgw[k], b = h - ms.bottom_elev[k];
    const auto flux_to = [&](int nb, double width, double across, double kk) {
      if (nb == 0) return;
      const int t = ms.gwbound[static_cast<size_t>(nb)];
      if (t == 0 || t == 2) return;
      ms.gw_flux[k] += (h - ms.elevgw[static_cast<size_t>(nb)]) / width * b * across * kk * tau;
    };
    flux_to(ms.abovecon[k], ms.gw_dy[k], ms.gw_dx[k], ms.gw_ky[k]);
    flux_to(ms.belowcon[k], ms.gw_dy[k], ms.gw_dx[k], ms.gw_ky[k]);
    flux_to(ms.leftcon[k], ms.gw_dx[k], ms.gw_dy[k], ms.gw_kx[k]);
    flux_to(ms.rightcon[k], ms.gw_dx[k], ms.gw_dy[k], ms.gw_kx[k]);
  }
}

// Picard iterations of one sub-step; false after a stop.
bool picard(model_state& ms, double tau) {
  const int n = ms.num_cells;
  const gw_equations eq{cells(ms.gw_coef_above), cells(ms.gw_coef_left),  cells(ms.gw_coef_diag),
                        cells(ms.gw_coef_right), cells(ms.gw_coef_below), cells(ms.gw_rhs)};
  const gw_line_work work{cells(ms.A), cells(ms.B), cells(ms.C), cells(ms.D)};
  for (int it = 1;; ++it) {
    if (it >= picard_notice) print_message(summary_log, "GW IS NOT CONVERGING \n");
    if (it >= gw_max_picard) {
      stop_solver("Error: Non-convergence in the groundwater after 1000 tries.\n");
      return false;
    }
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      ms.iterate_new[k] = ms.iterate_old[k] = ms.elevgw[k];
      const double b = ms.elevgw[k] - ms.bottom_elev[k];
      ms.gw_sat_thick[k] = b;
      ms.gw_tx[k] = std::max(b, min_thickness) * ms.gw_kx[k];
      ms.gw_ty[k] = std::max(b, min_thickness) * ms.gw_ky[k];
      ms.elevgw[k] = ms.substep_head[k];
    }
    build_equations(ms, tau);
    const gw_sweep_result r =
        gw_lsor_sweeps(cells(ms.elevgw), ms.project.gw_relax_coeff, ms.rows, ms.cols, eq, ms.project.gw_lsor_con,
                       work, ms.lsor_order, ms.project.gw_lsor_dir, ms.mask);
    if (!r.converged) {
      char text[160];
      std::snprintf(text, sizeof text, "Error: Non-convergence in the groundwater after %d tries.\n", r.sweeps);
      stop_solver(text);
      return false;
    }
    double change = 0.0;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      change = std::max(change, std::fabs(ms.elevgw[k] - ms.iterate_new[k]));
      ms.iterate_old[k] = ms.iterate_new[k];
      ms.iterate_new[k] = ms.elevgw[k];
    }
    if (ms.infil_richards && change > picard_tolerance)
      for (int i = 1; i <= n; ++i)
        if (!fixed_head(ms.gwbound[static_cast<size_t>(i)]))
          value_at_water_table(ms, i, ms.elevgw[static_cast<size_t>(i)], ms.substep_head[static_cast<size_t>(i)]);
    if (!(change > picard_tolerance)) return true;
  }
}

// With the Richards columns: the storage coefficient of every free cell for
// a sub-step of tau seconds from the nodes its table will cross, and the
// largest number of nodes a table crosses. A table that would fill the last
// unsaturated node of a short column within tau cuts tau (to 1 s at least).
int richards_crossings(model_state& ms, double& tau) {
  int most = 0;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const auto c = static_cast<size_t>(i);
    if (fixed_head(ms.gwbound[c])) continue;
    const int n = ms.numcells[c];
    const double* thetas = ms.THETAS[c];
    const double* theta = ms.THETA[c];
    const double* dz = ms.DZ[c];
    const double w = ms.gw_net_sink[c];
    if (ms.elevgw[c] >= ms.elevation[c] || n < 2) {
      ms.gw_storage[c] = thetas[n >= 1 ? 1 : 0];
      continue;
    }
    const int last = n - 1;  // the last unsaturated node
    if (n <= 2) {
      ms.gw_storage[c] = thetas[last];
      const double room = thetas[last] - theta[last];
      if (w != 0.0 && room > 0.0 && -w * 100.0 * tau / (dz[last] * room) > dz[last]) {
        tau = -room * dz[last] / (w * 100.0);
        if (tau < 1.0) tau = 1.0;
      }
      continue;
    }
    if (w > 0.0) {
      ms.gw_storage[c] = thetas[last];
      const double crossed = w * 100.0 * tau / thetas[last] / dz[n];
      most = std::max(most, crossed < 1e9 ? static_cast<int>(crossed) : 1000000000);
      continue;
    }
    double rise = -w * tau * 100.0;  // cm of water
    if (!(rise > 0.0)) {
      ms.gw_storage[c] = thetas[last];
      continue;
    }
    const auto type = static_cast<size_t>(ms.soiltype[c]);
    const double first_spacing =
        ms.soiltype[c] >= 0 && type < ms.soil_param_table.size() ? ms.soil_param_table[type].values[31] : 0.0;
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
    ms.gw_storage[c] = (k <= 0 || depth > dz[k]) && depth > 0.0 ? water / depth : thetas[last];
  }
  return most;
}

bool grow(array1d<double>& a, int n, const char* name) {
  if (a && a.size() >= static_cast<size_t>(n) + 1) return true;
  alloc_1d_double(a, n, name);
  return static_cast<bool>(a);
}

}  // namespace

bool alloc_groundwater_solver(model_state& ms) {
  const int n = ms.num_cells;
  const int line = std::max({n, ms.rows, ms.cols});
  struct named {
    array1d<double>* a;
    int size;
    const char* name;
  };
  const named arrays[] = {
      {&ms.gw_net_sink, n, "gw_net_sink"},   {&ms.gw_sat_thick, n, "gw_sat_thick"},
      {&ms.gw_tx, n, "gw_tx"},               {&ms.gw_ty, n, "gw_ty"},
      {&ms.gw_coef_above, n, "gw_coef_above"}, {&ms.gw_coef_left, n, "gw_coef_left"},
      {&ms.gw_coef_diag, n, "gw_coef_diag"}, {&ms.gw_coef_right, n, "gw_coef_right"},
      {&ms.gw_coef_below, n, "gw_coef_below"}, {&ms.gw_rhs, n, "gw_rhs"},
      {&ms.lake_source, n, "lake_source"},   {&ms.substep_head, n, "substep_head"},
      {&ms.iterate_new, n, "iterate_new"},   {&ms.iterate_old, n, "iterate_old"},
      {&ms.A, line, "A"},                    {&ms.B, line, "B"},
      {&ms.C, line, "C"},                    {&ms.D, line, "D"},
  };
  for (const named& x : arrays)
    if (!grow(*x.a, x.size, x.name)) {
      error_record.set(own_message_code);
      report_error(error_record);
      return false;
    }
  return true;
}

void set_groundwater_rates(model_state& ms, double dt) {
  if (ms.wells_from_table) apply_well_rates(ms, cells(ms.gw_well_rate), ms.current_time, ms.gridsize);
  const double leak_rate = leakage_rate(ms);
  for (int i = 1; i <= ms.num_cells; ++i)
    if (!fixed_head(ms.gwbound[static_cast<size_t>(i)])) cell_rates(ms, static_cast<size_t>(i), dt, leak_rate);
}

double solve_groundwater(model_state& ms, double dt) {
  if (!alloc_groundwater_solver(ms)) return 0.0;
  const int n = ms.num_cells;
  for (int i = 0; i <= n; ++i) ms.gw_trickery_step[static_cast<size_t>(i)] = 0.0;
  if (ms.wells_from_table) apply_well_rates(ms, cells(ms.gw_well_rate), ms.current_time, ms.gridsize);
  double total = net_sinks(ms, dt);
  if (dt <= 0.0) return total;

  double remaining = dt;
  double tau = dt;  // carries from one sub-step to the next
  while (remaining > 0.0) {
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      ms.substep_head[k] = ms.elevgw[k];
      if (std::isnan(ms.elevgw[k])) {
        char text[120];
        std::snprintf(text, sizeof text, "elevgw NaN in main()- point 7, grid cell %d\n", i);
        stop_solver(text);
        return 0.0;
      }
    }
    if (ms.infil_richards)
      while (richards_crossings(ms, tau) > 2) {
        tau *= 0.5;
        if (tau <= 1.0) break;
      }
    if (tau > remaining) tau = remaining;
    if (!picard(ms, tau)) return 0.0;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<size_t>(i);
      if (ms.elevgw[k] - ms.bottom_elev[k] < min_thickness) {
        ms.elevgw[k] = ms.bottom_elev[k] + min_thickness;
        if (ms.gw_net_sink[k] > 0.0) ms.gw_net_sink[k] = 0.0;
      }
    }
    remaining -= tau;
    if (ms.infil_richards)
      for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (fixed_head(ms.gwbound[k])) continue;
        adjust_moisture_profile(ms, i);
        if (remaining > 0.0) {
          const double area = ms.gw_dx[k] * ms.gw_dy[k];
          ms.gw_trickery_step[k] += ms.gw_trickery[k];
          ms.gw_net_sink[k] += -ms.gw_trickery[k] / 100.0 / remaining;
          total += ms.gw_trickery[k] / 100.0 * area;
          ms.gw_trickery[k] = 0.0;
        }
      }
    book_boundary_flux(ms, tau);
  }
  return total;
}
