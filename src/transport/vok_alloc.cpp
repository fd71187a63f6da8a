/*
 * Gives the overland, stream, lake and soil parts their storage and fixed scalars. For the first
 * three, an alloc pass stores the counts, grows the species arrays and builds the species list,
 * and an init pass then reads those stored counts to size the nitrogen and phosphorus totals, so
 * alloc must run first. The soil part is done in a single pass. Depths, areas, spacings and
 * volumes are kept as bare pointers to the caller's arrays, which must therefore outlive the part.
 */
#include "transport/vok_alloc.h"

#include <cmath>

namespace {

// The position is the species index: name_vok_stream_arrays pairs entry k with species[k], so a
// reordering would put one species' name on another's arrays.
const char* const stream_prefixes[vok_species_count] = {
    "nutr_st-NO2", "nutr_st-NO3", "nutr_st-NH4", "nutr_st-ON", "nutr_st-OP",
    "nutr_st-DP",  "nutr_st-Alg", "nutr_st-CBOD", "nutr_st-DO",
};

void size_over(safe_array<double>& a, int n) { grow_safe_array(a, n); }

void fill_over(safe_array<double>& a, int n, double value) { grow_fill_safe_array(a, n, value); }

// The list's entries 0..8 point at the species.
void build_list(safe_array<vok_constituent*>& list, std::array<vok_constituent, vok_species_count>& species) {
  // The size argument is the highest index and not a count: nine species give 8, and entries 0 to
  // 8 exist.
  grow_safe_array(list, vok_species_count - 1);
  // The entries are addresses inside the part's own species array, so they hold only while the
  // part stays where it is; at another address the list must be built again.
  for (int k = 0; k < vok_species_count; ++k) list.position(k) = &species[static_cast<std::size_t>(k)];
}

void size_species(std::array<vok_constituent, vok_species_count>& species, int n) {
  for (vok_constituent& c : species) size_vok_constituent(c, n);
}

}  // namespace

// Adding 273.15 turns Celsius into kelvin. At 25 the exponent is -(0.09018 + 9.1562) = -9.2464,
// which gives about 5.67e-10; warmer water gives a larger constant.
double vok_ammonia_ka(double water_temp) { return std::pow(10.0, -(0.09018 + 2729.92 / (water_temp + 273.15))); }

// A pH of 7 gives 1e-7, and one unit more or less changes the result tenfold.
double vok_h_ion(double ph) { return std::pow(10.0, -ph); }

void size_vok_constituent(vok_constituent& c, int n) {
  for (safe_array<double>* a : {&c.conc, &c.mass, &c.dmdt, &c.fracdiss, &c.fracbnd, &c.Km, &c.fsum, &c.maxconc})
    size_over(*a, n);
  grow_safe_array_2d(c.kinetics, n, 7);
}

void name_vok_constituent(vok_constituent& c, const std::string& prefix) {
  c.conc.name = prefix + "-conc";
  c.mass.name = prefix + "-mass";
  c.dmdt.name = prefix + "-dmdt";
  c.fracdiss.name = prefix + "-fracdiss";
  c.fracbnd.name = prefix + "-fracbnd";
  c.Km.name = prefix + "-Km";
  c.fsum.name = prefix + "-fsum";
  c.maxconc.name = prefix + "-maxconc";
}

void name_vok_stream_arrays(vok_streams& s) {
  s.water_temp.name = "nutr_st-water_temp";
  s.dissOrgC.name = "nutr_st-dissOrgC";
  s.dissOrgC_FOC.name = "nutr_st-dissOrgC_FOC";
  s.dispersion.name = "nutr_st-dispersion";
  s.list.name = "nutr_st-list";
  for (int k = 0; k < vok_species_count; ++k)
    name_vok_constituent(s.species[static_cast<std::size_t>(k)], stream_prefixes[k]);
}

void alloc_vok_overland(vok_overland& o, int cells, const array1d<double>* depth, double grid_size, double water_temp,
                        const std::array<double, 12>& sorption) {
  o.cell_count = cells;
  o.cell_area = grid_size * grid_size;
  o.dmdt_in = o.dmdt_out = 0.0;
  build_list(o.list, o.species);
  size_species(o.species, cells);
  o.depth = depth;
  for (safe_array<double>* a : {&o.dissOrgC, &o.dissOrgC_FOC, &o.dispersion}) size_over(*a, cells);
  fill_over(o.water_temp, cells, water_temp);
  o.grid_size = grid_size;
  // One constant serves the whole part and comes from the uniform starting temperature; writing
  // other values into water_temp later does not change it.
  o.ka = vok_ammonia_ka(water_temp);
  o.sorption = sorption;
}

void init_vok_overland(vok_overland& o, int first_vok_constituent, double grid_size, vok_container* container,
                       double ph) {
  o.first_vok_constituent = first_vok_constituent;
  o.grid_size = grid_size;
  o.cell_area = grid_size * grid_size;
  o.container = container;
  o.ph = ph;
  o.h_ion = vok_h_ion(ph);
  // cell_count was stored by alloc_vok_overland; before that call these arrays would be sized from
  // whatever count the part held.
  for (safe_array<double>* a : {&o.total_n, &o.total_p, &o.nh3}) size_over(*a, o.cell_count);
}

void alloc_vok_streams(vok_streams& s, int links, int max_nodes, const array2d<double>* area,
                       const array1d<double>* node_spacing, double water_temp, const array2d<double>* yp,
                       const array2d<double>* bel, const std::array<double, 12>& sorption) {
  s.area = area;
  s.node_spacing = node_spacing;
  s.yp = yp;
  s.bel = bel;
  s.link_count = links;
  s.node_dim = max_nodes;
  // Links and nodes both count from 1, and an element sits at node + link * node_stride. With 3
  // links, 4 nodes and a stride of 5 the last one is 4 + 3 * 5 = 19, which fits the 4 * 5 = 20
  // computed here.
  const int n = (links + 1) * (max_nodes + 1);
  for (safe_array<double>* a : {&s.dissOrgC, &s.dissOrgC_FOC, &s.dispersion}) size_over(*a, n);
  fill_over(s.water_temp, n, water_temp);
  s.ka = vok_ammonia_ka(water_temp);
  build_list(s.list, s.species);
  size_species(s.species, n);
  s.sorption = sorption;
  name_vok_stream_arrays(s);
}

void init_vok_streams(vok_streams& s, int node_stride, const array1d<int>* nx, const array1d<int>* ltype,
                      int first_vok_constituent, const array2d<double>* source, vok_container* container, double ph) {
  s.node_stride = node_stride;
  s.nx = nx;
  s.ltype = ltype;
  s.source = source;
  s.first_vok_constituent = first_vok_constituent;
  s.container = container;
  s.ph = ph;
  s.h_ion = vok_h_ion(ph);
  // Unlike the flat species arrays these are two-dimensional, with the node stride as first bound
  // and the links as second; link_count must already be set by alloc_vok_streams.
  for (safe_array_2d<double>* t : {&s.total_n, &s.total_p, &s.tkn, &s.nh3})
    grow_safe_array_2d(*t, node_stride, s.link_count);
}

void alloc_vok_lakes(vok_lakes& l, int lakes, const array1d<double>* volume, double water_temp,
                     const std::array<double, 12>& sorption) {
  l.lake_count = lakes;
  l.volume = volume;
  fill_over(l.water_temp, lakes, water_temp);
  l.ka = vok_ammonia_ka(water_temp);
  build_list(l.list, l.species);
  size_species(l.species, lakes);
  l.sorption = sorption;
}

void init_vok_lakes(vok_lakes& l, const array2d<double>* source, int first_vok_constituent, vok_container* container, double ph,
                    int links, const array1d<int>* ltype, const array1d<int>* lake2link) {
  l.source = source;
  l.ltype = ltype;
  l.lake2link = lake2link;
  l.container = container;
  l.first_vok_constituent = first_vok_constituent;
  l.link_count = links;
  l.ph = ph;
  l.h_ion = vok_h_ion(ph);
  for (safe_array<double>* a : {&l.total_p, &l.total_n, &l.tkn, &l.nh3}) size_over(*a, l.lake_count);
}

void alloc_vok_soils(vok_soils& s, int cells, int layers, vok_container* container, double* const* theta, int columns) {
  s.cell_count = cells;
  s.layer_count = layers;
  s.container = container;
  s.theta = theta;
  // Asking for 3 columns with 5 layers still gives 5, so the deepest layer has its place.
  if (columns < layers) columns = layers;
  for (safe_array_2d<double>& t : s.layer_tables) grow_safe_array_2d(t, cells, columns);
  grow_safe_array_2d(s.carbon_table, cells, columns);
  grow_safe_array_2d(s.phosphorus_table, cells, columns);
  for (safe_array_2d<int>* t : {&s.carbon_flags, &s.nitrogen_flags, &s.phosphorus_flags})
    grow_safe_array_2d(*t, cells, columns);
  for (vok_soil_pool& p : s.pools)
    for (safe_array_2d<double>* t : {&p.amount, &p.table_2, &p.table_3}) grow_safe_array_2d(*t, cells, columns);
  // The step has to be in place before the next call, which is given no size of its own.
  s.pool_list.extend_step = extend_step_soils;
  extend_safe_array(s.pool_list);
  // The pool list counts from 1, unlike the species list: pool k sits at k + 1. Each entry is the
  // row table of an amount table, so this must follow the growth of the pools above, and growing
  // an amount table again could leave its entry out of date.
  for (int k = 0; k < vok_soil_pool_count; ++k)
    s.pool_list.position(k + 1) = s.pools[static_cast<std::size_t>(k)].amount.row_table;
  size_over(s.totals, cells);
}
