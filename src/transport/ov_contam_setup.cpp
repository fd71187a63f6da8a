// The state the overland constituent steps carry from step to step, set at
// the end of the set-up once the initial masses are in place, and the note on
// the contaminant cards that change nothing.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "input/setup_notice.h"
#include "run/model_state.h"
#include "transport/ov_contam_cells.h"
#include "transport/transport_steps.h"

namespace {

bool given(const model_state& ms, const char* keyword) {
  const std::vector<std::string>& cards = ms.project.cards_given;
  return std::find(cards.begin(), cards.end(), keyword) != cards.end();
}

}  // namespace

void note_inert_contaminant_cards(model_state& ms) {
  const struct {
    const char* keyword;
    const char* name;
  } uniform_cards[] = {{"ov_decay_coef", "OV_DECAY_COEF"},
                       {"ov_disp_coef", "OV_DISP_COEF"},
                       {"ov_uptake_rate", "OV_UPTAKE_RATE"},
                       {"ov_mass_load", "OV_MASS_LOAD"}};
  std::string uniform;
  for (const auto& card : uniform_cards)
    if (given(ms, card.keyword)) uniform += (uniform.empty() ? "" : ", ") + std::string(card.name);
  if (!uniform.empty())
    setup_notice(ms, "Note: %s: no effect; the overland coefficients and masses of the contaminants come from the "
                     "CONTAMINANT_TRANSPORT table.\n",
                 uniform.c_str());
  if (given(ms, "soil_kinetics_timestep_factor"))
    setup_notice(ms, "Note: SOIL_KINETICS_TIMESTEP_FACTOR: no effect; the soil constituent step follows the soil "
                     "water steps.\n");
  if (ms.project.ov_point_source_on)
    setup_notice(ms, "Note: OV_POINT_SOURCE: the file %s is not read; no point-source water or mass is added.\n",
                 ms.project.ov_point_source.c_str());
}

void init_ov_contam_steps(model_state& ms) {
  if (!ms.ov_con_trans || ms.num_cells < 1) return;
  const int n = ms.num_cells;
  alloc_1d_double(ms.contam_depth, n, "contam_depth");
  // The first transport step's "last depth" is the initial one.
  for (int i = 1; i <= n && ms.contam_depth && ms.ov_depth.size() > static_cast<std::size_t>(n); ++i)
    ms.contam_depth[static_cast<std::size_t>(i)] = ms.ov_depth[static_cast<std::size_t>(i)];
  ms.ov_sweep_order = 1;
  ms.ov_transport_scratch.size_for(n);
  ms.con_cell_work.size_for(n);
  if (!ms.project.sediment_contam) return;
  alloc_2d_double(n, ms.sed_options.num_sed_classes, ms.ov_sed_net_booked, "ov_sed_net_booked");
  // The sediment-bound store holds the cell's whole mass between the
  // transport and the next sediment-bound step: at the start, the dissolved
  // mass the set-up put on the cell.
  for (int c = 1; c <= ms.num_constituents; ++c) {
    const double* mass = cell_row(ms.ov_mass, c, n);
    double* total = cell_row(ms.ov_sed_contam_mass, c, n);
    if (mass == nullptr || total == nullptr) continue;
    for (int i = 1; i <= n; ++i) total[i] = mass[i];
  }
}
