// The map step of the time loop: at every map time each requested quantity
// is written as a numbered ASCII grid file in its folder (separate-grid
// mode) or as one block of its data set, then the contaminant maps.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>
#include <vector>

#include "output/dataset_format.h"
#include "output/grid_writers.h"
#include "output/map_datasets.h"
#include "output/map_writer.h"
#include "output/nutrient_outputs.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "base/error_record.h"
#include "base/run_record.h"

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

// Sediment flux: 1,000,000 x the sum over the classes of the cell's maximum flux.
void prepare_sed_flux(const output_view& v) {
  ov_sed* s = v.sediment.ov_sediment.get();
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  const std::size_t classes = static_cast<std::size_t>(v.sediment.sed_options.num_sed_classes);
  if (s == nullptr || s->ov_qsmax_total.size() <= n || s->ov_qsmax.rows() <= n || s->ov_qsmax.cols() <= classes)
    return;
  for (std::size_t i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (std::size_t k = 1; k <= classes; ++k) sum += s->ov_qsmax[i][k];
    s->ov_qsmax_total[i] = 1.0e6 * sum;
  }
}

// Net sediment depth, mm: the cell's all-class net deposit (m3) x 1000 / grid size^2.
void prepare_sed_volume(const output_view& v) {
  ov_sed* s = v.sediment.ov_sediment.get();
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  if (s == nullptr || s->ov_net_sed.size() <= n || s->ov_qsvol.rows() <= n || s->ov_qsvol.cols() < 1) return;
  if (!(v.clock.gridsize > 0.0)) return;
  for (std::size_t i = 1; i <= n; ++i)
    s->ov_net_sed[i] = s->ov_qsvol[i][0] * 1000.0 / (v.clock.gridsize * v.clock.gridsize);
}

// Suspended sediment volume, m3: what all classes hold in suspension on the cell.
void prepare_susp_conc(const output_view& v) {
  ov_sed* s = v.sediment.ov_sediment.get();
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  if (s == nullptr || s->ov_conc.size() <= n || s->ov_qsconc.rows() <= n || s->ov_qsconc.cols() < 1) return;
  for (std::size_t i = 1; i <= n; ++i) s->ov_conc[i] = s->ov_qsconc[i][0];
}

// The recharge since the last map time, per cell, into `out`.
void recharge_increment(const output_view& v, std::vector<double>& out) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  out.assign(n + 1, 0.0);
  if (v.soil.cum_gw_recharge.size() <= n) return;
  const bool has_prev = v.groundwater.cum_gw_recharge_prev.size() > n;
  for (std::size_t i = 1; i <= n; ++i)
    out[i] = v.soil.cum_gw_recharge[i] - (has_prev ? v.groundwater.cum_gw_recharge_prev[i] : 0.0);
}

void keep_recharge(const output_view& v) {
  const std::size_t n = static_cast<std::size_t>(v.grid.num_cells);
  if (v.soil.cum_gw_recharge.size() <= n || v.groundwater.cum_gw_recharge_prev.size() <= n) return;
  for (std::size_t i = 1; i <= n; ++i) v.groundwater.cum_gw_recharge_prev[i] = v.soil.cum_gw_recharge[i];
}

// Prepares a quantity's values and returns them (cells 1..N); `scratch`
// holds values that no member keeps.
std::span<const double> map_values(const output_view& v, map_quantity q, std::vector<double>& scratch) {
  ov_sed* sed = v.sediment.ov_sediment.get();
  switch (q) {
    case map_q_depth:
      v.output.lake_depths(v.output.map_depth);
      return cells(v.output.map_depth);
    case map_q_swe:
      return cells(v.soil.snow_swe);
    case map_q_discharge:
      prepare_discharge(v);
      return cells(v.output.map_discharge);
    case map_q_rain:
      return cells(v.rainfall.rain_rate);
    case map_q_inf_depth:
      return cells(v.soil.inf_depth_acc);
    case map_q_inf_rate:
      return cells(v.soil.inf_rate);
    case map_q_surf_moist:
      return cells(v.soil.surf_theta);
    case map_q_gw_head:
      return cells(v.groundwater.elevgw);
    case map_q_gw_recharge_cum:
      return cells(v.soil.cum_gw_recharge);
    case map_q_gw_recharge_inc:
      recharge_increment(v, scratch);
      return scratch;
    case map_q_sed_flux:
      prepare_sed_flux(v);
      return sed ? cells(sed->ov_qsmax_total) : std::span<const double>{};
    case map_q_sed_volume:
      prepare_sed_volume(v);
      return sed ? cells(sed->ov_net_sed) : std::span<const double>{};
    case map_q_susp_conc:
      prepare_susp_conc(v);
      return sed ? cells(sed->ov_conc) : std::span<const double>{};
    case map_q_contam_conc:
      contaminant_map_values(v, scratch);
      return scratch;
    default: return {};
  }
}

// One quantity of the separate-grid mode: its base name and open-failure message.
struct grid_output {
  map_quantity q;
  const char* base;  // null: the surface-moisture name, which follows the folder
  const char* failure;
};

const grid_output grid_outputs[] = {
    {map_q_depth, "depth", "Can't open depth map for writing: %s\n"},
    {map_q_swe, "swe", "Can't open snow water equivalent map for writing: %s\n"},
    {map_q_discharge, "discharge", "Can't open discharge map for writing: %s\n"},
    {map_q_rain, "rain", "Can't open rainfall map for writing: %s\n"},
    {map_q_inf_depth, "infdep", "Can't open Cum. infilt. depth map for writing: %s\n"},
    {map_q_inf_rate, "infrate", "Can't open infiltration rate map for writing: %s\n"},
    {map_q_surf_moist, nullptr, "Can't open surface moisture content map for writing: %s\n"},
    {map_q_sed_flux, "max_sed_flux", "Can't open sediment flux map for writing: %s\n"},
    {map_q_gw_head, "gw_head", "Can't open groundwater head map for writing: %s\n"},
    {map_q_gw_recharge_cum, "gwrechargecum", "Can't open cum gw recharge map for writing: %s\n"},
    {map_q_gw_recharge_inc, "gwrechargeinc", "Can't open incremental groundwater recharge map for writing: %s\n"},
    {map_q_sed_volume, "net_sed_volume", "Can't open net sediment volume map for writing: %s\n"},
};

// The data-set mode's order.
constexpr map_quantity dataset_outputs[] = {
    map_q_depth,     map_q_swe,       map_q_discharge,  map_q_gw_head,  map_q_rain,
    map_q_gw_recharge_cum, map_q_gw_recharge_inc, map_q_inf_depth, map_q_inf_rate, map_q_surf_moist,
    map_q_sed_flux,  map_q_sed_volume, map_q_susp_conc, map_q_contam_conc,
};
// Every quantity but the flood grid, which writes one map at the run's end.
static_assert(names_quantities_once(dataset_outputs, false) &&
                  std::size(dataset_outputs) + 1 == static_cast<std::size_t>(map_quantity_count),
              "every map quantity but the flood grid writes its data set at each map time");

// The base name of a quantity's grid files in `folder`.
const char* grid_base(const grid_output& g, std::string_view folder) {
  return g.base != nullptr ? g.base : (ends_in_separator(folder) ? "surf" : "smoist");
}

// False when a grid file could not be opened (reported, the run stops).
bool write_grid_files(const output_view& v) {
  ++v.output.map_step_counter;
  std::vector<double> scratch;
  for (const grid_output& g : grid_outputs) {
    if (!map_requested(v, g.q)) continue;
    const std::string& folder = map_card_value(v, g.q);
    const char* base = grid_base(g, folder);
    const std::span<const double> values = map_values(v, g.q, scratch);
    const std::string name = map_grid_file_name(folder, base, v.output.map_step_counter, ".asc");
    std::printf("opening file %s\n", name.c_str());
    file_handle file;
    if (!open_grid_file(file, name, g.failure)) return false;
    write_ascii_grid(file, run_grid_geometry(v.grid), values, v.clock.gridsize);
    close_file_handle(file);
    if (g.q == map_q_gw_recharge_inc) keep_recharge(v);
  }
  return true;
}

void write_dataset_steps(const output_view& v) {
  const double minutes = map_time_minutes(v);
  const bool binary = v.output.binary_maps != 0;
  std::vector<double> scratch;
  for (map_quantity q : dataset_outputs) {
    if (!map_requested(v, q)) continue;
    const std::span<const double> values = map_values(v, q, scratch);
    write_map_dataset_step(map_dataset_file(v, q), minutes, run_grid_geometry(v.grid), values, binary);
    if (q == map_q_gw_recharge_inc) keep_recharge(v);
  }
}

}  // namespace

std::string grid_map_files(std::string_view folder, map_quantity q) {
  for (const grid_output& g : grid_outputs) {
    if (g.q != q) continue;
    std::string name = map_grid_file_name(folder, grid_base(g, folder), 0, ".asc");
    return name.replace(name.size() - 8, 4, "NNNN");  // ".0000.asc"
  }
  return {};
}

void check_grid_map_folders(const output_view& v) {
  if (!v.output.grid_maps) return;
  for (const grid_output& g : grid_outputs) {
    if (!map_requested(v, g.q)) continue;
    const std::string& folder = map_card_value(v, g.q);
    if (!check_written_folder("map", folder, "card " + map_card_name(g.q) + " " + folder)) return;
  }
}

bool is_map_time(const output_view& v) {
  const int every = v.clock.map_steps >= 1 ? v.clock.map_steps : 1;
  return (v.clock.step_counter - 1) % every == 0;
}

void write_maps(const output_view& v) {
  if (!is_map_time(v) || run_record.partition_rank != 0) return;
  if (v.output.grid_maps) {
    if (!write_grid_files(v)) return;
  } else if (v.output.dataset_maps) {
    write_dataset_steps(v);
  }
  const double minutes = map_time_minutes(v);
  for (std::size_t c = 1; c < v.output.contam_map_writers.size(); ++c) {
    write_map_step(v.output.contam_map_writers[c][1], minutes);
    if (error_record.stop) return;
    write_map_step(v.output.contam_map_writers[c][2], minutes);
    if (error_record.stop) return;
  }
  write_nutrient_output(v);
}
