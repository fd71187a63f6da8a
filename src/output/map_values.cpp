// The values of each map quantity at a map time (the `values` of its row in
// output/map_quantity.h), per cell 1..N, with the members some of them
// prepare first.
#include <algorithm>
#include <span>
#include <vector>

#include "output/map_quantity.h"
#include "output/output_view.h"

namespace {

std::span<const double> cells(const array1d<double>& a) { return {a.data(), a.size()}; }

// Per cell n = 1..N: the water leaving the cell, m3/s: the discharges out
// across its four faces (a face discharge is positive to the right and
// downward, and already a whole-face discharge) and, at the outlet cell of a
// run without channels, the outlet discharge.
void prepare_discharge(const output_view& v) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  const auto holds = [n](const auto& a) { return a && a.size() > n; };
  if (!holds(v.output.map_discharge) || !holds(v.overland.ov_qx) || !holds(v.overland.ov_qy) ||
      !holds(v.grid.leftcon) || !holds(v.grid.abovecon))
    return;
  const auto out = [](double q) { return q > 0.0 ? q : 0.0; };
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t left = static_cast<std::size_t>(v.grid.leftcon[i]);
    const std::size_t above = static_cast<std::size_t>(v.grid.abovecon[i]);
    double q = out(v.overland.ov_qx[i]) + out(v.overland.ov_qy[i]);
    if (left >= 1 && left <= n) q += out(-v.overland.ov_qx[left]);
    if (above >= 1 && above <= n) q += out(-v.overland.ov_qy[above]);
    v.output.map_discharge[i] = q;
  }
  const std::size_t o = static_cast<std::size_t>(v.grid.outlet_cell);
  if (!v.channel.chan_explicit && o >= 1 && o <= n) v.output.map_discharge[o] += out(v.overland.outlet_discharge);
}

}  // namespace

void add_pond_depths(const output_view& v, array1d<double>& depths, bool keep_deepest) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  const array1d<int>& lake_of = v.olake.oland_lake_mask;
  if (v.olake.olakes.size() < 2 || !lake_of || lake_of.size() <= n || v.overland.elevation.size() <= n) return;
  if (depths.size() <= n) alloc_1d_double(depths, static_cast<int>(n), "pond depth");
  if (!depths) return;
  for (std::size_t i = 1; i <= n; ++i) {
    const int k = lake_of[i];
    if (k < 1 || static_cast<std::size_t>(k) >= v.olake.olakes.size()) continue;
    const double pond = v.olake.olakes[static_cast<std::size_t>(k)].wse - v.overland.elevation[i];
    if (keep_deepest ? pond > depths[i] : pond > 0.0) depths[i] = std::max(pond, 0.0);
  }
}

std::span<const double> depth_map_values(const output_view& v, std::vector<double>&) {
  v.output.lake_depths(v.output.map_depth);
  add_pond_depths(v, v.output.map_depth, false);
  return cells(v.output.map_depth);
}

std::span<const double> discharge_map_values(const output_view& v, std::vector<double>&) {
  prepare_discharge(v);
  return cells(v.output.map_discharge);
}

std::span<const double> rain_map_values(const output_view& v, std::vector<double>&) {
  return cells(v.rainfall.rain_rate);
}

std::span<const double> inf_depth_map_values(const output_view& v, std::vector<double>&) {
  return cells(v.soil.inf_depth_acc);
}

std::span<const double> inf_rate_map_values(const output_view& v, std::vector<double>&) {
  return cells(v.soil.inf_rate);
}

std::span<const double> surf_moist_map_values(const output_view& v, std::vector<double>&) {
  return cells(v.soil.surf_theta);
}

std::span<const double> gw_head_map_values(const output_view& v, std::vector<double>&) {
  return cells(v.groundwater.elevgw);
}

// Sediment flux: 1,000,000 x the sum over the classes of the cell's maximum flux.
std::span<const double> sed_flux_map_values(const output_view& v, std::vector<double>&) {
  ov_sed* s = v.sediment.ov_sediment.get();
  if (s == nullptr) return {};
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  const std::size_t classes = static_cast<std::size_t>(v.sediment.sed_options.num_sed_classes);
  if (s->ov_qsmax_total.size() > n && s->ov_qsmax.rows() > n && s->ov_qsmax.cols() > classes) {
    for (std::size_t i = 1; i <= n; ++i) {
      double sum = 0.0;
      for (std::size_t k = 1; k <= classes; ++k) sum += s->ov_qsmax[i][k];
      s->ov_qsmax_total[i] = 1.0e6 * sum;
    }
  }
  return cells(s->ov_qsmax_total);
}

// Net sediment depth, mm: the cell's all-class net deposit (m3) x 1000 / grid size^2.
std::span<const double> sed_volume_map_values(const output_view& v, std::vector<double>&) {
  ov_sed* s = v.sediment.ov_sediment.get();
  if (s == nullptr) return {};
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  if (s->ov_net_sed.size() > n && s->ov_qsvol.rows() > n && s->ov_qsvol.cols() >= 1 && v.clock.gridsize > 0.0) {
    for (std::size_t i = 1; i <= n; ++i)
      s->ov_net_sed[i] = s->ov_qsvol[i][0] * 1000.0 / (v.clock.gridsize * v.clock.gridsize);
  }
  return cells(s->ov_net_sed);
}

// Suspended sediment volume, m3: what all classes hold in suspension on the cell.
std::span<const double> susp_conc_map_values(const output_view& v, std::vector<double>&) {
  ov_sed* s = v.sediment.ov_sediment.get();
  if (s == nullptr) return {};
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  if (s->ov_conc.size() > n && s->ov_qsconc.rows() > n && s->ov_qsconc.cols() >= 1) {
    for (std::size_t i = 1; i <= n; ++i) s->ov_conc[i] = s->ov_qsconc[i][0];
  }
  return cells(s->ov_conc);
}

// The overland contaminant map (card ov_con_map): per cell the dissolved
// concentrations of the contaminants summed (g/m3); zeros in a run without
// contaminants.
std::span<const double> contam_conc_map_values(const output_view& v, std::vector<double>& scratch) {
  const int n = v.grid.num_cells > 0 ? v.grid.num_cells : 0;
  scratch.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int c = 1; c <= v.constituents.num_constituents && c <= v.constituents.constituent_type.size; ++c) {
    if (v.constituents.constituent_type[c] != 1 || v.constituents.ov_conc.row_length(c) <= n) continue;
    const double* row = v.constituents.ov_conc.row(c);
    for (int i = 1; i <= n; ++i) scratch[static_cast<std::size_t>(i)] += row[i];
  }
  return scratch;
}

std::span<const double> gw_recharge_cum_map_values(const output_view& v, std::vector<double>&) {
  return cells(v.soil.cum_gw_recharge);
}

// The recharge since the last map time, per cell; this map time becomes the
// last (cum_gw_recharge_prev), the values staying in `scratch`.
std::span<const double> gw_recharge_inc_map_values(const output_view& v, std::vector<double>& scratch) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  scratch.assign(n + 1, 0.0);
  if (v.soil.cum_gw_recharge.size() <= n) return scratch;
  const bool has_prev = v.groundwater.cum_gw_recharge_prev.size() > n;
  for (std::size_t i = 1; i <= n; ++i)
    scratch[i] = v.soil.cum_gw_recharge[i] - (has_prev ? v.groundwater.cum_gw_recharge_prev[i] : 0.0);
  if (has_prev)
    for (std::size_t i = 1; i <= n; ++i) v.cum_gw_recharge_prev[i] = v.soil.cum_gw_recharge[i];
  return scratch;
}

std::span<const double> swe_map_values(const output_view& v, std::vector<double>&) { return cells(v.soil.snow_swe); }
