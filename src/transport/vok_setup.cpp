// The nutrient set-up steps as the run calls them: each hands the run's
// arrays and cards to the part-level pass or reader.
#include "transport/vok_setup.h"

#include "input/setup_notice.h"
#include "base/error_record.h"
#include "transport/aquatic_env.h"
#include "transport/chan_contam_steps.h"
#include "transport/constituents_setup_view.h"
#include "transport/transport_setup.h"
#include "transport/vok_alloc.h"
#include "transport/vok_assign.h"

namespace {

std::array<double, 12> sorption_of(const project_cards& project) {
  return project.vok_sorption_coefs ? *project.vok_sorption_coefs : std::array<double, 12>{};
}

bool streams_wanted(const constituents_setup_view& v) {
  return v.constituents.nutrients && v.constituents.vok != nullptr && v.channel.chan_explicit &&
         v.channel.num_links >= 1;
}

// Flat channel entries of the network: (links + 1) x (largest node count + 1),
// the element count of the stream part's arrays.
int flat_entries(const channel_record& ch) { return (ch.num_links + 1) * (ch.max_link_nodes + 1); }

// True when the channel concentration and mass rows of the nutrient species
// are the stream part's own arrays.
bool streams_adopted(const constituents_record& con) {
  const int first = con.first_vok_constituent;
  const vok_streams& s = con.vok_state.streams;
  if (first < 1 || con.chan_conc.rows < first + vok_species_count - 1) return false;
  for (int k = 0; k < vok_species_count; ++k) {
    const vok_constituent& c = s.species[static_cast<std::size_t>(k)];
    if (con.chan_conc.row(first + k) != c.conc.data || con.chan_node_mass.row(first + k) != c.mass.data) return false;
  }
  return true;
}

// With channel constituent transport, the channel rows of the nutrient
// species become the stream part's arrays before the channel set-up makes
// its own rows (it keeps rows already there): owned zero rows for the
// contaminants before them, then the nine species' concentration, mass and
// (for all nine) dispersion arrays. The channel steps then move the very
// values the stream slots assign and the stream outputs write.
void adopt_stream_rows(constituents_record& con, const channel_record& ch) {
  const int first = con.first_vok_constituent;
  const int F = flat_entries(ch);
  if (!con.chan_con_trans || first < 1 || ch.link_extent * ch.node_extent != F) return;
  vok_streams& s = con.vok_state.streams;
  for (safe_array_2d<double>* a : {&con.chan_conc, &con.chan_node_mass, &con.chan_node_disp})
    if (a->rows != 0) return;  // made already: leave the channel its own rows
  for (int k = 0; k < vok_species_count; ++k) {
    const vok_constituent& c = s.species[static_cast<std::size_t>(k)];
    if (c.conc.size < F || c.mass.size < F) return;
  }
  if (s.dispersion.size < F) return;
  for (safe_array_2d<double>* a : {&con.chan_conc, &con.chan_node_mass, &con.chan_node_disp})
    if (first > 1 && !a->grow(first - 1, F)) return;
  for (int k = 0; k < vok_species_count; ++k) {
    vok_constituent& c = s.species[static_cast<std::size_t>(k)];
    double* conc[2] = {nullptr, c.conc.data};
    double* mass[2] = {nullptr, c.mass.data};
    double* disp[2] = {nullptr, s.dispersion.data};
    con.chan_conc.adopt(1, conc, F);
    con.chan_node_mass.adopt(1, mass, F);
    con.chan_node_disp.adopt(1, disp, F);
  }
}

// The channel set-up booked the initial channel concentration as every
// species' initial mass; the stream slots then set the species' own values.
// The difference joins the initial channel and watershed totals, and the
// nodes' total (dissolved and attached) mass starts as the new dissolved mass.
void book_assigned_stream_mass(constituents_record& con, const channel_record& ch,
                               const std::array<double, vok_species_count>& before) {
  const int F = flat_entries(ch);
  for (int k = 0; k < vok_species_count; ++k) {
    const int c = con.first_vok_constituent + k;
    const double added = (channel_dissolved_mass(con, ch, c) - before[static_cast<std::size_t>(k)]) / 1000.0;
    if (static_cast<std::size_t>(c) < con.chan_totals.size()) con.chan_totals[static_cast<std::size_t>(c)][ct_init] += added;
    if (c <= con.GLOBAL_MASS_INIT.size) con.GLOBAL_MASS_INIT[c] += added;
    const double* mass = con.chan_node_mass.row(c);
    if (con.chan_tot_node_mass && mass != nullptr && con.chan_tot_node_mass.rows() > static_cast<std::size_t>(c) &&
        con.chan_tot_node_mass.cols() >= static_cast<std::size_t>(F))
      for (int e = 0; e < F; ++e) con.chan_tot_node_mass[static_cast<std::size_t>(c)][static_cast<std::size_t>(e)] = mass[e];
  }
}

// A continued run goes on with the species every routed node held, in place
// of the stream slots' values (booked with them as the initial mass).
void go_on_with_carried_species(constituents_record& con, const channel_record& ch) {
  const carried_constituents& carried = con.carried;
  if (!carried.channel || !carried.channel_nutrients) return;
  for (int k = 0; k < vok_species_count; ++k) {
    const int c = con.first_vok_constituent + k;
    double* mass = con.chan_node_mass.row(c);
    double* conc = con.chan_conc.row(c);
    if (mass == nullptr || conc == nullptr) continue;
    for (int i = 1; i <= ch.num_links; ++i) {
      if (!chan_contam_link(ch.ltype[i])) continue;
      for (int node = 1; node <= ch.nx[i]; ++node) {
        const std::size_t e =
            static_cast<std::size_t>(i) * static_cast<std::size_t>(ch.node_extent) + static_cast<std::size_t>(node);
        const int at = static_cast<int>(e);
        if (carried.node_at(c, e) >= carried.node_mass.size() || at >= con.chan_node_mass.row_length(c) ||
            at >= con.chan_conc.row_length(c))
          return;
        mass[e] = carried.node_mass[carried.node_at(c, e)];
        conc[e] = carried.node_conc[carried.node_at(c, e)];
      }
    }
  }
}

}  // namespace

void read_aquatic_env(const constituents_setup_view& v) {
  aquatic_env& env = v.constituents.vok_state.aquatic;
  env.file_name = v.constituents.vok != nullptr ? v.constituents.vok->aq_env : std::string();
  read_aquatic_env(env, tables_of(v));
}

void alloc_vok_overland(const constituents_setup_view& v) {
  console_notice(notices_of(v), "Allocating memory for overland VOK...");
  alloc_vok_overland(v.constituents.vok_state.overland, v.grid.num_cells, &v.overland.ov_depth, v.general.gridsize,
                     v.project.water_temp, sorption_of(v.project));
  v.constituents.vok_state.overland_sized = true;
  console_notice(notices_of(v), "Done\n");
}

void init_vok_overland(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  init_vok_overland(con.vok_state.overland, con.first_vok_constituent, v.general.gridsize, con.vok,
                    v.project.chan_ph);
}

void alloc_vok_soils(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  console_notice(notices_of(v), "Allocating memory for VOK Soils...");
  // The constituent soil arrays hold layer columns 0..num_soil_layers + 1.
  alloc_vok_soils(con.vok_state.soils, v.grid.num_cells, con.num_soil_layers, con.vok, v.THETA.data(),
                  con.num_soil_layers + 1);
  con.vok_state.soils_sized = true;
  console_notice(notices_of(v), "Done\n");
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

void link_vok_soils(constituents_record& con) {
  vok_overland& o = con.vok_state.overland;
  if (!con.vok_state.soils_sized || !con.vok_state.overland_sized) return;
  o.soil_part = &con.vok_state.soils;
  o.soil_exchange_rows = &con.cell_soil_exchange_mass;
  o.mixing_mass_rows = &con.cell_mixing_mass;
}

void assign_vok_grid_params(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  if (con.vok != nullptr) assign_vok_grid_params(con.vok_state.overland, *con.vok, v);
}

void alloc_nutrient_streams(const constituents_setup_view& v) {
  if (!streams_wanted(v)) return;
  constituents_record& con = v.constituents;
  const channel_record& ch = v.channel;
  const std::array<double, 12> sorption = sorption_of(v.project);
  console_notice(notices_of(v), "Allocating memory for VOK Streams...");
  alloc_vok_streams(con.vok_state.streams, ch.num_links, ch.max_link_nodes, &ch.area, &ch.chan_dx,
                    v.project.water_temp, &ch.yp, &ch.bel, sorption);
  con.vok_state.streams_sized = true;
  console_notice(notices_of(v), "Done\n");
  if (ch.chan_lakes_on && ch.lakes.num_lakes > 0) {
    console_notice(notices_of(v), "Allocating memory for VOK Lakes...");
    alloc_vok_lakes(con.vok_state.lakes, ch.lakes.num_lakes, &ch.lake_volume, v.project.water_temp, sorption);
    con.vok_state.lakes_sized = true;
    console_notice(notices_of(v), "Done\n");
  }
}

void link_nutrient_streams(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  if (!con.vok_state.streams_sized) return;
  const channel_record& ch = v.channel;
  vok_parts& parts = con.vok_state;
  const int stride = ch.max_link_nodes + 1;
  // The source tables are linked now and sized by the channel constituent set-up.
  init_vok_streams(parts.streams, stride, &ch.nx, &ch.ltype, con.first_vok_constituent, &con.chan_vok_source, con.vok,
                   v.project.chan_ph);
  if (parts.lakes_sized)
    init_vok_lakes(parts.lakes, &con.lake_vok_source, con.first_vok_constituent, con.vok, v.project.chan_ph,
                   ch.num_links, &ch.ltype, &ch.lakes.lake2link);
  adopt_stream_rows(con, ch);
}

void assign_nutrient_streams(const constituents_setup_view& v) {
  constituents_record& con = v.constituents;
  if (!con.vok_state.streams_sized || con.vok == nullptr) return;
  const channel_record& ch = v.channel;
  vok_parts& parts = con.vok_state;
  // The stream ids of the aquatic environment: sized over the nodes; the
  // stream map itself is not read.
  grow_safe_array(parts.aquatic.stream_ids, (ch.num_links + 1) * parts.streams.node_stride);
  const bool routed = con.chan_contam_ready != 0 && streams_adopted(con);
  std::array<double, vok_species_count> before{};
  for (int k = 0; k < vok_species_count && routed; ++k)
    before[static_cast<std::size_t>(k)] = channel_dissolved_mass(con, ch, con.first_vok_constituent + k);
  assign_vok_stream_params(parts.streams, *con.vok, v);
  if (routed) go_on_with_carried_species(con, ch);
  if (routed) book_assigned_stream_mass(con, ch, before);
}
