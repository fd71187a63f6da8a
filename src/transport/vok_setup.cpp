// The nutrient set-up steps as the run calls them: each hands the run's
// arrays and cards to the part-level pass or reader.
#include "transport/vok_setup.h"

#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "transport/aquatic_env.h"
#include "transport/chan_contam_steps.h"
#include "transport/transport_setup.h"
#include "transport/vok_alloc.h"
#include "transport/vok_assign.h"

namespace {

std::array<double, 12> sorption_of(const model_state& ms) {
  return ms.project.vok_sorption_coefs ? *ms.project.vok_sorption_coefs : std::array<double, 12>{};
}

bool streams_wanted(const model_state& ms) {
  return ms.nutrients && ms.vok != nullptr && ms.chan_explicit && ms.num_links >= 1;
}

// Flat channel entries of the network: (links + 1) x (largest node count + 1),
// the element count of the stream part's arrays.
int flat_entries(const model_state& ms) { return (ms.num_links + 1) * (ms.max_link_nodes + 1); }

// True when the channel concentration and mass rows of the nutrient species
// are the stream part's own arrays.
bool streams_adopted(const model_state& ms) {
  const int first = ms.first_vok_constituent;
  const vok_streams& s = ms.vok_state.streams;
  if (first < 1 || ms.chan_conc.rows < first + vok_species_count - 1) return false;
  for (int k = 0; k < vok_species_count; ++k) {
    const vok_constituent& c = s.species[static_cast<std::size_t>(k)];
    if (ms.chan_conc.row(first + k) != c.conc.data || ms.chan_node_mass.row(first + k) != c.mass.data) return false;
  }
  return true;
}

// With channel constituent transport, the channel rows of the nutrient
// species become the stream part's arrays before the channel set-up makes
// its own rows (it keeps rows already there): owned zero rows for the
// contaminants before them, then the nine species' concentration, mass and
// (for all nine) dispersion arrays. The channel steps then move the very
// values the stream slots assign and the stream outputs write.
void adopt_stream_rows(model_state& ms) {
  const int first = ms.first_vok_constituent;
  const int F = flat_entries(ms);
  if (!ms.chan_con_trans || first < 1 || ms.link_extent * ms.node_extent != F) return;
  vok_streams& s = ms.vok_state.streams;
  for (safe_array_2d<double>* a : {&ms.chan_conc, &ms.chan_node_mass, &ms.chan_node_disp})
    if (a->rows != 0) return;  // made already: leave the channel its own rows
  for (int k = 0; k < vok_species_count; ++k) {
    const vok_constituent& c = s.species[static_cast<std::size_t>(k)];
    if (c.conc.size < F || c.mass.size < F) return;
  }
  if (s.dispersion.size < F) return;
  for (safe_array_2d<double>* a : {&ms.chan_conc, &ms.chan_node_mass, &ms.chan_node_disp})
    if (first > 1 && !a->grow(first - 1, F)) return;
  for (int k = 0; k < vok_species_count; ++k) {
    vok_constituent& c = s.species[static_cast<std::size_t>(k)];
    double* conc[2] = {nullptr, c.conc.data};
    double* mass[2] = {nullptr, c.mass.data};
    double* disp[2] = {nullptr, s.dispersion.data};
    ms.chan_conc.adopt(1, conc, F);
    ms.chan_node_mass.adopt(1, mass, F);
    ms.chan_node_disp.adopt(1, disp, F);
  }
}

// The channel set-up booked the initial channel concentration as every
// species' initial mass; the stream slots then set the species' own values.
// The difference joins the initial channel and watershed totals, and the
// nodes' total (dissolved and attached) mass starts as the new dissolved mass.
void book_assigned_stream_mass(model_state& ms, const std::array<double, vok_species_count>& before) {
  const int F = flat_entries(ms);
  for (int k = 0; k < vok_species_count; ++k) {
    const int c = ms.first_vok_constituent + k;
    const double added = (channel_dissolved_mass(ms, ms, c) - before[static_cast<std::size_t>(k)]) / 1000.0;
    if (static_cast<std::size_t>(c) < ms.chan_totals.size()) ms.chan_totals[static_cast<std::size_t>(c)][ct_init] += added;
    if (c <= ms.GLOBAL_MASS_INIT.size) ms.GLOBAL_MASS_INIT[c] += added;
    const double* mass = ms.chan_node_mass.row(c);
    if (ms.chan_tot_node_mass && mass != nullptr && ms.chan_tot_node_mass.rows() > static_cast<std::size_t>(c) &&
        ms.chan_tot_node_mass.cols() >= static_cast<std::size_t>(F))
      for (int e = 0; e < F; ++e) ms.chan_tot_node_mass[static_cast<std::size_t>(c)][static_cast<std::size_t>(e)] = mass[e];
  }
}

}  // namespace

void read_aquatic_env(model_state& ms) {
  aquatic_env& env = ms.vok_state.aquatic;
  env.file_name = ms.vok != nullptr ? ms.vok->aq_env : std::string();
  read_aquatic_env(env, ms);
}

void alloc_vok_overland(model_state& ms) {
  console_notice(ms, "Allocating memory for overland VOK...");
  alloc_vok_overland(ms.vok_state.overland, ms.num_cells, &ms.ov_depth, ms.general.gridsize, ms.project.water_temp,
                     sorption_of(ms));
  ms.vok_state.overland_sized = true;
  console_notice(ms, "Done\n");
}

void init_vok_overland(model_state& ms) {
  init_vok_overland(ms.vok_state.overland, ms.first_vok_constituent, ms.general.gridsize, ms.vok,
                    ms.project.chan_ph);
}

void alloc_vok_soils(model_state& ms) {
  console_notice(ms, "Allocating memory for VOK Soils...");
  // The constituent soil arrays hold layer columns 0..num_soil_layers + 1.
  alloc_vok_soils(ms.vok_state.soils, ms.num_cells, ms.num_soil_layers, ms.vok, ms.THETA.data(),
                  ms.num_soil_layers + 1);
  ms.vok_state.soils_sized = true;
  console_notice(ms, "Done\n");
}

vok_constituent_rows vok_rows_of(vok_parts& parts) {
  vok_constituent_rows rows;
  if (parts.overland_sized)
    for (std::size_t k = 0; k < rows.conc.size(); ++k) {
      rows.conc[k] = parts.overland.species[k].conc.data;
      rows.maxconc[k] = parts.overland.species[k].maxconc.data;
      rows.mass[k] = parts.overland.species[k].mass.data;
    }
  if (parts.soils_sized)
    for (std::size_t s = 0; s < rows.soil_pools.size(); ++s) rows.soil_pools[s] = parts.soils.pools[s].amount.row_table;
  return rows;
}

void link_vok_soils(model_state& ms) {
  vok_overland& o = ms.vok_state.overland;
  if (!ms.vok_state.soils_sized || !ms.vok_state.overland_sized) return;
  o.soil_part = &ms.vok_state.soils;
  o.soil_exchange_rows = &ms.cell_soil_exchange_mass;
  o.mixing_mass_rows = &ms.cell_mixing_mass;
}

void assign_vok_grid_params(model_state& ms) {
  if (ms.vok != nullptr) assign_vok_grid_params(ms.vok_state.overland, *ms.vok, ms);
}

void alloc_nutrient_streams(model_state& ms) {
  if (!streams_wanted(ms)) return;
  const std::array<double, 12> sorption = sorption_of(ms);
  console_notice(ms, "Allocating memory for VOK Streams...");
  alloc_vok_streams(ms.vok_state.streams, ms.num_links, ms.max_link_nodes, &ms.area, &ms.chan_dx,
                    ms.project.water_temp, &ms.yp, &ms.bel, sorption);
  ms.vok_state.streams_sized = true;
  console_notice(ms, "Done\n");
  if (ms.chan_lakes_on && ms.lakes.num_lakes > 0) {
    console_notice(ms, "Allocating memory for VOK Lakes...");
    alloc_vok_lakes(ms.vok_state.lakes, ms.lakes.num_lakes, &ms.lake_volume, ms.project.water_temp, sorption);
    ms.vok_state.lakes_sized = true;
    console_notice(ms, "Done\n");
  }
}

void link_nutrient_streams(model_state& ms) {
  if (!ms.vok_state.streams_sized) return;
  vok_parts& parts = ms.vok_state;
  const int stride = ms.max_link_nodes + 1;
  // The source tables are linked now and sized by the channel constituent set-up.
  init_vok_streams(parts.streams, stride, &ms.nx, &ms.ltype, ms.first_vok_constituent, &ms.chan_vok_source, ms.vok,
                   ms.project.chan_ph);
  if (parts.lakes_sized)
    init_vok_lakes(parts.lakes, &ms.lake_vok_source, ms.first_vok_constituent, ms.vok, ms.project.chan_ph,
                   ms.num_links, &ms.ltype, &ms.lakes.lake2link);
  adopt_stream_rows(ms);
}

void assign_nutrient_streams(model_state& ms) {
  if (!ms.vok_state.streams_sized || ms.vok == nullptr) return;
  vok_parts& parts = ms.vok_state;
  // The stream ids of the aquatic environment: sized over the nodes; the
  // stream map itself is not read.
  grow_safe_array(parts.aquatic.stream_ids, (ms.num_links + 1) * parts.streams.node_stride);
  const bool routed = ms.chan_contam_ready != 0 && streams_adopted(ms);
  std::array<double, vok_species_count> before{};
  for (int k = 0; k < vok_species_count && routed; ++k)
    before[static_cast<std::size_t>(k)] = channel_dissolved_mass(ms, ms, ms.first_vok_constituent + k);
  assign_vok_stream_params(parts.streams, *ms.vok, ms);
  if (routed) book_assigned_stream_mass(ms, before);
}
