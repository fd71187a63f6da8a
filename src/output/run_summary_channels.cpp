// The channel section of the end-of-run constituent summaries: per
// constituent the dissolved and attached channel masses of the run with the
// dissolved balance, then the lakes' block with its balance and each lake's
// final mass and concentration.
#include <cstdio>

#include "output/run_summary_constituents.h"
#include "output/summary_view.h"

namespace {

// Takes the run total from run_chan_total, so a total the run never kept reads as 0 and its line
// still prints.
double total(const summary_view& v, int c, chan_total t) { return run_chan_total(v, c, t); }

// The final-mass vectors are indexed by the constituent number itself, with slot 0 left unused. A
// number past the end gives 0, and so does a negative one, because the cast turns it into a huge
// index.
double final_of(const std::vector<double>& v, int c) {
  const std::size_t k = static_cast<std::size_t>(c);
  return k < v.size() ? v[k] : 0.0;
}

// A lake's value of a per-constituent lake row; 0 where there is none.
double lake_value(const array2d<double>& a, int c, int lake) {
  // Both extents are tested before the element is read, so an array that was never allocated, or
  // one with too few constituents or lakes, gives 0 instead of reading out of range.
  const std::size_t k = static_cast<std::size_t>(c), l = static_cast<std::size_t>(lake);
  return a && a.rows() > k && a.cols() > l ? a[k][l] : 0.0;
}

// Builds the lakes' dissolved balance in a ledger first, then prints the same values. It is called
// at the end of channel_block, after the soil-only pools have been turned away, so it sees no
// constituent of type 3.
void lake_block(std::FILE* f, const summary_view& v, const constituent_summary_switches& s,
                const constituent_final_masses& m, int c) {
  const bool contaminant = summary_type(v, c) == 1 && s.contaminants;
  const bool nutrient = summary_type(v, c) == 2 && s.nutrients;
  const double init = total(v, c, lt_init), final_mass = final_of(m.lakes, c);
  const double ov = total(v, c, lt_ov), inflow = total(v, c, lt_chan_in), outflow = total(v, c, lt_out);
  const double exchange = total(v, c, lt_exchange), point = total(v, c, lt_point), gw = total(v, c, lt_gw);
  const double precip = total(v, c, lt_precip), decay = total(v, c, lt_decay);
  // The ledger rows decide the error and the printed lines do not. A term added to the report
  // needs its row here as well, on the right side, or the percentage below will not account for
  // it.
  mass_ledger l(ledger_unit::kg);
  constexpr unsigned B = mass_lakes;
  l.add("channel inflow", ledger_side::inflow, inflow, B);
  l.add("dissolved mass at the start", ledger_side::initial_store, init, B);
  l.add("point sources", ledger_side::inflow, point, B);
  l.add("overland inflow", ledger_side::inflow, ov, B);
  l.add("precipitation", ledger_side::inflow, precip, B);
  l.add("exchange with the channels", ledger_side::inflow, exchange, B);
  // The groundwater row joins the balance only when the lakes lose water to the ground, while the
  // printed groundwater line appears in either case.
  if (s.lake_seepage) l.add("groundwater", ledger_side::inflow, gw, B);
  l.add("outlet flow", ledger_side::outflow, outflow, B);
  l.add("dissolved mass at the end", ledger_side::final_store, final_mass, B);
  if (contaminant) l.add("decayed", ledger_side::outflow, decay, B);
  // What the lakes' own kinetics and their attached mass gave to, or took
  // from, the dissolved mass of the lakes.
  if (nutrient) {
    l.add("gained from the kinetics and the attached mass", ledger_side::inflow, total(v, c, lt_chan_in_term), B);
    l.add("lost to the kinetics and the attached mass", ledger_side::outflow, total(v, c, lt_chan_out_term), B);
  }
  if (s.sediment) add_signed(l, "sediment source", total(v, c, lt_sed_source), B);
  const double error = mass_error(l, B, 0.0);

  std::fprintf(f, "\n \n");
  std::fprintf(f, "Lake Contaminant Transport Summary for Constituent %5ld \n", static_cast<long>(c));
  std::fprintf(f, "Amounts are total for simulations in (Kg) \n \n");
  std::fprintf(f, "Initial Mass in Lakes         %14.2lf \n", init);
  std::fprintf(f, "Final Mass in Lakes           %14.2lf \n \n", final_mass);
  std::fprintf(f, "Mass gain from overland       %14.2lf \n", ov);
  std::fprintf(f, "Mass channel trib inflow      %14.2lf \n", inflow);
  std::fprintf(f, "Mass lake outlet flow         %14.2lf \n", outflow);
  std::fprintf(f, "Lake chan exchange mass       %14.2lf \n", exchange);
  std::fprintf(f, "Point source mass gain        %14.2lf \n", point);
  std::fprintf(f, "Groundwater mass gain/loss    %14.2lf \n \n", gw);
  std::fprintf(f, "Precip mass flux              %14.2lf \n", precip);
  std::fprintf(f, "Mass decay loss               %14.2lf \n \n", decay);
  std::fprintf(f, "Contam mass balance error       %14.4lf percent \n \n", error);
  // Lakes are numbered from 1, as are the columns of the two lake arrays. The stored mass is
  // divided by 1000 to match the kg of the other lines, so a stored 2500 prints as 2.50; the
  // concentration is printed as stored.
  for (long l = 1; l <= v.constituents.chan_lake_count; ++l) {
    const int lake = static_cast<int>(l);
    std::fprintf(f, "Final Mass in lake %ld = %14.2lf \n", l, lake_value(v.constituents.lake_mass, c, lake) / 1000.0);
    std::fprintf(f, "Final Conc in lake %ld = %14.2lf \n \n", l, lake_value(v.constituents.lake_conc, c, lake));
  }
}

// Gathers the constituent's totals, balances the dissolved mass and prints it, then the attached
// mass, then the lakes' block. The attached part has no balance of its own: the error covers
// dissolved mass alone.
void channel_block(std::FILE* f, const summary_view& v, const constituent_summary_switches& s,
                   const constituent_final_masses& m, int c) {
  const int type = summary_type(v, c);
  // The soil-only nutrient pools hold nothing in the channels and lakes.
  if (type == 3) return;
  const bool contaminant = type == 1 && s.contaminants;
  const bool nutrient = type == 2 && s.nutrients;
  const double init = total(v, c, ct_init), final_mass = final_of(m.channel, c);
  const double ov = total(v, c, ct_ov), point = total(v, c, ct_point), gw = total(v, c, ct_gw);
  const double out = total(v, c, ct_out), decay = total(v, c, ct_decay);
  // These are the lakes' own totals seen from the channels. What lake_block books as outlet flow
  // comes in here, and what it books as channel inflow goes out. The exchange is positive towards
  // the lakes: a total of 5 is an outflow of 5 here and an inflow of 5 there. Changing the side in
  // one block means changing it in the other.
  const double from_lake = total(v, c, lt_out), to_lake = total(v, c, lt_chan_in);
  const double with_lake = total(v, c, lt_exchange), with_sediment = total(v, c, ct_sed_exchange);
  const double gain = total(v, c, ct_vok_gain), loss = total(v, c, ct_vok_loss);
  mass_ledger l(ledger_unit::kg);
  constexpr unsigned B = mass_channel;
  l.add("point sources", ledger_side::inflow, point, B);
  l.add("dissolved mass at the start", ledger_side::initial_store, init, B);
  l.add("overland inflow", ledger_side::inflow, ov, B);
  l.add("groundwater", ledger_side::inflow, gw, B);
  l.add("outlet", ledger_side::outflow, out, B);
  l.add("dissolved mass at the end", ledger_side::final_store, final_mass, B);
  // Without lakes these rows are left out together with their printed lines, so the channels
  // balance on their own.
  if (s.lakes) {
    l.add("flow from the lakes", ledger_side::inflow, from_lake, B);
    l.add("flow to the lakes", ledger_side::outflow, to_lake, B);
    l.add("exchange with the lakes", ledger_side::outflow, with_lake, B);
  }
  if (contaminant) l.add("decayed", ledger_side::outflow, decay, B);
  // Gain and loss stay two separate rows, not one net figure, so the ledger sees the full turnover
  // of the kinetics.
  if (nutrient) {
    l.add("gained from the nutrient kinetics", ledger_side::inflow, gain, B);
    l.add("lost to the nutrient kinetics", ledger_side::outflow, loss, B);
  }
  if (s.sediment) add_signed(l, "exchange with sediment", with_sediment, B);
  const double error = mass_error(l, B, 1e-16);

  std::fprintf(f, "\n \n");
  // A type other than 1 or 2 gets no title line, but its amounts are still printed.
  if (type == 1)
    std::fprintf(f, "Channel Contaminant Transport Summary for Contaminant %5d \n", c);
  else if (type == 2)
    std::fprintf(f, "Channel Contaminant Transport Summary for %s \n", summary_name(v, s, c, 0).c_str());
  std::fprintf(f, "Amounts are total for simulations in (Kg) \n \n");
  std::fprintf(f, "Dissolved\n");
  std::fprintf(f, "Initial Mass in Channels      %14.2lf \n", init);
  std::fprintf(f, "Final Mass in Channels        %14.2lf \n \n", final_mass);
  std::fprintf(f, "Mass gain from overland       %14.2lf \n", ov);
  std::fprintf(f, "Point source mass gain        %14.2lf \n", point);
  if (s.lakes) std::fprintf(f, "Flux from lake                %14.2lf \n", from_lake);
  if (s.stream_loss) std::fprintf(f, "Groundwater mass gain/loss    %14.2lf \n \n", gw);
  std::fprintf(f, "Outlet mass flux              %14.2lf \n", out);
  if (contaminant) std::fprintf(f, "Mass decay loss               %14.2lf \n", decay);
  if (nutrient) {
    std::fprintf(f, "Mass gained from VOK kinetics   %14.6lf \n", gain);
    std::fprintf(f, "Mass lost to VOK kinetics       %14.6lf \n", loss);
  }
  if (s.lakes) {
    std::fprintf(f, "Flux to lake                  %14.2lf \n", to_lake);
    std::fprintf(f, "Exchange with lake            %14.2lf \n", with_lake);
  }
  if (s.sediment) std::fprintf(f, "Exchange with sediment        %14.2lf \n", with_sediment);
  std::fprintf(f, "\n");
  std::fprintf(f, "Dissolved mass balance error       %14.4lf percent \n", error);
  std::fprintf(f, "\n");
  std::fprintf(f, "Attached\n");
  // The heading above is printed in every run; its lines follow only when sediment carries
  // constituents.
  if (s.sediment) {
    std::fprintf(f, "Lateral flow into channels    %14.2lf \n", total(v, c, ct_sed_lateral));
    std::fprintf(f, "Final suspended               %14.2lf \n", final_of(m.attached, c));
    // The sign is turned because this is the same exchange seen from the sediment: 3 kg shown
    // above as the dissolved exchange appears here as -3.
    std::fprintf(f, "Exchange with dissolved       %14.2lf \n", -with_sediment);
    std::fprintf(f, "Exiting outlet                %14.2lf \n", total(v, c, ct_sed_out));
  }
  std::fprintf(f, "\n");
  if (s.lakes) lake_block(f, v, s, m, c);
}

}  // namespace

// Checks both the constituent's row and the slot inside that row, since each row has its own
// length. A negative t becomes a huge slot and fails the test, so it also gives 0. The overland
// block reads its lake and stream terms through this function too.
double run_chan_total(const summary_view& v, int c, int t) {
  const std::size_t k = static_cast<std::size_t>(c), slot = static_cast<std::size_t>(t);
  return c >= 1 && k < v.constituents.chan_totals.size() && slot < v.constituents.chan_totals[k].size()
             ? v.constituents.chan_totals[k][slot]
             : 0.0;
}

void write_run_channel_section(std::FILE* f, const summary_view& v, const constituent_summary_switches& s,
                               const constituent_final_masses& m) {
  std::fprintf(f, "\n\n *************   Channel Transport Summaries   **************** \n\n");
  // The vectors hold one entry more than there are constituents, so their size less one is the
  // last number: 5 entries mean constituents 1 to 4. An empty vector gives -1 and the loop does
  // not run.
  const int n = static_cast<int>(m.channel.size()) - 1;
  for (int c = 1; c <= n; ++c) channel_block(f, v, s, m, c);
}
