// The constituents' verbs and time-loop steps in the driver. The set-up
// readers of tables and maps take the constituents' set-up view; the other
// set-up steps, the clocks, the event verbs and the steps take the
// constituents' view.
#include "run/constituents_verbs.h"

#include <string>

#include "input/setup_notice.h"
#include "run/constituents_setup_view_of.h"
#include "run/constituents_view_of.h"
#include "run/sediment_view_of.h"
#include "base/error_record.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/constituent_hot_start.h"
#include "transport/constituent_clocks.h"
#include "transport/overland_sediment.h"
#include "transport/transport_setup.h"
#include "transport/transport_steps.h"
#include "transport/vok_setup.h"

namespace {

// Each note goes through a %s format, so a percent sign in its text is printed as it stands.
void note_inert_contaminant_cards(model_state& ms) {
  for (const std::string& note : inert_contaminant_card_notes(ms.project)) setup_notice(ms, "%s", note.c_str());
}

// The nutrient species and their stores on the cells, once the surface water
// is in; a nutrient run carries its species as overland constituents.
void setup_nutrients(model_state& ms) {
  if (!ms.nutrients) return;
  const constituents_setup_view sv = view_of_constituents_setup(ms);
  read_aquatic_env(sv);
  // The readers report failure through error_record, so it is tested here before arrays are
  // allocated from what was read.
  if (error_record.code != 0 || error_record.stop) return;
  alloc_vok_overland(sv);
  // The soil stores are allocated only when there are soil-only pools to hold.
  if (vok_soil_only_pools(sv) > 0) alloc_vok_soils(sv);
  // rows is a local whose address is lent to the allocation call below; it is taken after the
  // overland and soil allocations.
  const vok_constituent_rows rows = vok_rows_of(ms.vok_state);
  alloc_constituent_arrays(sv, 0, ms.num_cells, 1, &rows);
  assign_vok_grid_params(sv);
  if (error_record.code != 0 || error_record.stop) return;
  assign_vok_gw_params(sv);
  init_vok_overland(sv);
  // Switched on last, so a failure caught by either test above leaves both flags as they were.
  // ov_con_trans also makes end_event close the constituents' event.
  ms.ov_con_trans = 1;
  ms.nutrient_switch = 1;
}

// The nutrients' soil parameters, once the networks are read.
void nutrient_soil_params(model_state& ms) {
  // Needs both nutrients and soil transport; the parameters are assigned before the soils are
  // linked.
  if (!ms.nutrients || !ms.project.soil_con_trans) return;
  assign_vok_soil_params(view_of_constituents_setup(ms));
  link_vok_soils(ms);
}

// This and the wrappers like it give the set-up table a function of model_state. The view passed
// inside selects the overload for that view type, so the wrapper does not call itself.
void read_contaminant_inputs(model_state& ms) { read_contaminant_inputs(view_of_constituents_setup(ms)); }
void alloc_nutrient_streams(model_state& ms) { alloc_nutrient_streams(view_of_constituents_setup(ms)); }
void link_nutrient_streams(model_state& ms) { link_nutrient_streams(view_of_constituents_setup(ms)); }
void assign_nutrient_streams(model_state& ms) { assign_nutrient_streams(view_of_constituents_setup(ms)); }

void init_channel_constituents(model_state& ms) { init_channel_constituents(view_of_constituents(ms)); }
void init_soil_constituents(model_state& ms) { init_soil_constituents(view_of_constituents(ms)); }
void init_ov_contam_steps(model_state& ms) { init_ov_contam_steps(view_of_constituents(ms)); }

// A run continued from hot starts takes its water from them and its
// contaminant from the constituent state beside them; what it cannot carry
// starts afresh from the tables, and the run says which.
void note_constituents_started_afresh(model_state& ms) {
  const project_cards& p = ms.project;
  // Gathers the switches of the run and what was carried into one record. It must be filled before
  // ms.carried is reset below, or the carried flags would come from the emptied record.
  constituent_restart_switches s;
  s.reads_surface = p.read_ov_hotstart_on != 0;
  s.reads_channel = ms.read_chan_hotstart != 0;
  s.reads_soil = p.read_sm_hotstart_on != 0;
  s.erosion = p.soil_erosion != 0;
  s.channel_sediment = ms.chan_sediment != 0;
  s.contaminants = holds_carried_contaminants(ms, p);
  s.channel_transport = ms.chan_con_trans != 0;
  s.soil_transport = p.soil_con_trans != 0;
  s.sediment_contam = p.sediment_contam != 0;
  s.nutrients = ms.nutrients != 0;
  s.carried_overland = ms.carried.overland;
  s.carried_soil = ms.carried.soil;
  s.carried_channel = ms.carried.channel;
  s.carried_sediment = ms.carried.sediment;
  s.carried_sorbed = ms.carried.sorbed;
  s.carried_chan_sediment = ms.carried.chan_sediment;
  // Nutrients count as carried only if the overland state came across and held them; the channel
  // line below follows the same rule.
  s.carried_nutrients = ms.carried.overland && ms.carried.overland_nutrients;
  s.carried_channel_nutrients = ms.carried.channel && ms.carried.channel_nutrients;
  s.lakes = ms.chan_lakes_on != 0;
  // Copied out because the reset on the next line would lose the name needed by both messages.
  const std::string file = ms.carried.file;
  ms.carried = carried_constituents{};  // the set-up has taken what it carried
  ms.stores_started_afresh = joined_store_list(constituent_stores_started_afresh(s));
  if (!file.empty())
    setup_notice(ms, "reading the constituents carried beside the hot starts from file: %s\n", file.c_str());
  // With no store started afresh there is nothing to warn of, though the file read has still been
  // reported.
  if (ms.stores_started_afresh.empty()) return;
  const constituent_state_place place = constituent_state_read(p);
  // The hint about a missing state file is given only if the run has contaminants, nutrients or
  // overland sediment that such a file could have held.
  const bool carries = s.contaminants || s.nutrients || carries_overland_sediment(p);
  const std::string why = file.empty() && !place.name.empty() && carries
                              ? " (no constituent state " + place.name + " stands beside the hot start of card " +
                                    place.card + ")"
                              : std::string();
  // The first %s is the hint, or nothing when a state was read; the second is the joined list of
  // stores.
  setup_notice(ms,
               "Warning: the run goes on from hot starts with their water, but not with all its constituents%s; these "
               "start afresh from the tables and initial cards: %s.\n",
               why.c_str(), ms.stores_started_afresh.c_str());
}

void load_constituent_state(model_state& ms) { load_constituent_state(view_of_constituents(ms)); }

// The overland sediment the state beside the hot starts carried.
void take_carried_sediment(model_state& ms) {
  // Comes before the test of carried.sediment, which concerns the overland part, so channel
  // sediment is offered even when no overland sediment was carried.
  take_carried_channel_sediment(view_of_sediment(ms), ms.carried);
  if (!ms.carried.sediment) return;
  take_carried_overland_sediment(view_of_sediment(ms), ms.carried);
  take_carried_sorbed(view_of_constituents(ms));
  // Set only when overland sediment was carried; otherwise flow_carried keeps its earlier value.
  ms.flow_carried = ms.carried.surface_flowing ? 1 : 0;
}

using enum setup_phase;

// Within a phase the order of rows matters: the nutrient streams are allocated before they are
// linked, and note_constituents_started_afresh stands last because it empties ms.carried, which
// take_carried_sediment still reads.
const setup_step constituents_setup[] = {
    {surface, read_contaminant_inputs},
    {surface, note_inert_contaminant_cards},
    {initial_water, setup_nutrients},
    {networks, alloc_nutrient_streams},
    {networks, link_nutrient_streams},
    {networks, nutrient_soil_params},
    {exchange, load_constituent_state},
    {exchange, init_channel_constituents},
    {exchange, assign_nutrient_streams},
    {volumes, init_soil_constituents},
    {volumes, init_ov_contam_steps},
    {volumes, take_carried_sediment},
    {volumes, note_constituents_started_afresh},
};

void clock_setup(model_state& ms, const clock_setup_context& c) {
  constituents_clock_setup(view_of_constituents(ms), c);
}

void event_clocks(model_state& ms, const event_clock_context& c) {
  constituents_event_clocks(view_of_constituents(ms), c);
}

// One view serves both calls, the general constituents first and the channel's after them.
void start_event(model_state& ms) {
  const constituents_view v = view_of_constituents(ms);
  start_constituent_event(v);
  start_chan_constituent_event(v);
}

void end_event(model_state& ms) {
  const constituents_view v = view_of_constituents(ms);
  // Closed only if erosion, overland transport or channel transport is on; the two calls after it
  // are made at every event end.
  if (ms.project.soil_erosion || ms.ov_con_trans || ms.chan_con_trans) end_constituent_event(v);
  end_sed_contam_event(v);
  end_chan_constituent_event(v);
}

}  // namespace

// Filled by position. The first null is budget_lines, which the event balance skips when null, so
// the constituents add no rows to the water ledger.
const process_verbs constituents_verbs = {"constituents", constituents_setup, clock_setup, event_clocks,
                                          start_event,    end_event,          nullptr, nullptr};

// These steps stand outside the unnamed namespace because the header declares them for the driver.
// Each builds a new view at every call and hands it to the overload of the same name.
void soil_contam_step(model_state& ms) { soil_contam_step(view_of_constituents(ms)); }
void sed_contam_step(model_state& ms) { sed_contam_step(view_of_constituents(ms)); }
void ov_contam_sources_step(model_state& ms) { ov_contam_sources_step(view_of_constituents(ms)); }
void ov_contam_transport_step(model_state& ms) { ov_contam_transport_step(view_of_constituents(ms)); }
void chan_sed_contam_step(model_state& ms) { chan_sed_contam_step(view_of_constituents(ms)); }
void chan_contam_sources_step(model_state& ms) { chan_contam_sources_step(view_of_constituents(ms)); }
void chan_contam_transport_step(model_state& ms) { chan_contam_transport_step(view_of_constituents(ms)); }
