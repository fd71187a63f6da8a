// The verbs of the outputs and couplings in the driver: their set-up, and
// their event end (the event's block of the summary file, once the event
// balance is known); each builds the writers' or the summaries' view of the
// run.
#include "run/output_verbs.h"

#include <cstdio>
#include <utility>

#include "calibration/analyzers.h"
#include "input/setup_notice.h"
#include "output/event_summary.h"
#include "output/file_collisions.h"
#include "output/linknode_headers.h"
#include "output/location_lists.h"
#include "output/map_datasets.h"
#include "output/nutrient_outputs.h"
#include "output/output_setup.h"
#include "output/output_steps.h"
#include "output/run_summary.h"
#include "output/run_summary_transport.h"
#include "output/sewer_outputs.h"
#include "output/xy_stream_points.h"
#include "run/model_state.h"
#include "run/constituents_view_of.h"
#include "run/output_view_of.h"
#include "base/run_record.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/soil_contam_step.h"

namespace {

// A set-up step of the outputs on their view of the run.
template <void (*Step)(const output_view&)>
void on_output_view(model_state& ms) {
  Step(view_of_output(ms));
}

// The segment fluxes of the downstream model, once the channel is read.
void q5_segment_fluxes(model_state& ms) {
  if (ms.project.q5_input_on && ms.project.q5_fluxes) setup_q5_segment_fluxes(view_of_output(ms));
}

// The maps' data sets; the overland contaminant map is a data set only
// (separate grids of each contaminant come with all_contam_output).
void setup_maps(model_state& ms) {
  const output_view v = view_of_output(ms);
  setup_map_outputs(v);
  if (map_requested(v, map_q_contam_conc) && ms.grid_maps)
    setup_notice(ms,
                 "Note: OV_CON_MAP is written as a data set (MAP_TYPE 1 or 2), not as grid files; "
                 "ALL_CONTAM_OUTPUT gives each contaminant's grids.\n");
}

void setup_contaminant_outputs(model_state& ms) {
  if (ms.all_contam_output && ms.ov_con_trans) setup_contaminant_maps(view_of_output(ms));
}

// The channel files bind the channel and lake rows of the constituents,
// which the channel constituent set-up makes once the events are known.
void setup_contaminant_channel_files(model_state& ms) {
  if (ms.all_contam_output && ms.chan_con_trans) setup_contaminant_channel_outputs(view_of_output(ms));
}

// The sediment location file starts with its list: the count, then the link
// and node of every location; the sediment step appends its rows below.
void sediment_location_header(model_state& ms) {
  if (ms.project.in_sed_loc_on && ms.sed_location_out_file.is_open())
    write_sed_location_header(ms.sed_location_out_file.stream, ms);
}

using enum setup_phase;

const setup_step output_setup[] = {
    {ground, on_output_view<check_xy_input_points>},
    {surface, on_output_view<read_theta_locations>},
    {networks, q5_segment_fluxes},
    {networks, on_output_view<read_superlink_locations>},
    {outputs, on_output_view<check_grid_map_folders>},
    {outputs, setup_maps},
    {outputs, on_output_view<setup_vok_outputs>},
    {outputs, sediment_location_header},
    {outputs, setup_contaminant_outputs},
    {exchange, on_output_view<init_coupling_exchange>},
    {exchange, on_output_view<setup_xy_outputs>},
    {volumes, setup_contaminant_channel_files},
};

// Once the run's clock is set its start is known: the link/node headers,
// which state it, are written then. The outlet discharge of the run's start,
// which its first hydrograph line gives before any routing, is what the
// channels start with (a hot start's discharge at the outlet node).
void output_clock_setup(model_state& ms, const clock_setup_context& c) {
  write_linknode_headers(view_of_output(ms), c.now);
  const int last = ms.num_links;
  if (ms.chan_explicit && last >= 1 && ms.qp && static_cast<std::size_t>(last) < ms.qp.cols() &&
      static_cast<std::size_t>(ms.nx[last]) < ms.qp.rows())
    ms.outlet_discharge = ms.qp[static_cast<std::size_t>(ms.nx[last])][last];
}

void output_end_event(model_state& ms) {
  write_event_summary(view_of_summary(ms));
  // The event is only called finished once its summary is safely written.
  if (ms.summary_file.stream) std::fflush(ms.summary_file.stream);
  if (!check_written(ms.summary_file)) return;
  if (!global_quiet && !ms.super_quiet) std::printf("finished event \n");
}

}  // namespace

void open_run_files(model_state& ms) { open_run_files(view_of_output(ms)); }
void check_file_collisions(model_state& ms) {
  // The report files the analyzer file names, opened at set-up.
  std::vector<mode_file> analyzer_reports;
  if (ms.analyzers && !ms.analyzer_file.empty())
    for (const std::string& name : analyzer_report_files(ms.analyzer_file))
      analyzer_reports.push_back({.who = "a report of the analyzer file " + ms.analyzer_file + " (card ANALYZERS)",
                                  .name = name,
                                  .written = true});
  check_file_collisions(view_of_output(ms), analyzer_reports);
}

void write_hydrographs(model_state& ms) { write_hydrographs(view_of_output(ms)); }

void write_maps(model_state& ms) { write_maps(view_of_output(ms)); }

transport_stores transport_stores_of(model_state& ms) {
  transport_stores t;
  t.sand_stored = [&ms] { return channel_sand_stored(ms, ms); };
  t.wash_stored = [&ms] { return channel_wash_stored(ms, ms); };
  t.channel_dissolved = [&ms](int c) { return channel_dissolved_mass(ms, ms, c); };
  t.lakes_dissolved = [&ms](int c) { return lakes_dissolved_mass(ms, c); };
  t.channel_bound = [&ms](int c) { return channel_sediment_bound_mass(ms, ms, c); };
  t.lakes_bound = [&ms](int c) { return lakes_sediment_bound_mass(ms, c); };
  return t;
}

// The run's summary over every process's rows of the run's ledger, in the
// order of the process table, once the run's last totals are booked.
void write_summary(model_state& ms) {
  settle_soil_surface(view_of_constituents(ms));
  const summary_view v = view_of_summary(ms);
  close_run_totals(v);
  water_ledger rows;
  for (const process_verbs* p : ms.processes)
    if (p->run_budget_lines != nullptr) p->run_budget_lines(ms, rows);
  write_summary(v, view_of_output(ms), transport_stores_of(ms), std::move(rows));
}

void restate_output_counts(model_state& ms) { restate_linknode_counts(view_of_output(ms)); }

const process_verbs output_verbs = {"outputs",        output_setup, output_clock_setup, nullptr, nullptr,
                                    output_end_event, nullptr, nullptr};
