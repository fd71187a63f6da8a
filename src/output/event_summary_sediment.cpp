// The event summary's sediment sections: the overland classes (running
// totals of the run) and the channel sand and wash load of the event.
#include <cstdio>

#include "output/event_summary_parts.h"
#include "output/mass_balance.h"
#include "output/summary_view.h"

namespace {

// Prints the sediment balances: first the overland classes as running totals, then the channel's
// sand and wash load for the event, with the lakes where they are on. Figures are printed and also
// entered as rows in a water_ledger, and the error is worked out from those rows, so a new source
// or sink needs both a printed line and a row. Classes are numbered from 1 and read through a
// bounds check that gives 0 for a slot outside the list, so short or empty lists print as zeros.
// write_sediment_sections is the entry point and chooses the parts by the run's switches.
double at(const std::vector<double>& v, int k) {
  return k >= 0 && static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0.0;
}

// The sediment a continued run carried in from the run before it.
void carried_in(std::FILE* f, const sediment_events& s, long k) {
  // An empty list marks a run that carried nothing in, and both lines are then left out. Only the
  // suspended list is tested; a shorter deposited list would print as 0.
  if (s.initial_suspended.empty()) return;
  const int i = static_cast<int>(k);
  std::fprintf(f, "Initial sediment %ld in suspension:            %16.8lf m3\n", k, at(s.initial_suspended, i));
  std::fprintf(f, "Initial sediment %ld deposited on surface:     %16.8lf m3\n", k, at(s.initial_deposited, i));
}

// Prints one block per sediment class and closes each class on its own. Where the sediment leaves
// the surface depends on the run: through the outlet, or into the channels when channel sediment
// is simulated.
void overland_classes(std::FILE* f, const summary_view& v, const sediment_events& s) {
  const bool chan = v.sediment.chan_sediment != 0;
  const bool lakes = v.channel.chan_lakes_on != 0;
  std::fprintf(f, "Overland Sediment Summary\n");
  std::fprintf(f, "Quantities are running totals for simulation - NOT EVENT \n");
  for (long k = 1; k <= v.sediment.sed_options.num_sed_classes; ++k) {
    const int i = static_cast<int>(k);
    // Erosion is stored as a negative volume, so the sign is turned to print it and enter it as an
    // inflow: -12 becomes 12.
    const double eroded = -at(s.eroded, i);
    // A class without an entry in the list is treated as flag 0, which brings its exchange with
    // the lakes into the balance below.
    const int lake_flag = i < static_cast<int>(s.lake_flag.size()) ? s.lake_flag[static_cast<std::size_t>(i)] : 0;
    carried_in(f, s, k);
    std::fprintf(f, "Total sediment %ld eroded from surface:        %16.8lf m3\n", k, eroded);
    std::fprintf(f, "Total sediment %ld deposited on surface:       %16.8lf m3\n", k, at(s.deposited, i));
    std::fprintf(f, "Total sediment %ld remaining in suspension:    %16.8lf m3\n", k, at(s.suspended, i));
    // A new ledger for each class keeps the rows of one class out of the error of the next.
    water_ledger l;
    constexpr unsigned B = sediment_class;
    l.add("suspended at the start", ledger_side::initial_store, at(s.initial_suspended, i), B);
    l.add("deposited at the start", ledger_side::initial_store, at(s.initial_deposited, i), B);
    l.add("eroded from the surface", ledger_side::inflow, eroded, B);
    l.add("deposited on the surface", ledger_side::outflow, at(s.deposited, i), B);
    l.add("in suspension at the end", ledger_side::final_store, at(s.suspended, i), B);
    // Just one of the two branches adds an outflow row, so sediment that reaches the channels is
    // not counted a second time at the outlet.
    if (!chan) {
      std::fprintf(f, "Total sediment %ld routed through outlet       %16.8lf m3\n", k, at(s.outlet, i));
      l.add("routed through the outlet", ledger_side::outflow, at(s.outlet, i), B);
    } else {
      std::fprintf(f, "Total sediment %ld transported into channels:  %16.8lf m3\n", k, at(s.into_channels, i));
      l.add("transported into the channels", ledger_side::outflow, at(s.into_channels, i), B);
      if (lakes) std::fprintf(f, "Net sediment %ld from overland to lakes:       %16.8lf m3\n", k, at(s.to_lakes, i));
    }
    // The row depends on the flag alone, while the printed line above also needs channel sediment
    // and lakes. The balance can therefore hold a lake term that has no line of its own.
    if (lake_flag == 0) l.add("carried into the lakes", ledger_side::outflow, at(s.to_lakes, i), B);
    // With nothing there at the start, 10 m3 eroded, 6 deposited, 1 in suspension and 2.9 through
    // the outlet, 9.9 of 10 is accounted for and the error is 1 percent.
    const double error = sediment_class_error(l);
    std::fprintf(f, "Mass balance error for sediment %ld %10.4lf percent \n", k, error);
    if (lake_flag == 0 && lakes) {
      std::fprintf(f, "NOTE:  Interactions between sediment %ld and lakes in the watershed prevent an exact mass "
                      "balance calculation \n", k);
      std::fprintf(f, "       Reported errors are likely accounting errors only \n");
    }
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\n");
}


// Prints the totals over the lakes and then a block for each lake. Called only from
// channel_sediment, and only when lakes are on.
void channel_lakes(std::FILE* f, const sediment_events& s) {
  std::fprintf(f, "\n");
  std::fprintf(f, "Lake Summary \n");
  std::fprintf(f, "Quanties are for this event \n");
  std::fprintf(f, "Net wash-load into lakes from overland:                     %16.8lf m3\n", s.lake_wash_from_overland);
  std::fprintf(f, "Total wash-load settled in lakes:                           %16.8lf m3\n", s.lake_wash_settled);
  std::fprintf(f, "Total sand-load from upstream channel settled in lake bed:  %16.8lf m3\n", s.lake_sand_settled_bed);
  std::fprintf(f, "Total overland sand-load settled in lake boundaries:        %16.8lf m3\n",
               s.lake_sand_settled_boundary);
  std::fprintf(f, "\n");
  // Lakes are numbered from 1, so slot 0 is skipped and a list of size 0 or 1 prints no lake
  // block.
  for (std::size_t j = 1; j < s.lakes.size(); ++j) {
    const lake_sediment_event& l = s.lakes[j];
    std::fprintf(f, "Summary for lake %d \n", static_cast<int>(j));
    std::fprintf(f, "Quanties are for this event \n");
    std::fprintf(f, "Initial vol of SS in lake:                  %16.8lf m3 \n", l.ss_initial);
    std::fprintf(f, "Event vol of SS from lake to chan           %16.8lf m3 \n", l.ss_to_channel);
    std::fprintf(f, "Event vol of SS from chan to lake           %16.8lf m3 \n", l.ss_from_channel);
    std::fprintf(f, "Event net vol of SS from overland to lake   %16.8lf m3 \n", l.ss_from_overland);
    std::fprintf(f, "Event vol of SS settled in lake             %16.8lf m3 \n", l.ss_settled);
    std::fprintf(f, "Total Suspended Sediment in lake            %16.8lf m3 \n", l.ss_total);
    std::fprintf(f, "\n");
    // A cubic meter holds 1,000,000 cubic centimeters, so a volume fraction of 0.00002 prints as
    // 20 cc/m3.
    std::fprintf(f, "Suspended Sediment Concentration              %16.8lf cc/m3\n", l.volume_concentration * 1000000.0);
    std::fprintf(f, "Suspended Sediment Concentration              %16.8lf mg/L\n", l.concentration);
    std::fprintf(f, "\n");
    std::fprintf(f, "Event sand settled into lake bottom:        %16.8lf m3 \n", l.sand_settled_bottom);
    std::fprintf(f, "Event sand settled in lake boundary:        %16.8lf m3 \n", l.sand_settled_boundary);
  }
}

// Prints the channel figures of the event and then enters the same figures in one ledger to close
// the sand and the wash load.
void channel_sediment(std::FILE* f, const summary_view& v, const sediment_events& s) {
  const bool lakes = v.channel.chan_lakes_on != 0;
  std::fprintf(f, "Channel sediment routing mass quantities\n");
  std::fprintf(f, "Quanties are this Event \n");
  for (int k = 1; k <= v.sediment.sed_options.num_sed_classes; ++k)
    std::fprintf(f, "Total sediment %d transported into channels this event: %10.2lf m3\n", k,
                 at(s.event_into_channels, k));
  std::fprintf(f, "\n");
  std::fprintf(f, "Initial volume of sand in channels:        %16.8lf m3\n", s.sand_initial);
  std::fprintf(f, "Event sand to chan from overland:          %16.8lf m3\n", s.sand_from_overland);
  if (lakes) std::fprintf(f, "Event sand from chan to lakes:             %16.8lf m3\n", s.sand_to_lakes);
  std::fprintf(f, "Event sand outlet discharge:               %16.8lf m3\n", s.sand_outlet);
  std::fprintf(f, "Final sand in channels:                    %16.8lf m3\n", s.sand_final);
  std::fprintf(f, "\n");
  std::fprintf(f, "Initial wash load in suspension:           %16.8lf m3 \n", s.wash_initial);
  std::fprintf(f, "Event wash-load to chan from overland:     %16.8lf m3\n", s.wash_from_overland);
  if (lakes) {
    std::fprintf(f, "Event wash-load from chan to lakes :       %16.8lf m3\n", s.wash_to_lakes);
    std::fprintf(f, "Event wash-load from lake to chan:         %16.8lf m3\n", s.wash_from_lakes);
  }
  std::fprintf(f, "Event wash-load outlet discharge:          %16.8lf m3\n", s.wash_outlet);
  std::fprintf(f, "Final wash-load remaining in suspension:   %16.8lf m3\n", s.wash_final);
  std::fprintf(f, "\n");
  std::fprintf(f, "Maximum rate of wash-load discharge: %16.8lf cms\n", s.wash_max_rate);
  // Sand and wash load share one ledger but carry different block flags, so the ledger can be
  // closed for either of them or for both together.
  water_ledger l;
  constexpr unsigned S = sediment_sand, W = sediment_wash;
  l.add("sand at the start", ledger_side::initial_store, s.sand_initial, S);
  l.add("sand from the overland", ledger_side::inflow, s.sand_from_overland, S);
  l.add("sand through the outlet", ledger_side::outflow, s.sand_outlet, S);
  l.add("sand at the end", ledger_side::final_store, s.sand_final, S);
  if (lakes) l.add("sand to the lakes", ledger_side::outflow, s.sand_to_lakes, S);
  l.add("wash load at the start", ledger_side::initial_store, s.wash_initial, W);
  l.add("wash load from the overland", ledger_side::inflow, s.wash_from_overland, W);
  // Wash load can come back from the lakes and so has an inflow row as well as an outflow row;
  // sand has only the row into the lakes.
  if (lakes) l.add("wash load from the lakes", ledger_side::inflow, s.wash_from_lakes, W);
  l.add("wash load through the outlet", ledger_side::outflow, s.wash_outlet, W);
  l.add("wash load at the end", ledger_side::final_store, s.wash_final, W);
  if (lakes) l.add("wash load to the lakes", ledger_side::outflow, s.wash_to_lakes, W);
  write_channel_sediment_errors(f, "\n Event channel sediment mass-balance:\n", l);
  if (lakes) channel_lakes(f, s);
}

}  // namespace

void write_channel_sediment_errors(std::FILE* f, const char* heading, const water_ledger& sediment) {
  // (in - out) / in, 0 when nothing came in.
  const auto error = [&sediment](unsigned block) { return mass_error(sediment, block, 1e-16); };
  // Written as it stands, so the heading has to bring its own line breaks.
  std::fputs(heading, f);
  std::fprintf(f, "Mass conservation error for wash load:     %10.6lf percent\n", error(sediment_wash));
  std::fprintf(f, "Mass conservation error for sand load:     %10.6lf percent\n", error(sediment_sand));
  // Joining the flags closes sand and wash load as one, and errors of opposite sign cancel. Sand
  // with 20 in and 19 out is 5 percent off, wash load with 20 in and 21 out is -5 percent off, yet
  // the overall error is 0.
  std::fprintf(f, "Overall channel sediment mass cons. error: %10.6lf percent\n", error(sediment_sand | sediment_wash));
}

double sediment_class_error(const water_ledger& eroded) {
  const ledger_balance b = eroded.close(sediment_class);
  // The test avoids a division by zero for a class with nothing on the input side. A positive
  // result means sediment is missing, a negative one that more was found than came in: 8 in and 10
  // out give -25 percent.
  return b.in != 0.0 ? (b.in - b.out) / b.in * 100.0 : 0.0;
}

// The two parts have separate switches, so either can appear without the other, but neither is
// written when erosion is off.
void write_sediment_sections(std::FILE* f, const summary_view& v) {
  if (!v.sediment.sed_options.erosion_on) return;
  const sediment_events& s = v.sediment.sed_events;
  // The overland part is written only for values below 10; from 10 upwards the class balances are
  // left out and the channel part is still considered.
  if (v.project.soil_erosion_value < 10) overland_classes(f, v, s);
  if (v.sediment.chan_sediment) channel_sediment(f, v, s);
  std::fprintf(f, "\n");
}
