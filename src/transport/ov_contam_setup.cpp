// The state the overland constituent steps carry from step to step, set at
// the end of the set-up once the initial masses are in place, and the note on
// the contaminant cards that change nothing.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "transport/constituents_view.h"
#include "transport/ov_contam_cells.h"
#include "transport/transport_steps.h"

namespace {

bool given(const project_cards& project, const char* keyword) {
  const std::vector<std::string>& cards = project.cards_given;
  return std::find(cards.begin(), cards.end(), keyword) != cards.end();
}

}  // namespace

std::vector<std::string> inert_contaminant_card_notes(const project_cards& project) {
  std::vector<std::string> notes;
  const struct {
    const char* keyword;
    const char* name;
  } uniform_cards[] = {{"ov_decay_coef", "OV_DECAY_COEF"},
                       {"ov_disp_coef", "OV_DISP_COEF"},
                       {"ov_uptake_rate", "OV_UPTAKE_RATE"},
                       {"ov_mass_load", "OV_MASS_LOAD"}};
  std::string uniform;
  for (const auto& card : uniform_cards)
    if (given(project, card.keyword)) uniform += (uniform.empty() ? "" : ", ") + std::string(card.name);
  if (!uniform.empty())
    notes.push_back("Note: " + uniform +
                    ": no effect; the overland coefficients and masses of the contaminants come from the "
                    "CONTAMINANT_TRANSPORT table.\n");
  if (given(project, "soil_kinetics_timestep_factor"))
    notes.push_back(
        "Note: SOIL_KINETICS_TIMESTEP_FACTOR: no effect; the soil constituent step follows the soil "
        "water steps.\n");
  if (project.ov_point_source_on)
    notes.push_back("Note: OV_POINT_SOURCE: the file " + project.ov_point_source +
                    " is not read; no point-source water or mass is added.\n");
  return notes;
}

void init_ov_contam_steps(const constituents_view& v) {
  if (!v.constituents.ov_con_trans || v.grid.num_cells < 1) return;
  const int n = v.grid.num_cells;
  alloc_1d_double(v.constituents.contam_depth, n, "contam_depth");
  // The first transport step's "last depth" is the initial one.
  for (int i = 1; i <= n && v.constituents.contam_depth && v.overland.ov_depth.size() > static_cast<std::size_t>(n);
       ++i)
    v.constituents.contam_depth[static_cast<std::size_t>(i)] = v.overland.ov_depth[static_cast<std::size_t>(i)];
  v.constituents.ov_sweep_order = 1;
  v.constituents.ov_transport_scratch.size_for(n);
  v.constituents.con_cell_work.size_for(n);
  if (!v.project.sediment_contam) return;
  alloc_2d_double(n, v.sediment.sed_options.num_sed_classes, v.constituents.ov_sed_net_booked, "ov_sed_net_booked");
  // The sediment-bound store holds the cell's whole mass between the
  // transport and the next sediment-bound step: at the start, the dissolved
  // mass the set-up put on the cell.
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    const double* mass = cell_row(v.constituents.ov_mass, c, n);
    double* total = cell_row(v.constituents.ov_sed_contam_mass, c, n);
    if (mass == nullptr || total == nullptr) continue;
    for (int i = 1; i <= n; ++i) total[i] = mass[i];
  }
}
