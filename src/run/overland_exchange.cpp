// What the overland steps leave for the other processes: after the point
// sources, the infiltration woken for their water; two driver steps after
// the overland step, the erosion step over the seconds of a step whose flow
// asked for it, with its booking; then, once the rain has stopped, the
// surface scanned again, and a single event whose runoff is over ends, or a
// long-term run moves its clocks over a dry or still spell to the next
// event.
#include <algorithm>
#include <cstdio>

#include "channel/channel_steps.h"
#include "base/clock.h"
#include "run/exchange_steps.h"
#include "run/model_state.h"
#include "run/overland_view_of.h"
#include "base/run_record.h"
#include "run/sediment_view_of.h"
#include "subsurface/redistribution_restart.h"
#include "surface/overland_step.h"
#include "transport/overland_sediment.h"
#include "transport/transport_steps.h"

namespace {

// Books the sediment the erosion step moved and, with adjust_elev, moves the
// ground with it.
void book_erosion(model_state& ms) {
  if (!ms.ov_sed_vol_eroded || !ms.ov_sed_vol_deposited) return;
  const int n = std::min<int>(ms.num_cells, static_cast<int>(ms.ov_sed_vol_eroded.rows()) - 1);
  const int entries = static_cast<int>(std::min(ms.ov_sed_vol_eroded.cols(), ms.ov_sed_vol_deposited.cols()));
  ov_sed* sed = ms.ov_sediment.get();
  const bool qsvol = sed != nullptr && sed->ov_qsvol && static_cast<int>(sed->ov_qsvol.rows()) > n;
  const int qs_entries = qsvol ? std::min<int>(entries, static_cast<int>(sed->ov_qsvol.cols())) : 0;
  const double area = ms.gridsize * ms.gridsize;
  // The sediment-bound constituents keep the volumes until their step takes
  // them; only the change since the last booking is booked then.
  const bool kept = ms.project.sediment_contam && static_cast<int>(ms.ov_sed_net_booked.rows()) > n &&
                    static_cast<int>(ms.ov_sed_net_booked.cols()) >= entries;
  for (int i = 1; i <= n; ++i) {
    double* eroded = ms.ov_sed_vol_eroded[i];
    double* deposited = ms.ov_sed_vol_deposited[i];
    double* booked = kept ? ms.ov_sed_net_booked[i] : nullptr;
    for (int k = 0; k < entries; ++k) {
      const double net = deposited[k] - eroded[k];
      const double change = booked != nullptr ? net - booked[k] : net;
      if (booked != nullptr) booked[k] = net;
      if (k < qs_entries) sed->ov_qsvol[i][k] += change;
      if (k == 0 && ms.project.adjust_elev_on) ms.elevation[i] += change / area;
    }
    if (!kept)
      for (int k = 0; k < entries; ++k) eroded[k] = deposited[k] = 0.0;
  }
}

// A single-event run ends once the rain is over, the surface is dry and the
// channels hold almost nothing of the event's rain.
void end_single_event(model_state& ms) {
  ms.chan_storage = chan_storage_volume(ms);
  if (!(ms.chan_storage < 1e-4 * ms.rain_volume)) return;
  output_printf("Rainfall for this event has ended.\n");
  if (ms.summary_file.stream != nullptr) {
    std::fputs("Rainfall for this event ended. Runoff is complete\n", ms.summary_file.stream);
    std::fflush(ms.summary_file.stream);
  }
  ms.event_in_progress = 0;
  ms.event_ended = 1;
  ms.running = 0;
  ms.end_cause = run_end_cause::runoff_complete;
}

// Moves the clocks of a long-term run over a dry or still spell so that
// nothing runs until the next event starts.
void skip_dry_spell(model_state& ms, bool water) {
  process_clock& ov = ms.overland_clock;
  process_clock& inf = ms.infiltration_clock;
  process_clock& et = ms.et_clock;
  process_clock& gw = ms.groundwater_clock;
  const process_clock& hmet = ms.hmet_clock;
  const double now = ms.current_time;

  ms.ov_active = 0;
  const int next_event = ms.event_number;
  // With no event left in the file, the surface stays as it is (its last
  // run now) and waits for an event the file does not hold (a record
  // extended by a later storm goes on there).
  const bool left = next_event >= 0 && next_event < ms.num_events && next_event < max_events;
  ov.next = left ? ms.event_start_times[static_cast<std::size_t>(next_event)] : clock_awaits_event;
  ov.last = left ? ov.next - ov.interval_days : now;
  ms.outlet_discharge = 0.0;

  // A clock whose process is off stays never due.
  const bool infiltration = ms.infil->type != infil_type::none;
  const bool soil_keeps_running = water && (ms.infil->type == infil_type::richards || ms.gw_simulation ||
                                            (ms.infil->type == infil_type::redist && ms.redist_restart));
  if (soil_keeps_running) {
    if (infiltration) {
      clock_set_interval(inf, hmet.interval_s);
      inf.next = hmet.next;
    }
    if (ms.evapotranspiration) {
      clock_set_interval(et, inf.interval_s);
      et.next = inf.next;
    }
    if (ms.project.soil_con_trans) ms.soil_contam_clock.next = inf.next;
  } else if (infiltration) {
    inf.next = ov.next;
    inf.last = ov.next - ov.interval_days;
  }

  if (ms.gw_simulation) {
    const double step = ms.gw_timestep;
    if (inf.interval_s > step) {
      if (!ms.chan_has_water) {
        clock_set_interval(gw, step);
        gw.next = now > hmet.next ? hmet.next : now;
      }
      clock_set_interval(inf, gw.interval_s);
      inf.next = now + inf.interval_days;
    } else if (!ms.chan_has_water) {
      clock_set_interval(gw, step);
      gw.next = now;
    }
  }

  if (ms.ov_con_trans) {
    // The soil exchange follows infiltration; the channel exchange, or the
    // overland sources without a channel network, the overland clock.
    process_clock& soil = ms.ov_contam_clocks[ov_contam_soil];
    soil.next = inf.next;
    clock_set_interval(soil, inf.interval_s);
    ms.ov_contam_clocks[ms.chan_explicit ? ov_contam_channel : ov_contam_overland].next = ov.next;
  }
}

}  // namespace

void erode_routed_surface(model_state& ms) {
  if (!ms.ov_routed) return;
  // The outlet's sediment of the step: none unless the erosion step moves some.
  if (ms.ov_sediment) ms.ov_sediment->step_totals[0] = 0.0;
  const double seconds = ms.erosion_step_s;
  ms.erosion_step_s = -1.0;
  if (seconds < 0.0) {
    // A still surface erodes nothing, but its suspension settles.
    if (ms.project.soil_erosion && ms.ov_sediment) {
      settle_still_surface(view_of_sediment(ms), ms.overland_clock.interval_s);
      book_erosion(ms);
    }
    return;
  }
  erosion_sediment_step(view_of_sediment(ms), seconds);
  book_erosion(ms);
}

void settle_dry_surface(model_state& ms) {
  if (!ms.ov_routed || ms.rain_falling == 1) return;
  if (!rescan_surface(view_of_overland(ms))) return;

  if (!ms.long_term && !ms.ov_water_present && !ms.project.rux && ms.chan_explicit) end_single_event(ms);

  if (ms.long_term && !ms.gw_at_surface && !ms.overbank_flow && !ms.sewer_ov_exchange &&
      (!ms.ov_water_present || !ms.ov_flow_present))
    skip_dry_spell(ms, ms.ov_water_present != 0);
}

void wake_infiltration_for_point_sources(model_state& ms) {
  const double t = ms.point_source_wake_time;
  ms.point_source_wake_time = -1.0;
  if (t < 0.0) return;
  if (!pull_clock_back(ms.infiltration_clock, t, ms.current_time)) return;
  if (ms.infil->type == infil_type::redist && ms.redist_restart == 0) {
    ms.redist_restart = 1;
    restart_redistribution_moisture(ms, ms.num_cells);
  }
}
