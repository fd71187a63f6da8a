// The per-constituent channel tables a 1DS analyzer may watch: each row is
// one constituent's flat array over the channel elements (node j of link i
// at element j + i S).
#pragma once

#include <cstddef>
#include <string_view>

struct model_state;

struct constituent_row {
  const double* values = nullptr;
  std::size_t count = 0;  // elements of the row
};

// True when this build keeps the channel constituent tables.
bool channel_constituent_tables_built();

// Constituents the channel tables hold (0 when the run models none).
int channel_constituent_count(const model_state& ms);

// Row c (1..count) of the table whose keyword begins the word `keyword`:
// "conc" chan_conc, "mass" chan_node_mass, "pointconc" chan_point_conc,
// "qlatconc" conc_qlat, "qlatmass" chan_qlat_mass, "gwmass" chan_gw_mass,
// "voksource" chan_vok_source. False when no keyword matches or the table
// has no such row.
bool channel_constituent_row(model_state& ms, std::string_view keyword, int c, constituent_row& row);
