/*
 * Loads groundwater concentrations and the first layer of the soil pools from mapping tables. Both
 * go through read_rows, which points each table column at one constituent's row. Groundwater
 * values stay there, while soil values pass through land_mass and are then copied into the pools
 * and scaled; the sorption tables fill one record per cell. A failing read ends the assignment it
 * occurs in, and nothing is assigned unless the first nutrient constituent has an index of 1 or
 * more.
 */
#include <array>
#include <vector>

#include "input/mapping_tables.h"
#include "transport/constituents_setup_view.h"
#include "transport/transport_setup.h"
#include "transport/vok_assign.h"

namespace {

bool table_given(const constituents_setup_view& v, int checklist) {
  return v.project.mapping_table_on != 0 && v.input.mapping_table_presence[static_cast<std::size_t>(checklist)] != 0;
}

// Row c of a [constituent][cell] table as a table output; empty when the row is not there.
std::span<double> constituent_row(safe_array_2d<double>& table, int c) {
  double* row = table.row(c);
  return row == nullptr ? std::span<double>{} : std::span<double>(row, static_cast<std::size_t>(table.row_length(c)));
}

// Reads one table whose columns land in the rows first + offsets[col] of a
// [constituent][cell] table (a negative offset skips its column).
bool read_rows(const constituents_setup_view& v, int card, safe_array_2d<double>& table, int first,
               std::span<const int> offsets) {
  table_outputs outputs{};
  // With first = 3, the offsets 0, 1, 2, 3 send the columns to rows 3 to 6. A skipped column keeps
  // its default output.
  for (std::size_t col = 0; col < offsets.size() && col < outputs.size(); ++col)
    if (offsets[col] >= 0) outputs[col] = constituent_row(table, first + offsets[col]);
  return read_mapping_table(tables_of(v), v.project.mapping_table, card, outputs);
}

// Reads a table of six per-cell values into the per-cell sorption records,
// from slot `base` on.
bool read_sorption(const constituents_setup_view& v, int card, vok_soils& soils, int base) {
  const int n = v.grid.num_cells;
  std::array<std::vector<double>, 6> values;
  table_outputs outputs{};
  // Each column gets its own buffer, with element 0 unused, so a failed read returns before any
  // record has changed.
  for (std::size_t k = 0; k < values.size(); ++k) {
    values[k].assign(static_cast<std::size_t>(n) + 1, 0.0);
    outputs[k] = values[k];
  }
  if (!read_mapping_table(tables_of(v), v.project.mapping_table, card, outputs)) return false;
  // The list only grows and new records start at zero, so a later call with base 6 keeps the slots
  // 0 to 5 written by an earlier one.
  if (soils.sorption_records.size() < static_cast<std::size_t>(n) + 1)
    soils.sorption_records.resize(static_cast<std::size_t>(n) + 1, std::array<double, 12>{});
  for (int j = 1; j <= n; ++j)
    for (std::size_t k = 0; k < values.size(); ++k)
      soils.sorption_records[static_cast<std::size_t>(j)][static_cast<std::size_t>(base) + k] =
          values[k][static_cast<std::size_t>(j)];
  return true;
}

}  // namespace

void copy_soil_pool_param(std::span<const double> values, safe_array_2d<double>& pool, int cells) {
  // Ends at the shorter of the two ranges, so an empty row changes nothing.
  for (int j = 1; j <= cells && static_cast<std::size_t>(j) < values.size(); ++j) pool.at(j, 1) = values[static_cast<std::size_t>(j)];
}

void assign_vok_gw_params(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  const int first = con.first_vok_constituent;
  if (first < 1) return;
  const int gw_n[] = {0, 1, 2, 3};
  const int gw_p[] = {4, 5, 6, -1};
  const int gw_oth[] = {8, 9};
  if (table_given(v, checklist_vok_gw_n) && !read_rows(v, mapping_card_vok_gw_n, con.gw_conc, first, gw_n)) return;
  if (table_given(v, checklist_vok_gw_p) && !read_rows(v, mapping_card_vok_gw_p, con.gw_conc, first, gw_p)) return;
  if (table_given(v, checklist_vok_gw_oth)) read_rows(v, mapping_card_vok_gw_oth, con.gw_conc, first, gw_oth);
}

void assign_vok_soil_params(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  vok_soils& soils = con.vok_state.soils;
  const int first = con.first_vok_constituent;
  // Layer 1 of the pools is written below, so their tables must have been sized by now.
  if (first < 1 || !con.vok_state.soils_sized) return;
  struct soil_table {
    int card, checklist, given;
    std::array<int, 6> pools;
  };
  // The column order of each card, given as pool indices; -1 pads the shorter rows and is skipped
  // both in read_rows and in the copy loop.
  const soil_table tables[] = {
      {mapping_card_vok_soil_n, checklist_vok_soil_n, v.project.soils_vok_n,
       {pool_nh4, pool_no3, pool_org_active_n, pool_org_fresh_n, pool_org_stable_n, -1}},
      {mapping_card_vok_soil_p, checklist_vok_soil_p, v.project.soils_vok_p,
       {pool_min_active_p, pool_min_solution_p, pool_min_stable_p, pool_org_active_p, pool_org_fresh_p,
        pool_org_stable_p}},
      {mapping_card_vok_soil_c, checklist_vok_soil_c, v.project.soils_vok_c,
       {pool_org_active_c, pool_org_stable_c, -1, -1, -1, -1}},
  };
  for (const soil_table& t : tables) {
    if (!t.given || !table_given(v, t.checklist)) continue;
    // A failure here also skips the scaling below, which runs once after the tables. A table value
    // of 0.002 ends as 2 in the pool, while its land_mass entry stays 0.002.
    if (!read_rows(v, t.card, con.land_mass, first, t.pools)) return;
    // The index s serves twice, as the offset of the land_mass row and as the position in pools,
    // so the two orders must stay in step.
    for (int s : t.pools)
      if (s >= 0)
        copy_soil_pool_param(constituent_row(con.land_mass, first + s), soils.pools[static_cast<std::size_t>(s)].amount,
                             soils.cell_count);
  }
  // Layer 1 of every pool is scaled by 1000, whether or not a table set it.
  for (vok_soil_pool& p : soils.pools)
    for (int j = 1; j <= soils.cell_count; ++j) p.amount.at(j, 1) *= 1000.0;
  // The first table fills slots 0 to 5 of each record and the second slots 6 to 11.
  if (table_given(v, checklist_vok_soil_km) && !read_sorption(v, mapping_card_vok_soil_km, soils, 0)) return;
  if (table_given(v, checklist_vok_soil_koc)) read_sorption(v, mapping_card_vok_soil_koc, soils, 6);
}
