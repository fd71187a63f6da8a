// The sediment-bound overland constituents (card sediment_contam), on the
// overland constituent clock: each constituent's sorbed mass rides with the
// fine sediment the erosion step lifted, moved and deposited, and every
// cell's mass is split again between its water and its suspended fines. A
// constituent the water carries does this in the transport step's
// sub-steps, with the water, so that a long step neither strips the soil of
// more nor of less than short ones; the soil-only pools do it here, before
// the sources and the transport, over the whole step. The erosion step's
// volumes are cleared at the end of the transport step, once every
// constituent has used them.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "input/grid_setup.h"
#include "transport/constituents_view.h"
#include "transport/ov_contam_cells.h"
#include "transport/ov_contam_links.h"
#include "transport/sed_contam_kernels.h"
#include "transport/sed_contam_substeps.h"
#include "transport/transport_steps.h"

namespace {

constexpr double tiny = 1e-16;

bool table_holds(const array2d<double>& a, std::size_t rows, std::size_t cols) {
  return a && a.rows() > rows && a.cols() > cols;
}

bool ready(const constituents_view& v) {
  const ov_sed* sed = v.sediment.ov_sediment.get();
  const std::size_t N = static_cast<std::size_t>(v.grid.num_cells);
  const std::size_t C = static_cast<std::size_t>(v.sediment.sed_options.num_sed_classes);
  return sed != nullptr && v.grid.num_cells >= 1 && C >= 1 && sed->vol_sed.dim1() > N && sed->vol_sed.dim2() > C &&
         sed->vol_sed.dim3() > 2 && sed->sed_fract.dim1() > N && sed->sed_fract.dim2() > C &&
         sed->sed_fract.dim3() > 1 && table_holds(v.sediment.ov_sed_vol_eroded, N, C) &&
         table_holds(v.sediment.ov_sed_vol_deposited, N, C) && table_holds(v.constituents.ov_sed_vol_qsx, N, C) &&
         table_holds(v.constituents.ov_sed_vol_qsy, N, C) && table_holds(v.constituents.ov_sed_vol_susp, N, C) &&
         table_holds(v.constituents.ov_vol_sed_susp, N, C) && table_holds(v.sediment.ov_sed_conc, N, C) &&
         v.sediment.sand.size() > C && v.sediment.particle_density.size() > C && v.overland.ov_depth.size() > N &&
         v.grid.rightcon.size() > N;
}

void clear_table(array2d<double>& a, int cells, int classes) {
  if (!table_holds(a, static_cast<std::size_t>(cells), static_cast<std::size_t>(classes))) return;
  for (int i = 0; i <= cells; ++i)
    for (int k = 0; k <= classes; ++k) a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = 0.0;
}

// The step's rows shared by every constituent: which classes are fine and
// each cell's fine share of its soil. Filled once a step, by the
// sediment-bound step, before the transport step works its sub-steps.
void fill_fine_rows(const constituents_view& v) {
  const ov_sed& sed = *v.sediment.ov_sediment;
  const int n = v.grid.num_cells, classes = v.sediment.sed_options.num_sed_classes;
  std::vector<unsigned char>& fine = v.constituents.sed_contam_fine;
  fine.assign(static_cast<std::size_t>(classes) + 1, 0);
  for (int k = 1; k <= classes; ++k)
    fine[static_cast<std::size_t>(k)] = v.sediment.sand[static_cast<std::size_t>(k)] == 0;
  std::vector<double>& fine_fraction = v.constituents.sed_contam_fine_fraction;
  fine_fraction.assign(static_cast<std::size_t>(n) + 1, 0.0);  // keeps its storage from the last step
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= classes; ++k)
      if (fine[static_cast<std::size_t>(k)])
        fine_fraction[static_cast<std::size_t>(i)] += sed.sed_fract[static_cast<std::size_t>(i)][k][1];
}

// The view of the step shared by every constituent, on the rows
// fill_fine_rows filled; false when the sediment rows are not there.
bool step_view(const constituents_view& v, sed_contam_view& kv) {
  if (!v.project.sediment_contam || !v.constituents.ov_con_trans || !ready(v)) return false;
  const std::size_t N1 = static_cast<std::size_t>(v.grid.num_cells) + 1;
  const int n = v.grid.num_cells, classes = v.sediment.sed_options.num_sed_classes;
  const std::vector<unsigned char>& fine = v.constituents.sed_contam_fine;
  const std::vector<double>& fine_fraction = v.constituents.sed_contam_fine_fraction;
  if (v.constituents.contam_depth.size() < N1 || fine.size() != static_cast<std::size_t>(classes) + 1 ||
      fine_fraction.size() != N1)
    return false;
  const unsigned char* lake = lake_cells_covered(v);
  kv = sed_contam_view{};
  kv.cells = n;
  kv.classes = classes;
  kv.dx = v.clock.gridsize;
  kv.mixing_cm = v.constituents.mixing_layer_depth;
  static_cast<grid_neighbours&>(kv) = neighbours_of(v.grid);
  kv.depth = v.overland.ov_depth.data();
  kv.porosity = v.soil.soil_porosity.size() >= N1 ? v.soil.soil_porosity.data() : nullptr;
  kv.fine = fine.data();
  kv.particle_density = v.sediment.particle_density.data();
  kv.lake = lake;
  kv.lake_of = lake == nullptr ? nullptr : v.channel.lake_mask.data();
  kv.eroded = v.ov_sed_vol_eroded.data();
  kv.deposited = v.ov_sed_vol_deposited.data();
  kv.qsx = v.constituents.ov_sed_vol_qsx.data();
  kv.qsy = v.constituents.ov_sed_vol_qsy.data();
  kv.susp = v.constituents.ov_vol_sed_susp.data();
  kv.fine_fraction = fine_fraction.data();
  kv.ov_sed_conc = v.ov_sed_conc.data();
  kv.outlet = v.channel.chan_explicit != 0 ? 0 : v.grid.outlet_cell;
  kv.outlet_volume = v.constituents.outlet_sed_volume.size() > static_cast<std::size_t>(classes)
                         ? v.constituents.outlet_sed_volume.data()
                         : nullptr;
  kv.work = &v.constituents.sed_carry_scratch;
  return true;
}

// The rows of constituent c in the view, with the top soil layer as the
// soil's next step will find it (with what the sediment took from it or laid
// on it since) and the suspension the erosion step started the step from.
// False when a row is missing.
bool bind_constituent(const constituents_view& v, int c, sed_contam_view& kv) {
  const int n = v.grid.num_cells, classes = kv.classes;
  const std::size_t N1 = static_cast<std::size_t>(n) + 1;
  double* sed_mass = cell_row(v.constituents.ov_sed_contam_mass, c, n);
  double* diss_frac = cell_row(v.constituents.ov_diss_frac, c, n);
  double* soil_source = cell_row(v.constituents.soil_sed_source, c, n);
  double* out = cell_row(v.constituents.cell_sed_contam_out, c, n);
  double* const* conc = v.constituents.ov_sed_contam_conc.slice(c);
  double* const* frac = v.constituents.ov_sed_attached_frac.slice(c);
  if (!sed_mass || !diss_frac || !soil_source || !out || !conc || !frac) return false;
  if (!cell_row(v.constituents.cell_sed_diss_mass, c, n) || !cell_row(v.constituents.ov_mass, c, n)) return false;
  if (c > v.constituents.water_soil_partition_coef.size) return false;
  const bool soil = v.project.soil_con_trans != 0;
  std::vector<double>& soil_1 = v.constituents.sed_contam_soil_1;
  std::vector<double>& factor_1 = v.constituents.sed_contam_factor_1;
  soil_1.assign(N1, 0.0);
  factor_1.assign(N1, 0.0);
  double* const* layers = soil ? v.constituents.soil_mass.slice(c) : nullptr;
  double* const* factors = soil ? v.constituents.soil_diss_factor.slice(c) : nullptr;
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    soil_1[j] = layers != nullptr ? layers[i][1] + soil_source[i] : 0.0;
    factor_1[j] = factors != nullptr ? factors[i][1] : 0.0;
    for (int k = 0; k <= classes; ++k)
      v.constituents.ov_vol_sed_susp[j][static_cast<std::size_t>(k)] =
          v.constituents.ov_sed_vol_susp[j][static_cast<std::size_t>(k)];
  }
  // Without the soil column the land surface holds what the fines lift
  // and drop, all of it sorbed.
  double* land = soil ? nullptr : cell_row(v.constituents.land_mass, c, n);
  if (land != nullptr)
    for (int i = 1; i <= n; ++i) soil_1[static_cast<std::size_t>(i)] = land[i];
  kv.soil_mass_1 = layers != nullptr || land != nullptr ? soil_1.data() : nullptr;
  kv.diss_factor_1 = layers != nullptr || land != nullptr ? factor_1.data() : nullptr;
  kv.partition_coef = v.constituents.water_soil_partition_coef[c];
  kv.sed_mass = sed_mass;
  kv.conc = conc;
  kv.frac = frac;
  kv.diss_frac = diss_frac;
  kv.soil_source = soil_source;
  kv.out = out;
  const sed_lake_rows lakes = sed_lake_rows_of(v, c);
  kv.lake_sed_conc = lakes.conc;
  kv.lake_source = lakes.source;
  kv.num_lakes = lakes.count;
  kv.part = 1.0;
  kv.depth = v.overland.ov_depth.data();
  return true;
}

// Without the soil column, what the fines took from the land or laid on it
// is the land's at once.
void settle_land(const constituents_view& v, int c) {
  if (v.project.soil_con_trans) return;
  const int n = v.grid.num_cells;
  double* land = cell_row(v.constituents.land_mass, c, n);
  double* soil_source = cell_row(v.constituents.soil_sed_source, c, n);
  if (land == nullptr || soil_source == nullptr) return;
  for (int i = 1; i <= n; ++i) {
    land[i] += soil_source[i];
    soil_source[i] = 0.0;
  }
}

// The suspended volumes the erosion step left, fine classes summed.
void take_step_suspension(const constituents_view& v) {
  const ov_sed& sed = *v.sediment.ov_sediment;
  const int n = v.grid.num_cells, classes = v.sediment.sed_options.num_sed_classes;
  const std::vector<unsigned char>& fine = v.constituents.sed_contam_fine;
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    double total = 0.0;
    for (int k = 1; k <= classes; ++k) {
      const double s = sed.vol_sed[j][k][2];
      v.constituents.ov_sed_vol_susp[j][static_cast<std::size_t>(k)] = s;
      if (fine[static_cast<std::size_t>(k)]) total += s;
    }
    v.constituents.ov_sed_vol_susp[j][0] = total;
  }
}

// What left through the outlet cell (no channels) joins the event and run
// totals.
void book_outlet(const constituents_view& v, int c, const sed_contam_view& kv) {
  if (v.channel.chan_explicit) return;
  for (int i = 1; i <= kv.cells; ++i) {
    const double kg = kv.out[i] / 1000.0;
    if (c <= v.constituents.event_sed_attached_out.size) v.constituents.event_sed_attached_out[c] += kg;
    if (c <= v.constituents.sed_attached_out.size) v.constituents.sed_attached_out[c] += kg;
    kv.out[i] = 0.0;
  }
}

bool carried_by_water(const constituents_view& v, int c) {
  return c > v.constituents.constituent_type.size || v.constituents.constituent_type[c] != 3;
}

}  // namespace

void sed_contam_step(const constituents_view& v) {
  if (!v.project.sediment_contam || !v.constituents.ov_con_trans) return;
  if (!clock_due(ov_contam_clock(v), v.clock.current_time, v.clock.time_tolerance)) return;
  if (!ready(v)) return;
  fill_fine_rows(v);
  sed_contam_view kv;
  if (!step_view(v, kv)) return;
  const int n = v.grid.num_cells;
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    double* sed_mass = cell_row(v.constituents.ov_sed_contam_mass, c, n);
    double* ov_mass = cell_row(v.constituents.ov_mass, c, n);
    if (sed_mass == nullptr || ov_mass == nullptr) continue;
    if (carried_by_water(v, c)) {
      // The transport step works this constituent's sediment in its own
      // sub-steps, with the water: the sediment-bound mass gives back the
      // water's mass it held since the last transport step.
      for (int i = 1; i <= n; ++i)
        if (kv.lake == nullptr || !kv.lake[i]) sed_mass[i] -= ov_mass[i];
      continue;
    }
    // The soil-only pools have no water of their own to move: the whole
    // step at once, the water's share kept pending.
    if (!bind_constituent(v, c, kv)) continue;
    update_soil_sed_contam(kv);
    settle_land(v, c);
    take_step_suspension(v);
    partition_ov_contam(kv, v.constituents.ov_sed_vol_susp.data());
    double* diss = cell_row(v.constituents.cell_sed_diss_mass, c, n);
    for (int i = 1; i <= n; ++i) {
      if (kv.lake != nullptr && kv.lake[i]) continue;
      const double s = sed_mass[i] * kv.diss_frac[i];
      const double exchange = s - ov_mass[i];
      sed_mass[i] -= s;
      if (std::isnan(exchange)) std::printf("Sed source contam %d cell %d NAN", c, i);
      diss[i] += exchange;
    }
    book_outlet(v, c, kv);
  }
}

bool sed_contam_substeps::start(const constituents_view& v, int c) {
  on_ = false;
  if (!carried_by_water(v, c) || !step_view(v, kv_) || !bind_constituent(v, c, kv_)) return false;
  v_ = &v;
  c_ = c;
  on_ = true;
  return true;
}

void sed_contam_substeps::substep(double share, const double* depth, double* mass) {
  if (!on_) return;
  const int n = kv_.cells;
  kv_.depth = depth;  // the transport's row, whole for the sub-step
  kv_.part = share;
  for (int i = 1; i <= n; ++i)
    if (kv_.lake == nullptr || !kv_.lake[i]) kv_.sed_mass[i] += mass[i];
  update_soil_sed_contam(kv_);
  split(mass);
}

void sed_contam_substeps::finish(double* mass, double* conc) {
  if (!on_) return;
  const constituents_view& v = *v_;
  // The end of the step: the suspension the erosion step left and the
  // water now there.
  settle_land(v, c_);
  take_step_suspension(v);
  kv_.depth = v.overland.ov_depth.data();
  for (int i = 1; i <= kv_.cells; ++i)
    if (kv_.lake == nullptr || !kv_.lake[i]) kv_.sed_mass[i] += mass[i];
  partition_ov_contam(kv_, v.constituents.ov_sed_vol_susp.data());
  split(mass);
  const double area = kv_.dx * kv_.dx;
  for (int i = 1; i <= kv_.cells; ++i)
    if (kv_.lake == nullptr || !kv_.lake[i])
      conc[i] = kv_.depth[i] > tiny ? mass[i] / (kv_.depth[i] * area) : 0.0;
  book_outlet(v, c_, kv_);
  on_ = false;
}

// The water's share of each cell's mass goes to the water at once: the mass
// the sediment takes from the water or gives it is one number, booked on
// both sides in the same sub-step.
void sed_contam_substeps::split(double* mass) {
  const constituents_view& v = *v_;
  double moved = 0.0;
  for (int i = 1; i <= kv_.cells; ++i) {
    if (kv_.lake != nullptr && kv_.lake[i]) continue;
    const double s = kv_.sed_mass[i] * kv_.diss_frac[i];
    const double exchange = s - mass[i];
    kv_.sed_mass[i] -= s;
    if (std::isnan(exchange)) std::printf("Sed source contam %d cell %d NAN", c_, i);
    mass[i] = s;
    moved += exchange;
  }
  if (c_ <= v.constituents.ov_sed_source_step.size) v.constituents.ov_sed_source_step[c_] += moved;
}

void end_sed_contam_step(const constituents_view& v) {
  if (!v.project.sediment_contam || !v.constituents.ov_con_trans || !ready(v)) return;
  const int n = v.grid.num_cells, classes = v.sediment.sed_options.num_sed_classes;
  clear_table(v.ov_sed_vol_eroded, n, classes);
  clear_table(v.ov_sed_vol_deposited, n, classes);
  clear_table(v.constituents.ov_sed_vol_qsx, n, classes);
  clear_table(v.constituents.ov_sed_vol_qsy, n, classes);
  clear_table(v.constituents.ov_sed_net_booked, n, classes);
  if (!v.channel.chan_explicit && v.constituents.outlet_sed_volume.size() > static_cast<std::size_t>(classes))
    for (int k = 0; k <= classes; ++k) v.constituents.outlet_sed_volume[static_cast<std::size_t>(k)] = 0.0;
}

void take_carried_sorbed(const constituents_view& v) {
  constituents_record& con = v.constituents;
  const carried_constituents& carried = con.carried;
  if (!carried.sediment || !v.project.sediment_contam || !con.ov_con_trans || !ready(v)) return;
  const ov_sed& sed = *v.sediment.ov_sediment;
  const int n = v.grid.num_cells, classes = v.sediment.sed_options.num_sed_classes;
  // The suspension the step starts from is the one carried in.
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    double total = 0.0;
    for (int k = 1; k <= classes; ++k) {
      const double s = sed.vol_sed[j][k][2];
      con.ov_sed_vol_susp[j][static_cast<std::size_t>(k)] = s;
      if (v.sediment.sand[static_cast<std::size_t>(k)] == 0) total += s;
    }
    con.ov_sed_vol_susp[j][0] = total;
  }
  if (!carried.sorbed || carried.cells != n) return;
  con.sorbed_initial.assign(static_cast<std::size_t>(con.num_constituents) + 1, 0.0);
  for (int c = 1; c <= con.num_constituents; ++c) {
    double* mass = cell_row(con.ov_sed_contam_mass, c, n);
    if (mass == nullptr || con.constituent_type[c] != 1) continue;
    double grams = 0.0;
    // The cell's whole mass: the sorbed mass carried on the dissolved mass
    // the set-up already put there (booked as the water's).
    for (int j = 1; j <= n; ++j) {
      const double sorbed = carried.sorbed_mass[carried.cell_at(c, j)];
      mass[j] += sorbed;
      grams += sorbed;
    }
    con.sorbed_initial[static_cast<std::size_t>(c)] = grams / 1000.0;
    if (c <= con.GLOBAL_MASS_INIT.size) con.GLOBAL_MASS_INIT[c] += grams / 1000.0;
  }
}

void end_sed_contam_event(const constituents_view& v) {
  if (!v.project.sediment_contam || !v.constituents.ov_con_trans) return;
  const int n = v.grid.num_cells, classes = v.sediment.sed_options.num_sed_classes;
  const std::size_t N = static_cast<std::size_t>(n), C = static_cast<std::size_t>(classes);
  if (!table_holds(v.constituents.ov_sed_vol_susp, N, C)) return;
  constituent_events& ev = v.constituents.con_events;
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    double* const* conc = v.constituents.ov_sed_contam_conc.slice(c);
    if (conc == nullptr) continue;
    double grams = 0.0;
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= classes; ++k)
        grams += v.constituents.ov_sed_vol_susp[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * conc[i][k];
    const double kg = grams / 1000.0;
    if (c <= v.constituents.sed_attached_susp.size) v.constituents.sed_attached_susp[c] = kg;
    if (c <= v.constituents.GLOBAL_MASS_FINAL.size) v.constituents.GLOBAL_MASS_FINAL[c] += kg;
    if (c <= ev.count()) {
      auto& a = ev.amounts[static_cast<std::size_t>(c)];
      a[ov_final_attached] = kg;
      a[ov_final_total] = a[ov_final] + kg;
    }
  }
}
