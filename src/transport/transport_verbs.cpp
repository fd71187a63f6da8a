// Set-up, clock set-up and event start and end of constituent transport.
#include "transport/transport_verbs.h"

#include "run/error_record.h"
#include "run/model_state.h"
#include "transport/chan_contam_steps.h"
#include "transport/transport_setup.h"
#include "transport/transport_steps.h"
#include "transport/vok_setup.h"

namespace {

// ---- Constituents ----

// The nutrient species and their stores on the cells, once the surface water
// is in; a nutrient run carries its species as overland constituents.
void setup_nutrients(model_state& ms) {
  if (!ms.nutrients) return;
  read_aquatic_env(ms);
  if (error_record.code != 0 || error_record.stop) return;
  alloc_vok_overland(ms);
  if (vok_soil_only_pools(ms) > 0) alloc_vok_soils(ms);
  const vok_constituent_rows rows = vok_rows_of(ms.vok_state);
  alloc_constituent_arrays(ms, 0, ms.num_cells, 1, &rows);
  assign_vok_grid_params(ms);
  if (error_record.code != 0 || error_record.stop) return;
  assign_vok_gw_params(ms);
  init_vok_overland(ms);
  ms.ov_con_trans = 1;
  ms.nutrient_switch = 1;
}

// The nutrients' soil parameters, once the networks are read.
void nutrient_soil_params(model_state& ms) {
  if (!ms.nutrients || !ms.project.soil_con_trans) return;
  assign_vok_soil_params(ms);
  link_vok_soils(ms);
}

using enum setup_phase;

const setup_step constituents_setup[] = {
    {surface, read_contaminant_inputs},
    {surface, note_inert_contaminant_cards},
    {initial_water, setup_nutrients},
    {networks, alloc_nutrient_streams},
    {networks, link_nutrient_streams},
    {networks, nutrient_soil_params},
    {exchange, init_channel_constituents},
    {exchange, assign_nutrient_streams},
    {volumes, init_soil_constituents},
    {volumes, init_ov_contam_steps},
};

// The channel constituent clocks that run: decay with the contaminant
// table, the kinetics with nutrients, the exchange with groundwater when
// there is one (gw), the transport and the outlet always.
bool chan_contam_clock_on(const model_state& ms, int slot, bool gw) {
  switch (slot) {
    case chan_contam_contaminants: return ms.contam_table_read != 0;
    case chan_contam_nutrients: return ms.nutrients != 0;
    case chan_contam_stream_losses: return gw;
    default: return true;
  }
}

// The constituent clocks start as copies of the overland, soil and channel
// clocks, so they follow those processes' set-up.
void constituents_clock_setup(model_state& ms, const clock_setup_context&) {
  for (process_clock& k : ms.ov_contam_clocks) k = never_due_clock;
  for (process_clock& k : ms.chan_contam_clocks) k = never_due_clock;
  ms.soil_contam_clock = never_due_clock;
  const process_clock& ov = ms.overland_clock;
  if (ms.project.nutrients)
    for (int slot : {ov_contam_nutrient_1, ov_contam_nutrient_2, ov_contam_nutrient_3}) ms.ov_contam_clocks[slot] = ov;
  if (ms.chan_explicit && ms.chan_con_trans) {
    const process_clock& ch = ms.channel_clock;
    const bool gw = ms.gw_simulation || ms.stream_loss || ms.lake_loss_on;
    for (std::size_t k = 1; k < ms.chan_contam_clocks.size(); ++k)
      if (chan_contam_clock_on(ms, static_cast<int>(k), gw)) clock_set_times(ms.chan_contam_clocks[k], ch.last, ch.next);
  }
  if (ms.ov_con_trans) {
    for (std::size_t k = 1; k < ms.ov_contam_clocks.size(); ++k) ms.ov_contam_clocks[k] = ov;
    // The soil-exchange clocks follow infiltration, or evapotranspiration
    // with soil constituent transport when that clock runs (Green-Ampt
    // without evapotranspiration has none: the soil column then follows
    // infiltration rather than never running).
    const bool et_runs = ms.et_clock.next >= 0.0;
    const process_clock& soil =
        ms.project.soil_con_trans && et_runs ? ms.et_clock : ms.infiltration_clock;
    ms.ov_contam_clocks[ov_contam_soil] = soil;
    ms.soil_contam_clock = soil;
  }
}

void constituents_event_clocks(model_state& ms, const event_clock_context& c) {
  const double t = c.now;
  const double dto = c.ov_days;
  const process_clock& inf = ms.infiltration_clock;
  if (ms.ov_con_trans) {
    auto& slots = ms.ov_contam_clocks;
    for (process_clock& k : slots) clock_set_interval(k, ms.overland_clock.interval_s);
    for (int k : {ov_contam_overland, ov_contam_overland_2, ov_contam_overland_3}) clock_set_times(slots[k], t, t + dto);
    clock_set_times(slots[ov_contam_soil], inf.last, inf.next);
    if (ms.contaminants)
      for (int k : {ov_contam_contaminant_1, ov_contam_contaminant_2}) clock_set_times(slots[k], t, t + dto);
    if (ms.nutrients)
      for (int k : {ov_contam_nutrient_1, ov_contam_nutrient_2, ov_contam_nutrient_3})
        clock_set_times(slots[k], t, t + dto);
    if (ms.chan_explicit) clock_set_times(slots[ov_contam_channel], t, t + dto);
  }
  if ((ms.infil_redist || ms.infil_layered) && ms.project.soil_con_trans) ms.soil_contam_clock.next = inf.next;
  if (ms.chan_explicit && ms.chan_con_trans) {
    const bool gw = ms.stream_loss || ms.lake_loss_on;
    for (std::size_t k = 1; k < ms.chan_contam_clocks.size(); ++k)
      if (chan_contam_clock_on(ms, static_cast<int>(k), gw)) clock_set_times(ms.chan_contam_clocks[k], t, t + dto);
  }
}

void constituents_start_event(model_state& ms) {
  start_constituent_event(ms);
  start_chan_constituent_event(ms);
}

void constituents_end_event(model_state& ms) {
  if (ms.project.soil_erosion || ms.ov_con_trans || ms.chan_con_trans) end_constituent_event(ms);
  end_sed_contam_event(ms);
  end_chan_constituent_event(ms);
}

}  // namespace

const process_verbs constituents_verbs = {"constituents",           constituents_setup,
                                          constituents_clock_setup, constituents_event_clocks,
                                          constituents_start_event, constituents_end_event,
                                          nullptr};
