// The overland constituent transport step: the accumulated sources and
// sinks of each cell become a net source rate, the dissolved mass moves
// between the cells with the water and by dispersion, a cell that dried
// hands its mass on, and the step's masses are booked into the run, event and
// global totals.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "run/model_state.h"
#include "transport/ov_contam_cells.h"
#include "transport/ov_contam_kernels.h"
#include "transport/ov_contam_links.h"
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

// The net source rate (g/s) of constituent c in cell i over dt seconds; the
// applied amounts leave their accumulators for the step totals.
double ov_soil_contam_transfer(model_state& ms, int c, int i, double dt, double cell_mass) {
  const int n = ms.num_cells;
  const std::size_t j = static_cast<std::size_t>(i);
  const bool soil = ms.project.soil_con_trans != 0;
  const int type = c <= ms.constituent_type.size ? ms.constituent_type[c] : 0;
  double M = cell_mass, gains = 0.0, losses = 0.0;
  const auto present = [](const double* acc) { return acc != nullptr && std::fabs(*acc) > tiny; };

  // Rain: bookkeeping only, the load is already in the cell's mass.
  if (double* acc = cell_of(ms.cell_precip_mass, c, i, n)) {
    const double a = limit_transfer_ratio(dt, ms.precip_load_dt, *acc);
    *acc -= a;
    add_to(ms.ov_precip_dmt, c, a);
  }
  // Exfiltration, uncut.
  if (ms.gw_simulation && ms.yes_exfil.size() > j && ms.yes_exfil[j]) {
    double* acc = cell_of(ms.cell_subsurface_mass, c, i, n);
    if (present(acc)) {
      const double L = soil ? clock_elapsed_s(ms.soil_contam_clock, ms.current_time) : dt;
      const double a = limit_transfer_ratio(dt, L, *acc);
      *acc -= a;
      M += a;
      gains += a;
      add_to(ms.ov_exfil_dmt, c, a);
    }
  }
  if (type == 1 && ms.contam_table_read) {
    double* acc = cell_of(ms.cell_soil_exchange_mass, c, i, n);
    if (present(acc)) {
      const double a = apply_gain(*acc, dt, ms.partition_dt, M);
      gains += a;
      add_to(ms.ov_uptake_dmt, c, a);
      if (soil)
        if (double* mix = cell_of(ms.cell_mixing_mass, c, i, n)) *mix += a;
    }
    acc = cell_of(ms.cell_decay_mass, c, i, n);
    if (present(acc)) {
      const double a = apply_loss(*acc, dt, ms.decay_limit_dt, M);
      losses += a;
      add_to(ms.ov_decay_dmt, c, a);
    }
  }
  if (ms.project.sediment_contam) {
    double* acc = cell_of(ms.cell_sed_diss_mass, c, i, n);
    if (present(acc)) {
      const double a = apply_gain(*acc, dt, dt, M);
      gains += a;
      add_to(ms.ov_sed_source_step, c, a);
    }
  }
  if (double* acc = cell_of(ms.cell_infil_mass, c, i, n); present(acc)) {
    const double a = apply_loss(*acc, dt, ms.infil_carry_dt, M);
    losses += a;
    add_to(ms.ov_infil_dmt, c, a);
    // A nutrient species' carried mass enters its soil pool only.
    const int target = ms.nutrients ? soil_pool_of(ms, c) : c;
    if (soil && target >= 1)
      if (double* to_soil = cell_of(ms.cell_soil_infil_mass, target, i, n)) *to_soil += a;
  }
  if (ms.nutrients && type == 2) {
    const double L = ms.vok_dt * seconds_per_day;
    if (double* acc = cell_of(ms.cell_vok_mass, c, i, n); present(acc)) {
      const double a = apply_gain(*acc, dt, L, M);
      gains += a;
      if (a >= 0.0)
        add_to(ms.ov_vok_dmt_in, c, a);
      else
        add_to(ms.ov_vok_dmt_out, c, -(a));
    }
    if (soil) {
      const double Lo = ms.vok_ov_dt * seconds_per_day;
      if (double* acc = cell_of(ms.cell_soil_exchange_mass, c, i, n); present(acc)) {
        const double a = apply_gain(*acc, dt, Lo, M);
        gains += a;
        add_to(ms.ov_uptake_dmt, c, a);
      }
      if (double* acc = cell_of(ms.cell_decay_mass, c, i, n); present(acc)) {
        const double a = apply_loss(*acc, dt, Lo, M);
        losses += a;
        add_to(ms.ov_decay_dmt, c, a);
      }
    }
  }
  if (!ms.chan_explicit) {
    if (i == ms.outlet_cell && c <= ms.ov_exit_mass.size && std::fabs(ms.ov_exit_mass[c]) > tiny) {
      const double a = apply_loss(ms.ov_exit_mass[c], dt, ms.outlet_exit_dt, M);
      losses += a;
      add_to(ms.ov_out_dmt, c, a);
    }
  } else if (double* acc = cell_of(ms.cell_chan_mass, c, i, n); present(acc)) {
    const double a = apply_loss(*acc, dt, ms.chan_exchange_dt, M);
    losses += a;
    add_to(ms.ov_qlat_dmt, c, a);
  }
  return dt > 0.0 ? (gains - losses) / dt : 0.0;
}

// A dried cell's remaining mass goes to its lake, the land or the soil.
// Returns what went to a lake.
double hand_over_dried(model_state& ms, int c, int i, double mass, const lake_rows& lakes) {
  const int n = ms.num_cells;
  const std::size_t j = static_cast<std::size_t>(i);
  const int lake = ms.chan_lakes_on && ms.lake_mask.size() > j ? ms.lake_mask[j] : 0;
  if (lake >= 1) {
    if (lakes.ov_inflow != nullptr && lake <= lakes.count) lakes.ov_inflow[lake] += mass;
    return mass;
  }
  if (!ms.project.soil_con_trans) {
    // Back to the land surface: booked as a negative uptake, so that the
    // overland balance sees it leave.
    if (double* land = cell_of(ms.land_mass, c, i, n)) {
      *land += mass;
      add_to(ms.ov_uptake_dmt, c, -mass);
    }
    return 0.0;
  }
  add_to(ms.ov_infil_dmt, c, mass);
  int target = c;
  if (ms.nutrients) target = soil_pool_of(ms, c);
  if (target >= 1)
    if (double* soil = cell_of(ms.cell_soil_infil_mass, target, i, n)) *soil += mass;
  return 0.0;
}

void book(safe_array<double>& step, int c, std::initializer_list<safe_array<double>*> totals) {
  const double kg = take(step, c) / 1000.0;
  for (safe_array<double>* t : totals) add_to(*t, c, kg);
}

void book_step(model_state& ms, int c) {
  if (!ms.chan_explicit) book(ms.ov_out_dmt, c, {&ms.OV_MASS_OUT, &ms.GLOBAL_MASS_OUT, &ms.event_ov_mass_out});
  else book(ms.ov_qlat_dmt, c, {&ms.OV_QLAT_MASS, &ms.event_ov_qlat_mass});
  book(ms.ov_decay_dmt, c, {&ms.OV_MASS_DECAY, &ms.event_ov_decay_mass, &ms.GLOBAL_MASS_DECAY});
  book(ms.ov_infil_dmt, c, {&ms.OV_INFIL_MASS, &ms.event_ov_infil_mass});
  book(ms.ov_uptake_dmt, c, {&ms.OV_UPTAKE_MASS, &ms.event_ov_uptake_mass});
  book(ms.ov_precip_dmt, c, {&ms.OV_PRECIP_MASS, &ms.global_precip_mass, &ms.event_ov_precip_mass});
  book(ms.ov_exfil_dmt, c, {&ms.OV_EXFIL_MASS, &ms.event_ov_exfil_mass});
  if (ms.project.sediment_contam)
    book(ms.ov_sed_source_step, c, {&ms.ov_sed_source_mass, &ms.event_ov_sed_source_mass});
  book(ms.ov_vok_dmt_out, c, {&ms.event_ov_vok_loss_mass, &ms.ov_vok_loss_mass, &ms.global_vok_loss_mass});
  book(ms.ov_vok_dmt_in, c, {&ms.event_ov_vok_gain_mass, &ms.ov_vok_gain_mass, &ms.global_vok_gain_mass});
  // Every step mass starts the next step from zero, the channel one included.
  take(ms.ov_out_dmt, c);
  take(ms.ov_qlat_dmt, c);
}

ov_transport_grid transport_grid(model_state& ms, const unsigned char* lake) {
  ov_transport_grid g;
  g.n = ms.num_cells;
  g.dx = ms.gridsize;
  g.rightcon = ms.rightcon.data();
  g.leftcon = ms.leftcon.data();
  g.belowcon = ms.belowcon.data();
  g.abovecon = ms.abovecon.data();
  g.depth = ms.ov_depth.data();
  g.qx = ms.ov_qx.data();
  g.qy = ms.ov_qy.data();
  if (lake != nullptr) {
    g.lake_cell = lake;
    g.lake_of = ms.lake_mask.data();
  }
  return g;
}

bool grid_ready(const model_state& ms) {
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  return ms.num_cells >= 1 && ms.rightcon.size() > n && ms.leftcon.size() > n && ms.belowcon.size() > n &&
         ms.abovecon.size() > n && ms.ov_depth.size() > n && ms.ov_qx.size() > n && ms.ov_qy.size() > n &&
         ms.contam_depth.size() > n;
}

}  // namespace

void ov_contam_transport_step(model_state& ms) {
  process_clock& clock = ov_contam_clock(ms);
  if (!ms.ov_con_trans || !clock_due(clock, ms.current_time, ms.time_tolerance)) return;
  const double dt = (clock.next - clock.last) * seconds_per_day;
  const int n = ms.num_cells;
  if (grid_ready(ms) && dt > 0.0) {
    const unsigned char* lake = lake_cells_settled(ms);
    ov_transport_grid g = transport_grid(ms, lake);
    ov_transport_work& work = ms.ov_transport_scratch;
    work.size_for(n);  // sized at set-up; a no-op unless the grid changed
    std::vector<double>& rate = work.rate;
    const std::vector<double>& no_disp = work.no_disp;
    for (int c = 1; c <= ms.num_constituents; ++c) {
      if (c <= ms.constituent_type.size && ms.constituent_type[c] == 3) continue;
      double* conc = cell_row(ms.ov_conc, c, n);
      double* mass = cell_row(ms.ov_mass, c, n);
      if (conc == nullptr || mass == nullptr) continue;
      const double* disp = cell_row(ms.ov_disp, c, n);
      for (int i = 1; i <= n; ++i)
        rate[static_cast<std::size_t>(i)] =
            lake == nullptr || !lake[i] ? ov_soil_contam_transfer(ms, c, i, dt, mass[i]) : 0.0;
      const lake_rows lakes = lake_rows_of(ms, c);
      g.lake_conc = lakes.conc;
      g.lake_inflow = lakes.ov_inflow;
      g.num_lakes = lakes.count;
      const ov_transport_result moved = ov_constituent_transport(
          g, dt, ms.ov_sweep_order, conc, mass, disp != nullptr ? disp : no_disp.data(), rate.data(), work);
      add_to(ms.event_ov_neg_mass, c, moved.cut / 1000.0);
      double to_lakes = moved.to_lakes;
      double* sed_mass = ms.project.sediment_contam ? cell_row(ms.ov_sed_contam_mass, c, n) : nullptr;
      for (int i = 1; i <= n; ++i) {
        if (mass[i] < 0.0) mass[i] = conc[i] = 0.0;
        if (ms.ov_depth[static_cast<std::size_t>(i)] < tiny && mass[i] >= tiny) {
          to_lakes += hand_over_dried(ms, c, i, mass[i], lakes);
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
      add_to(ms.event_ov_lake_mass, c, to_lakes / 1000.0);
      add_to(ms.OV_LAKE_MASS, c, to_lakes / 1000.0);
      book_step(ms, c);
    }
  }
  clock.last = ms.current_time;
  clock.next = ms.current_time + clock.interval_days;
  ms.ov_sweep_order = ms.ov_sweep_order == 1 ? 2 : 1;
  for (int i = 1; i <= n && ms.contam_depth.size() > static_cast<std::size_t>(n); ++i)
    ms.contam_depth[static_cast<std::size_t>(i)] = ms.ov_depth[static_cast<std::size_t>(i)];
}
