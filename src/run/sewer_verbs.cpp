// Set-up, clock set-up, event start and end, and the budget line of the
// storm-sewer network, and its time-loop step: each builds the network's
// view and calls the sewer's function.
#include "run/sewer_verbs.h"

#include "run/model_state.h"
#include "run/sewer_view_of.h"
#include "sewer/sewer_events.h"
#include "sewer/sewer_steps.h"
#include "sewer/superlink_setup.h"

namespace {

// The network and grid-pipe files are read through the run's file handles.
void read_sewer_network(model_state& ms) { init_superlink(view_of_sewer(ms), ms.storm_sewer_file, ms.grid_pipe_file); }

// The sewer joins the channel network, which is set up before it; without
// one, a stream outlet has nowhere to put its water.
void join_sewer_to_channel(model_state& ms) {
  if (ms.chan_explicit)
    superlink_chan_connect(view_of_sewer(ms));
  else
    refuse_stream_outlets(view_of_sewer(ms));
}

// An outfall that hands its water to the watershed's outlet cell puts it
// there in a lump after each step: the overland schemes then drain that
// cell as its depth falls over each sub-step, so that the outlet's
// hydrograph follows the outfall's delivery and not the sub-step count.
void mark_outlet_fed_by_outfall(model_state& ms) {
  const superlink_network& net = ms;
  const int outlet = ms.outlet_cell;
  if (outlet < 1 || !ms.superlink_junc_gnum) return;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (J >= ms.superlink_junc_gnum.size()) break;
    if (net.inlet_type[0][J] == outlet_to_cell && ms.superlink_junc_gnum[J] == outlet) ms.outlet_takes_lumps = 1;
  }
}

const setup_step sewer_setup[] = {{setup_phase::networks, read_sewer_network},
                                  {setup_phase::networks, join_sewer_to_channel},
                                  {setup_phase::networks, mark_outlet_fed_by_outfall}};

void sewer_clock_row(model_state& ms, const clock_setup_context& c) { sewer_clock_setup(view_of_sewer(ms), c); }
void sewer_start_row(model_state& ms) { sewer_start_event(view_of_sewer(ms)); }
void sewer_end_row(model_state& ms) { sewer_end_event(view_of_sewer(ms)); }
void sewer_budget_row(const model_state& ms, water_ledger& ledger) { sewer_budget_lines(ms, ms.project, ledger); }
void sewer_run_row(const model_state& ms, water_ledger& ledger) {
  sewer_run_budget(ms, ms.sacramento != 0, !ms.gw_simulation, ledger);
}

}  // namespace

void storm_sewer_step(model_state& ms) { superlink_step(view_of_sewer(ms)); }

const process_verbs sewer_verbs = {"storm-sewer network", sewer_setup,   sewer_clock_row, nullptr,
                                   sewer_start_row,       sewer_end_row, sewer_budget_row,
                                   sewer_run_row};
