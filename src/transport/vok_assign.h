// Initial values and parameters of the nutrient module from the input slots
// of the nutrient cards, the VOK tables of the mapping table files and
// raster or stream maps. Failures store codes 119 and 80 (overland), 120 and
// 80 (stream) or are reported by the map and table readers.
#pragma once

#include <span>
#include <string>

#include "base/alloc.h"
#include "transport/vok_parts.h"

struct constituents_setup_view;

// The elements 0..size of a part's array, for the table and map readers.
inline std::span<double> vok_span(safe_array<double>& a) {
  return a.data == nullptr ? std::span<double>{} : std::span<double>(a.data, static_cast<std::size_t>(a.size) + 1);
}

// The overland slots: tables, then the nine species, then the dissolved
// organic carbon, its fraction and the dispersion. The first error ends it.
void assign_vok_grid_params(vok_overland& o, const vok_container& c, const constituents_setup_view& v);

// One stream slot over the nodes 1..nx of every link with a section bit
// (4, 8 or 16): mode 3 a uniform value, 2 the stream table's values, 1 a
// stream map of values per link; unless conc_only, the masses become node
// spacing x flow area x concentration (mode 2 too, from the table's
// concentrations). Errors 120 and
// 80 are stored and the caller goes on with the next slot.
struct vok_stream_slot {
  int mode = 0;
  std::string name{};
  double value = 0.0;
  std::string map_name{};
  bool table_present = false;
  bool conc_only = false;
};
void assign_vok_stream_param(const vok_stream_slot& slot, vok_streams& s, vok_constituent& c);

// The stream slots: tables, then slots 0 to 8.
void assign_vok_stream_params(vok_streams& s, const vok_container& c, const constituents_setup_view& v);

// Sets layer 1 of cells 1..cells of a soil pool to values[cell].
void copy_soil_pool_param(std::span<const double> values, safe_array_2d<double>& pool, int cells);
