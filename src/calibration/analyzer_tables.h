// The per-constituent channel tables a 1DS analyzer may watch: each row is
// one constituent's flat array over the channel elements (node j of link i
// at element j + i S).
#pragma once

#include <cstddef>
#include <string_view>

struct analyzer_view;
struct constituents_record;

struct constituent_row {
  const double* values = nullptr;
  std::size_t count = 0;  // elements of the row
};

// Constituents the channel tables hold rows for (0 when the run routes no
// constituent through its channels).
int channel_constituent_count(const constituents_record& constituents);

// Row c (1..count) of the table whose keyword begins the word `keyword`:
// "conc" chan_conc (g/m3), "mass" chan_node_mass (g), "pointconc" the
// point-source file's chan_point_conc, "qlatmass" chan_qlat_mass, "gwmass"
// chan_gw_mass, "voksource" chan_vok_source (pending masses, g). False when
// no keyword matches ("qlatconc" included: no such table is kept) or the
// table has no such row (a run without a point-source file, say).
bool channel_constituent_row(const analyzer_view& v, std::string_view keyword, int c, constituent_row& row);
