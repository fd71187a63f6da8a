// The end-of-run sediment summaries: the overland classes, the channel sand
// and wash load with their balances, and the channel lakes, all totals of
// the run (m3).
#include <cstdio>

#include "output/event_summary_parts.h"
#include "output/run_summary_transport.h"
#include "run/model_state.h"
#include "transport/chan_sed_steps.h"

namespace {

double at(const std::vector<double>& v, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0.0;
}

bool fine_class(const model_state& ms, int k) {
  return k >= 1 && static_cast<std::size_t>(k) < ms.sand.size() && ms.sand[static_cast<std::size_t>(k)] == 0;
}

void overland_classes(std::FILE* f, const model_state& ms) {
  const sediment_events& s = ms.sed_events;
  const bool routing = ms.chan_sediment != 0, lakes = ms.chan_lakes_on != 0;
  std::fprintf(f, "Overland Sediment Summary\n");
  for (long k = 1; k <= ms.sed_options.num_sed_classes; ++k) {
    const int i = static_cast<int>(k);
    const double eroded = -at(s.eroded, i);
    std::fprintf(f, "Total sediment %ld eroded from surface:        %16.8lf m3\n", k, eroded);
    std::fprintf(f, "Total sediment %ld deposited on surface:       %16.8lf m3\n", k, at(s.deposited, i));
    std::fprintf(f, "Total sediment %ld remaining in suspension:    %16.8lf m3\n", k, at(s.suspended, i));
    double kept = at(s.deposited, i) + at(s.suspended, i);
    if (routing) {
      const double into = ms.chan_sed.allocated ? at(ms.chan_sed.sed_to_chan_total, i) : 0.0;
      std::fprintf(f, "Total sediment %ld transported into channels:  %16.8lf m3\n", k, into);
      kept += into;
      if (lakes) {
        std::fprintf(f, "Net sediment %ld from overland to lakes:       %16.8lf m3\n", k, at(ms.sed_to_lakes_total, i));
        // Sand carried into a lake stays on its cells, so it counts as
        // deposited already.
        if (fine_class(ms, i)) kept += at(ms.sed_to_lakes_total, i);
      }
    } else {
      std::fprintf(f, "Total sediment %ld routed through outlet       %16.8lf m3\n", k, at(s.outlet, i));
      kept += at(s.outlet, i);
    }
    // A class with nothing eroded has no error to speak of: 0.
    std::fprintf(f, "Mass balance error for sediment %ld %10.4lf \n", k,
                 eroded != 0.0 ? (eroded - kept) / eroded * 100.0 : 0.0);
    if (lakes && fine_class(ms, i)) {
      std::fprintf(f, "NOTE:  Interactions between sediment %ld and lakes in the watershed prevent an exact mass "
                      "balance calculation \n", k);
      std::fprintf(f, "       Reported errors are likely accounting errors only \n");
    }
    std::fprintf(f, "\n");
  }
}

void channel_lakes(std::FILE* f, const model_state& ms) {
  const chan_sed_lakes& l = ms.chan_sed.lakes;
  double sand_bed = 0.0;
  for (int L = 1; L <= l.count && l.lake_depo_vol; ++L) sand_bed += l.lake_depo_vol[L][0];
  std::fprintf(f, "\n");
  std::fprintf(f, "Lake Summary \n");
  std::fprintf(f, "Net wash-load into lakes from overland:                     %10.1lf m3\n",
               l.GLOBAL_sed_vol_overland_to_lake);
  std::fprintf(f, "Total wash-load settled in lakes:                           %10.1lf m3\n",
               l.GLOBAL_SS_vol_lake_settled);
  std::fprintf(f, "Total sand-load from upstream channel settled in lake bed:  %10.1lf m3\n", sand_bed);
  std::fprintf(f, "Total overland sand-load settled in lake boundaries:        %10.1lf m3\n",
               at(ms.lake_bank_sand_total, 0));
  std::fprintf(f, "\n");
  for (int L = 1; L <= l.count; ++L) {
    const bool held = l.SS_vol_lake && l.SS_vol_lake_to_chan && l.SS_vol_chan_to_lake && l.SS_conc_lake &&
                      l.lake_depo_vol && ms.SS_conc_vol_lake;
    if (!held) break;
    std::fprintf(f, "Summary for lake %d \n", L);
    std::fprintf(f, "\n");
    std::fprintf(f, "Total vol of SS from lake to chan           %16.8lf m3 \n", l.SS_vol_lake_to_chan[L][0]);
    std::fprintf(f, "Total vol of SS from chan to lake           %16.8lf m3 \n", l.SS_vol_chan_to_lake[L][0]);
    std::fprintf(f, "Total net vol of SS from overland to lake   %16.8lf m3 \n", at(l.from_land_total, L));
    std::fprintf(f, "Total vol of SS settled in lake             %16.8lf m3 \n", at(l.settled_total, L));
    std::fprintf(f, "Total Suspended Sediment in lake            %16.8lf m3 \n", l.SS_vol_lake[L][0]);
    std::fprintf(f, "\n");
    std::fprintf(f, "Suspended Sediment Concentration              %16.8lf cc/m3\n",
                 ms.SS_conc_vol_lake[L][0] * 1000000.0);
    std::fprintf(f, "Suspended Sediment Concentration              %16.8lf mg/L\n", l.SS_conc_lake[L][0]);
    std::fprintf(f, "\n");
    std::fprintf(f, "Total sand settled into lake bottom:        %16.8lf m3 \n", l.lake_depo_vol[L][0]);
    std::fprintf(f, "Total sand settled in lake boundary:        %16.8lf m3 \n", at(ms.lake_bank_sand_total, L));
  }
}

void channel_sediment(std::FILE* f, const model_state& ms) {
  const channel_sediment_state& cs = ms.chan_sed;
  const bool lakes = ms.chan_lakes_on != 0;
  std::fprintf(f, "Channel sediment routing mass quantities\n");
  for (int k = 1; k <= ms.sed_options.num_sed_classes; ++k)
    std::fprintf(f, "Total sediment %d transported into channels: %16.8lf m3\n", k, at(cs.sed_to_chan_total, k));
  std::fprintf(f, "\n");
  const double Si = cs.init_sand_vol, Sin = cs.tot_sand_from_overland, Sl = cs.tot_sand_to_lakes;
  const double So = cs.tot_sand_out, Sf = channel_sand_stored(ms, ms);
  const double Win = cs.tot_wash_from_overland, Wl = cs.lakes.GLOBAL_SS_vol_chan_to_lake;
  const double Wr = cs.lakes.GLOBAL_SS_vol_lake_to_chan, Wo = cs.tot_wash_out, Wf = channel_wash_stored(ms, ms);
  std::fprintf(f, "Initial volume of sand in channels:        %16.8lf m3\n", Si);
  std::fprintf(f, "Total sand to chan from overland:          %16.8lf m3\n", Sin);
  if (lakes) std::fprintf(f, "Total sand from chan to lakes:             %16.8lf m3\n", Sl);
  std::fprintf(f, "Total sand outlet discharge:               %16.8lf m3\n", So);
  std::fprintf(f, "Final sand in channels:                    %16.8lf m3\n", Sf);
  std::fprintf(f, "\n");
  std::fprintf(f, "Total wash-load to chan from overland:     %16.8lf m3\n", Win);
  if (lakes) {
    std::fprintf(f, "Total wash-load from chan to lakes :       %16.8lf m3\n", Wl);
    std::fprintf(f, "Total wash-load from lake to chan:         %16.8lf m3\n", Wr);
  }
  std::fprintf(f, "Total wash-load outlet discharge:          %16.8lf m3\n", Wo);
  std::fprintf(f, "Final wash-load remaining in suspension:   %16.8lf m3\n", Wf);
  const double wash_in = Win + (lakes ? Wr : 0.0), wash_out = Wo + Wf + (lakes ? Wl : 0.0);
  const double sand_in = Sin + Si, sand_out = So + Sf + (lakes ? Sl : 0.0);
  write_channel_sediment_errors(f, "\n Total channel sediment mass-balance:\n", wash_in, wash_out, sand_in, sand_out);
  if (lakes) channel_lakes(f, ms);
}

}  // namespace

void write_run_sediment_summary(std::FILE* f, const model_state& ms) {
  if (f == nullptr || !ms.sed_options.erosion_on) return;
  if (ms.project.soil_erosion_value < 10) overland_classes(f, ms);
  std::fprintf(f, "\n");
  if (ms.chan_sediment && ms.chan_sed.allocated) channel_sediment(f, ms);
}
