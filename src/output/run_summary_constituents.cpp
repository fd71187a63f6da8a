// The end-of-run constituent summaries: the final masses of the run
// gathered from the soil columns, the cells, the channel nodes and the
// lakes, then per constituent the soil, overland, channel and lake blocks,
// the global block and the nutrient rates, each with its mass balance
// error. The totals they print are the run totals the transport steps kept
// (kg).
#include <algorithm>
#include <cstdio>
#include <string>

#include "output/run_summary_constituents.h"
#include "output/run_summary_transport.h"
#include "output/summary_view.h"
#include "transport/constituent_hot_start.h"
#include "transport/soil_contam_step.h"
#include "transport/vok_totals.h"

namespace {

// Entry c of a per-constituent total; 0 where the array has none.
double at(const safe_array<double>& a, int c) { return c >= 1 && c <= a.size ? a[c] : 0.0; }
// Stores entry c, or does nothing when the array has no such entry, so totals a run did not
// allocate need no test at the call. The arrays reached through the view are written even though
// the view itself is const.
void put(safe_array<double>& a, int c, double v) {
  if (c >= 1 && c <= a.size) a[c] = v;
}
// Adds to entry c under the same bounds as put. Since it accumulates, the entry must have been set
// to its starting value first, and a step that uses it must run once per summary.
void add(safe_array<double>& a, int c, double v) {
  if (c >= 1 && c <= a.size) a[c] += v;
}

// The smaller of the declared number and the length of the type array, so loops from 1 to this
// count can index the types directly.
int constituent_count(const summary_view& v) {
  return std::min(v.constituents.num_constituents, v.constituents.constituent_type.size);
}

// True only when channel lakes are on and the mask covers cell j with a value above 0. A missing
// or short mask counts the cell as ordinary land.
bool in_channel_lake(const summary_view& v, int j) {
  const auto k = static_cast<std::size_t>(j);
  return v.channel.chan_lakes_on && v.channel.lake_mask && k < v.channel.lake_mask.size() && v.channel.lake_mask[k] > 0;
}

// ---- Final masses ----

// The lakes' and the channels' final masses, which make up the watershed's
// final mass of a channel run before the soil and the cells add theirs;
// then the overland and soil finals start from zero.
constituent_final_masses gather_channel_masses(const summary_view& v, const constituent_summary_switches& s,
                                               const transport_stores& stores) {
  // Entries run from 0 to n with 0 unused, so a constituent's number is its index. All four
  // vectors get this length, and terms that are switched off keep their 0.
  const int n = constituent_count(v);
  constituent_final_masses m;
  m.channel.assign(static_cast<std::size_t>(n) + 1, 0.0);
  m.lakes = m.attached = m.lake_attached = m.channel;
  for (int c = 1; c <= n; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    if (s.channel) {
      // The total is cleared and then filled from the stores, divided by 1000 to kg. With 2000 in
      // the lakes, 3000 dissolved in the channels and 500 attached there, the watershed starts at
      // 5.5 kg before the cells and the soil are added.
      put(v.GLOBAL_MASS_FINAL, c, 0.0);
      m.lakes[k] = s.lakes ? stores.lakes_dissolved(c) / 1000.0 : 0.0;
      m.channel[k] = stores.channel_dissolved(c) / 1000.0;
      if (s.sediment) m.attached[k] = stores.channel_bound(c) / 1000.0;
      // Mass the lakes' sediment holds is still the watershed's.
      if (s.sediment && s.lakes) m.lake_attached[k] = stores.lakes_bound(c) / 1000.0;
      add(v.GLOBAL_MASS_FINAL, c, m.lakes[k] + m.channel[k] + m.attached[k] + m.lake_attached[k]);
    }
    if (s.any) {
      put(v.OV_MASS_FINAL, c, 0.0);
      // A channel run has just put its channel and lake masses into this total, so clearing it
      // here as well would lose them. Only a run without channels starts it from zero at this
      // point.
      if (!s.channel) put(v.GLOBAL_MASS_FINAL, c, 0.0);
      put(v.OV_LAND_MASS_FINAL, c, 0.0);
      if (s.soil) put(v.soil_mass_final, c, 0.0);
    }
  }
  return m;
}

// ---- Soil ----

double soil_column_mass(const summary_view& v, int c) {
  // Sums every layer of every cell and returns the sum in the unit of the stored masses; the
  // caller divides by 1000 to get kg. A constituent with no slice of its own has no soil mass.
  if (v.constituents.soil_mass.slices < c) return 0.0;
  double g = 0.0;
  for (int j = 1; j <= v.grid.num_cells; ++j)
    for (int k = 1; k <= v.constituents.num_soil_layers; ++k) g += v.constituents.soil_mass.at(c, j, k);
  return g;
}

// Computes the final soil mass, stores it for the global section, balances it and prints the
// block. It runs for all types, including the soil-only pools of type 3, which the overland and
// channel sections leave out.
void soil_block(std::FILE* f, const summary_view& v, constituent_summary_switches& s, int c) {
  const int type = summary_type(v, c);
  // summary_switches looks only for type 2. If it found none, the first soil pool met here becomes
  // the base from which nutrient names are counted, which is why the switches are passed as
  // non-const.
  if ((type == 2 || type == 3) && s.first_nutrient < 0) s.first_nutrient = c;
  const double final_mass = soil_column_mass(v, c) / 1000.0;
  // Stored under the soil entry's own number. The global section later looks it up through
  // global_soil_entry, possibly at a higher number than the species it is working on, so all soil
  // blocks must be done before that.
  put(v.soil_mass_final, c, final_mass);
  const bool contaminant = type == 1 && s.contaminants;
  const bool nutrient = (type == 2 || type == 3) && s.nutrients;
  const constituents_record& k = v.constituents;
  // Sides are taken from the soil column: infiltration and upward seepage come in, downward
  // seepage, exfiltration, decay and uptake go out. Exfiltration counts only with a water table,
  // as it does in the overland balance, where the same transfer is an inflow.
  mass_ledger l(ledger_unit::kg);
  constexpr unsigned B = mass_soil;
  l.add("mass in the soil at the start", ledger_side::initial_store, at(k.OV_LAND_MASS_INIT, c), B);
  l.add("mass added by infiltration", ledger_side::inflow, at(k.soil_infil_mass, c), B);
  l.add("mass seeping up from groundwater", ledger_side::inflow, at(k.soil_gw_up_mass, c), B);
  l.add("mass in the soil at the end", ledger_side::final_store, final_mass, B);
  l.add("mass seeping down to groundwater", ledger_side::outflow, at(k.soil_gw_down_mass, c), B);
  if (s.water_table) l.add("mass lost to exfiltration", ledger_side::outflow, at(k.soil_exfil_mass, c), B);
  // Contaminants and nutrients hand mass to the surface through different totals, so each kind
  // books its own. Both use the same decay total, and because a constituent has one type it is
  // booked once.
  if (contaminant) {
    l.add("mass decayed", ledger_side::outflow, at(k.soil_decay_mass, c), B);
    l.add("mass taken up", ledger_side::outflow, at(k.OV_UPTAKE_MASS, c), B);
  }
  if (nutrient) {
    l.add("mass given to the surface", ledger_side::outflow, at(k.soil_surface_exchange_mass, c), B);
    l.add("mass decayed", ledger_side::outflow, at(k.soil_decay_mass, c), B);
  }
  if (s.sediment) add_signed(l, "mass deposited (in) or eroded (out) with sediment", at(k.soil_sed_mass, c), B);
  const double error = mass_error(l, B, 1e-6);
  put(v.soil_mass_error, c, error);

  // Name set 1 is asked for here and for the soil pools in the global block; the other blocks ask
  // for set 0.
  const std::string name = summary_name(v, s, c, 1);
  std::fprintf(f, "\n \n");
  std::fprintf(f, "Soil Constituent Transport Summary for %s \n", name.c_str());
  std::fprintf(f, "\n");
  std::fprintf(f, "Initial Mass in Soil Column   %14.2lf \n", at(v.constituents.OV_LAND_MASS_INIT, c));
  std::fprintf(f, "Final Mass in Soil Column     %14.2lf \n \n", final_mass);
  std::fprintf(f, "Mass added by infiltration    %14.2lf \n", at(v.constituents.soil_infil_mass, c));
  std::fprintf(f, "Mass seepage up from GW       %14.2lf \n \n", at(v.constituents.soil_gw_up_mass, c));
  if (contaminant) {
    std::fprintf(f, "Uptake from soil              %14.2lf \n", at(v.constituents.OV_UPTAKE_MASS, c));
    std::fprintf(f, "Soil decay mass               %14.2lf \n", at(v.constituents.soil_decay_mass, c));
  }
  if (nutrient) {
    std::fprintf(f, "Uptake from soil (VOK)        %14.2lf \n", at(v.constituents.soil_surface_exchange_mass, c));
    std::fprintf(f, "VOK decay mass               %14.2lf \n", at(v.constituents.soil_decay_mass, c));
  }
  if (s.water_table) std::fprintf(f, "Exfiltration mass loss        %14.2lf \n", at(v.constituents.soil_exfil_mass, c));
  std::fprintf(f, "Mass seepage down to GW       %14.2lf \n \n", at(v.constituents.soil_gw_down_mass, c));
  if (s.sediment) std::fprintf(f, "Sediment eroded(-)/deposited  %14.2lf \n \n", at(v.constituents.soil_sed_mass, c));
  std::fprintf(f, "Soil mass balance error       %14.4lf \n", error);
  if (s.static_conc)
    std::fprintf(f, "When using static soil concentrations, mass balance errors represent implied additions to soil "
                    "top layer \n");
  std::fprintf(f, "\n");
}

// The soil entry whose mass belongs to constituent c in the watershed's
// balance, or -1: a contaminant's own; a nutrient species' soil pool (the
// soil slices hold the pools in pool-list order, not the species'); a pool
// with no species its own; a pool that holds a species' mass none.
int global_soil_entry(const summary_view& v, const constituent_summary_switches& s, int c) {
  // Without soil transport no entry belongs to any constituent, so callers, which test for a
  // number of at least 1, add nothing.
  if (!s.soil) return -1;
  const int first = v.constituents.first_vok_constituent;
  // With no nutrients in the list, or for a constituent ahead of them or of type 1, the soil entry
  // and the constituent share one number.
  if (first < 1 || c < first || summary_type(v, c) == 1) return c;
  // The two lookups work in opposite directions and must agree. If species 3 has its mass in pool
  // 5, entry 3 gives 5, while entry 5 finds that a species claims it and gives -1. The pool's mass
  // then counts once in the watershed, under the species.
  if (summary_type(v, c) == 2) return map_vok_species(first, c, true);
  return map_vok_species(first, c, false) == -1 ? c : -1;
}

// The soil's terms of the watershed balance of constituent c, by species:
// the books keep each soil term under the soil entry's own number, so a
// nutrient species takes its pool's and gives back what its place in the
// list held.
struct soil_share {
  // Amounts in kg, all 0 without soil transport. The initial and downward terms are corrections
  // and can be negative, for instance when a species has no pool but something was booked under
  // its number.
  double init = 0.0, final_mass = 0.0, up = 0.0, down = 0.0, decay = 0.0;
};

// Swaps what was booked under number c for what its pool holds. With 10 kg initially in pool 5 and
// 4 kg booked under species 3, init is 6, so adding it to a total that already holds the 4 gives
// 10. When the pool is c itself, the two cancel to 0.
soil_share soil_share_of(const summary_view& v, const constituent_summary_switches& s, int c) {
  soil_share r;
  if (!s.soil) return r;
  const constituents_record& k = v.constituents;
  const int p = global_soil_entry(v, s, c);
  if (p >= 1) {
    r.init = at(k.OV_LAND_MASS_INIT, p);
    r.final_mass = at(v.soil_mass_final, p);
    r.up = at(k.soil_gw_up_mass, p);
    r.down = at(k.soil_gw_down_mass, p);
    r.decay = at(k.soil_decay_mass, p);
  }
  // What the set-up and the soil step booked under c's own number.
  r.init -= at(k.OV_LAND_MASS_INIT, c);
  // Only the initial and downward terms are reduced, because global_block adds those to running
  // totals. The upward and decay terms go into ledger rows directly, so they keep the pool's full
  // amount.
  r.down -= at(k.soil_gw_down_mass, c);
  return r;
}

// ---- Overland ----

// The final dissolved, land and attached masses of constituent c over the
// cells; returns the attached mass (kg).
double gather_overland(const summary_view& v, const constituent_summary_switches& s, int c) {
  double attached = 0.0;
  // Both arrays need a row for c, or the whole loop is skipped and the finals stay as they were.
  const bool rows = v.constituents.ov_mass.rows >= c && v.constituents.land_mass.rows >= c;
  for (int j = 1; rows && j <= v.grid.num_cells; ++j) {
    // A cell under a channel lake gives no dissolved or attached mass here: in a channel run the
    // lakes' mass has already joined the watershed total from the stores, and adding the cell
    // would count it twice.
    if (!in_channel_lake(v, j)) {
      const double dissolved = v.constituents.ov_mass.at(c, j) / 1000.0;
      add(v.OV_MASS_FINAL, c, dissolved);
      add(v.GLOBAL_MASS_FINAL, c, dissolved);
      if (s.sediment) {
        // The same value the state beside the hot starts carries.
        const double g = ov_sorbed_mass(v.constituents, v.channel, c, j);
        attached += g / 1000.0;
        add(v.GLOBAL_MASS_FINAL, c, g / 1000.0);
      }
    }
    // Land mass is taken from every cell, lake cells included. It joins the watershed total only
    // without soil transport; otherwise the soil's final mass is added later in its place.
    const double land = v.constituents.land_mass.at(c, j) / 1000.0;
    if (!s.soil) add(v.GLOBAL_MASS_FINAL, c, land);
    add(v.OV_LAND_MASS_FINAL, c, land);
  }
  if (s.sediment) put(v.sed_attached_susp, c, attached);
  // Without explicit routing, sediment leaves the watershed straight from the overland, so its
  // attached mass is booked as outflow here. With routing it enters the streams instead and is
  // still inside the watershed.
  if (s.sediment && !s.explicit_routing) add(v.GLOBAL_MASS_OUT, c, at(v.constituents.sed_attached_out, c));
  return attached;
}

void overland_block(std::FILE* f, const summary_view& v, const constituent_summary_switches& s, int c) {
  const int type = summary_type(v, c);
  // Must come before the ledger is filled, because it sums the cells into the final mass that the
  // balance and the printed lines read.
  const double attached = gather_overland(v, s, c);
  const bool contaminant = type == 1 && s.contaminants;
  const bool nutrient = type == 2 && s.nutrients;
  // The same total that the lakes' block books as overland inflow, so what leaves the cells here
  // arrives there unchanged.
  const double to_lakes = s.lakes ? run_chan_total(v, c, lt_ov) : 0.0;
  const constituents_record& k = v.constituents;
  mass_ledger l(ledger_unit::kg);
  constexpr unsigned B = mass_overland;
  l.add("point sources", ledger_side::inflow, at(k.OV_POINT_MASS, c), B);
  l.add("dissolved mass at the start", ledger_side::initial_store, at(k.OV_MASS_INIT, c), B);
  l.add("precipitation", ledger_side::inflow, at(k.OV_PRECIP_MASS, c), B);
  if (s.water_table) l.add("exfiltration", ledger_side::inflow, at(k.OV_EXFIL_MASS, c), B);
  l.add("lost to infiltration", ledger_side::outflow, at(k.OV_INFIL_MASS, c), B);
  l.add("dissolved mass at the end", ledger_side::final_store, at(k.OV_MASS_FINAL, c), B);
  if (contaminant || nutrient) add_signed(l, "uptake from the soil", at(k.OV_UPTAKE_MASS, c), B, 1e-16);
  // Exactly one of the two exits is booked: flow into the streams when they are routed explicitly,
  // the outlet otherwise. The printed outlet line appears in both cases.
  if (s.explicit_routing)
    l.add("lateral flow to the streams", ledger_side::outflow, at(k.OV_QLAT_MASS, c), B);
  else
    l.add("outlet", ledger_side::outflow, at(k.OV_MASS_OUT, c), B);
  if (contaminant) l.add("decayed", ledger_side::outflow, at(k.OV_MASS_DECAY, c), B);
  if (s.lakes) l.add("lateral flow to the lakes", ledger_side::outflow, to_lakes, B);
  if (nutrient) {
    l.add("lost to the nutrient kinetics", ledger_side::outflow, at(k.ov_vok_loss_mass, c), B);
    l.add("gained from the nutrient kinetics", ledger_side::inflow, at(k.ov_vok_gain_mass, c), B);
  }
  if (s.sediment) add_signed(l, "sediment source", at(k.ov_sed_source_mass, c), B);
  const double error = mass_error(l, B, 1e-16);
  put(v.OV_MASS_ERROR, c, error);

  std::fprintf(f, "\n\n");
  if (type == 1)
    std::fprintf(f, "Overland Constituent Transport Summary for Constituent %5d (%s)\n", c,
                 summary_name(v, s, c, 0).c_str());
  else
    std::fprintf(f, "Overland Constituent Transport Summary for %s \n", summary_name(v, s, c, 0).c_str());
  std::fprintf(f, "Amounts are total for simulations in (Kg) \n \n");
  std::fprintf(f, "Initial Dissolved mass on ov  %14.2lf \n", at(v.constituents.OV_MASS_INIT, c));
  std::fprintf(f, "Final Dissolved mass on ov    %14.2lf \n", at(v.constituents.OV_MASS_FINAL, c));
  std::fprintf(f, "\n");
  // In a soil run the initial land mass array holds the soil's starting mass, which soil_block has
  // already reported, so the undissolved lines are printed only without soil transport.
  if (!s.soil) {
    std::fprintf(f, "Initial undissolved mass      %14.2lf \n", at(v.constituents.OV_LAND_MASS_INIT, c));
    std::fprintf(f, "Final undissolved mass        %14.2lf \n", at(v.constituents.OV_LAND_MASS_FINAL, c));
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "Point source mass gain        %14.2lf \n", at(v.constituents.OV_POINT_MASS, c));
  if (s.water_table) std::fprintf(f, "Exfiltration mass gain        %14.2lf \n", at(v.constituents.OV_EXFIL_MASS, c));
  std::fprintf(f, "Precipitation mass gain       %14.2lf \n", at(v.constituents.OV_PRECIP_MASS, c));
  if (contaminant || nutrient)
    std::fprintf(f, "Uptake from soil              %14.2lf \n", at(v.constituents.OV_UPTAKE_MASS, c));
  if (s.sediment) std::fprintf(f, "Sediment source               %14.2lf \n", at(v.constituents.ov_sed_source_mass, c));
  std::fprintf(f, "\n");
  std::fprintf(f, "Mass loss to infiltration     %14.2lf \n", at(v.constituents.OV_INFIL_MASS, c));
  if (s.explicit_routing)
    std::fprintf(f, "Mass loss to stream           %14.2lf \n", at(v.constituents.OV_QLAT_MASS, c));
  std::fprintf(f, "Outlet mass flux              %14.2lf \n", at(v.constituents.OV_MASS_OUT, c));
  if (contaminant) std::fprintf(f, "Mass decay loss on overland   %14.2lf \n", at(v.constituents.OV_MASS_DECAY, c));
  if (nutrient) {
    std::fprintf(f, "Mass gained from VOK kinetics   %14.4lf \n", at(v.constituents.ov_vok_gain_mass, c));
    std::fprintf(f, "Mass lost to VOK kinetics       %14.4lf \n", at(v.constituents.ov_vok_loss_mass, c));
  }
  if (s.lakes) std::fprintf(f, "Lateral flow to lake          %14.2lf \n", to_lakes);
  std::fprintf(f, "\n");
  if (s.sediment) {
    // The initial attached masses may be fewer than the constituents; the line is left out rather
    // than printed as 0.
    if (static_cast<std::size_t>(c) < k.sorbed_initial.size())
      std::fprintf(f, "Initial attached to sediments %14.2lf \n", k.sorbed_initial[static_cast<std::size_t>(c)]);
    std::fprintf(f, "Attached to susp sediments    %14.2lf \n", attached);
    if (s.explicit_routing)
      std::fprintf(f, "Attached entering streams     %14.2lf \n", run_chan_total(v, c, ct_sed_lateral));
    else
      std::fprintf(f, "Attached exiting watershed    %14.2lf \n", at(v.constituents.sed_attached_out, c));
  }
  std::fprintf(f, "\n");
  std::fprintf(f, "Contam mass balance error       %14.4lf percent \n", error);
}

// ---- Global ----

void global_block(std::FILE* f, const summary_view& v, const constituent_summary_switches& s, int c) {
  const int type = summary_type(v, c);
  const bool contaminant = type == 1 && s.contaminants;
  const bool nutrient = type == 2 && s.nutrients;
  const constituents_record& k = v.constituents;
  // The soil's terms by species (a contaminant's stay as they are).
  const soil_share soil = soil_share_of(v, s, c);
  // True for species and soil pools alike when soil transport and nutrients are both present. It
  // selects the terms matched by species over those stored under the constituent's own number.
  const bool nutrient_soil = s.soil && summary_type(v, c) != 1 && k.first_vok_constituent >= 1;
  const double initial = at(k.GLOBAL_MASS_INIT, c) + (nutrient_soil ? soil.init : 0.0);
  // The seepage correction replaces what was already booked: 7 kg from the pool less 2 kg under
  // the species' own number adds 5. A species with no pool has no soil store to catch its
  // infiltration, so that mass counts as gone.
  if (nutrient_soil) {
    add(v.GLOBAL_MASS_OUT, c, soil.down);
    // A species with no soil pool loses what infiltrates.
    if (global_soil_entry(v, s, c) < 1) add(v.GLOBAL_MASS_OUT, c, at(k.OV_INFIL_MASS, c));
  }
  mass_ledger l(ledger_unit::kg);
  constexpr unsigned B = mass_watershed;
  l.add("point sources", ledger_side::inflow, at(k.GLOBAL_POINT_SOURCE, c), B);
  l.add("mass at the start", ledger_side::initial_store, initial, B);
  l.add("precipitation", ledger_side::inflow, at(k.global_precip_mass, c), B);
  // The net kinetics are kept only for the printed gain/loss line; the ledger takes gain and loss
  // as separate rows.
  double kinetics = 0.0;
  if (nutrient) {
    // Overland, channel and lake kinetics together.
    const double gain = at(k.global_vok_gain_mass, c), loss = at(k.global_vok_loss_mass, c);
    l.add("gained from the nutrient kinetics", ledger_side::inflow, gain, B);
    kinetics = gain - loss;
  }
  // What leaves the watershed is booked into its outflow total first: the
  // streams' loss to the aquifer and, without soil transport, what the
  // overland lost to infiltration.
  const double gw = at(k.GLOBAL_GW_MASS, c);
  // A positive value is groundwater feeding the streams and becomes an inflow. A value of -4 is a
  // loss to the aquifer and raises the outflow total by 4. Zero takes the second path and changes
  // nothing.
  if (s.explicit_routing && (s.water_table || s.stream_loss)) {
    if (gw > 0.0)
      l.add("groundwater to the streams", ledger_side::inflow, gw, B);
    else
      add(v.GLOBAL_MASS_OUT, c, -gw);
  }
  // Without soil transport the ground lies outside the balance, so infiltration leaves and
  // exfiltration enters. With it, both stay inside the watershed, and the exchange with
  // groundwater below the soil is what crosses the boundary.
  if (!s.soil) {
    if (s.water_table) l.add("exfiltration", ledger_side::inflow, at(k.OV_EXFIL_MASS, c), B);
    add(v.GLOBAL_MASS_OUT, c, at(k.OV_INFIL_MASS, c));
  } else {
    l.add("soil mass seeping up from groundwater", ledger_side::inflow,
          nutrient_soil ? soil.up : at(k.soil_gw_up_mass, c), B);
  }
  // Has to follow all the additions to the outflow total above; anything added later would be
  // printed but missing from the error.
  l.add("mass out of the watershed", ledger_side::outflow, at(k.GLOBAL_MASS_OUT, c), B);
  l.add("mass at the end", ledger_side::final_store, at(k.GLOBAL_MASS_FINAL, c), B);
  if (nutrient) l.add("lost to the nutrient kinetics", ledger_side::outflow, at(k.global_vok_loss_mass, c), B);
  // Covers the species and also a soil pool that no species claims. For a pool claimed by a
  // species the share is 0 here, since its decay is booked under that species.
  if (nutrient_soil) l.add("decayed in the soil", ledger_side::outflow, soil.decay, B);
  if (contaminant) l.add("decayed", ledger_side::outflow, at(k.GLOBAL_MASS_DECAY, c), B);
  const double error = mass_error(l, B, 0.0);
  put(v.GLOBAL_MASS_CON_ERROR, c, error);

  std::fprintf(f, "\n \n");
  if (type == 1)
    std::fprintf(f, "Contaminant Transport Global Summary for Contaminant %5d \n", c);
  else if (type == 2)
    std::fprintf(f, "Contaminant Transport Global Summary for %s \n", summary_name(v, s, c, 0).c_str());
  else if (type == 3)
    std::fprintf(f, "Contaminant Transport Global Summary for the soil's %s \n", summary_name(v, s, c, 1).c_str());
  std::fprintf(f, "Amounts are total for simulations in (Kg) \n \n");
  std::fprintf(f, "Total initial mass            %14.2lf \n", initial);
  std::fprintf(f, "Total final Mass              %14.2lf \n \n", at(v.constituents.GLOBAL_MASS_FINAL, c));
  std::fprintf(f, "Point source inputs           %14.2lf\n", at(v.constituents.GLOBAL_POINT_SOURCE, c));
  std::fprintf(f, "Precipitation inputs          %14.2lf \n", at(v.constituents.global_precip_mass, c));
  // Printed with its sign, so a loss from the streams shows as negative here while it is also part
  // of the total mass out.
  std::fprintf(f, "Flux from GW to streams       %14.2lf \n", gw);
  if (s.soil)
    std::fprintf(f, "Soil mass in from groundwater %14.2lf \n \n", nutrient_soil ? soil.up : at(k.soil_gw_up_mass, c));
  std::fprintf(f, "Total mass out of system      %14.2lf \n \n", at(v.constituents.GLOBAL_MASS_OUT, c));
  if (contaminant) std::fprintf(f, "Mass decay loss               %14.2lf \n", at(v.constituents.GLOBAL_MASS_DECAY, c));
  if (nutrient) std::fprintf(f, "VOK gain/loss                 %14.2lf \n", kinetics);
  std::fprintf(f, "\n");
  std::fprintf(f, "Contam mass balance error       %14.4lf percent \n", error);
}

}  // namespace

constituent_summary_switches summary_switches(const summary_view& v) {
  constituent_summary_switches s;
  s.soil = v.project.soil_con_trans != 0;
  s.overland = v.constituents.ov_con_trans != 0;
  s.channel = v.constituents.chan_con_trans != 0;
  s.any = v.constituents.nutrient_switch != 0;
  s.sediment = v.project.sediment_contam != 0;
  s.nutrients = v.constituents.nutrients != 0;
  s.contaminants = v.constituents.contaminants != 0;
  s.water_table = v.groundwater.water_table != 0;
  s.stream_loss = v.channel.stream_loss != 0;
  s.explicit_routing = v.channel.chan_explicit != 0;
  s.lakes = v.channel.chan_lakes_on != 0;
  s.lake_seepage = v.channel.chan_lakes_on && v.channel.lake_loss_on;
  s.static_conc = v.project.soil_static_conc != 0;
  // Going down from the last constituent leaves the lowest match in place: with types 1, 1, 2, 2
  // it is set to 4, then to 3.
  for (int c = constituent_count(v); c >= 1; --c)
    if (v.constituents.constituent_type[c] == 2) s.first_nutrient = c;
  return s;
}

// Gives 0 outside the type array, which matches none of the types tested in the blocks.
int summary_type(const summary_view& v, int c) {
  return c >= 1 && c <= v.constituents.constituent_type.size ? v.constituents.constituent_type[c] : 0;
}

// Contaminants are named by their own number, nutrients by their distance from the first one: with
// the first at 3, constituent 5 asks for name 2 of the chosen set. The result is empty when a
// description is missing or no nutrient was found.
std::string summary_name(const summary_view& v, const constituent_summary_switches& s, int c, int set) {
  std::string name;
  if (summary_type(v, c) == 1) {
    const std::size_t k = static_cast<std::size_t>(c);
    return k < v.constituents.contam_descriptions.size() ? v.constituents.contam_descriptions[k] : name;
  }
  if (s.first_nutrient >= 0) vok_constituent_name(name, c - s.first_nutrient, set);
  return name;
}

// Works out the finals and errors as well as printing them, so with no file they are not computed
// at all. The order is fixed: clear the finals and add the stores, then soil, overland and
// channels, and the global blocks last.
void write_run_constituent_summary(std::FILE* f, const summary_view& v, const transport_stores& stores) {
  if (f == nullptr) return;
  constituent_summary_switches s = summary_switches(v);
  if (!s.any && !s.nutrients) return;
  const int n = constituent_count(v);
  // Must precede the sections below, since it resets the finals that overland_block adds to.
  const constituent_final_masses finals = gather_channel_masses(v, s, stores);
  std::fprintf(f, "\n");
  if (s.soil) {
    std::fprintf(f, "Soil Contaminant Transport Summary \n \n");
    for (int c = 1; c <= n; ++c) soil_block(f, v, s, c);
  }
  if (s.overland) {
    std::fprintf(f, "\n\n *************   Overland Transport Summaries   **************** \n\n");
    for (int c = 1; c <= n; ++c)
      if (summary_type(v, c) != 3) overland_block(f, v, s, c);
  }
  if (s.channel) write_run_channel_section(f, v, s, finals);
  // The soil's final mass is joined for all constituents before the first global block reads its
  // total. Only final masses are added here; the other soil terms are matched to species inside
  // global_block.
  if (s.any) {
    // The soil's final mass joins each constituent's by species.
    for (int c = 1; c <= n; ++c)
      if (const int p = global_soil_entry(v, s, c); p >= 1) add(v.GLOBAL_MASS_FINAL, c, at(v.soil_mass_final, p));
    std::fprintf(f, "\n\n *************   Global Transport Summaries   **************** \n\n");
    for (int c = 1; c <= n; ++c) global_block(f, v, s, c);
  }
  if (s.nutrients) {
    const vok_overland& o = v.constituents.vok_state.overland;
    std::fprintf(f, "VOK dm/dt Summary\n");
    std::fprintf(f, "  Total dm/dt in:  %14.4lf\n", o.dmdt_in);
    std::fprintf(f, "  Total dm/dt out: %14.4lf\n\n", o.dmdt_out);
  }
}
