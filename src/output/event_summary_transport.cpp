// The event summary's constituent sections: the balance errors of the
// soil, overland, channel and lake masses of every constituent, then their
// aligned lines. The amounts are kept by the transport steps.
#include <cstdio>

#include "output/event_summary_parts.h"
#include "output/mass_balance.h"
#include "output/summary_line.h"
#include "output/summary_view.h"

namespace {

using amounts = std::array<double, constituent_amount_count>;

constexpr const char* f2 = "%14.2lf";
constexpr const char* f4 = "%14.4lf";

// Both types count the VOK exchange in the soil balance. Past the soil they part: type 3 gets no
// overland or channel balance and no such section, while type 2 gets both.
bool is_nutrient(int type) { return type == 2 || type == 3; }

// The exfiltration mass a constituent's soil balance counts: a nutrient
// takes that of the species standing t(k) places after the first aquatic
// species, k its own place counted from there.
double exfiltration_amount(const constituent_events& e, int c) {
  // A constituent that is not a nutrient, or a run with no first aquatic species, counts its own
  // exfiltration. The test on first_aquatic must come first, since the offset below means nothing
  // without it.
  if (!is_nutrient(e.type[c]) || e.first_aquatic <= 0) return e.amounts[c][exfiltration_mass];
  const int k = c - e.first_aquatic;
  // Only offsets 0 to 12 go through the table below; a nutrient standing before the first aquatic
  // species or more than twelve places after it keeps its own amount.
  if (k > 12 || k < 0) return e.amounts[c][exfiltration_mass];
  // A negative t marks a species that has no source, and it stays so for the offsets the switch
  // does not list. With first_aquatic 4, constituent 7 has k = 3, so t = 1 and the amount is read
  // from constituent 5; constituent 4 has k = 0, keeps t = -1 and gets 0.0.
  int t = -1;
  switch (k) {
    case 2: t = 2; break;
    case 3: t = 1; break;
    case 4: t = 3; break;
    case 8: t = 5; break;
    case 10: t = 4; break;
    default: break;
  }
  const int source = e.first_aquatic + t;
  // No source, or one numbered past the last constituent, counts as zero and does not fall back on
  // the constituent's own amount. The check must stay ahead of the lookup, which would otherwise
  // read outside the constituents in use.
  if (t < 0 || source > e.count()) return 0.0;
  return e.amounts[source][exfiltration_mass];
}

// Builds the balances of one constituent in a single ledger, where the mask given with each term
// (B or L) says which store it belongs to, so every term needs the mask of its own block. A store
// whose transport is off is skipped, and its error keeps the value constituent_errors starts with.
constituent_errors compute_errors(const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const int type = e.type[c];
  const bool contaminant = v.constituents.contaminants && type == 1;
  const bool sed = v.project.sediment_contam != 0;
  const bool lakes = v.channel.chan_lakes_on != 0;
  constituent_errors r;
  constexpr ledger_side start = ledger_side::initial_store, end = ledger_side::final_store;
  constexpr ledger_side in = ledger_side::inflow, out = ledger_side::outflow;
  mass_ledger l(ledger_unit::kg);
  if (v.project.soil_con_trans) {
    constexpr unsigned B = mass_soil;
    l.add("mass in the soil at the start", start, a[soil_initial], B);
    l.add("mass added by infiltration", in, a[soil_infiltration], B);
    l.add("mass seeping up from groundwater", in, a[soil_seep_up], B);
    l.add("mass in the soil at the end", end, a[soil_final], B);
    l.add("mass seeping down to groundwater", out, a[soil_seep_down], B);
    // What the risen water carries up out of the soil surface leaves the
    // column, a contaminant's as much as a nutrient's.
    if (v.groundwater.water_table) l.add("mass lost to exfiltration", out, exfiltration_amount(e, c), B);
    // These two exchange amounts are seen from the soil: "from" leaves it, "to" enters it. The
    // overland balance of a contaminant uses the same two slots with the sides swapped, so a
    // change of sign or meaning must be made in both places.
    if (contaminant) {
      l.add("mass decayed", out, a[soil_decay], B);
      l.add("mass given to the surface water", out, a[soil_exchange_from], B);
      l.add("mass taken from the surface water", in, a[soil_exchange_to], B);
    }
    if (v.constituents.nutrients && is_nutrient(type)) {
      l.add("mass given to the nutrient kinetics", out, a[soil_vok_exchange_from], B);
      l.add("mass taken from the nutrient kinetics", in, a[soil_vok_exchange_to], B);
    }
    // One signed amount covers both directions, positive for deposition and negative for erosion,
    // as the printed soil line also says. That is why it goes through add_signed and not to a
    // fixed side of the ledger.
    if (sed) add_signed(l, "mass deposited (in) or eroded (out) with sediment", a[soil_sediment], B);
    r.soil = mass_error(l, B, 1e-16);
  }
  // Type 3 is left out here and in the channel block, just as write_constituent_sections skips it
  // when it prints those sections. The two tests have to change together.
  if (v.constituents.ov_con_trans && type != 3) {
    constexpr unsigned B = mass_overland;
    l.add("point sources", in, a[ov_point_source], B);
    l.add("dissolved mass at the start", start, a[ov_initial], B);
    l.add("precipitation", in, a[ov_precipitation], B);
    if (v.groundwater.water_table) l.add("exfiltration", in, a[ov_exfiltration], B);
    l.add("lost to infiltration", out, a[ov_infiltration], B);
    l.add("dissolved mass at the end", end, a[ov_final], B);
    const bool aquatic = v.constituents.nutrients && type == 2;
    // Decay and soil uptake count for a contaminant in any run, but for an aquatic nutrient only
    // when soil transport is on. Three cases follow: a nutrient takes ov_uptake; a contaminant
    // with soil transport takes the two separate soil exchange amounts; a contaminant without it
    // takes ov_uptake.
    if (contaminant || (aquatic && v.project.soil_con_trans)) {
      l.add("decayed", out, a[ov_decay], B);
      if (aquatic && v.project.soil_con_trans) {
        // What the water took from the soil pools of the nutrient module.
        l.add("uptake from the soil", in, a[ov_uptake], B);
      } else if (v.project.soil_con_trans) {
        // What enters the soil leaves the water, so the side is the opposite of the one the soil
        // balance gives the same amount. If the soil gave 5 and took back 2, the overland water
        // gains 5 and loses 2, a net gain of 3.
        l.add("given to the soil", out, a[soil_exchange_to], B);
        l.add("taken from the soil", in, a[soil_exchange_from], B);
      } else {
        l.add("uptake from the soil", in, a[ov_uptake], B);
      }
    }
    // The attached mass that leaves was never dissolved: the sediment
    // source is the whole of the exchange between the two.
    if (!v.channel.chan_explicit)
      l.add("outlet", out, a[ov_outlet], B);
    else
      l.add("lateral flow to the streams", out, a[ov_lateral], B);
    if (lakes) l.add("lateral flow to the lakes", out, a[ov_to_lake], B);
    if (sed) add_signed(l, "sediment source", a[ov_sediment_source], B);
    if (aquatic) {
      l.add("lost to the nutrient kinetics", out, a[ov_vok_loss], B);
      l.add("gained from the nutrient kinetics", in, a[ov_vok_gain], B);
    }
    r.overland = mass_error(l, B, 1e-16);
  }
  if (v.constituents.chan_con_trans && type != 3) {
    constexpr unsigned B = mass_channel;
    l.add("point sources", in, a[ch_point_source], B);
    l.add("dissolved mass at the start", start, a[ch_initial], B);
    l.add("overland inflow", in, a[ch_from_overland], B);
    l.add("groundwater", in, a[ch_groundwater], B);
    l.add("decayed", out, a[ch_decay], B);
    l.add("dissolved mass at the end", end, a[ch_final], B);
    l.add("outlet", out, a[ch_outlet], B);
    // All three lake terms are seen from the channel, and the exchange is booked as an outflow, so
    // a positive amount is mass the channel loses. The lake balance below books its own exchange
    // amount as an inflow.
    if (lakes) {
      l.add("flow from the lakes", in, a[ch_from_lake], B);
      l.add("flow to the lakes", out, a[ch_to_lake], B);
      l.add("exchange with the lakes", out, a[ch_lake_exchange], B);
    }
    if (sed) add_signed(l, "exchange with sediment", a[ch_sediment_exchange], B);
    r.channel = mass_error(l, B, 0.0);
    // The lake balance sits inside the channel block, so it needs channel transport as well as
    // lakes. The printing follows the same path, since lake_part is reached only through
    // channel_section.
    if (lakes) {
      constexpr unsigned L = mass_lakes;
      l.add("dissolved mass at the start", start, a[lk_initial], L);
      l.add("precipitation", in, a[lk_precipitation], L);
      l.add("channel inflow", in, a[lk_inflow], L);
      l.add("overland inflow", in, a[lk_overland], L);
      l.add("groundwater", in, a[lk_groundwater], L);
      l.add("exchange with the channels", in, a[lk_chan_exchange], L);
      if (sed) l.add("exchange with the attached mass", in, a[lk_attached_exchange], L);
      l.add("outlet flow", out, a[lk_outflow], L);
      l.add("dissolved mass at the end", end, a[lk_final], L);
      l.add("decayed", out, a[lk_decay], L);
      r.lake = mass_error(l, L, 0.0);
    }
  }
  return r;
}

void soil_section(std::FILE* f, const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const int type = e.type[c];
  // Inside this lambda v is the number to print and hides the summary view of the same name; a
  // switch of the run cannot be tested there. The other sections define theirs the same way.
  const auto put = [f](const char* label, double v, const char* format = f2, int extra = 0) {
    print_summary_value(f, label, v, format, '.', 14, extra);
  };
  std::fprintf(f, "\n\n");
  // Only types 1 to 3 get a title line. The amounts below are printed for any type, so another
  // type would show its figures without a heading.
  if (type >= 1 && type <= 3) std::fprintf(f, "Soil Contaminant Transport Summary for %s \n", e.name[c].c_str());
  std::fprintf(f, "\n");
  put("Initial Mass in Soil Column", a[soil_initial]);
  put("Final Mass in Soil Column", a[soil_final], f2, 1);
  put("Mass added by infiltration", a[soil_infiltration], f2, 1);
  // The line asks exfiltration_amount again and does not read the constituent's own slot, so a
  // nutrient shows the same mass its soil balance counts.
  if (v.groundwater.water_table) put("Exfiltration mass loss", exfiltration_amount(e, c));
  put("Mass seepage to water table", a[soil_seep_down]);
  if (v.groundwater.water_table) put("Mass seepage from water table", a[soil_seep_up]);
  if (v.constituents.contaminants && type == 1) {
    put("Soil decay mass", a[soil_decay]);
    put("Surface water exchange from soil", a[soil_exchange_from]);
    put("Surface water exchange to soil", a[soil_exchange_to]);
  }
  if (v.constituents.nutrients && is_nutrient(type)) {
    put("VOK surface water exchange from soil", a[soil_vok_exchange_from]);
    put("VOK surface water exchange to soil", a[soil_vok_exchange_to]);
  }
  if (v.project.sediment_contam) put("Sediment eroded(-)/deposited(+)", a[soil_sediment]);
  std::fprintf(f, "\n");
  put("Soil mass balance error", e.errors[c].soil, f4);
  if (v.project.soil_static_conc)
    std::fprintf(f, "When using static soil concentrations, mass balance errors represent implied additions to soil "
                    "top layer \n");
}

void overland_section(std::FILE* f, const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const int type = e.type[c];
  const bool sed = v.project.sediment_contam != 0;
  const auto put = [f](const char* label, double v, const char* format = f2) {
    print_summary_value(f, label, v, format, '.', 14, 0);
  };
  std::fprintf(f, "\n \n");
  std::fprintf(f, "Overland Contaminant Transport Summary for %s \n", e.name[c].c_str());
  std::fprintf(f, "Amounts are total mass for event in (Kg) \n \n");
  put("Initial Dissolved Mass on Overland", a[ov_initial]);
  put("Final Dissolved Mass on Overland", a[ov_final]);
  if (sed) {
    put("Final attached to susp seds", a[ov_final_attached]);
    put("Final total (attached+dissolved)", a[ov_final_total]);
  }
  std::fprintf(f, "\n");
  // The undissolved mass is shown only when the soil does not transport constituents. The test
  // looks at the contaminants switch and not at the type, so a nutrient in such a run gets these
  // lines too.
  if (v.constituents.contaminants && !v.project.soil_con_trans) {
    put("Initial undissolved mass", a[ov_initial_undissolved]);
    put("Final undissolved mass", a[ov_final_undissolved]);
    std::fprintf(f, "\n");
  }
  put("Point source mass gain", a[ov_point_source]);
  if (v.groundwater.water_table) put("Exfiltration gain", a[ov_exfiltration]);
  put("Precipitation gain", a[ov_precipitation]);
  if (v.constituents.contaminants && type == 1) put("Uptake from soil", a[ov_uptake]);
  if (v.constituents.nutrients && v.project.soil_con_trans && type == 2)
    put("Uptake from soil (VOK)", a[ov_uptake_vok]);
  if (type == 2) put("Gained from VOK kinetics", a[ov_vok_gain], f4);
  std::fprintf(f, "\n");
  put("Infiltration", a[ov_infiltration]);
  // Overland water has one way out in the report, to the streams with explicit channels and to the
  // outlet otherwise. compute_errors makes the same choice, and the attached mass below follows it
  // too.
  if (v.channel.chan_explicit)
    put("Lateral flow to streams", a[ov_lateral]);
  else
    put("Outlet flux", a[ov_outlet]);
  if (v.constituents.contaminants && type == 1) put("Decay loss", a[ov_decay]);
  if (type == 2) put("Loss to VOK kinetics", a[ov_vok_loss], f4);
  if (v.channel.chan_lakes_on) put("Flux to lake", a[ov_to_lake]);
  put("Negative mass", a[ov_negative]);
  if (sed) {
    put("Sediment source", a[ov_sediment_source]);
    std::fprintf(f, "\n");
    if (v.channel.chan_explicit)
      put("Attached entering channels", a[ov_attached_channels]);
    else
      put("Attached exiting outlet", a[ov_attached_outlet]);
    if (v.channel.chan_lakes_on) put("Attached entering lakes", a[ov_attached_lakes]);
  }
  std::fprintf(f, "\n");
  put("Dissolved mass balance error", e.errors[c].overland, f4);
}

void lake_part(std::FILE* f, const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const bool sed = v.project.sediment_contam != 0;
  const auto put = [f](const char* label, double v, const char* format = f2, int extra = 0) {
    print_summary_value(f, label, v, format, '.', 14, extra);
  };
  std::fprintf(f, "Lake Contaminant Transport Summary for %s \n", e.name[c].c_str());
  std::fprintf(f, "Amounts are total mass for event (Kg) \n \n");
  std::fprintf(f, "Dissolved State Mass Balance...\n");
  put("Initial Dissolved in Lakes", a[lk_initial]);
  put("Final Dissolved in Lakes", a[lk_final]);
  std::fprintf(f, "\n");
  put("Precip", a[lk_precipitation]);
  put("Inflow", a[lk_inflow]);
  put("Lake/chan exchange", a[lk_chan_exchange]);
  put("Overland flux", a[lk_overland]);
  put("Point source", a[lk_point_source]);
  put("Groundwater flux", a[lk_groundwater], f2, 1);
  put("Outflow", a[lk_outflow]);
  put("Dissolved decay loss", a[lk_decay]);
  if (sed) put("Exchange with attached", a[lk_attached_exchange]);
  std::fprintf(f, "\n");
  put("Dissolved mass balance error", e.errors[c].lake, f4);
  // These lines follow the mass attached to sediment. None of the three enters the lake balance,
  // which is built from dissolved mass alone.
  if (sed) {
    std::fprintf(f, "\n");
    put("Overland inflow", a[lk_attached_overland]);
    put("Channel inflow", a[lk_attached_channel]);
    put("Exchange with dissolved", a[lk_dissolved_exchange]);
  }
  std::fprintf(f, "\n");
  // A constituent without a list of lake values gets a null pointer, not an index past the end.
  // The size is cast to int so that it compares with c as a signed number.
  const std::vector<double>* mass = c < static_cast<int>(e.lake_final_mass.size()) ? &e.lake_final_mass[c] : nullptr;
  const std::vector<double>* conc = c < static_cast<int>(e.lake_final_conc.size()) ? &e.lake_final_conc[c] : nullptr;
  // Lakes are numbered from 1 and slot 0 is not read. A lake whose value is absent still gets its
  // two lines, with zeros.
  for (long j = 1; j <= v.channel.lakes.num_lakes; ++j) {
    const std::size_t i = static_cast<std::size_t>(j);
    const double m = mass != nullptr && i < mass->size() ? (*mass)[i] : 0.0;
    const double k = conc != nullptr && i < conc->size() ? (*conc)[i] : 0.0;
    // The mass is divided by 1000 to suit the Kg heading, so a held value of 2500 prints as 2.50.
    // The concentration is printed as it is held.
    std::fprintf(f, "Final Mass in lake %ld =        %14.2lf \n", j, m / 1000.0);
    std::fprintf(f, "Final Conc in lake (mg/L) %ld = %14.2lf \n \n", j, k);
  }
}

void channel_section(std::FILE* f, const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const int type = e.type[c];
  const bool sed = v.project.sediment_contam != 0;
  const bool lakes = v.channel.chan_lakes_on != 0;
  const auto put = [f](const char* label, double v, const char* format = f2, int extra = 0) {
    print_summary_value(f, label, v, format, '.', 14, extra);
  };
  std::fprintf(f, "\n \n");
  std::fprintf(f, "Channel Contaminant Transport Summary for %s \n", e.name[c].c_str());
  std::fprintf(f, "Amounts are total for event in (Kg) \n \n");
  std::fprintf(f, "Dissolved State Mass Balance... \n \n");
  put("Initial Dissolved Mass in Channels", a[ch_initial]);
  put("Final Dissolved Mass in Channels", a[ch_final], f2, 1);
  put("Mass gain from overland", a[ch_from_overland]);
  put("Point source mass gain", a[ch_point_source]);
  if (type == 2) put("Mass gained in VOK kinetics", a[ch_vok_gain], f4, 1);
  if (lakes) {
    put("Flow from lake to channel", a[ch_from_lake]);
    put("Exchange with lakes (-)", a[ch_lake_exchange]);
  }
  if (v.channel.stream_loss) put("Groundwater net mass gain(+)/loss(-)", a[ch_groundwater]);
  if (sed) put("Exhange with sediments", a[ch_sediment_exchange]);
  if (lakes) put("Flows to lake", a[ch_to_lake]);
  put("Outlet mass flux", a[ch_outlet]);
  if (v.constituents.contaminants && type == 1) put("Mass decay loss", a[ch_decay]);
  if (type == 2) put("Mass lost in VOK kinetics", a[ch_vok_loss], f4);
  std::fprintf(f, "\n");
  put("Contam mass balance error", e.errors[c].channel, f4);
  std::fprintf(f, "\n");
  // The attached amounts are a report of their own: the channel balance has no term for any of
  // them and meets the sediment only through ch_sediment_exchange.
  if (sed) {
    std::fprintf(f, "Contaminants Attached to Sediment Mass Balance...\n \n");
    put("Lateral flow into channels", a[ch_attached_lateral]);
    put("Exiting watershed", a[ch_attached_exit]);
    put("Exchange with dissolved", a[ch_attached_exchange]);
    put("Attached to suspended sed", a[ch_attached_suspended]);
    if (lakes) put("Attached entering lakes", a[ch_attached_lakes]);
    put("Total (dissolved+attached)", a[ch_attached_total], f4);
    std::fprintf(f, "\n");
  }
  if (lakes) lake_part(f, v, e, c);
}

}  // namespace

// Works out the errors of all constituents first, then writes the sections grouped by medium:
// every soil section, then overland, then channel with its lakes. The view is const, yet the call
// replaces the contents of con_event_errors.
void write_constituent_sections(std::FILE* f, const summary_view& v) {
  const constituent_events& e = v.constituents.con_events;
  const int n = e.count();
  // Constituents count from 1 to n, so type and name need n + 1 entries: three constituents need
  // four. With no constituents or too short a list nothing is written, and con_event_errors stays
  // as it was.
  if (n <= 0 || static_cast<int>(e.type.size()) <= n || static_cast<int>(e.name.size()) <= n) return;
  // Slot 0 is kept as an unused filler so that the errors share the constituents' numbering.
  v.con_event_errors.assign(static_cast<std::size_t>(n) + 1, constituent_errors{});
  for (int c = 1; c <= n; ++c) v.con_event_errors[c] = compute_errors(v, e, c);
  if (v.project.soil_con_trans)
    for (int c = 1; c <= n; ++c) soil_section(f, v, e, c);
  if (v.constituents.ov_con_trans) {
    for (int c = 1; c <= n; ++c)
      if (e.type[c] != 3) overland_section(f, v, e, c);
    std::fprintf(f, "\n");
  }
  if (v.constituents.chan_con_trans) {
    for (int c = 1; c <= n; ++c)
      if (e.type[c] != 3) channel_section(f, v, e, c);
    std::fprintf(f, "\n");
  }
}
