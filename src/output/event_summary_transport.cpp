// The event summary's constituent sections: the balance errors of the
// soil, overland, channel and lake masses of every constituent, then their
// aligned lines. The amounts are kept by the transport steps.
#include <cstdio>

#include "output/event_summary_parts.h"
#include "output/summary_line.h"
#include "output/summary_view.h"

namespace {

using amounts = std::array<double, constituent_amount_count>;

constexpr const char* f2 = "%14.2lf";
constexpr const char* f4 = "%14.4lf";

bool is_nutrient(int type) { return type == 2 || type == 3; }

// (in - out) / in x 100, 0 when in is at most `floor`.
double balance_error(double in, double out, double floor) { return in <= floor ? 0.0 : (in - out) / in * 100.0; }

// A signed sediment exchange counts as an input when positive.
void add_signed(double s, double& in, double& out) {
  if (s > 0.0)
    in += s;
  else
    out -= s;
}

// The exfiltration mass a constituent's soil balance counts: a nutrient
// takes that of the species standing t(k) places after the first aquatic
// species, k its own place counted from there.
double exfiltration_amount(const constituent_events& e, int c) {
  if (!is_nutrient(e.type[c]) || e.first_aquatic <= 0) return e.amounts[c][exfiltration_mass];
  const int k = c - e.first_aquatic;
  if (k > 12 || k < 0) return e.amounts[c][exfiltration_mass];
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
  if (t < 0 || source > e.count()) return 0.0;
  return e.amounts[source][exfiltration_mass];
}

constituent_errors compute_errors(const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const int type = e.type[c];
  const bool contaminant = v.constituents.contaminants && type == 1;
  const bool sed = v.project.sediment_contam != 0;
  const bool lakes = v.channel.chan_lakes_on != 0;
  constituent_errors r;
  if (v.project.soil_con_trans) {
    double in = a[soil_initial] + a[soil_infiltration] + a[soil_seep_up];
    double out = a[soil_final] + a[soil_seep_down];
    // What the risen water carries up out of the soil surface leaves the
    // column, a contaminant's as much as a nutrient's.
    if (v.groundwater.water_table) out += exfiltration_amount(e, c);
    if (contaminant) {
      out += a[soil_decay] + a[soil_exchange_from];
      in += a[soil_exchange_to];
    }
    if (v.constituents.nutrients && is_nutrient(type)) {
      out += a[soil_vok_exchange_from];
      in += a[soil_vok_exchange_to];
    }
    if (sed) add_signed(a[soil_sediment], in, out);
    r.soil = balance_error(in, out, 1e-16);
  }
  if (v.constituents.ov_con_trans && type != 3) {
    double in = a[ov_point_source] + a[ov_initial] + a[ov_precipitation];
    if (v.groundwater.water_table) in += a[ov_exfiltration];
    double out = a[ov_infiltration] + a[ov_final];
    const bool aquatic = v.constituents.nutrients && type == 2;
    if (contaminant || (aquatic && v.project.soil_con_trans)) {
      out += a[ov_decay];
      if (aquatic && v.project.soil_con_trans) {
        // What the water took from the soil pools of the nutrient module.
        in += a[ov_uptake];
      } else if (v.project.soil_con_trans) {
        out += a[soil_exchange_to];
        in += a[soil_exchange_from];
      } else {
        in += a[ov_uptake];
      }
    }
    // The attached mass that leaves was never dissolved: the sediment
    // source is the whole of the exchange between the two.
    if (!v.channel.chan_explicit) {
      out += a[ov_outlet];
    } else {
      out += a[ov_lateral];
    }
    if (lakes) out += a[ov_to_lake];
    if (sed) add_signed(a[ov_sediment_source], in, out);
    if (aquatic) {
      out += a[ov_vok_loss];
      in += a[ov_vok_gain];
    }
    r.overland = balance_error(in, out, 1e-16);
  }
  if (v.constituents.chan_con_trans && type != 3) {
    double in = a[ch_point_source] + a[ch_initial] + a[ch_from_overland] + a[ch_groundwater];
    double out = a[ch_decay] + a[ch_final] + a[ch_outlet];
    if (lakes) {
      in += a[ch_from_lake];
      out += a[ch_to_lake] + a[ch_lake_exchange];
    }
    if (sed) add_signed(a[ch_sediment_exchange], in, out);
    r.channel = balance_error(in, out, 0.0);
    if (lakes) {
      double lin = a[lk_initial] + a[lk_precipitation] + a[lk_inflow] + a[lk_overland] + a[lk_groundwater] +
                   a[lk_chan_exchange];
      if (sed) lin += a[lk_attached_exchange];
      r.lake = balance_error(lin, a[lk_outflow] + a[lk_final] + a[lk_decay], 0.0);
    }
  }
  return r;
}

void soil_section(std::FILE* f, const summary_view& v, const constituent_events& e, int c) {
  const amounts& a = e.amounts[c];
  const int type = e.type[c];
  const auto put = [f](const char* label, double v, const char* format = f2, int extra = 0) {
    print_summary_value(f, label, v, format, '.', 14, extra);
  };
  std::fprintf(f, "\n\n");
  if (type >= 1 && type <= 3) std::fprintf(f, "Soil Contaminant Transport Summary for %s \n", e.name[c].c_str());
  std::fprintf(f, "\n");
  put("Initial Mass in Soil Column", a[soil_initial]);
  put("Final Mass in Soil Column", a[soil_final], f2, 1);
  put("Mass added by infiltration", a[soil_infiltration], f2, 1);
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
  if (sed) {
    std::fprintf(f, "\n");
    put("Overland inflow", a[lk_attached_overland]);
    put("Channel inflow", a[lk_attached_channel]);
    put("Exchange with dissolved", a[lk_dissolved_exchange]);
  }
  std::fprintf(f, "\n");
  const std::vector<double>* mass = c < static_cast<int>(e.lake_final_mass.size()) ? &e.lake_final_mass[c] : nullptr;
  const std::vector<double>* conc = c < static_cast<int>(e.lake_final_conc.size()) ? &e.lake_final_conc[c] : nullptr;
  for (long j = 1; j <= v.channel.lakes.num_lakes; ++j) {
    const std::size_t i = static_cast<std::size_t>(j);
    const double m = mass != nullptr && i < mass->size() ? (*mass)[i] : 0.0;
    const double k = conc != nullptr && i < conc->size() ? (*conc)[i] : 0.0;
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

void write_constituent_sections(std::FILE* f, const summary_view& v) {
  const constituent_events& e = v.constituents.con_events;
  const int n = e.count();
  if (n <= 0 || static_cast<int>(e.type.size()) <= n || static_cast<int>(e.name.size()) <= n) return;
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
