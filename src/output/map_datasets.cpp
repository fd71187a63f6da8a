#include "output/map_datasets.h"

#include <cstdio>

#include "input/card_catalogue.h"
#include "output/dataset_format.h"
#include "output/grid_writers.h"
#include "output/map_writer.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "output/summary_view.h"
#include "base/error_record.h"

namespace {

using P = project_cards;

// One map quantity: its data-set name, its card and the flag of that card.
struct quantity_row {
  const char* dataset_name;
  std::string P::*card;
  int P::*given;
};

// Indexed by map_quantity.
const quantity_row quantity_rows[map_quantity_count] = {
    {"depth", &P::depth, &P::depth_on},
    {"discharge", &P::discharge, &P::discharge_on},
    {"rain", &P::dis_rain, &P::dis_rain_on},
    {"infiltrated_depth", &P::inf_depth, &P::inf_depth_on},
    {"infiltration_rate", &P::rate_of_infil, &P::rate_of_infil_on},
    {"surface_moisture", &P::surf_moist, &P::surf_moist_on},
    {"groundwater_head", &P::gw_output, &P::gw_output_on},
    {"sediment_flux", &P::max_sed_flux, &P::max_sed_flux_on},
    {"net_sediment_depth_mm", &P::net_sed_volume, &P::net_sed_volume_on},
    {"suspended_sediment_volume_m3", &P::vol_sed_susp, &P::vol_sed_susp_on},
    {"contaminant_conc", &P::ov_con_map, &P::ov_con_map_on},
    {"flood_grid", &P::flood_grid, &P::flood_grid_on},
    {"gw_recharge_cum", &P::gw_recharge_cum, &P::gw_recharge_cum_on},
    {"gw_recharge_inc", &P::gw_recharge_inc, &P::gw_recharge_inc_on},
    {"snow_water_equivalent", &P::snow_swe_file, &P::snow_swe_file_on},
};

constexpr int first_object_id = 1010;

// The order in which set-up opens the data sets.
constexpr map_quantity setup_order[] = {
    map_q_depth,     map_q_discharge,  map_q_rain,      map_q_gw_recharge_cum, map_q_gw_recharge_inc,
    map_q_inf_depth, map_q_inf_rate,   map_q_surf_moist, map_q_gw_head,        map_q_sed_flux,
    map_q_sed_volume, map_q_susp_conc, map_q_contam_conc, map_q_flood_grid,    map_q_swe,
};
static_assert(names_quantities_once(setup_order, true), "set-up opens every map quantity's data set once");

// The order of the end records: the order of the map output cards.
constexpr map_quantity end_order[] = {
    map_q_depth,   map_q_swe,        map_q_discharge, map_q_gw_head,    map_q_rain,
    map_q_gw_recharge_cum, map_q_gw_recharge_inc, map_q_inf_depth, map_q_inf_rate, map_q_surf_moist,
    map_q_sed_volume, map_q_sed_flux, map_q_susp_conc, map_q_contam_conc,
    map_q_flood_grid,  // already ended and closed by its final step, unless that was skipped
};
static_assert(names_quantities_once(end_order, true), "the run's end closes every map quantity's data set once");

// The flood grid of a separate-grid run: one ASCII grid in the card's file.
void write_flood_grid_file(const output_view& v) {
  const std::string& name = map_card_value(v, map_q_flood_grid);
  file_handle file;
  if (!open_grid_file(file, name, "Can't open flood grid map for writing: %s\n")) return;
  write_ascii_grid(file, run_grid_geometry(v.grid),
                   std::span<const double>(v.overland.max_depth.data(), v.overland.max_depth.size()), v.clock.gridsize);
  close_file_handle(file);
}

}  // namespace

double map_time_minutes(const output_view& v) { return v.clock.step_counter * v.clock.time_step / 60.0; }

int map_object_id(map_quantity q) { return first_object_id + static_cast<int>(q); }

const char* map_dataset_name(map_quantity q) { return quantity_rows[q].dataset_name; }

template <class View>
bool map_requested(const View& v, map_quantity q) {
  const project_cards& p = v.project;
  if (p.*quantity_rows[q].given == 0) return false;
  switch (q) {
    case map_q_inf_rate:
      return v.soil.rate_of_infil != 0;
    case map_q_gw_head:
      return v.groundwater.water_table != 0 && v.groundwater.gw_simulation != 0;
    case map_q_sed_flux:
    case map_q_sed_volume:
    case map_q_susp_conc:
      return v.sediment.sed_options.erosion_on != 0;
    case map_q_contam_conc:
      return v.constituents.ov_con_trans != 0;
    default: return true;
  }
}
template bool map_requested(const output_view&, map_quantity);
template bool map_requested(const summary_view&, map_quantity);

template <class View>
const std::string& map_card_value(const View& v, map_quantity q) {
  return v.project.*quantity_rows[q].card;
}
template const std::string& map_card_value(const output_view&, map_quantity);
template const std::string& map_card_value(const summary_view&, map_quantity);

std::string map_card_name(map_quantity q) { return file_card_name(quantity_rows[q].card); }

file_handle& map_dataset_file(const output_view& v, map_quantity q) {
  return v.files.dataset_files[static_cast<std::size_t>(q)];
}

bool start_map_dataset(int object_id, std::string_view file_name, std::string_view dataset_name, file_handle& file,
                       const output_view& v) {
  const bool binary = v.output.binary_maps != 0;
  if (!binary && v.output.grid_maps != 0) return false;
  if (!open_file_handle(file, file_name, binary ? "wb" : "w")) {
    error_record.set(err_output_file_open, {}, file_name);
    error_record.stop = 1;
    return false;
  }
  if (binary)
    write_binary_dataset_header(file, object_id, dataset_name, v.grid.rows, v.grid.cols);
  else
    write_ascii_dataset_header(file, object_id, dataset_name, v.grid.rows, v.grid.cols);
  return true;
}

void setup_map_output(map_quantity q, const output_view& v) {
  start_map_dataset(map_object_id(q), map_card_value(v, q), map_dataset_name(q), map_dataset_file(v, q), v);
}

void setup_map_outputs(const output_view& v) {
  for (map_quantity q : setup_order)
    if (map_requested(v, q)) setup_map_output(q, v);
}

void contaminant_map_values(const output_view& v, std::vector<double>& out) {
  const int n = v.grid.num_cells > 0 ? v.grid.num_cells : 0;
  out.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int c = 1; c <= v.constituents.num_constituents && c <= v.constituents.constituent_type.size; ++c) {
    if (v.constituents.constituent_type[c] != 1 || v.constituents.ov_conc.row_length(c) <= n) continue;
    const double* row = v.constituents.ov_conc.row(c);
    for (int i = 1; i <= n; ++i) out[static_cast<std::size_t>(i)] += row[i];
  }
}

void write_flood_grid_final(const output_view& v) {
  if (!v.project.flood_grid_on) return;
  file_handle& file = map_dataset_file(v, map_q_flood_grid);
  if (!file.is_open()) {
    if (v.output.grid_maps) write_flood_grid_file(v);
    return;
  }
  const bool binary = v.output.binary_maps != 0;
  write_map_dataset_step(file, map_time_minutes(v), run_grid_geometry(v.grid),
                         std::span<const double>(v.overland.max_depth.data(), v.overland.max_depth.size()), binary);
  write_map_dataset_end(file, binary);
  close_file_handle(file);
}

void end_map_datasets(const output_view& v) {
  const bool binary = v.output.binary_maps != 0;
  for (map_quantity q : end_order) {
    file_handle& file = map_dataset_file(v, q);
    if (!file.is_open()) continue;
    write_map_dataset_end(file, binary);
    close_file_handle(file);
  }
}
