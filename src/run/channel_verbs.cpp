// The channel network's verbs and time-loop steps in the driver. The
// network's set-up reads the channel's own files through the view and, in
// between, lets the channel sediment, the XY stream points, the output
// location lists, the stream-aquifer exchange and the Sacramento weights set
// up what they join to the network.
#include "run/channel_verbs.h"

#include "channel/chan_diagnostics.h"
#include "channel/chan_hotstart.h"
#include "channel/channel_events.h"
#include "channel/channel_setup.h"
#include "channel/channel_steps.h"
#include "channel/ex_flow_route.h"
#include "channel/grid_stream_setup.h"
#include "input/card_catalogue.h"
#include "input/setup_notice.h"
#include "output/location_lists.h"
#include "output/xy_stream_points.h"
#include "run/channel_view_of.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "base/file_handle.h"
#include "run/output_view_of.h"
#include "run/sediment_view_of.h"
#include "subsurface/sac_weights.h"
#include "run/stream_aquifer_view_of.h"
#include "subsurface/stream_aquifer.h"
#include "transport/chan_sed_setup.h"

namespace {

// The output location lists on the network, in their fixed order; each read
// only when its card names a list. The superlink junction and node lists
// follow the storm-sewer network's set-up, which they are checked against
// (output/sewer_outputs.h).
bool read_location_lists(model_state& ms) {
  const project_cards& p = ms.project;
  const channel_network& net = ms;
  if (p.in_hyd_location_on &&
      !read_link_node_locations(opened_name(ms.in_hyd_location_file, p.in_hyd_location), net, ms.nhyd, ms.hlink,
                                ms.hnode, "hlink", "hnode"))
    return false;
  if (p.in_gwflux_location_on &&
      !read_link_node_locations(opened_name(ms.in_gwflux_location_file, p.in_gwflux_location), net, ms.ngwflux,
                                ms.glink, ms.gnode, "glink", "gnode"))
    return false;
  if (p.in_sed_loc_on &&
      !read_link_node_locations(p.in_sed_loc, net, ms.nsedloc, ms.slink, ms.snode, "slink", "snode"))
    return false;
  return true;
}

// With the networks: the channel input file (explicit channel routing
// only), then what joins the network. Failures go through error_record.
void init_channel(model_state& ms) {
  if (!ms.chan_explicit) return;
  if (!check_max_courant_number(ms.project.max_courant_number, ms.project_file_path,
                                card_given_at(ms.project, "max_courant_number")))
    return;
  const channel_view v = view_of_channel(ms);
  setup_notice(ms, "reading channel input data from file %s\n", ms.project.channel_input.c_str());
  if (!read_channel_network(v, opened_name(ms.channel_input_file, ms.project.channel_input),
                            opened_name(ms.stream_cell_file, ms.project.stream_cell)))
    return;
  init_channel_sediment(view_of_sediment(ms));
  if (error_record.stop) return;
  if (!prepare_channel_network(v, ms.chan_hotstart_in_file)) return;
  if (!load_chan_hotstart_discharge(ms, ms.explic_hotstart_file)) return;
  if (!attach_xy_stream_points(view_of_output(ms))) return;
  if (!read_location_lists(ms)) return;
  console_notice(ms, "Setting up the grid-stream data... ");
  if (!init_grid_stream(v)) return;
  console_notice(ms, "done.\n");
  if (!init_stream_aquifer(ms, ms, seepage_sources_of(ms), ms.chan_con_trans != 0)) return;
  calc_sac_weights({ms, ms, ms, ms.project, ms});
  if (!write_short_links(ms) || !write_bad_thalweg(ms, ms.elevation)) return;
}

void init_chan_inputs(model_state& ms) { init_chan_inputs(view_of_channel(ms), ms.chan_point_input_file); }

// The network with its lakes, hot start and grid links; then, once the events
// are known, the head boundary and the point sources.
const setup_step channel_setup[] = {{setup_phase::networks, init_channel}, {setup_phase::exchange, init_chan_inputs}};

void clock_setup(model_state& ms, const clock_setup_context& c) { channel_clock_setup(view_of_channel(ms), c); }

void event_clocks(model_state& ms, const event_clock_context& c) { channel_event_clocks(view_of_channel(ms), c); }

void start_event(model_state& ms) { channel_start_event(view_of_channel(ms)); }

// The cells the lakes take at the event's end bring their sediment too,
// those taken before a refused extent (pending in the error record)
// included.
void end_event(model_state& ms) {
  channel_end_event(view_of_channel(ms));
  lake_cells_to_sediment(ms);
}

void budget_lines(const model_state& ms, water_ledger& ledger) { channel_budget(ms, ledger); }

void run_budget_lines(const model_state& ms, water_ledger& ledger) {
  channel_run_budget(ms, ms.chan_lake_rain_run, ledger);
}

}  // namespace

const process_verbs channel_verbs = {"channel network", channel_setup, clock_setup, event_clocks,
                                     start_event,       end_event,     budget_lines,
                                     run_budget_lines};

void channel_step(model_state& ms) {
  channel_step(view_of_channel(ms));
  if (!ms.sewer_outflows_taken) return;
  ms.sewer_outflows_taken = 0;
  if (ms.superlink_outlet_vol)
    reset_superlink_outflows(static_cast<int>(ms.superlink_outlet_vol.size()) - 1, ms.superlink_outlet_vol);
}

void chan_point_input_step(model_state& ms) { chan_point_input_step(view_of_channel(ms)); }

double sliced_channel_step_s(model_state& ms, double start, double end) {
  return sliced_channel_step_s(view_of_channel(ms), start, end);
}

void gather_lateral_inflow(model_state& ms, double slice_s, double step_s) {
  gather_lateral_inflow(view_of_channel(ms), slice_s, step_s);
}
