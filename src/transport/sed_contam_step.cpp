// The sediment-bound overland constituents (card sediment_contam), run on
// the overland constituent clock before the sources and the transport:
// each constituent's sorbed mass rides with the fine sediment the erosion
// step lifted, moved and deposited, and every cell's mass is split again
// between its water and its suspended fines. The erosion step's volumes are
// cleared here once every constituent has used them.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "run/model_state.h"
#include "input/grid_setup.h"
#include "transport/ov_contam_cells.h"
#include "transport/ov_contam_links.h"
#include "transport/sed_contam_kernels.h"
#include "transport/transport_steps.h"

namespace {

bool table_holds(const array2d<double>& a, std::size_t rows, std::size_t cols) {
  return a && a.rows() > rows && a.cols() > cols;
}

bool ready(const model_state& ms) {
  const ov_sed* sed = ms.ov_sediment.get();
  const std::size_t N = static_cast<std::size_t>(ms.num_cells);
  const std::size_t C = static_cast<std::size_t>(ms.sed_options.num_sed_classes);
  return sed != nullptr && ms.num_cells >= 1 && C >= 1 && sed->vol_sed.dim1() > N && sed->vol_sed.dim2() > C &&
         sed->vol_sed.dim3() > 2 && sed->sed_fract.dim1() > N && sed->sed_fract.dim2() > C &&
         sed->sed_fract.dim3() > 1 && table_holds(ms.ov_sed_vol_eroded, N, C) &&
         table_holds(ms.ov_sed_vol_deposited, N, C) && table_holds(ms.ov_sed_vol_qsx, N, C) &&
         table_holds(ms.ov_sed_vol_qsy, N, C) && table_holds(ms.ov_sed_vol_susp, N, C) &&
         table_holds(ms.ov_vol_sed_susp, N, C) && table_holds(ms.ov_sed_conc, N, C) && ms.sand.size() > C &&
         ms.particle_density.size() > C && ms.ov_depth.size() > N && ms.rightcon.size() > N;
}

void clear_table(array2d<double>& a, int cells, int classes) {
  if (!table_holds(a, static_cast<std::size_t>(cells), static_cast<std::size_t>(classes))) return;
  for (int i = 0; i <= cells; ++i)
    for (int k = 0; k <= classes; ++k) a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = 0.0;
}

}  // namespace

void sed_contam_step(model_state& ms) {
  if (!ms.project.sediment_contam || !ms.ov_con_trans) return;
  if (!clock_due(ov_contam_clock(ms), ms.current_time, ms.time_tolerance)) return;
  if (!ready(ms)) return;
  ov_sed& sed = *ms.ov_sediment;
  const int n = ms.num_cells, classes = ms.sed_options.num_sed_classes;
  const std::size_t N1 = static_cast<std::size_t>(n) + 1;
  const bool channels = ms.chan_explicit != 0;
  const bool soil = ms.project.soil_con_trans != 0;

  std::vector<unsigned char> fine(static_cast<std::size_t>(classes) + 1, 0);
  for (int k = 1; k <= classes; ++k) fine[static_cast<std::size_t>(k)] = ms.sand[static_cast<std::size_t>(k)] == 0;
  std::vector<double>& fine_fraction = ms.sed_contam_fine_fraction;
  fine_fraction.assign(N1, 0.0);  // keeps its storage from the last step
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= classes; ++k)
      if (fine[static_cast<std::size_t>(k)])
        fine_fraction[static_cast<std::size_t>(i)] += sed.sed_fract[static_cast<std::size_t>(i)][k][1];
  const unsigned char* lake = lake_cells_covered(ms);
  std::vector<double>& soil_1 = ms.sed_contam_soil_1;
  std::vector<double>& factor_1 = ms.sed_contam_factor_1;
  soil_1.assign(N1, 0.0);
  factor_1.assign(N1, 0.0);

  sed_contam_view v;
  v.cells = n;
  v.classes = classes;
  v.dx = ms.gridsize;
  v.mixing_cm = ms.mixing_layer_depth;
  static_cast<grid_neighbours&>(v) = neighbours_of(ms);
  v.depth = ms.ov_depth.data();
  v.porosity = ms.soil_porosity.size() >= N1 ? ms.soil_porosity.data() : nullptr;
  v.fine = fine.data();
  v.particle_density = ms.particle_density.data();
  v.lake = lake;
  v.lake_of = lake == nullptr ? nullptr : ms.lake_mask.data();
  v.eroded = ms.ov_sed_vol_eroded.data();
  v.deposited = ms.ov_sed_vol_deposited.data();
  v.qsx = ms.ov_sed_vol_qsx.data();
  v.qsy = ms.ov_sed_vol_qsy.data();
  v.susp = ms.ov_vol_sed_susp.data();
  v.fine_fraction = fine_fraction.data();
  v.ov_sed_conc = ms.ov_sed_conc.data();
  v.outlet = channels ? 0 : ms.outlet_cell;
  v.outlet_volume = ms.outlet_sed_volume.size() > static_cast<std::size_t>(classes) ? ms.outlet_sed_volume.data() : nullptr;

  for (int c = 1; c <= ms.num_constituents; ++c) {
    double* sed_mass = cell_row(ms.ov_sed_contam_mass, c, n);
    double* diss_frac = cell_row(ms.ov_diss_frac, c, n);
    double* soil_source = cell_row(ms.soil_sed_source, c, n);
    double* out = cell_row(ms.cell_sed_contam_out, c, n);
    double* diss = cell_row(ms.cell_sed_diss_mass, c, n);
    double* ov_mass = cell_row(ms.ov_mass, c, n);
    double* const* conc = ms.ov_sed_contam_conc.slice(c);
    double* const* frac = ms.ov_sed_attached_frac.slice(c);
    if (!sed_mass || !diss_frac || !soil_source || !out || !diss || !ov_mass || !conc || !frac) continue;
    if (c > ms.water_soil_partition_coef.size) continue;

    // The top soil layer of this constituent.
    double* const* layers = soil ? ms.soil_mass.slice(c) : nullptr;
    double* const* factors = soil ? ms.soil_diss_factor.slice(c) : nullptr;
    for (int i = 1; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      soil_1[j] = layers != nullptr ? layers[i][1] : 0.0;
      factor_1[j] = factors != nullptr ? factors[i][1] : 0.0;
      for (int k = 0; k <= classes; ++k) ms.ov_vol_sed_susp[j][static_cast<std::size_t>(k)] = ms.ov_sed_vol_susp[j][static_cast<std::size_t>(k)];
    }
    // Without the soil column the land surface holds what the fines lift
    // and drop, all of it sorbed.
    double* land = soil ? nullptr : cell_row(ms.land_mass, c, n);
    if (land != nullptr)
      for (int i = 1; i <= n; ++i) soil_1[static_cast<std::size_t>(i)] = land[i];
    v.soil_mass_1 = layers != nullptr || land != nullptr ? soil_1.data() : nullptr;
    v.diss_factor_1 = layers != nullptr || land != nullptr ? factor_1.data() : nullptr;
    v.partition_coef = ms.water_soil_partition_coef[c];
    v.sed_mass = sed_mass;
    v.conc = conc;
    v.frac = frac;
    v.diss_frac = diss_frac;
    v.soil_source = soil_source;
    v.out = out;
    const sed_lake_rows lakes = sed_lake_rows_of(ms, c);
    v.lake_sed_conc = lakes.conc;
    v.lake_source = lakes.source;
    v.num_lakes = lakes.count;
    update_soil_sed_contam(v);
    if (land != nullptr)
      for (int i = 1; i <= n; ++i) {
        land[i] += soil_source[i];
        soil_source[i] = 0.0;
      }

    // The suspended volumes the erosion step left, fine classes summed.
    for (int i = 1; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      double total = 0.0;
      for (int k = 1; k <= classes; ++k) {
        const double s = sed.vol_sed[j][k][2];
        ms.ov_sed_vol_susp[j][static_cast<std::size_t>(k)] = s;
        if (fine[static_cast<std::size_t>(k)]) total += s;
      }
      ms.ov_sed_vol_susp[j][0] = total;
    }
    partition_ov_contam(v, ms.ov_sed_vol_susp.data());

    for (int i = 1; i <= n; ++i) {
      if (lake != nullptr && lake[i]) continue;
      const double s = sed_mass[i] * diss_frac[i];
      diss[i] += s - ov_mass[i];
      sed_mass[i] -= s;
      if (std::isnan(diss[i])) std::printf("Sed source contam %d cell %d NAN", c, i);
      if (!channels) {
        const double kg = out[i] / 1000.0;
        if (c <= ms.event_sed_attached_out.size) ms.event_sed_attached_out[c] += kg;
        if (c <= ms.sed_attached_out.size) ms.sed_attached_out[c] += kg;
        out[i] = 0.0;
      }
    }
  }

  clear_table(ms.ov_sed_vol_eroded, n, classes);
  clear_table(ms.ov_sed_vol_deposited, n, classes);
  clear_table(ms.ov_sed_vol_qsx, n, classes);
  clear_table(ms.ov_sed_vol_qsy, n, classes);
  clear_table(ms.ov_sed_net_booked, n, classes);
  if (!channels && v.outlet_volume != nullptr)
    for (int k = 0; k <= classes; ++k) ms.outlet_sed_volume[static_cast<std::size_t>(k)] = 0.0;
}

void end_sed_contam_event(model_state& ms) {
  if (!ms.project.sediment_contam || !ms.ov_con_trans) return;
  const int n = ms.num_cells, classes = ms.sed_options.num_sed_classes;
  const std::size_t N = static_cast<std::size_t>(n), C = static_cast<std::size_t>(classes);
  if (!table_holds(ms.ov_sed_vol_susp, N, C)) return;
  constituent_events& ev = ms.con_events;
  for (int c = 1; c <= ms.num_constituents; ++c) {
    double* const* conc = ms.ov_sed_contam_conc.slice(c);
    if (conc == nullptr) continue;
    double grams = 0.0;
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= classes; ++k) grams += ms.ov_sed_vol_susp[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] * conc[i][k];
    const double kg = grams / 1000.0;
    if (c <= ms.sed_attached_susp.size) ms.sed_attached_susp[c] = kg;
    if (c <= ms.GLOBAL_MASS_FINAL.size) ms.GLOBAL_MASS_FINAL[c] += kg;
    if (c <= ev.count()) {
      auto& a = ev.amounts[static_cast<std::size_t>(c)];
      a[ov_final_attached] = kg;
      a[ov_final_total] = a[ov_final] + kg;
    }
  }
}
