// The gridded map quantities of a run, one row each. A row holds all that the
// outputs do with its quantity: its card, the data set it writes, the words of
// the summary's file list, its separate grid files, its place in each order
// the outputs walk, and the function that gives its values. Everything kept by
// quantity is derived from the rows: the count (which sizes the data-set files
// of run_files), the set-up, write, grid and end orders, the summary's list.
// A new quantity is an enum value, a row and its values function (declared
// here, defined in map_values.cpp); its card is a row of the card table.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

#include "base/alloc.h"
#include "base/cards.h"

struct output_view;

// The map quantities, numbered as their data sets are (object id 1010 + the
// quantity) and listed in the summary in this order.
enum map_quantity : int {
  map_q_depth = 0,
  map_q_discharge,
  map_q_rain,
  map_q_inf_depth,
  map_q_inf_rate,
  map_q_surf_moist,
  map_q_gw_head,
  map_q_sed_flux,
  map_q_sed_volume,
  map_q_susp_conc,
  map_q_contam_conc,
  map_q_flood_grid,
  map_q_gw_recharge_cum,
  map_q_gw_recharge_inc,
  map_q_swe,
  map_q_end  // one past the last; must equal the rows' count
};

// What a quantity's maps need besides their card: a run without it writes none.
enum class map_needs { card_only, infiltration_rate, groundwater, erosion, contaminants };

// Gives a quantity's values at a map time, per cell 1..N (entry 0 unused),
// preparing the members that keep them; `scratch` holds values no member keeps.
using map_values_fn = std::span<const double> (*)(const output_view& v, std::vector<double>& scratch);

// Writes the depth of every pond (overland lake) cell, its pond's level
// above the cell's ground, into depths [0..N] (sized when short): over the
// value there, or only where deeper with keep_deepest.
void add_pond_depths(const output_view& v, array1d<double>& depths, bool keep_deepest);

// The values of each quantity (map_values.cpp).
std::span<const double> depth_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> discharge_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> rain_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> inf_depth_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> inf_rate_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> surf_moist_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> gw_head_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> sed_flux_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> sed_volume_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> susp_conc_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> contam_conc_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> gw_recharge_cum_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> gw_recharge_inc_map_values(const output_view& v, std::vector<double>& scratch);
std::span<const double> swe_map_values(const output_view& v, std::vector<double>& scratch);

// A place of a quantity that is not in an order.
inline constexpr int no_place = -1;

// The places of a quantity in the orders the outputs walk, each from 0.
struct map_places {
  int setup;  // set-up opens the data sets
  int write;  // the data-set mode writes a block at each map time
  int grid;   // the separate-grid mode writes a file at each map time
  int end;    // the run's end writes the end records (the order of the map output cards)
};

struct map_quantity_row {
  map_quantity q;
  std::string project_cards::*card;  // the card: the data-set file, or the folder of the grid files
  int project_cards::*given;         // the card's flag
  map_needs needs;
  const char* dataset_name;  // the name in the data set's header
  const char* holds;         // what it holds, in the words of the summary's file list
  // The base name of its grid files; in a folder the card ends with a
  // separator, `folder_base` when given. Null when it writes no grid files.
  const char* grid_base;
  const char* folder_base;
  const char* grid_failure;  // the message when a grid file cannot be opened (a format of the name)
  map_places places;
  map_values_fn values;  // null: written at the run's end alone (the flood grid)
};

inline constexpr map_quantity_row map_quantity_rows[] = {
    {map_q_depth, &project_cards::depth, &project_cards::depth_on, map_needs::card_only, "depth",
     "overland flow depth", "depth", nullptr, "Can't open depth map for writing: %s\n", {0, 0, 0, 0},
     depth_map_values},
    {map_q_discharge, &project_cards::discharge, &project_cards::discharge_on, map_needs::card_only, "discharge",
     "overland discharge of each cell", "discharge", nullptr, "Can't open discharge map for writing: %s\n",
     {1, 2, 2, 2}, discharge_map_values},
    {map_q_rain, &project_cards::dis_rain, &project_cards::dis_rain_on, map_needs::card_only, "rain",
     "rainfall rate", "rain", nullptr, "Can't open rainfall map for writing: %s\n", {2, 4, 3, 4}, rain_map_values},
    {map_q_inf_depth, &project_cards::inf_depth, &project_cards::inf_depth_on, map_needs::card_only,
     "infiltrated_depth", "infiltrated depth", "infdep", nullptr,
     "Can't open Cum. infilt. depth map for writing: %s\n", {5, 7, 4, 7}, inf_depth_map_values},
    {map_q_inf_rate, &project_cards::rate_of_infil, &project_cards::rate_of_infil_on, map_needs::infiltration_rate,
     "infiltration_rate", "infiltration rate", "infrate", nullptr,
     "Can't open infiltration rate map for writing: %s\n", {6, 8, 5, 8}, inf_rate_map_values},
    {map_q_surf_moist, &project_cards::surf_moist, &project_cards::surf_moist_on, map_needs::card_only,
     "surface_moisture", "surface soil water content", "smoist", "surf",
     "Can't open surface moisture content map for writing: %s\n", {7, 9, 6, 9}, surf_moist_map_values},
    {map_q_gw_head, &project_cards::gw_output, &project_cards::gw_output_on, map_needs::groundwater,
     "groundwater_head", "water-table elevation", "gw_head", nullptr,
     "Can't open groundwater head map for writing: %s\n", {8, 3, 8, 3}, gw_head_map_values},
    {map_q_sed_flux, &project_cards::max_sed_flux, &project_cards::max_sed_flux_on, map_needs::erosion,
     "sediment_flux", "sediment flux of each cell", "max_sed_flux", nullptr,
     "Can't open sediment flux map for writing: %s\n", {9, 10, 7, 11}, sed_flux_map_values},
    {map_q_sed_volume, &project_cards::net_sed_volume, &project_cards::net_sed_volume_on, map_needs::erosion,
     "net_sediment_depth_mm", "net sediment deposition depth", "net_sed_volume", nullptr,
     "Can't open net sediment volume map for writing: %s\n", {10, 11, 11, 10}, sed_volume_map_values},
    {map_q_susp_conc, &project_cards::vol_sed_susp, &project_cards::vol_sed_susp_on, map_needs::erosion,
     "suspended_sediment_volume_m3", "suspended sediment volume", nullptr, nullptr, nullptr,
     {11, 12, no_place, 12}, susp_conc_map_values},
    // Written as a data set only; ALL_CONTAM_OUTPUT gives each contaminant's grids.
    {map_q_contam_conc, &project_cards::ov_con_map, &project_cards::ov_con_map_on, map_needs::contaminants,
     "contaminant_conc", "dissolved contaminant concentration", nullptr, nullptr, nullptr,
     {12, 13, no_place, 13}, contam_conc_map_values},
    // One map of the largest depths, at the run's end (write_flood_grid_final):
    // a data set, or in separate-grid mode one grid in the card's file.
    {map_q_flood_grid, &project_cards::flood_grid, &project_cards::flood_grid_on, map_needs::card_only,
     "flood_grid", "largest overland depth of each cell", nullptr, nullptr,
     "Can't open flood grid map for writing: %s\n", {13, no_place, no_place, 14}, nullptr},
    {map_q_gw_recharge_cum, &project_cards::gw_recharge_cum, &project_cards::gw_recharge_cum_on,
     map_needs::card_only, "gw_recharge_cum", "groundwater recharge since the start", "gwrechargecum", nullptr,
     "Can't open cum gw recharge map for writing: %s\n", {3, 5, 9, 5}, gw_recharge_cum_map_values},
    {map_q_gw_recharge_inc, &project_cards::gw_recharge_inc, &project_cards::gw_recharge_inc_on,
     map_needs::card_only, "gw_recharge_inc", "groundwater recharge since the last map", "gwrechargeinc", nullptr,
     "Can't open incremental groundwater recharge map for writing: %s\n", {4, 6, 10, 6},
     gw_recharge_inc_map_values},
    {map_q_swe, &project_cards::snow_swe_file, &project_cards::snow_swe_file_on, map_needs::card_only,
     "snow_water_equivalent", "snow water equivalent", "swe", nullptr,
     "Can't open snow water equivalent map for writing: %s\n", {14, 1, 1, 1}, swe_map_values},
};

inline constexpr int map_quantity_count = static_cast<int>(std::size(map_quantity_rows));

inline constexpr const map_quantity_row& map_row(map_quantity q) { return map_quantity_rows[q]; }

namespace map_table_detail {

template <int map_places::*Place>
constexpr std::size_t placed() {
  std::size_t n = 0;
  for (const map_quantity_row& r : map_quantity_rows) n += r.places.*Place != no_place ? 1 : 0;
  return n;
}

// True when the places given are 0 .. n-1, each once.
template <int map_places::*Place>
constexpr bool places_form_an_order() {
  constexpr std::size_t n = placed<Place>();
  std::array<int, n> seen{};
  for (const map_quantity_row& r : map_quantity_rows) {
    const int p = r.places.*Place;
    if (p == no_place) continue;
    if (p < 0 || static_cast<std::size_t>(p) >= n || seen[static_cast<std::size_t>(p)]++ != 0) return false;
  }
  return true;
}

constexpr bool rows_follow_the_enum() {
  for (int k = 0; k < map_quantity_count; ++k)
    if (map_quantity_rows[k].q != k) return false;
  return true;
}

// Every row has its words, a grid mode needs a base name. (That a row written
// at map times has its values function is a test's: a function's address is
// not a constant in every build, the sanitizers' among them.)
constexpr bool rows_are_whole() {
  for (const map_quantity_row& r : map_quantity_rows) {
    if (r.card == nullptr || r.given == nullptr || r.dataset_name == nullptr || r.holds == nullptr) return false;
    if (r.places.grid != no_place && (r.grid_base == nullptr || r.grid_failure == nullptr)) return false;
    if (r.places.setup == no_place || r.places.end == no_place) return false;
  }
  return true;
}

}  // namespace map_table_detail

// The quantities in the order of a place: map_order<&map_places::setup>().
template <int map_places::*Place>
constexpr std::array<map_quantity, map_table_detail::placed<Place>()> map_order() {
  std::array<map_quantity, map_table_detail::placed<Place>()> order{};
  for (const map_quantity_row& r : map_quantity_rows)
    if (r.places.*Place != no_place) order[static_cast<std::size_t>(r.places.*Place)] = r.q;
  return order;
}

static_assert(map_quantity_count == map_q_end, "one row per map quantity");
static_assert(map_table_detail::rows_follow_the_enum(), "the rows follow the enum: row k is quantity k");
static_assert(map_table_detail::rows_are_whole(),
              "each row has its card, data set and words; set-up and the end take every quantity; a quantity "
              "written as grids has their name and message");
static_assert(map_table_detail::places_form_an_order<&map_places::setup>() &&
                  map_table_detail::places_form_an_order<&map_places::write>() &&
                  map_table_detail::places_form_an_order<&map_places::grid>() &&
                  map_table_detail::places_form_an_order<&map_places::end>(),
              "the places of each order run from 0, each once");
