// The end-of-run sediment summaries: the overland classes, the channel sand
// and wash load with their balances, and the channel lakes, all totals of
// the run (m3).
#include <cstdio>

#include "output/event_summary_parts.h"
#include "output/run_summary_transport.h"
#include "output/summary_view.h"

namespace {

// Reads an entry by index and gives 0 for a negative index, one past the end or an empty vector,
// so a total that was not kept prints and balances as zero.
double at(const std::vector<double>& v, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0.0;
}

// The sediment a continued run carried in from the run before it.
void carried_in(std::FILE* f, const sediment_events& s, long k) {
  // Only the suspended totals decide whether the two lines appear. A deposited entry that is
  // absent while these exist prints as 0 through at().
  if (s.initial_suspended.empty()) return;
  const int i = static_cast<int>(k);
  std::fprintf(f, "Initial sediment %ld in suspension:            %16.8lf m3\n", k, at(s.initial_suspended, i));
  std::fprintf(f, "Initial sediment %ld deposited on surface:     %16.8lf m3\n", k, at(s.initial_deposited, i));
}

// A class counts as fine only if it has a flag and that flag is 0. Index 0 and classes beyond the
// flag table give false, so they never enter the lake term of the balance.
bool fine_class(const summary_view& v, int k) {
  return k >= 1 && static_cast<std::size_t>(k) < v.sediment.sand.size() &&
         v.sediment.sand[static_cast<std::size_t>(k)] == 0;
}

// Prints the totals of each class and enters the same values in a ledger, so the error refers to
// the figures above it. With channel routing, sediment leaves the surface to the channels and
// perhaps to the lakes; without it, through the outlet.
void overland_classes(std::FILE* f, const summary_view& v) {
  const sediment_events& s = v.sediment.sed_events;
  const bool routing = v.sediment.chan_sediment != 0, lakes = v.channel.chan_lakes_on != 0;
  std::fprintf(f, "Overland Sediment Summary\n");
  for (long k = 1; k <= v.sediment.sed_options.num_sed_classes; ++k) {
    const int i = static_cast<int>(k);
    // Erosion is stored as a negative volume. The sign is turned once here, so a stored -5 prints
    // as 5 and enters the ledger as an inflow of 5.
    const double eroded = -at(s.eroded, i);
    carried_in(f, s, k);
    std::fprintf(f, "Total sediment %ld eroded from surface:        %16.8lf m3\n", k, eroded);
    std::fprintf(f, "Total sediment %ld deposited on surface:       %16.8lf m3\n", k, at(s.deposited, i));
    std::fprintf(f, "Total sediment %ld remaining in suspension:    %16.8lf m3\n", k, at(s.suspended, i));
    // A new ledger for each class keeps one class's volumes out of the next one's error.
    water_ledger l;
    constexpr unsigned B = sediment_class;
    // Both starting stores are entered even if carried_in printed nothing; they are then 0 and
    // leave the balance unchanged.
    l.add("suspended at the start", ledger_side::initial_store, at(s.initial_suspended, i), B);
    l.add("deposited at the start", ledger_side::initial_store, at(s.initial_deposited, i), B);
    l.add("eroded from the surface", ledger_side::inflow, eroded, B);
    l.add("deposited on the surface", ledger_side::outflow, at(s.deposited, i), B);
    l.add("in suspension at the end", ledger_side::final_store, at(s.suspended, i), B);
    if (routing) {
      // The channel totals are read only once the channel sediment state is allocated; until then
      // the transport into the channels counts as 0.
      const double into = v.sediment.chan_sed.allocated ? at(v.sediment.chan_sed.sed_to_chan_total, i) : 0.0;
      std::fprintf(f, "Total sediment %ld transported into channels:  %16.8lf m3\n", k, into);
      l.add("transported into the channels", ledger_side::outflow, into, B);
      // The net volume is printed for sand and fine classes alike, but only a fine class enters it
      // in the ledger. For a fine class with 5 eroded, 2 deposited, 1 into the channels, 1.5 into
      // the lakes and 0.5 in suspension, 5 = 2 + 1 + 1.5 + 0.5 closes.
      if (lakes) {
        std::fprintf(f, "Net sediment %ld from overland to lakes:       %16.8lf m3\n", k,
                     at(v.sediment.sed_to_lakes_total, i));
        // Sand carried into a lake stays on its cells, so it counts as
        // deposited already.
        if (fine_class(v, i))
          l.add("carried into the lakes", ledger_side::outflow, at(v.sediment.sed_to_lakes_total, i), B);
      }
    } else {
      std::fprintf(f, "Total sediment %ld routed through outlet       %16.8lf m3\n", k, at(s.outlet, i));
      l.add("routed through the outlet", ledger_side::outflow, at(s.outlet, i), B);
    }
    // The error is taken from the ledger, so every term of the class must have been added before
    // this line.
    std::fprintf(f, "Mass balance error for sediment %ld %10.4lf \n", k, sediment_class_error(l));
    if (lakes && fine_class(v, i)) {
      std::fprintf(f, "NOTE:  Interactions between sediment %ld and lakes in the watershed prevent an exact mass "
                      "balance calculation \n", k);
      std::fprintf(f, "       Reported errors are likely accounting errors only \n");
    }
    std::fprintf(f, "\n");
  }
}

// Writes the totals over the lakes first, then a block for each lake. Lakes count from 1, and
// column 0 of the lake tables supplies the single figure printed for a lake.
void channel_lakes(std::FILE* f, const summary_view& v) {
  const chan_sed_lakes& l = v.sediment.chan_sed.lakes;
  double sand_bed = 0.0;
  // The table is tested in the loop condition, so without it the sum stays 0. Two lakes holding 2
  // and 3 m3 give 5.
  for (int L = 1; L <= l.count && l.lake_depo_vol; ++L) sand_bed += l.lake_depo_vol[L][0];
  std::fprintf(f, "\n");
  std::fprintf(f, "Lake Summary \n");
  std::fprintf(f, "Net wash-load into lakes from overland:                     %10.1lf m3\n",
               l.GLOBAL_sed_vol_overland_to_lake);
  std::fprintf(f, "Total wash-load settled in lakes:                           %10.1lf m3\n",
               l.GLOBAL_SS_vol_lake_settled);
  std::fprintf(f, "Total sand-load from upstream channel settled in lake bed:  %10.1lf m3\n", sand_bed);
  // Entry 0 is printed as the figure for all lakes together, while entries from 1 on serve the
  // separate lake blocks below.
  std::fprintf(f, "Total overland sand-load settled in lake boundaries:        %10.1lf m3\n",
               at(v.sediment.lake_bank_sand_total, 0));
  std::fprintf(f, "\n");
  for (int L = 1; L <= l.count; ++L) {
    // All of these tables are read through raw indexing below, so each must exist. The test does
    // not depend on L, which means that either every lake gets its block or none does.
    const bool held = l.SS_vol_lake && l.SS_vol_lake_to_chan && l.SS_vol_chan_to_lake && l.SS_conc_lake &&
                      l.lake_depo_vol && v.sediment.SS_conc_vol_lake;
    if (!held) break;
    std::fprintf(f, "Summary for lake %d \n", L);
    std::fprintf(f, "\n");
    std::fprintf(f, "Total vol of SS from lake to chan           %16.8lf m3 \n", l.SS_vol_lake_to_chan[L][0]);
    std::fprintf(f, "Total vol of SS from chan to lake           %16.8lf m3 \n", l.SS_vol_chan_to_lake[L][0]);
    std::fprintf(f, "Total net vol of SS from overland to lake   %16.8lf m3 \n", at(l.from_land_total, L));
    std::fprintf(f, "Total vol of SS settled in lake             %16.8lf m3 \n", at(l.settled_total, L));
    std::fprintf(f, "Total Suspended Sediment in lake            %16.8lf m3 \n", l.SS_vol_lake[L][0]);
    std::fprintf(f, "\n");
    // The volume ratio times 1e6 gives cc per m3, as one m3 holds 1e6 cc: 0.0002 becomes 200
    // cc/m3.
    std::fprintf(f, "Suspended Sediment Concentration              %16.8lf cc/m3\n",
                 v.sediment.SS_conc_vol_lake[L][0] * 1000000.0);
    std::fprintf(f, "Suspended Sediment Concentration              %16.8lf mg/L\n", l.SS_conc_lake[L][0]);
    std::fprintf(f, "\n");
    std::fprintf(f, "Total sand settled into lake bottom:        %16.8lf m3 \n", l.lake_depo_vol[L][0]);
    std::fprintf(f, "Total sand settled in lake boundary:        %16.8lf m3 \n",
                 at(v.sediment.lake_bank_sand_total, L));
  }
}

// Collects the volumes of sand and wash load, prints them, then balances both materials in one
// ledger. The lake terms are printed and entered only with lakes on.
void channel_sediment(std::FILE* f, const summary_view& v, const transport_stores& stores) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  const bool lakes = v.channel.chan_lakes_on != 0;
  std::fprintf(f, "Channel sediment routing mass quantities\n");
  for (int k = 1; k <= v.sediment.sed_options.num_sed_classes; ++k)
    std::fprintf(f, "Total sediment %d transported into channels: %16.8lf m3\n", k, at(cs.sed_to_chan_total, k));
  std::fprintf(f, "\n");
  const double Si = cs.init_sand_vol, Sin = cs.tot_sand_from_overland, Sl = cs.tot_sand_to_lakes;
  // The final stores come from the caller's measures, and both must be set, since calling an empty
  // std::function throws. Each is called once and its result kept, so the printed and the balanced
  // volume are the same.
  const double So = cs.tot_sand_out, Sf = stores.sand_stored();
  const double Win = cs.tot_wash_from_overland, Wl = cs.lakes.GLOBAL_SS_vol_chan_to_lake;
  const double Wr = cs.lakes.GLOBAL_SS_vol_lake_to_chan, Wo = cs.tot_wash_out, Wf = stores.wash_stored();
  std::fprintf(f, "Initial volume of sand in channels:        %16.8lf m3\n", Si);
  std::fprintf(f, "Total sand to chan from overland:          %16.8lf m3\n", Sin);
  if (lakes) std::fprintf(f, "Total sand from chan to lakes:             %16.8lf m3\n", Sl);
  std::fprintf(f, "Total sand outlet discharge:               %16.8lf m3\n", So);
  std::fprintf(f, "Final sand in channels:                    %16.8lf m3\n", Sf);
  std::fprintf(f, "\n");
  const double Wi = cs.init_wash_vol;
  // The line is printed only for carried wash load, but Wi goes into the ledger in either case.
  if (cs.carried) std::fprintf(f, "Initial wash-load in channels:             %16.8lf m3\n", Wi);
  std::fprintf(f, "Total wash-load to chan from overland:     %16.8lf m3\n", Win);
  if (lakes) {
    std::fprintf(f, "Total wash-load from chan to lakes :       %16.8lf m3\n", Wl);
    std::fprintf(f, "Total wash-load from lake to chan:         %16.8lf m3\n", Wr);
  }
  std::fprintf(f, "Total wash-load outlet discharge:          %16.8lf m3\n", Wo);
  std::fprintf(f, "Final wash-load remaining in suspension:   %16.8lf m3\n", Wf);
  // One ledger takes both materials, and the tag S or W on each entry tells them apart. If 10 of
  // sand at the start and 4 from the overland face 3 through the outlet, 1 to the lakes and 10 at
  // the end, 14 = 3 + 1 + 10 closes.
  water_ledger l;
  constexpr unsigned S = sediment_sand, W = sediment_wash;
  l.add("wash load at the start", ledger_side::initial_store, Wi, W);
  l.add("wash load from the overland", ledger_side::inflow, Win, W);
  // Wash load crosses between channels and lakes in both directions and needs an inflow and an
  // outflow term; sand has only the outflow to the lakes.
  if (lakes) l.add("wash load from the lakes", ledger_side::inflow, Wr, W);
  l.add("wash load through the outlet", ledger_side::outflow, Wo, W);
  l.add("wash load at the end", ledger_side::final_store, Wf, W);
  if (lakes) l.add("wash load to the lakes", ledger_side::outflow, Wl, W);
  l.add("sand from the overland", ledger_side::inflow, Sin, S);
  l.add("sand at the start", ledger_side::initial_store, Si, S);
  l.add("sand through the outlet", ledger_side::outflow, So, S);
  l.add("sand at the end", ledger_side::final_store, Sf, S);
  if (lakes) l.add("sand to the lakes", ledger_side::outflow, Sl, S);
  write_channel_sediment_errors(f, "\n Total channel sediment mass-balance:\n", l);
  if (lakes) channel_lakes(f, v);
}

}  // namespace

// Does nothing without a file or with erosion off. The overland and channel parts have separate
// conditions, so either can appear alone, and the blank line between them is written regardless.
// The channel part also needs its state allocated, because it reads the totals directly.
void write_run_sediment_summary(std::FILE* f, const summary_view& v, const transport_stores& stores) {
  if (f == nullptr || !v.sediment.sed_options.erosion_on) return;
  if (v.project.soil_erosion_value < 10) overland_classes(f, v);
  std::fprintf(f, "\n");
  if (v.sediment.chan_sediment && v.sediment.chan_sed.allocated) channel_sediment(f, v, stores);
}
