// The parts of the VOK nutrient module, one per domain of the model: the
// aquatic environment file, the overland cells, the channel links and nodes,
// the channel lakes and the soil layers. Every water part carries the nine
// aquatic species; the soil part carries the thirteen soil pools. The parts
// are empty until their allocation passes (vok_alloc.h) size them, once per
// run; links point at arrays owned elsewhere and are never freed here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/safe_array.h"
#include "base/vok_cards.h"

struct vok_soils;

inline constexpr int vok_species_count = 9;    // NO2 NO3 NH4 ON OP DP Alg CBOD DO
inline constexpr int vok_soil_pool_count = 13;  // the soil pools, in pool-list order
inline constexpr int aq_env_slots = 52;         // parameters of one aquatic environment id

// Aquatic species numbers k.
enum vok_species : int {
  vok_no2 = 0,
  vok_no3 = 1,
  vok_nh4 = 2,
  vok_on = 3,
  vok_op = 4,
  vok_dp = 5,
  vok_alg = 6,
  vok_cbod = 7,
  vok_do = 8,
};

// Soil pool numbers s.
enum vok_soil_pool_id : int {
  pool_org_active_c = 0,
  pool_org_stable_c = 1,
  pool_nh4 = 2,
  pool_no3 = 3,
  pool_org_active_n = 4,
  pool_org_fresh_n = 5,
  pool_org_stable_n = 6,
  pool_min_active_p = 7,
  pool_min_solution_p = 8,
  pool_min_stable_p = 9,
  pool_org_active_p = 10,
  pool_org_fresh_p = 11,
  pool_org_stable_p = 12,
};

// One species in one part: arrays over the part's elements, used from 1.
struct vok_constituent {
  safe_array<double> conc, mass, dmdt, fracdiss, fracbnd;
  safe_array_2d<double> kinetics;  // n rows of 7
  safe_array<double> Km, fsum, maxconc;
};

// The aquatic environment file (card aq_env) and its id maps.
struct aquatic_env {
  std::string file_name;
  std::string ov_map_name;
  std::string st_map_name;
  int NUM_IDS = 0;
  // Rows 0..NUM_IDS of 52 parameters, used from row 1, zero-filled.
  std::vector<std::array<double, aq_env_slots>> params;
  safe_array<int> cell_ids;     // the id of every cell, 1..N (overland map)
  safe_array<int> stream_ids;   // sized by the channel set-up; the stream map is not read
};

struct vok_overland {
  safe_array<double> water_temp;
  const array1d<double>* depth = nullptr;  // ov_depth, m
  safe_array<double> dissOrgC, dissOrgC_FOC, dispersion;
  std::array<vok_constituent, vok_species_count> species;
  safe_array<vok_constituent*> list;  // entries 0..8
  std::array<double, 12> sorption{};
  double dmdt_out = 0.0;
  double dmdt_in = 0.0;
  int cell_count = 0;
  double cell_area = 0.0;
  int first_vok_constituent = 0;
  vok_container* container = nullptr;
  double grid_size = 0.0;
  double ph = 0.0;
  double h_ion = 0.0;
  double ka = 0.0;
  safe_array<double> total_n, total_p, nh3;
  vok_soils* soil_part = nullptr;
  // The [constituent][cell] tables of the soil-to-water exchange and of the
  // mixing-layer mass (cell_soil_exchange_mass, cell_mixing_mass).
  safe_array_2d<double>* soil_exchange_rows = nullptr;
  safe_array_2d<double>* mixing_mass_rows = nullptr;
};

struct vok_streams {
  safe_array<double> water_temp;
  const array2d<double>* area = nullptr;          // [node][link], m2
  const array1d<double>* node_spacing = nullptr;  // per link, m
  const array2d<double>* yp = nullptr;
  const array2d<double>* bel = nullptr;
  safe_array<double> dissOrgC, dissOrgC_FOC, dispersion;
  std::array<vok_constituent, vok_species_count> species;
  safe_array<vok_constituent*> list;
  std::array<double, 12> sorption{};
  int node_stride = 0;  // S
  int link_count = 0;   // L
  int node_dim = 0;     // M
  const array1d<int>* ltype = nullptr;
  const array1d<int>* nx = nullptr;
  // chan_vok_source [constituent][flat node]: linked, filled by no routine.
  const array2d<double>* source = nullptr;
  int first_vok_constituent = 0;
  double ph = 0.0;
  double h_ion = 0.0;
  double ka = 0.0;
  vok_container* container = nullptr;
  // [node][link]: S rows of L columns.
  safe_array_2d<double> total_p, total_n, tkn, nh3;
};

struct vok_lakes {
  safe_array<double> water_temp;
  const array1d<double>* volume = nullptr;  // lake_volume, m3
  std::array<vok_constituent, vok_species_count> species;
  safe_array<vok_constituent*> list;
  std::array<double, 12> sorption{};
  int lake_count = 0;
  int first_vok_constituent = 0;
  // lake_vok_source [constituent][lake]: linked, filled by no routine.
  const array2d<double>* source = nullptr;
  double ph = 0.0;
  double h_ion = 0.0;
  double ka = 0.0;
  vok_container* container = nullptr;
  int link_count = 0;
  const array1d<int>* ltype = nullptr;
  const array1d<int>* lake2link = nullptr;
  safe_array<double> total_p, total_n, tkn, nh3;
};

// One soil pool: its amount per cell and layer (the first table, which the
// pool list points to) and two further tables.
struct vok_soil_pool {
  safe_array_2d<double> amount, table_2, table_3;
};

struct vok_soils {
  double* const* theta = nullptr;  // row table of THETA [cell][layer]
  std::array<safe_array_2d<double>, 5> layer_tables;
  safe_array_2d<double> carbon_table;
  std::array<vok_soil_pool, vok_soil_pool_count> pools;  // indexed by s
  safe_array_2d<int> carbon_flags, nitrogen_flags, phosphorus_flags;
  safe_array_2d<double> phosphorus_table;
  safe_array<double> totals;
  // Entry s + 1 holds the row table of pool s's amount table.
  safe_array<double**> pool_list;
  // Per cell: Km of the six sorbing species, then their Koc.
  std::vector<std::array<double, 12>> sorption_records;
  int cell_count = 0;
  int layer_count = 0;
  vok_container* container = nullptr;
};

// The sized parts of the nutrient module of one run.
struct vok_parts {
  aquatic_env aquatic;
  vok_overland overland;
  vok_streams streams;
  vok_lakes lakes;
  vok_soils soils;
  bool overland_sized = false, streams_sized = false, lakes_sized = false, soils_sized = false;
};
