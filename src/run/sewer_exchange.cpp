// The storm-sewer network and the surface, a driver step after the network's
// step: the water its inlets took from the cells and its releases and outlets
// put on them goes to the overland depths, and water put on the cells or
// sent to a stream wakes the routing that takes it.
#include <cstddef>
#include <initializer_list>

#include "run/exchange_steps.h"
#include "run/model_state.h"

namespace {

// Long-term runs: water put back on the cells wakes the overland routing
// (and the constituent clocks that follow it, where they run); water sent to
// a stream wakes the channel routing: a channel whose clock falls due by
// the end of the model step (`step_end`) takes it then, as it stands; one
// that sleeps takes it at the end of the step the water came in, or at the
// next step's end when it came at its end.
void wake_surface(model_state& ms, double step_end) {
  const double now = ms.current_time;
  if (ms.sl_to_grid_flag && !ms.ov_active) {
    process_clock& ov = ms.overland_clock;
    ov.last = now;
    ms.ov_active = 1;
    ov.next = now + ov.interval_days;
    if (ms.infil->type == infil_type::redist && !ms.redist_restart) ms.redist_restart = 1;
    if (ms.ov_con_trans) {
      for (int slot : {static_cast<int>(ov_contam_overland), static_cast<int>(ov_contam_soil),
                       ms.chan_explicit ? static_cast<int>(ov_contam_channel) : static_cast<int>(ov_contam_overland)})
        clock_set_times(ms.ov_contam_clocks[static_cast<std::size_t>(slot)], ov.last, ov.next);
      if (ms.nutrients)
        for (int slot : {ov_contam_nutrient_1, ov_contam_nutrient_2})
          clock_set_times(ms.ov_contam_clocks[static_cast<std::size_t>(slot)], ov.last, ov.next);
    }
  }
  if (ms.sl_to_stream_flag && !ms.chan_has_water) {
    ms.chan_has_water = 1;
    process_clock& ch = ms.channel_clock;
    if (clock_due(ch, step_end, ms.time_tolerance)) return;
    ch.last = now;
    ch.next = step_end - now > ms.time_tolerance ? step_end : now + ch.interval_days;
    ch.interval_days = ms.overland_clock.interval_days;
  }
}

}  // namespace

void pass_sewer_cell_water(model_state& ms) { pass_sewer_cell_water(ms, ms.current_time); }

void pass_sewer_cell_water(model_state& ms, double step_end) {
  if (!ms.sl_cells_taken) return;
  ms.sl_cells_taken = 0;
  for (int cell : ms.sl_exchange_cells) {
    const auto c = static_cast<std::size_t>(cell);
    if (c < ms.ov_depth.size() && c < ms.sl_cell_depth.size()) ms.ov_depth[c] = ms.sl_cell_depth[c];
  }
  wake_surface(ms, step_end);
}
