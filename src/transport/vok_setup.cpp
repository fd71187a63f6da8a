// The nutrient set-up steps as the run calls them: each hands the run's
// arrays and cards to the part-level pass or reader.
#include "transport/vok_setup.h"

#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "transport/aquatic_env.h"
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
  alloc_vok_soils(ms.vok_state.soils, ms.num_cells, ms.num_soil_layers, ms.vok, &ms, ms.THETA.data(),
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
  init_vok_streams(parts.streams, stride, &ms.nx, &ms.ltype, ms.first_vok_constituent, nullptr, ms.vok,
                   ms.project.chan_ph);
  if (parts.lakes_sized)
    init_vok_lakes(parts.lakes, nullptr, ms.first_vok_constituent, ms.vok, ms.project.chan_ph, ms.num_links,
                   &ms.ltype, &ms.lakes.lake2link);
  // The stream ids of the aquatic environment: sized over the nodes; the
  // stream map itself is not read.
  grow_safe_array(parts.aquatic.stream_ids, (ms.num_links + 1) * stride);
  assign_vok_stream_params(parts.streams, *ms.vok, ms);
}
