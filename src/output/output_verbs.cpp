// Set-up of the outputs and couplings, and their event end: the event's block
// of the summary file, once the event balance is known.
#include "output/output_verbs.h"

#include <cstdio>

#include "output/event_summary.h"
#include "output/map_datasets.h"
#include "output/linknode_headers.h"
#include "output/location_lists.h"
#include "output/nutrient_outputs.h"
#include "output/output_setup.h"
#include "output/output_steps.h"
#include "output/sewer_outputs.h"
#include "output/xy_stream_points.h"
#include "run/model_state.h"
#include "run/run_record.h"

namespace {

// The segment fluxes of the downstream model, once the channel is read.
void q5_segment_fluxes(model_state& ms) {
  if (ms.project.q5_input_on && ms.project.q5_fluxes) setup_q5_segment_fluxes(ms);
}

void setup_contaminant_outputs(model_state& ms) {
  if (ms.all_contam_output && ms.ov_con_trans) setup_contaminant_maps(ms);
}

// The channel files bind the channel and lake rows of the constituents,
// which the channel constituent set-up makes once the events are known.
void setup_contaminant_channel_files(model_state& ms) {
  if (ms.all_contam_output && ms.chan_con_trans) setup_contaminant_channel_outputs(ms);
}

// The sediment location file starts with its list: the count, then the link
// and node of every location; the sediment step appends its rows below.
void sediment_location_header(model_state& ms) {
  if (ms.project.in_sed_loc_on && ms.sed_location_out_file.is_open())
    write_sed_location_header(ms.sed_location_out_file.stream, ms);
}

using enum setup_phase;

const setup_step output_setup[] = {
    {ground, check_xy_input_points},
    {surface, read_theta_locations},
    {networks, q5_segment_fluxes},
    {networks, read_superlink_locations},
    {outputs, check_grid_map_folders},
    {outputs, setup_map_outputs},
    {outputs, setup_vok_outputs},
    {outputs, sediment_location_header},
    {outputs, setup_contaminant_outputs},
    {exchange, init_coupling_exchange},
    {exchange, setup_xy_outputs},
    {volumes, setup_contaminant_channel_files},
};

// Once the run's clock is set its start is known: the link/node headers,
// which state it, are written then.
void output_clock_setup(model_state& ms, const clock_setup_context& c) { write_linknode_headers(ms, c.now); }

void output_end_event(model_state& ms) {
  write_event_summary(ms);
  // The event is only called finished once its summary is safely written.
  if (ms.summary_file.stream) std::fflush(ms.summary_file.stream);
  if (!check_written(ms.summary_file)) return;
  if (!global_quiet && !ms.super_quiet) std::printf("finished event \n");
}

}  // namespace

const process_verbs output_verbs = {"outputs", output_setup, output_clock_setup, nullptr, nullptr, output_end_event,
                                    nullptr};
