// The sediment part of the channel step: overland sediment into the stream
// nodes, the sand and wash-load routines, the totals; and the event's
// channel sediment figures.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/error_record.h"
#include "transport/chan_sed_steps.h"
#include "transport/constituent_hot_start.h"
#include "transport/sediment_view.h"

namespace {

// Adds the class slots and the bed slot themselves and leaves out slot 0, which is their sum and
// would count everything twice.
double stored_sand(const channel_sediment_state& cs, const channel_network& net) {
  double v = 0.0;
  for (int i = 1; i <= net.num_links; ++i)
    for (int k = 1; k <= net.nx[i]; ++k)
      for (int s = 1; s <= cs.classes.nsand + 1; ++s) v += cs.ch_sand_vol[k][i][s];
  return v;
}

// Reads 0 outside the vector, so a per-lake total that was never sized, as in a run without
// channel lakes, counts as nothing.
double at(const std::vector<double>& v, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0.0;
}

// Slot 0 of each lake row is taken as that lake's total. An array that was not allocated ends the
// loop at once and gives 0.
double lake_total(const array2d<double>& a, int lakes) {
  double v = 0.0;
  for (int L = 1; L <= lakes && a; ++L) v += a[L][0];
  return v;
}

}  // namespace

double channel_sand_stored(const sediment_record& sediment, const channel_network& net) {
  return sediment.chan_sed.allocated ? stored_sand(sediment.chan_sed, net) : 0.0;
}

double channel_wash_stored(const sediment_record& sediment, const channel_network& net) {
  const channel_sediment_state& cs = sediment.chan_sed;
  if (!cs.allocated) return 0.0;
  double v = 0.0;
  for (int i = 1; i <= net.num_links; ++i) {
    // Links that carry no sediment are passed over here, while the sand sum above runs over every
    // link.
    if (!sediment_link(net.ltype[i])) continue;
    for (int k = 1; k <= net.nx[i]; ++k)
      for (int m = 1; m <= cs.classes.nfine; ++m) v += cs.ch_wash_vol[k][i][m];
  }
  return v;
}

// Clears the nodes' lateral inflow, then walks the stream cells and moves each cell's share into
// its node, class by class, booking the same volume in the run and event totals. What a node gains
// is taken off the cell, so sediment is conserved.
bool chan_lateral_sediment(const sediment_view& v) {
  channel_sediment_state& cs = v.sediment.chan_sed;
  const int n = cs.classes.n;
  // Cleared before the early return below, so that a step without overland sediment does not route
  // the inflow of the step before.
  for (int i = 1; i <= v.channel.num_links; ++i)
    for (int k = 1; k <= v.channel.nx[i]; ++k)
      for (int j = 1; j <= n; ++j) cs.qlat_sed[k][i][j] = 0.0;
  ov_sed* ov = v.sediment.ov_sediment.get();
  // Slots 2 and 3 of a cell's class are read below, so the third dimension has to exceed 3.
  if (ov == nullptr || !ov->vol_sed || ov->vol_sed.dim3() <= 3) return true;
  const grid_stream_tables& g = v.channel.gst;
  for (int row = 1; row <= g.num_stream_cells; ++row) {
    for (int e = 1; e <= g.gst_ncellsingrid[row]; ++e) {
      const int c = g.gst_gnum[row][e], i = g.gst_link[row][e], k = g.gst_node[row][e];
      // Table rows that point to no real cell, link or node are skipped, and their sediment stays
      // on the cell.
      if (c < 1 || c > v.grid.num_cells || !v.channel.holds_link(i) || k < 1 || k > v.channel.nx[i]) continue;
      // A stream cell gives its node its overland sediment at every channel
      // step, also once the node has drawn the cell's water down within the
      // step: sediment never waits on a stream cell for water to come back.
      if (!sediment_link(v.channel.ltype[i])) continue;
      // Held within 0 to 1, so that 1 - pct cannot turn negative and leave a cell with less than
      // nothing.
      const double pct = std::clamp(g.gst_pct[row][e], 0.0, 1.0);
      // Must come before the loop that draws the slots down, since the constituents are to see the
      // sediment still on the cell.
      if (v.sediment.lateral_sed_contam) v.sediment.lateral_sed_contam(c, i, k, pct);
      for (int j = 1; j <= n; ++j) {
        double* slots = ov->vol_sed[c][j];
        // With pct = 0.25 and slots of 4 and 8, the node takes 3 and the cell keeps 3 and 6.
        const double moved = pct * (slots[2] + slots[3]);
        // Tested before anything is booked for this class, so the bad value does not spread into
        // the totals or the node.
        if (std::isnan(moved)) {
          std::printf("qlat_sed is not a number, exiting.\n");
          error_record.set(own_message_code);
          report_error(error_record);
          return false;
        }
        const std::size_t u = static_cast<std::size_t>(j);
        cs.sed_to_chan_total[u] += moved;
        cs.sed_to_chan_event[u] += moved;
        // Element 0 gathers only the classes not flagged as sand, so it is the fine sediment and
        // not the sum over all classes.
        if (static_cast<std::size_t>(j) < v.sediment.sand.size() && v.sediment.sand[j] == 0) {
          cs.sed_to_chan_total[0] += moved;
          cs.sed_to_chan_event[0] += moved;
        }
        // Several cells may feed one node, hence the addition. qlat_sed covers this step alone,
        // while qlat_tot_sed keeps growing.
        cs.qlat_sed[k][i][j] += moved;
        cs.qlat_tot_sed[k][i][j] += moved;
        slots[2] *= 1.0 - pct;
        slots[3] *= 1.0 - pct;
      }
    }
  }
  return true;
}

// Lateral sediment has to be in the nodes before sand and wash load are routed, and the totals
// come last because they use the outflow rates. A false return leaves those totals untouched.
bool chan_sediment_step(const sediment_view& v, double dt) {
  channel_sediment_state& cs = v.sediment.chan_sed;
  if (!v.sediment.chan_sediment || !cs.allocated) return false;
  if (!chan_lateral_sediment(v)) return false;
  // Methods from 10 up skip the routing only; overland sediment has already moved into the nodes,
  // and the bookkeeping below still runs.
  if (v.project.soil_erosion_value < 10) {
    chan_sed_route(v, dt);
    chan_wash_transport(v, dt);
  }
  for (int s = 1; s <= cs.classes.nsand; ++s) {
    cs.tot_sand_from_overland += cs.sand_lat_in[static_cast<std::size_t>(s)];
    // Emptied once booked, so that the next step does not add the same inflow again.
    cs.sand_lat_in[static_cast<std::size_t>(s)] = 0.0;
  }
  // Rates times dt give volumes. The sum runs to nsand + 1 so that bed material leaving the
  // channels counts as sand outflow; wash load below uses the ready total in element 0.
  for (int s = 1; s <= cs.classes.nsand + 1; ++s) cs.tot_sand_out += dt * cs.sand_out_rate[static_cast<std::size_t>(s)];
  cs.tot_wash_out += dt * cs.wash_out_rate[0];
  cs.event_wash_max_rate = std::max(cs.event_wash_max_rate, cs.wash_out_rate[0]);
  v.sediment.event_max_washload_q = cs.event_wash_max_rate;
  return true;
}

// Needs the arrays from the set-up, and replaces its initial volumes with those of the run before.
void take_carried_channel_sediment(const sediment_view& v, const carried_constituents& carried) {
  channel_sediment_state& cs = v.sediment.chan_sed;
  const channel_network& net = v.channel;
  const std::size_t S = static_cast<std::size_t>(cs.classes.nsand), F = static_cast<std::size_t>(cs.classes.nfine);
  // The class counts have to match exactly, because they set the stride of the carried arrays;
  // another count would read one class as another.
  if (!carried.chan_sediment || !cs.allocated || carried.nsand != cs.classes.nsand ||
      carried.nfine != cs.classes.nfine)
    return;
  for (int i = 1; i <= net.num_links; ++i)
    for (int k = 1; k <= net.nx[i]; ++k) {
      // Position of the node in the flat carried arrays. With node_extent = 50, link 2 and node 3
      // give e = 103; with S = 2, its first sand class is at 103 x 3 + 1 = 310, and the array must
      // hold at least 104 x 3 = 312 values.
      const std::size_t e =
          static_cast<std::size_t>(i) * static_cast<std::size_t>(net.node_extent) + static_cast<std::size_t>(k);
      if ((e + 1) * (S + 1) > carried.chan_sand.size() || (e + 1) * (F + 1) > carried.chan_wash.size()) return;
      double sand = 0.0, wash = 0.0;
      for (std::size_t s = 1; s <= S; ++s) sand += cs.ch_sand_vol[k][i][s] = carried.chan_sand[e * (S + 1) + s];
      for (std::size_t m = 1; m <= F; ++m) wash += cs.ch_wash_vol[k][i][m] = carried.chan_wash[e * (F + 1) + m];
      // Bed material is not carried over: slot S + 1 keeps what the set-up gave it and is added
      // here so that slot 0 remains the full sum.
      cs.ch_sand_vol[k][i][0] = sand + cs.ch_sand_vol[k][i][S + 1];
      cs.ch_wash_vol[k][i][0] = wash;
    }
  // Taken only after all nodes are filled, so that the mass balance starts from the carried
  // volumes plus the bed.
  cs.init_sand_vol = stored_sand(cs, net);
  cs.init_wash_vol = channel_wash_stored(v.sediment, net);
  cs.carried = 1;
}

// The run totals are never reset for an event. Their values are noted here and end_chan_sed_event
// subtracts them; only the event's class inflows and its peak wash-load rate start again from 0.
void start_chan_sed_event(const sediment_view& v) {
  channel_sediment_state& cs = v.sediment.chan_sed;
  if (!cs.allocated) return;
  cs.event_start_sand = stored_sand(cs, v.channel);
  cs.event_start_wash = channel_wash_stored(v.sediment, v.channel);
  cs.event_start_sand_out = cs.tot_sand_out;
  cs.event_start_sand_in = cs.tot_sand_from_overland;
  cs.event_start_sand_to_lakes = cs.tot_sand_to_lakes;
  cs.event_start_wash_out = cs.tot_wash_out;
  cs.event_start_wash_in = cs.tot_wash_from_overland;
  cs.event_start_wash_to_lakes = cs.lakes.GLOBAL_SS_vol_chan_to_lake;
  cs.event_start_wash_from_lakes = cs.lakes.GLOBAL_SS_vol_lake_to_chan;
  cs.event_start_lake_settled = cs.lakes.GLOBAL_SS_vol_lake_settled;
  cs.event_start_lake_from_land = cs.lakes.GLOBAL_sed_vol_overland_to_lake;
  cs.event_start_lake_sand = lake_total(cs.lakes.lake_depo_vol, cs.lakes.count);
  cs.event_start_lake_bank_sand = at(v.sediment.lake_bank_sand_total, 0);
  const std::size_t lakes = static_cast<std::size_t>(cs.lakes.count) + 1;
  // Sized for lakes 1 to count and cleared, so that no lake keeps a figure from an earlier event.
  cs.event_start_lakes.assign(lakes, {});
  for (int L = 1; L <= cs.lakes.count; ++L) {
    lake_sediment_event& e = cs.event_start_lakes[static_cast<std::size_t>(L)];
    e.ss_initial = cs.lakes.SS_vol_lake[L][0];
    e.ss_to_channel = cs.lakes.SS_vol_lake_to_chan[L][0];
    e.ss_from_channel = cs.lakes.SS_vol_chan_to_lake[L][0];
    e.sand_settled_bottom = cs.lakes.lake_depo_vol[L][0];
    e.ss_settled = cs.lakes.settled_total[static_cast<std::size_t>(L)];
    e.ss_from_overland = cs.lakes.from_land_total[static_cast<std::size_t>(L)];
    e.sand_settled_boundary = at(v.sediment.lake_bank_sand_total, L);
  }
  std::fill(cs.sed_to_chan_event.begin(), cs.sed_to_chan_event.end(), 0.0);
  cs.event_wash_max_rate = 0.0;
}

// Must follow start_chan_sed_event, whose snapshots, the per-lake ones included, are subtracted
// here. A run total of 5.0 at the start and 7.5 now gives 2.5 for the event; stored volumes are
// reported as they stand at each end.
void end_chan_sed_event(const sediment_view& v) {
  channel_sediment_state& cs = v.sediment.chan_sed;
  if (!cs.allocated) return;
  sediment_events& s = v.sediment.sed_events;
  const int n = cs.classes.n;
  s.event_into_channels.assign(static_cast<std::size_t>(n) + 1, 0.0);
  // Grows the vector if needed but never shortens it; the event vector above is rebuilt from zeros
  // each time.
  s.into_channels.resize(std::max(s.into_channels.size(), static_cast<std::size_t>(n) + 1), 0.0);
  for (int j = 1; j <= n; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    s.event_into_channels[u] = cs.sed_to_chan_event[u];
    s.into_channels[u] = cs.sed_to_chan_total[u];
  }
  s.sand_initial = cs.event_start_sand;
  s.sand_from_overland = cs.tot_sand_from_overland - cs.event_start_sand_in;
  s.sand_to_lakes = cs.tot_sand_to_lakes - cs.event_start_sand_to_lakes;
  s.sand_outlet = cs.tot_sand_out - cs.event_start_sand_out;
  s.sand_final = stored_sand(cs, v.channel);
  s.wash_initial = cs.event_start_wash;
  s.wash_from_overland = cs.tot_wash_from_overland - cs.event_start_wash_in;
  s.wash_to_lakes = cs.lakes.GLOBAL_SS_vol_chan_to_lake - cs.event_start_wash_to_lakes;
  s.wash_from_lakes = cs.lakes.GLOBAL_SS_vol_lake_to_chan - cs.event_start_wash_from_lakes;
  s.wash_outlet = cs.tot_wash_out - cs.event_start_wash_out;
  s.wash_final = channel_wash_stored(v.sediment, v.channel);
  s.wash_max_rate = cs.event_wash_max_rate;
  s.lake_wash_from_overland = cs.lakes.GLOBAL_sed_vol_overland_to_lake - cs.event_start_lake_from_land;
  s.lake_wash_settled = cs.lakes.GLOBAL_SS_vol_lake_settled - cs.event_start_lake_settled;
  s.lake_sand_settled_bed = lake_total(cs.lakes.lake_depo_vol, cs.lakes.count) - cs.event_start_lake_sand;
  s.lake_sand_settled_boundary = at(v.sediment.lake_bank_sand_total, 0) - cs.event_start_lake_bank_sand;
  s.lakes.assign(static_cast<std::size_t>(cs.lakes.count) + 1, {});
  for (int L = 1; L <= cs.lakes.count; ++L) {
    const lake_sediment_event& b = cs.event_start_lakes[static_cast<std::size_t>(L)];
    lake_sediment_event& e = s.lakes[static_cast<std::size_t>(L)];
    e.ss_initial = b.ss_initial;
    e.ss_to_channel = cs.lakes.SS_vol_lake_to_chan[L][0] - b.ss_to_channel;
    e.ss_from_channel = cs.lakes.SS_vol_chan_to_lake[L][0] - b.ss_from_channel;
    e.ss_settled = cs.lakes.settled_total[static_cast<std::size_t>(L)] - b.ss_settled;
    e.ss_from_overland = cs.lakes.from_land_total[static_cast<std::size_t>(L)] - b.ss_from_overland;
    // Stored volume and concentrations are the state at the event's end, so nothing is subtracted
    // from them, unlike the flows around them.
    e.ss_total = cs.lakes.SS_vol_lake[L][0];
    e.volume_concentration = v.sediment.SS_conc_vol_lake[L][0];
    e.concentration = cs.lakes.SS_conc_lake[L][0];
    e.sand_settled_bottom = cs.lakes.lake_depo_vol[L][0] - b.sand_settled_bottom;
    e.sand_settled_boundary = at(v.sediment.lake_bank_sand_total, L) - b.sand_settled_boundary;
  }
  v.sediment.event_washload_vol = s.wash_outlet;
}
