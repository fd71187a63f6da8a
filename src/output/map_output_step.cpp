// The map step of the time loop: at every map time each requested quantity
// is written as a numbered ASCII grid file in its folder (separate-grid
// mode) or as one block of its data set, then the contaminant maps.
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "channel/chan_lakes.h"
#include "output/dataset_format.h"
#include "output/grid_writers.h"
#include "output/map_datasets.h"
#include "output/map_writer.h"
#include "output/nutrient_outputs.h"
#include "output/output_steps.h"
#include "run/channel_view_of.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/run_record.h"

namespace {

std::span<const double> cells(const array1d<double>& a) { return {a.data(), a.size()}; }

// Per cell n = 1..N: the water leaving the cell, m3/s: the discharges out
// across its four faces (a face discharge is positive to the right and
// downward, and already a whole-face discharge) and, at the outlet cell of a
// run without channels, the outlet discharge.
void prepare_discharge(model_state& ms) {
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  const auto holds = [n](const auto& a) { return a && a.size() > n; };
  if (!holds(ms.map_discharge) || !holds(ms.ov_qx) || !holds(ms.ov_qy) || !holds(ms.leftcon) || !holds(ms.abovecon))
    return;
  const auto out = [](double q) { return q > 0.0 ? q : 0.0; };
  for (std::size_t i = 1; i <= n; ++i) {
    const std::size_t left = static_cast<std::size_t>(ms.leftcon[i]);
    const std::size_t above = static_cast<std::size_t>(ms.abovecon[i]);
    double q = out(ms.ov_qx[i]) + out(ms.ov_qy[i]);
    if (left >= 1 && left <= n) q += out(-ms.ov_qx[left]);
    if (above >= 1 && above <= n) q += out(-ms.ov_qy[above]);
    ms.map_discharge[i] = q;
  }
  const std::size_t o = static_cast<std::size_t>(ms.outlet_cell);
  if (!ms.chan_explicit && o >= 1 && o <= n) ms.map_discharge[o] += out(ms.outlet_discharge);
}

// Sediment flux: 1,000,000 x the sum over the classes of the cell's maximum flux.
void prepare_sed_flux(model_state& ms) {
  ov_sed* s = ms.ov_sediment.get();
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  const std::size_t classes = static_cast<std::size_t>(ms.sed_options.num_sed_classes);
  if (s == nullptr || s->ov_qsmax_total.size() <= n || s->ov_qsmax.rows() <= n || s->ov_qsmax.cols() <= classes)
    return;
  for (std::size_t i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (std::size_t k = 1; k <= classes; ++k) sum += s->ov_qsmax[i][k];
    s->ov_qsmax_total[i] = 1.0e6 * sum;
  }
}

// Net sediment volume: the cell's all-class volume x 1000 / grid size^2.
void prepare_sed_volume(model_state& ms) {
  ov_sed* s = ms.ov_sediment.get();
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  if (s == nullptr || s->ov_net_sed.size() <= n || s->ov_qsvol.rows() <= n || s->ov_qsvol.cols() < 1) return;
  if (!(ms.gridsize > 0.0)) return;
  for (std::size_t i = 1; i <= n; ++i) s->ov_net_sed[i] = s->ov_qsvol[i][0] * 1000.0 / (ms.gridsize * ms.gridsize);
}

// Suspended sediment concentration: the cell's all-class concentration.
void prepare_susp_conc(model_state& ms) {
  ov_sed* s = ms.ov_sediment.get();
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  if (s == nullptr || s->ov_conc.size() <= n || s->ov_qsconc.rows() <= n || s->ov_qsconc.cols() < 1) return;
  for (std::size_t i = 1; i <= n; ++i) s->ov_conc[i] = s->ov_qsconc[i][0];
}

// The recharge since the last map time, per cell, into `out`.
void recharge_increment(const model_state& ms, std::vector<double>& out) {
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  out.assign(n + 1, 0.0);
  if (ms.cum_gw_recharge.size() <= n) return;
  const bool has_prev = ms.cum_gw_recharge_prev.size() > n;
  for (std::size_t i = 1; i <= n; ++i) out[i] = ms.cum_gw_recharge[i] - (has_prev ? ms.cum_gw_recharge_prev[i] : 0.0);
}

void keep_recharge(model_state& ms) {
  const std::size_t n = static_cast<std::size_t>(ms.num_cells);
  if (ms.cum_gw_recharge.size() <= n || ms.cum_gw_recharge_prev.size() <= n) return;
  for (std::size_t i = 1; i <= n; ++i) ms.cum_gw_recharge_prev[i] = ms.cum_gw_recharge[i];
}

// Prepares a quantity's values and returns them (cells 1..N); `scratch`
// holds values that no member keeps.
std::span<const double> map_values(model_state& ms, map_quantity q, std::vector<double>& scratch) {
  ov_sed* sed = ms.ov_sediment.get();
  switch (q) {
    case map_q_depth:
      lake_depth_for_output(view_of_channel(ms), ms.chan_lakes_on != 0, ms.map_depth);
      return cells(ms.map_depth);
    case map_q_swe: return cells(ms.snow_swe);
    case map_q_discharge: prepare_discharge(ms); return cells(ms.map_discharge);
    case map_q_rain: return cells(ms.rain_rate);
    case map_q_inf_depth: return cells(ms.inf_depth_acc);
    case map_q_inf_rate: return cells(ms.inf_rate);
    case map_q_surf_moist: return cells(ms.surf_theta);
    case map_q_gw_head: return cells(ms.elevgw);
    case map_q_gw_recharge_cum: return cells(ms.cum_gw_recharge);
    case map_q_gw_recharge_inc: recharge_increment(ms, scratch); return scratch;
    case map_q_sed_flux: prepare_sed_flux(ms); return sed ? cells(sed->ov_qsmax_total) : std::span<const double>{};
    case map_q_sed_volume: prepare_sed_volume(ms); return sed ? cells(sed->ov_net_sed) : std::span<const double>{};
    case map_q_susp_conc: prepare_susp_conc(ms); return sed ? cells(sed->ov_conc) : std::span<const double>{};
    case map_q_contam_conc: contaminant_map_values(ms, scratch); return scratch;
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

// False when a grid file could not be opened (reported, the run stops).
bool write_grid_files(model_state& ms) {
  ++ms.map_step_counter;
  std::vector<double> scratch;
  for (const grid_output& g : grid_outputs) {
    if (!map_requested(ms, g.q)) continue;
    const std::string& folder = map_card_value(ms, g.q);
    const char* base = g.base != nullptr ? g.base : (ends_in_separator(folder) ? "surf" : "smoist");
    const std::span<const double> values = map_values(ms, g.q, scratch);
    const std::string name = map_grid_file_name(folder, base, ms.map_step_counter, ".asc");
    std::printf("opening file %s\n", name.c_str());
    file_handle file;
    if (!open_grid_file(file, name, g.failure)) return false;
    write_ascii_grid(file, run_grid_geometry(ms), values, ms.gridsize);
    close_file_handle(file);
    if (g.q == map_q_gw_recharge_inc) keep_recharge(ms);
  }
  return true;
}

void write_dataset_steps(model_state& ms) {
  const double minutes = map_time_minutes(ms);
  const bool binary = ms.binary_maps != 0;
  std::vector<double> scratch;
  for (map_quantity q : dataset_outputs) {
    if (!map_requested(ms, q)) continue;
    const std::span<const double> values = map_values(ms, q, scratch);
    write_map_dataset_step(map_dataset_file(ms, q), minutes, run_grid_geometry(ms), values, binary);
    if (q == map_q_gw_recharge_inc) keep_recharge(ms);
  }
}

}  // namespace

void check_grid_map_folders(model_state& ms) {
  if (!ms.grid_maps) return;
  for (const grid_output& g : grid_outputs) {
    if (!map_requested(ms, g.q)) continue;
    if (!check_map_folder(map_card_value(ms, g.q), "card " + map_card_name(g.q))) return;
  }
}

bool is_map_time(const model_state& ms) {
  const int every = ms.map_steps >= 1 ? ms.map_steps : 1;
  return (ms.step_counter - 1) % every == 0;
}

void write_maps(model_state& ms) {
  if (!is_map_time(ms) || run_record.partition_rank != 0) return;
  if (ms.grid_maps) {
    if (!write_grid_files(ms)) return;
  } else if (ms.dataset_maps) {
    write_dataset_steps(ms);
  }
  const double minutes = map_time_minutes(ms);
  for (std::size_t c = 1; c < ms.contam_map_writers.size(); ++c) {
    write_map_step(ms.contam_map_writers[c][1], minutes);
    if (error_record.stop) return;
    write_map_step(ms.contam_map_writers[c][2], minutes);
    if (error_record.stop) return;
  }
  write_nutrient_output(ms);
}
