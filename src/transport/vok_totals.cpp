/*
 * Derives the ammonia, nitrogen and phosphorus masses of cells, channel nodes and lakes from the
 * species masses the parts hold. The ammonia routines combine an element's NH4 mass with its water
 * volume, taken from the linked depth, area or volume arrays, and store the result in the part's
 * nh3 array. The total routines add up species masses, with that stored nh3 for the nitrogen sums,
 * and return a reference to the part's own array. They do not refresh nh3 themselves, so a change
 * in mass or water needs the ammonia routine again before them.
 */
#include "transport/vok_totals.h"

#include <array>

#include "transport/vok_names.h"

namespace {

// Mass of species k at element e.
double mass_of(std::array<vok_constituent, vok_species_count>& species, int k, int e) {
  return species[static_cast<std::size_t>(k)].mass.at(e);
}

double nitrogen(std::array<vok_constituent, vok_species_count>& sp, int e) {
  return mass_of(sp, vok_no2, e) + mass_of(sp, vok_no3, e) + mass_of(sp, vok_nh4, e) + mass_of(sp, vok_on, e);
}

double kjeldahl(std::array<vok_constituent, vok_species_count>& sp, int e) {
  return mass_of(sp, vok_nh4, e) + mass_of(sp, vok_on, e);
}

double phosphorus(std::array<vok_constituent, vok_species_count>& sp, int e) {
  return mass_of(sp, vok_op, e) + mass_of(sp, vok_dp, e);
}

// An unlinked depth array or a cell beyond its end counts as 0 m3, which lies below vok_min_water
// and so gives 0 ammonia.
double cell_water(const vok_overland& o, int i) {
  if (o.depth == nullptr || static_cast<std::size_t>(i) >= o.depth->size()) return 0.0;
  return (*o.depth)[static_cast<std::size_t>(i)] * o.cell_area;
}

// Nodes 1..nx of link i that the part's arrays hold.
int link_nodes(const vok_streams& s, int i) {
  if (s.nx == nullptr || static_cast<std::size_t>(i) >= s.nx->size()) return 0;
  const int n = (*s.nx)[static_cast<std::size_t>(i)];
  // The node count is capped at node_dim, so a link listing more nodes than the part was sized for
  // does not run past its arrays.
  return n < s.node_dim ? n : s.node_dim;
}

double node_water(const vok_streams& s, int j, int i) {
  if (s.area == nullptr || s.node_spacing == nullptr) return 0.0;
  // The area table is [node][link], so j is checked against the rows and i against the columns;
  // the spacing has one entry per link.
  if (static_cast<std::size_t>(j) >= s.area->rows() || static_cast<std::size_t>(i) >= s.area->cols() ||
      static_cast<std::size_t>(i) >= s.node_spacing->size())
    return 0.0;
  return (*s.area)[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] *
         (*s.node_spacing)[static_cast<std::size_t>(i)];
}

double lake_water(const vok_lakes& l, int k) {
  if (l.volume == nullptr || static_cast<std::size_t>(k) >= l.volume->size()) return 0.0;
  return (*l.volume)[static_cast<std::size_t>(k)];
}

// Calls f(j, i, e) for every node j of every link i, e = j + i x S.
template <class F>
void for_nodes(const vok_streams& s, F f) {
  // Species arrays are flat while the result tables are [node][link], so f gets both forms of the
  // index: with a stride of 5, node 3 of link 2 is e = 3 + 2 x 5 = 13.
  for (int i = 1; i <= s.link_count; ++i)
    for (int j = 1; j <= link_nodes(s, i); ++j) f(j, i, j + i * s.node_stride);
}

}  // namespace

void vok_constituent_name(std::string& name, int i, int soil_set) {
  if (soil_set != 0) {
    if (i >= 0 && i < static_cast<int>(vok_soil_names.size())) name = vok_soil_names[static_cast<std::size_t>(i)];
  } else if (i >= 0 && i < static_cast<int>(vok_aquatic_names.size())) {
    name = vok_aquatic_names[static_cast<std::size_t>(i)];
  }
}

double vok_un_ionized_ammonia(double w, double nh4_mass, double ka, double h_ion, double min_molar) {
  // Tested before the division by w, so a dry element gives 0 instead of an infinite
  // concentration.
  if (w < vok_min_water) return 0.0;
  const double c = nh4_mass / vok_molar_mass_nh4 / w;
  if (c < min_molar || h_ion <= 0.0) return 0.0;
  // The ratio ka / h_ion turns the NH4 concentration into that of NH3, and the molar mass and
  // volume turn it back into grams. With w = 2, 36.078 g of NH4 and a ratio of 0.01, c is 1 and
  // the result is 0.01 x 17.031 x 2 = 0.34062 g.
  return c * ka / h_ion * vok_molar_mass_nh3 * w;
}

void ov_nh3(vok_overland& o) {
  for (int i = 1; i <= o.cell_count; ++i)
    o.nh3.at(i) =
        vok_un_ionized_ammonia(cell_water(o, i), mass_of(o.species, vok_nh4, i), o.ka, o.h_ion, vok_min_molar_ov);
}

safe_array<double>& ov_total_n(vok_overland& o) {
  for (int i = 1; i <= o.cell_count; ++i) o.total_n.at(i) = nitrogen(o.species, i) + o.nh3.at(i);
  return o.total_n;
}

safe_array<double>& ov_total_p(vok_overland& o) {
  for (int i = 1; i <= o.cell_count; ++i) o.total_p.at(i) = phosphorus(o.species, i);
  return o.total_p;
}

void stream_nh3(vok_streams& s) {
  for_nodes(s, [&](int j, int i, int e) {
    s.nh3.at(j, i) =
        vok_un_ionized_ammonia(node_water(s, j, i), mass_of(s.species, vok_nh4, e), s.ka, s.h_ion, vok_min_molar_stream);
  });
}

safe_array_2d<double>& stream_total_n(vok_streams& s) {
  for_nodes(s, [&](int j, int i, int e) { s.total_n.at(j, i) = nitrogen(s.species, e) + s.nh3.at(j, i); });
  return s.total_n;
}

safe_array_2d<double>& stream_tkn(vok_streams& s) {
  for_nodes(s, [&](int j, int i, int e) { s.tkn.at(j, i) = kjeldahl(s.species, e) + s.nh3.at(j, i); });
  return s.tkn;
}

safe_array_2d<double>& stream_total_p(vok_streams& s) {
  for_nodes(s, [&](int j, int i, int e) { s.total_p.at(j, i) = phosphorus(s.species, e); });
  return s.total_p;
}

void lake_nh3(vok_lakes& l) {
  for (int k = 1; k <= l.lake_count; ++k)
    l.nh3.at(k) =
        vok_un_ionized_ammonia(lake_water(l, k), mass_of(l.species, vok_nh4, k), l.ka, l.h_ion, vok_min_molar_ov);
}

safe_array<double>& lake_total_n(vok_lakes& l) {
  for (int k = 1; k <= l.lake_count; ++k) l.total_n.at(k) = nitrogen(l.species, k) + l.nh3.at(k);
  return l.total_n;
}

safe_array<double>& lake_tkn(vok_lakes& l) {
  for (int k = 1; k <= l.lake_count; ++k) l.tkn.at(k) = kjeldahl(l.species, k) + l.nh3.at(k);
  return l.tkn;
}

safe_array<double>& lake_total_p(vok_lakes& l) {
  for (int k = 1; k <= l.lake_count; ++k) l.total_p.at(k) = phosphorus(l.species, k);
  return l.total_p;
}
