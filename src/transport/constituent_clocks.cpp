// The constituent clocks: at the end of set-up and at an event's start they
// follow the overland, soil and channel clocks.
#include "transport/constituent_clocks.h"

#include <cstddef>

#include "transport/constituents_view.h"

namespace {

// The channel constituent clocks that run: decay with the contaminant
// table, the kinetics with nutrients, the exchange with groundwater when
// there is one (gw), the transport and the outlet always.
bool chan_contam_clock_on(const constituents_view& v, int slot, bool gw) {
  switch (slot) {
    case chan_contam_contaminants:
      return v.constituents.contam_table_read != 0;
    case chan_contam_nutrients:
      return v.constituents.nutrients != 0;
    case chan_contam_stream_losses:
      return gw;
    default:
      return true;
  }
}

}  // namespace

void constituents_clock_setup(const constituents_view& v, const clock_setup_context&) {
  for (process_clock& k : v.constituents.ov_contam_clocks) k = never_due_clock;
  for (process_clock& k : v.constituents.chan_contam_clocks) k = never_due_clock;
  v.constituents.soil_contam_clock = never_due_clock;
  const process_clock& ov = v.overland.overland_clock;
  if (v.project.nutrients)
    for (int slot : {ov_contam_nutrient_1, ov_contam_nutrient_2, ov_contam_nutrient_3})
      v.constituents.ov_contam_clocks[slot] = ov;
  if (v.channel.chan_explicit && v.constituents.chan_con_trans) {
    const process_clock& ch = v.channel.channel_clock;
    const bool gw = v.groundwater.gw_simulation || v.channel.stream_loss || v.channel.lake_loss_on;
    for (std::size_t k = 1; k < v.constituents.chan_contam_clocks.size(); ++k)
      if (chan_contam_clock_on(v, static_cast<int>(k), gw))
        clock_set_times(v.constituents.chan_contam_clocks[k], ch.last, ch.next);
  }
  if (v.constituents.ov_con_trans) {
    for (std::size_t k = 1; k < v.constituents.ov_contam_clocks.size(); ++k) v.constituents.ov_contam_clocks[k] = ov;
    // The soil-exchange clocks follow infiltration, or evapotranspiration
    // with soil constituent transport when that clock runs (Green-Ampt
    // without evapotranspiration has none: the soil column then follows
    // infiltration rather than never running).
    const bool et_runs = v.soil.et_clock.next >= 0.0;
    const process_clock& soil = v.project.soil_con_trans && et_runs ? v.soil.et_clock : v.soil.infiltration_clock;
    v.constituents.ov_contam_clocks[ov_contam_soil] = soil;
    v.constituents.soil_contam_clock = soil;
  }
}

void constituents_event_clocks(const constituents_view& v, const event_clock_context& c) {
  const double t = c.now;
  const double dto = c.ov_days;
  const process_clock& inf = v.soil.infiltration_clock;
  if (v.constituents.ov_con_trans) {
    auto& slots = v.constituents.ov_contam_clocks;
    for (process_clock& k : slots) clock_set_interval(k, v.overland.overland_clock.interval_s);
    for (int k : {ov_contam_overland, ov_contam_overland_2, ov_contam_overland_3})
      clock_set_times(slots[k], t, t + dto);
    clock_set_times(slots[ov_contam_soil], inf.last, inf.next);
    if (v.constituents.contaminants)
      for (int k : {ov_contam_contaminant_1, ov_contam_contaminant_2}) clock_set_times(slots[k], t, t + dto);
    if (v.constituents.nutrients)
      for (int k : {ov_contam_nutrient_1, ov_contam_nutrient_2, ov_contam_nutrient_3})
        clock_set_times(slots[k], t, t + dto);
    if (v.channel.chan_explicit) clock_set_times(slots[ov_contam_channel], t, t + dto);
  }
  if (v.soil.infil->soil_zone && v.project.soil_con_trans)
    v.constituents.soil_contam_clock.next = inf.next;
  if (v.channel.chan_explicit && v.constituents.chan_con_trans) {
    const bool gw = v.channel.stream_loss || v.channel.lake_loss_on;
    for (std::size_t k = 1; k < v.constituents.chan_contam_clocks.size(); ++k)
      if (chan_contam_clock_on(v, static_cast<int>(k), gw))
        clock_set_times(v.constituents.chan_contam_clocks[k], t, t + dto);
  }
}
