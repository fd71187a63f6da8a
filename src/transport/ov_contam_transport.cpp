// The overland constituent transport step: the accumulated sources and
// sinks of each cell become a net source rate, the dissolved mass moves
// between the cells with the water and by dispersion, a cell that dried
// hands its mass on, and the step's masses are booked into the run, event and
// global totals.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "base/thread_count.h"
#include "input/grid_setup.h"
#include "transport/constituents_view.h"
#include "transport/ov_contam_cells.h"
#include "transport/ov_contam_kernels.h"
#include "transport/ov_contam_links.h"
#include "transport/sed_contam_substeps.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

// Entry c of a per-constituent total; an array not grown that far takes nothing.
void add_to(safe_array<double>& a, int c, double v) {
  if (c >= 1 && c <= a.size) a[c] += v;
}
double take(safe_array<double>& a, int c) {
  if (c < 1 || c > a.size) return 0.0;
  const double v = a[c];
  a[c] = 0.0;
  return v;
}

double* cell_of(safe_array_2d<double>& a, int c, int i, int n) {
  double* row = cell_row(a, c, n);
  return row != nullptr ? row + i : nullptr;
}

// The sources and sinks of constituent c in cell i over dt seconds, applied
// to the cell's mass M (which they never take below 0); the applied amounts
// leave their accumulators for the step totals. Returns the net source rate
// (g/s).
double ov_soil_contam_transfer(const constituents_view& v, int c, int i, double dt, double& M) {
  const int n = v.grid.num_cells;
  const std::size_t j = static_cast<std::size_t>(i);
  const bool soil = v.project.soil_con_trans != 0;
  const int type = c <= v.constituents.constituent_type.size ? v.constituents.constituent_type[c] : 0;
  double gains = 0.0, losses = 0.0;
  const auto present = [](const double* acc) { return acc != nullptr && std::fabs(*acc) > tiny; };

  // Rain: bookkeeping only, the load is already in the cell's mass.
  if (double* acc = cell_of(v.constituents.cell_precip_mass, c, i, n)) {
    const double a = limit_transfer_ratio(dt, v.constituents.precip_load_dt, *acc);
    *acc -= a;
    add_to(v.constituents.ov_precip_dmt, c, a);
  }
  // Exfiltration, uncut.
  if (v.groundwater.gw_simulation && v.soil.yes_exfil.size() > j && v.soil.yes_exfil[j]) {
    double* acc = cell_of(v.constituents.cell_subsurface_mass, c, i, n);
    if (present(acc)) {
      const double L = soil ? clock_elapsed_s(v.constituents.soil_contam_clock, v.clock.current_time) : dt;
      const double a = limit_transfer_ratio(dt, L, *acc);
      *acc -= a;
      M += a;
      gains += a;
      add_to(v.constituents.ov_exfil_dmt, c, a);
    }
  }
  if (type == 1 && v.constituents.contam_table_read) {
    double* acc = cell_of(v.constituents.cell_soil_exchange_mass, c, i, n);
    if (present(acc)) {
      const double a = apply_gain(*acc, dt, v.constituents.partition_dt, M);
      gains += a;
      add_to(v.constituents.ov_uptake_dmt, c, a);
      if (soil)
        if (double* mix = cell_of(v.constituents.cell_mixing_mass, c, i, n)) *mix += a;
    }
    acc = cell_of(v.constituents.cell_decay_mass, c, i, n);
    if (present(acc)) {
      const double a = apply_loss(*acc, dt, v.constituents.decay_limit_dt, M);
      losses += a;
      add_to(v.constituents.ov_decay_dmt, c, a);
    }
  }
  if (v.constituents.nutrients && type == 2) {
    const double L = v.constituents.vok_dt * seconds_per_day;
    if (double* acc = cell_of(v.constituents.cell_vok_mass, c, i, n); present(acc)) {
      const double a = apply_gain(*acc, dt, L, M);
      gains += a;
      if (a >= 0.0)
        add_to(v.constituents.ov_vok_dmt_in, c, a);
      else
        add_to(v.constituents.ov_vok_dmt_out, c, -(a));
    }
    if (soil) {
      const double Lo = v.constituents.vok_ov_dt * seconds_per_day;
      if (double* acc = cell_of(v.constituents.cell_soil_exchange_mass, c, i, n); present(acc)) {
        const double a = apply_gain(*acc, dt, Lo, M);
        gains += a;
        add_to(v.constituents.ov_uptake_dmt, c, a);
      }
      if (double* acc = cell_of(v.constituents.cell_decay_mass, c, i, n); present(acc)) {
        const double a = apply_loss(*acc, dt, Lo, M);
        losses += a;
        add_to(v.constituents.ov_decay_dmt, c, a);
      }
    }
  }
  if (!v.channel.chan_explicit) {
    if (i == v.grid.outlet_cell && c <= v.constituents.ov_exit_mass.size &&
        std::fabs(v.constituents.ov_exit_mass[c]) > tiny) {
      const double a = apply_loss(v.constituents.ov_exit_mass[c], dt, v.constituents.outlet_exit_dt, M);
      losses += a;
      add_to(v.constituents.ov_out_dmt, c, a);
    }
  } else if (double* acc = cell_of(v.constituents.cell_chan_mass, c, i, n)) {
    // The exchange took this amount from the cell's mass already, limited to
    // what the cell held, and the node booked the same amount: booked whole.
    add_to(v.constituents.ov_qlat_dmt, c, *acc);
    *acc = 0.0;
  }
  return dt > 0.0 ? (gains - losses) / dt : 0.0;
}

// The share of the water that infiltrated since the last transport step
// this step takes (all of it unless the infiltration's interval is longer).
// False when no cell's water infiltrates.
bool take_infiltrated_water(const constituents_view& v, double dt) {
  const std::size_t N1 = static_cast<std::size_t>(v.grid.num_cells) + 1;
  std::vector<double>& water = v.constituents.cell_infil_water;
  std::vector<double>& taken = v.constituents.cell_infil_taken;
  taken.assign(N1, 0.0);
  if (water.size() != N1) return false;
  bool any = false;
  for (std::size_t i = 1; i < N1; ++i) {
    taken[i] = limit_transfer_ratio(dt, v.constituents.infil_carry_dt, water[i]);
    any = any || taken[i] > 0.0;
  }
  return any;
}

void leave_infiltrated_water(const constituents_view& v) {
  std::vector<double>& water = v.constituents.cell_infil_water;
  const std::vector<double>& taken = v.constituents.cell_infil_taken;
  for (std::size_t i = 1; i < water.size() && i < taken.size(); ++i) water[i] = std::max(water[i] - taken[i], 0.0);
}

// Constituent c's mass carried into the soil by the water infiltrating in a
// sub-step that takes `share` of the step, from every cell's mass over its
// water at the sub-step's start.
void infiltrate_substep(const constituents_view& v, int c, const unsigned char* lake, double share,
                        const double* depth, double* mass) {
  const int n = v.grid.num_cells;
  const std::vector<double>& taken = v.constituents.cell_infil_taken;
  if (taken.size() <= static_cast<std::size_t>(n)) return;
  const double area = v.clock.gridsize * v.clock.gridsize;
  // A nutrient species' carried mass enters its soil pool only.
  const int target = v.constituents.nutrients ? soil_pool_of(v, c) : c;
  double* soil = v.project.soil_con_trans && target >= 1 ? cell_row(v.constituents.cell_soil_infil_mass, target, n)
                                                         : nullptr;
  std::vector<double>& given = v.constituents.cell_infil_given;
  given.assign(static_cast<std::size_t>(n) + 1, 0.0);
#pragma omp parallel for schedule(static) num_threads(loop_threads(n))
  for (int i = 1; i <= n; ++i) {
    const double w = taken[static_cast<std::size_t>(i)];
    if (!(w > 0.0) || (lake != nullptr && lake[i])) continue;
    const double a = infiltrated_share(mass[i], w * share, depth[i] * area);
    mass[i] -= a;
    given[static_cast<std::size_t>(i)] = a;
    if (soil != nullptr) soil[i] += a;
  }
  // Summed in cell order: the total does not depend on the threads.
  double total = 0.0;
  for (int i = 1; i <= n; ++i) total += given[static_cast<std::size_t>(i)];
  add_to(v.constituents.ov_infil_dmt, c, total);
}

// A dried cell's remaining mass goes to its lake, the land or the soil.
// Returns what went to a lake.
double hand_over_dried(const constituents_view& v, int c, int i, double mass, const lake_rows& lakes) {
  const int n = v.grid.num_cells;
  const std::size_t j = static_cast<std::size_t>(i);
  const int lake = v.channel.chan_lakes_on && v.channel.lake_mask.size() > j ? v.channel.lake_mask[j] : 0;
  if (lake >= 1) {
    if (lakes.ov_inflow != nullptr && lake <= lakes.count) lakes.ov_inflow[lake] += mass;
    return mass;
  }
  if (!v.project.soil_con_trans) {
    // Back to the land surface: booked as a negative uptake, so that the
    // overland balance sees it leave.
    if (double* land = cell_of(v.constituents.land_mass, c, i, n)) {
      *land += mass;
      add_to(v.constituents.ov_uptake_dmt, c, -mass);
    }
    return 0.0;
  }
  add_to(v.constituents.ov_infil_dmt, c, mass);
  int target = c;
  if (v.constituents.nutrients) target = soil_pool_of(v, c);
  if (target >= 1)
    if (double* soil = cell_of(v.constituents.cell_soil_infil_mass, target, i, n)) *soil += mass;
  return 0.0;
}

void book(safe_array<double>& step, int c, std::initializer_list<safe_array<double>*> totals) {
  const double kg = take(step, c) / 1000.0;
  for (safe_array<double>* t : totals) add_to(*t, c, kg);
}

void book_step(const constituents_view& v, int c) {
  if (!v.channel.chan_explicit)
    book(v.constituents.ov_out_dmt, c,
         {&v.constituents.OV_MASS_OUT, &v.constituents.GLOBAL_MASS_OUT, &v.constituents.event_ov_mass_out});
  else
    book(v.constituents.ov_qlat_dmt, c, {&v.constituents.OV_QLAT_MASS, &v.constituents.event_ov_qlat_mass});
  book(v.constituents.ov_decay_dmt, c,
       {&v.constituents.OV_MASS_DECAY, &v.constituents.event_ov_decay_mass, &v.constituents.GLOBAL_MASS_DECAY});
  book(v.constituents.ov_infil_dmt, c, {&v.constituents.OV_INFIL_MASS, &v.constituents.event_ov_infil_mass});
  book(v.constituents.ov_uptake_dmt, c, {&v.constituents.OV_UPTAKE_MASS, &v.constituents.event_ov_uptake_mass});
  book(v.constituents.ov_precip_dmt, c,
       {&v.constituents.OV_PRECIP_MASS, &v.constituents.global_precip_mass, &v.constituents.event_ov_precip_mass});
  book(v.constituents.ov_exfil_dmt, c, {&v.constituents.OV_EXFIL_MASS, &v.constituents.event_ov_exfil_mass});
  if (v.project.sediment_contam)
    book(v.constituents.ov_sed_source_step, c,
         {&v.constituents.ov_sed_source_mass, &v.constituents.event_ov_sed_source_mass});
  book(
      v.constituents.ov_vok_dmt_out, c,
      {&v.constituents.event_ov_vok_loss_mass, &v.constituents.ov_vok_loss_mass, &v.constituents.global_vok_loss_mass});
  book(
      v.constituents.ov_vok_dmt_in, c,
      {&v.constituents.event_ov_vok_gain_mass, &v.constituents.ov_vok_gain_mass, &v.constituents.global_vok_gain_mass});
  // Every step mass starts the next step from zero, the channel one included.
  take(v.constituents.ov_out_dmt, c);
  take(v.constituents.ov_qlat_dmt, c);
}

ov_transport_grid transport_grid(const constituents_view& v, const unsigned char* lake) {
  ov_transport_grid g;
  g.n = v.grid.num_cells;
  g.dx = v.clock.gridsize;
  static_cast<grid_neighbours&>(g) = neighbours_of(v.grid);
  g.depth = v.overland.ov_depth.data();
  g.depth_start = v.constituents.contam_depth.data();
  g.qx = v.overland.ov_qx.data();
  g.qy = v.overland.ov_qy.data();
  if (lake != nullptr) {
    g.lake_cell = lake;
    g.lake_of = v.channel.lake_mask.data();
  }
  return g;
}

bool grid_ready(const constituents_view& v) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  return v.grid.num_cells >= 1 && v.grid.rightcon.size() > n && v.grid.leftcon.size() > n &&
         v.grid.belowcon.size() > n && v.grid.abovecon.size() > n && v.overland.ov_depth.size() > n &&
         v.overland.ov_qx.size() > n && v.overland.ov_qy.size() > n && v.constituents.contam_depth.size() > n;
}

}  // namespace

void ov_contam_transport_step(const constituents_view& v) {
  process_clock& clock = ov_contam_clock(v);
  if (!v.constituents.ov_con_trans || !clock_due(clock, v.clock.current_time, v.clock.time_tolerance)) return;
  const double dt = (clock.next - clock.last) * seconds_per_day;
  const int n = v.grid.num_cells;
  if (grid_ready(v) && dt > 0.0) {
    const unsigned char* lake = lake_cells_settled(v);
    ov_transport_grid g = transport_grid(v, lake);
    ov_transport_work& work = v.constituents.ov_transport_scratch;
    work.size_for(n);  // sized at set-up; a no-op unless the grid changed
    const std::vector<double>& no_disp = work.no_disp;
    const bool infiltrates = take_infiltrated_water(v, dt);
    for (int c = 1; c <= v.constituents.num_constituents; ++c) {
      if (c <= v.constituents.constituent_type.size && v.constituents.constituent_type[c] == 3) continue;
      double* conc = cell_row(v.constituents.ov_conc, c, n);
      double* mass = cell_row(v.constituents.ov_mass, c, n);
      if (conc == nullptr || mass == nullptr) continue;
      const double* disp = cell_row(v.constituents.ov_disp, c, n);
      // The sources and sinks enter at the start of the step, each cut to
      // the mass the cell holds.
      for (int i = 1; i <= n; ++i)
        if (lake == nullptr || !lake[i]) ov_soil_contam_transfer(v, c, i, dt, mass[i]);
      const lake_rows lakes = lake_rows_of(v, c);
      g.lake_conc = lakes.conc;
      g.lake_inflow = lakes.ov_inflow;
      g.num_lakes = lakes.count;
      // At the start of every sub-step the fines exchange mass with the
      // water, then the water that infiltrates in it takes its share.
      sed_contam_substeps sediment;
      const bool sorbs = sediment.start(v, c);
      ov_substep_exchange exchange;
      if (sorbs || infiltrates)
        exchange = [&](double share, const double* depth, double* m) {
          if (sorbs) sediment.substep(share, depth, m);
          if (infiltrates) infiltrate_substep(v, c, lake, share, depth, m);
        };
      const ov_transport_result moved =
          ov_constituent_transport(g, dt, v.constituents.ov_sweep_order, conc, mass,
                                   disp != nullptr ? disp : no_disp.data(), nullptr, work, exchange);
      sediment.finish(mass, conc);
      add_to(v.constituents.event_ov_neg_mass, c, moved.cut / 1000.0);
      double to_lakes = moved.to_lakes;
      double* sed_mass = v.project.sediment_contam ? cell_row(v.constituents.ov_sed_contam_mass, c, n) : nullptr;
      for (int i = 1; i <= n; ++i) {
        if (mass[i] < 0.0) mass[i] = conc[i] = 0.0;
        if (v.overland.ov_depth[static_cast<std::size_t>(i)] < tiny && mass[i] >= tiny) {
          to_lakes += hand_over_dried(v, c, i, mass[i], lakes);
          mass[i] = conc[i] = 0.0;
        }
        if (sed_mass != nullptr) {
          // The sediment-bound mass holds the cell's total until the next
          // sediment-bound step takes the dissolved share out again.
          sed_mass[i] += mass[i];
          if (sed_mass[i] < 0.0) sed_mass[i] = 0.0;
          if (std::isnan(sed_mass[i])) std::printf("Total cell mass, contam %d cell %d NAN", c, i);
        }
      }
      add_to(v.constituents.event_ov_lake_mass, c, to_lakes / 1000.0);
      add_to(v.constituents.OV_LAKE_MASS, c, to_lakes / 1000.0);
      book_step(v, c);
    }
    leave_infiltrated_water(v);
  }
  end_sed_contam_step(v);
  clock.last = v.clock.current_time;
  clock.next = v.clock.current_time + clock.interval_days;
  v.constituents.ov_sweep_order = v.constituents.ov_sweep_order == 1 ? 2 : 1;
  for (int i = 1; i <= n && v.constituents.contam_depth.size() > static_cast<std::size_t>(n); ++i)
    v.constituents.contam_depth[static_cast<std::size_t>(i)] = v.overland.ov_depth[static_cast<std::size_t>(i)];
}
