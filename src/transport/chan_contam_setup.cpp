// The channel and lake rows of the constituents, their initial values and
// the event's channel and lake amounts.
#include <algorithm>

#include "base/error_record.h"
#include "transport/chan_contam_steps.h"
#include "transport/chan_sed_steps.h"
#include "transport/chan_wq_route.h"
#include "transport/constituents_view.h"

namespace {

// Flow area (m2) at or below which a node counts as dry and is given no starting mass.
constexpr double tiny = 1e-16;

// With a node_extent of 50, node 7 of link 3 is entry 3 x 50 + 7 = 157. The factors are widened
// before the product, so it is not formed in int. Links and nodes count from 1, which leaves the
// entries of link 0 and node 0 unused.
std::size_t flat(const channel_record& ch, int link, int node) {
  return static_cast<std::size_t>(link) * static_cast<std::size_t>(ch.node_extent) + static_cast<std::size_t>(node);
}

// Gives 0 when channel lakes are switched off, whatever num_lakes holds, so that no lake rows are
// made for them.
int lake_count(const constituents_view& v) {
  return v.channel.chan_lakes_on ? std::max(v.channel.lakes.num_lakes, 0) : 0;
}

// [0..n][0..m] zeros, or an empty array after the allocation message.
void zeros(array2d<double>& a, int n, int m, const char* name) { alloc_2d_double(n, m, a, name); }

void zeros3(array3d<double>& a, int n, int m, int k, const char* name) { alloc_3d_double(n, m, k, a, name); }

// Pairs an array with the name its allocation message prints, so that a group of arrays can be
// sized in one loop.
struct named {
  array2d<double>* a;
  const char* name;
};

// [0..n][0..m] zeros for every array of the list; false when one is missing.
template <std::size_t N>
bool zeros_all(const named (&list)[N], int n, int m) {
  for (const named& r : list) {
    zeros(*r.a, n, m, r.name);
    // An array that failed to allocate tests false. The ones before it stay allocated, so the
    // caller must not take a false result as nothing having changed.
    if (!*r.a) return false;
  }
  return true;
}

// Sizes the rows for constituents 1..n and stops at the first failure it tests for. Which groups
// exist depends on the run's options, and later code tests the arrays themselves (lake_mass,
// chan_tot_node_mass) to learn whether lakes or attached mass are carried.
bool allocate(const constituents_view& v, int n) {
  const int F = v.channel.link_extent * v.channel.node_extent;  // flat nodes 0..F - 1
  v.constituents.chan_flat_size = F;
  // Only the missing rows are added: an array with 2 rows and n = 5 grows by 3. The values already
  // in its rows are therefore not reset here, unlike the arrays below.
  for (safe_array_2d<double>* a :
       {&v.constituents.chan_conc, &v.constituents.chan_node_mass, &v.constituents.chan_node_disp}) {
    // Rows that another part (the nutrient streams) adopted stay as they are.
    if (a->rows < n && !a->grow(n - a->rows, F)) return false;
  }
  const named rows[] = {{&v.constituents.chan_vok_source, "chan_vok_source"},
                        {&v.constituents.chan_point_mass_flux, "chan_point_mass_flux"},
                        {&v.constituents.chan_qlat_mass, "chan_qlat_mass"},
                        {&v.constituents.node_decay_coef, "chan_decay_coef"},
                        {&v.constituents.chan_mass, "chan_mass"},
                        {&v.constituents.chan_gw_mass, "chan_gw_mass"},
                        {&v.constituents.dissolved_chan_flux, "dissolved_chan_flux"}};
  if (!zeros_all(rows, n, F)) return false;
  // Needed only when streams or lakes exchange water with the aquifer; otherwise the array stays
  // as it was.
  if (v.channel.stream_loss || (v.channel.chan_lakes_on && v.channel.lake_loss_on))
    zeros(v.constituents.qriv_mass, n, F, "qriv_mass");
  // Constituents count from 1, so entry 0 of each list is spare. The functions below get the
  // constituent count back as the size less 1.
  const std::size_t cs = static_cast<std::size_t>(n) + 1;
  v.constituents.chan_outlet_pending_mass.assign(cs, 0.0);
  // The run totals start from zero here and grow by += afterwards, while
  // start_chan_constituent_event clears the event totals again for each event.
  v.constituents.chan_totals.assign(cs, std::vector<double>(chan_total_count, 0.0));
  v.constituents.event_chan_totals.assign(cs, std::vector<double>(chan_total_count, 0.0));
  v.constituents.chan_step.assign(cs, std::vector<double>(chan_step_amount_count, 0.0));
  const int lakes = lake_count(v);
  v.constituents.chan_lake_count = lakes;
  if (lakes > 0) {
    const named lake_rows[] = {{&v.constituents.lake_conc, "lake_conc"},
                               {&v.constituents.lake_mass, "lake_mass"},
                               {&v.constituents.lake_vok_source, "lake_vok_source"},
                               {&v.constituents.lake_decay_coef, "lake_decay_coef"},
                               {&v.constituents.lake_chan_inflow_mass, "lake_chan_inflow_mass"},
                               {&v.constituents.lake_ov_inflow_mass, "lake_ov_inflow_mass"},
                               {&v.constituents.lake_point_mass, "lake_point_mass"},
                               {&v.constituents.lake_decay_mass, "lake_decay_mass"},
                               {&v.constituents.lake_precip_mass, "lake_precip_mass"},
                               {&v.constituents.lake_gw_mass, "lake_gw_mass"},
                               {&v.constituents.lake_chan_outflow_mass, "lake_chan_outflow_mass"},
                               {&v.constituents.lake_chan_exchange_mass, "lake_chan_exchange_mass"}};
    if (!zeros_all(lake_rows, n, lakes)) return false;
    v.constituents.lake_rain_volume.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
    // Indexed by grid cell 1..num_cells, not by lake, because the seepage is gathered cell by
    // cell.
    if (v.channel.lake_loss_on)
      v.constituents.lake_cell_gw_volume.assign(static_cast<std::size_t>(std::max(v.grid.num_cells, 0)) + 1, 0.0);
  }
  // These arrays exist only with sediment-bound transport. Code that handles total mass tests
  // chan_tot_node_mass or lake_tot_mass before it writes or sums.
  if (v.project.sediment_contam) {
    const int classes = std::max(v.sediment.sed_options.num_sed_classes, 0);
    v.constituents.chan_fine_count = v.sediment.chan_sed.classes.nfine;
    // Each constituent starts with a partition coefficient of 0.5 L/kg.
    v.constituents.chan_soil_water_partition.assign(cs, 0.5);
    const named sed_rows[] = {{&v.constituents.chan_tot_node_mass, "chan_tot_node_mass"},
                              {&v.constituents.chan_node_fraction_dissolved, "chan_node_fraction_dissolved"},
                              {&v.constituents.chan_node_sed_source_mass, "chan_node_sed_source_mass"},
                              {&v.constituents.attached_chan_flux, "attached_chan_flux"}};
    if (!zeros_all(sed_rows, n, F)) return false;
    // The third index runs 0..classes, so class numbers can be used directly.
    zeros3(v.constituents.chan_qlat_sed_mass, n, F, classes, "chan_qlat_sed_mass");
    zeros3(v.constituents.chan_sed_contam_node_conc, n, F, classes, "chan_sed_contam_node_conc");
    zeros3(v.constituents.chan_sed_fract_attached, n, F, classes, "chan_sed_fract_attached");
    if (!v.constituents.chan_qlat_sed_mass || !v.constituents.chan_sed_contam_node_conc ||
        !v.constituents.chan_sed_fract_attached)
      return false;
    v.constituents.sed_contam_flux.assign(static_cast<std::size_t>(F) + 1, 0.0);
    v.constituents.sed_contam_lat.assign(static_cast<std::size_t>(F) + 1, 0.0);
    if (lakes > 0) {
      const named sed_lake_rows[] = {{&v.constituents.ov_lake_sed_source, "ov_lake_sed_source"},
                                     {&v.constituents.chan_lake_sed_source, "chan_lake_sed_source"},
                                     {&v.constituents.lake_tot_mass, "lake_tot_mass"},
                                     {&v.constituents.lake_settled_sed_mass, "lake_settled_sed_mass"},
                                     {&v.constituents.lake_sed_contam_source, "lake_sed_contam_source"},
                                     {&v.constituents.lake_fraction_dissolved, "lake_fraction_dissolved"}};
      if (!zeros_all(sed_lake_rows, n, lakes)) return false;
      zeros3(v.constituents.lake_sed_contam_conc, n, lakes, classes, "lake_sed_contam_conc");
      zeros3(v.constituents.lake_sed_fract_attached, n, lakes, classes, "lake_sed_fract_attached");
      if (!v.constituents.lake_sed_contam_conc || !v.constituents.lake_sed_fract_attached) return false;
    }
  }
  return true;
}

// Books a starting mass twice, in the run's total for the constituent and in the watershed's
// initial mass; 2500 g adds 2.5 kg to both. The watershed array may hold fewer constituents than
// the channel rows, hence the bound on c.
void add_initial_mass(const constituents_view& v, int c, double grams, chan_total slot) {
  v.constituents.chan_totals[static_cast<std::size_t>(c)][slot] += grams / 1000.0;
  if (c <= v.constituents.GLOBAL_MASS_INIT.size) v.constituents.GLOBAL_MASS_INIT[c] += grams / 1000.0;
}

// INIT_CHAN_CONC is the contaminants' starting concentration. A nutrient
// species starts at the value of its own ST_INIT_ card (set after this), 0
// without it; the soil-only pools hold nothing in the channels.
double initial_conc(const constituents_view& v, int c, double init_chan_conc) {
  return v.constituents.constituent_type[c] == 1 ? init_chan_conc : 0.0;
}

// Walks the links once and fills either a lake's row or the nodes of a channel link, booking the
// mass of each store as it is set. It must run after allocate, and once per set-up, because the
// bookings add to the totals.
void initial_values(const constituents_view& v, int n) {
  // The coefficient is given per day and stored per second: 0.864 per day becomes 0.00001 per
  // second.
  const double k = v.constituents.chan_decay_coef / seconds_per_day;
  const double c0 = v.constituents.init_chan_conc;
  // One mark per lake, index 0 unused, so that a lake is filled and booked at the first of its
  // links only.
  std::vector<int> lake_done(static_cast<std::size_t>(v.constituents.chan_lake_count) + 1, 0);
  for (int i = 1; i <= v.channel.num_links; ++i) {
    const int t = v.channel.ltype[i];
    // A structure link holds no store of its own and is passed over, unless it is one that behaves
    // as a lake.
    if ((t & ltype_structure) && !lake_like_link(t)) continue;
    if (t & ltype_lake) {
      // Without a link-to-lake table L is 0, and the range check then skips the link.
      const int L = v.channel.lakes.lake2link ? v.channel.lakes.lake2link[i] : 0;
      // A lake of several links counts once.
      if (L < 1 || L > v.constituents.chan_lake_count || lake_done[static_cast<std::size_t>(L)]) continue;
      lake_done[static_cast<std::size_t>(L)] = 1;
      // A negative volume counts as empty: the lake still gets its starting concentration, but no
      // mass.
      const double V = std::max(v.channel.lake_volume[L], 0.0);
      const carried_constituents& carried = v.constituents.carried;
      for (int c = 1; c <= n; ++c) {
        v.constituents.lake_conc[c][L] = initial_conc(v, c, c0);
        // Concentration times volume gives grams: 2 g/m3 in 500 m3 is 1000 g.
        v.constituents.lake_mass[c][L] = initial_conc(v, c, c0) * V;
        // A continued run goes on with the lake's contaminant.
        if (carried.lakes && v.constituents.constituent_type[c] == 1) {
          // Both values are taken over as they were, so the mass is not worked out again from the
          // present volume.
          v.constituents.lake_conc[c][L] = carried.lake_conc[carried.lake_at(c, L)];
          v.constituents.lake_mass[c][L] = carried.lake_mass[carried.lake_at(c, L)];
        }
        v.constituents.lake_decay_coef[c][L] = k;
        // Booked after the carried values are in place, so the total matches the mass the lake
        // really starts with.
        add_initial_mass(v, c, v.constituents.lake_mass[c][L], lt_init);
        // The total (dissolved and attached) starts as the dissolved mass.
        if (v.constituents.lake_tot_mass) v.constituents.lake_tot_mass[c][L] = v.constituents.lake_mass[c][L];
      }
      // Lake links stop here; their nodes get no decay, dispersion or mass, since the water is
      // counted in the lake's row.
      continue;
    }
    for (int node = 1; node <= v.channel.nx[i]; ++node) {
      const std::size_t e = flat(v.channel, i, node);
      const int ie = static_cast<int>(e);
      for (int c = 1; c <= n; ++c) {
        // Decay and dispersion are set before the test for routed, wet nodes, so a node that
        // starts dry already has them when water arrives.
        v.constituents.node_decay_coef[c][e] = k;
        v.constituents.chan_node_disp.at(c, ie) = v.constituents.chan_disp_coef;
        // Only the routed nodes hold water of their own; their initial
        // concentration carries its mass.
        const double a = v.channel.area[node][i];
        if (!chan_contam_link(t) || a <= tiny) continue;
        v.constituents.chan_conc.at(c, ie) = initial_conc(v, c, c0);
        // Grams from concentration, flow area and the link's node spacing: 2 g/m3 x 1.5 m2 x 100 m
        // = 300 g.
        double m = initial_conc(v, c, c0) * a * v.channel.chan_dx[i];
        // A continued run goes on with the node's contaminant.
        if (const carried_constituents& carried = v.constituents.carried;
            carried.channel && v.constituents.constituent_type[c] == 1) {
          v.constituents.chan_conc.at(c, ie) = carried.node_conc[carried.node_at(c, e)];
          m = carried.node_mass[carried.node_at(c, e)];
        }
        v.constituents.chan_node_mass.at(c, ie) = m;
        // With sediment-bound transport the total starts equal to the dissolved mass, so nothing
        // is attached at first.
        if (v.constituents.chan_tot_node_mass) v.constituents.chan_tot_node_mass[c][e] = m;
        add_initial_mass(v, c, m, ct_init);
      }
    }
  }
}

}  // namespace

// Constituents are routed on the same links as sediment. The initial values and the mass sums both
// ask this function, so the set of links they count stays the same.
bool chan_contam_link(int ltype) { return sediment_link(ltype); }

int chan_constituent_type(const constituents_view& v, int c) {
  // Type 0 stands for an index outside 1..size, so callers may pass an index that has no type.
  return c >= 1 && c <= v.constituents.constituent_type.size ? v.constituents.constituent_type[c] : 0;
}

// Sums in grams over the routed links only. It gives 0 before the set-up has finished, or for a
// constituent without a row, so callers need no check of their own.
double channel_dissolved_mass(const constituents_record& con, const channel_record& ch, int c) {
  double m = 0.0;
  if (!con.chan_contam_ready || c < 1 || c > con.chan_node_mass.rows) return 0.0;
  const double* row = con.chan_node_mass.row(c);
  if (row == nullptr) return 0.0;
  for (int i = 1; i <= ch.num_links; ++i)
    if (chan_contam_link(ch.ltype[i]))
      for (int k = 1; k <= ch.nx[i]; ++k) m += row[flat(ch, i, k)];
  return m;
}

// Sums in grams over lakes 1..chan_lake_count. The caller must pass a c that has a lake row; only
// the presence of the lakes and of the array is tested.
double lakes_dissolved_mass(const constituents_record& con, int c) {
  double m = 0.0;
  if (!con.chan_contam_ready || con.chan_lake_count < 1 || !con.lake_mass) return 0.0;
  for (int L = 1; L <= con.chan_lake_count; ++L) m += con.lake_mass[c][L];
  return m;
}

double channel_sediment_bound_mass(const constituents_record& con, const channel_record& ch, int c) {
  double m = 0.0;
  if (!con.chan_contam_ready || !con.chan_tot_node_mass || c < 1 || c > con.chan_node_mass.rows) return 0.0;
  const double* dissolved = con.chan_node_mass.row(c);
  if (dissolved == nullptr) return 0.0;
  // The node's total less its dissolved part, after the transport step.
  for (int i = 1; i <= ch.num_links; ++i)
    if (chan_contam_link(ch.ltype[i]))
      for (int k = 1; k <= ch.nx[i]; ++k) {
        const std::size_t e = flat(ch, i, k);
        // A node whose dissolved mass exceeds its total counts as 0 and does not lower the sum: a
        // total of 10 g with 7 g dissolved adds 3 g, with 12 g dissolved nothing.
        m += std::max(con.chan_tot_node_mass[c][e] - dissolved[e], 0.0);
      }
  return m;
}

// Returns grams, so the settled mass, which the totals keep in kilograms, is scaled back: 0.25 kg
// settled adds 250 g. Unlike the channel sum, this one includes mass that is no longer in
// suspension.
double lakes_sediment_bound_mass(const constituents_record& con, int c) {
  double m = 0.0;
  if (!con.chan_contam_ready || con.chan_lake_count < 1 || !con.lake_mass || !con.lake_tot_mass) return 0.0;
  for (int L = 1; L <= con.chan_lake_count; ++L) m += std::max(con.lake_tot_mass[c][L] - con.lake_mass[c][L], 0.0);
  // What settled on the lake beds stays in the watershed.
  if (static_cast<std::size_t>(c) < con.chan_totals.size())
    m += 1000.0 * con.chan_totals[static_cast<std::size_t>(c)][lt_sed_settled];
  return m;
}

void init_channel_constituents(const constituents_view& v) {
  // Cleared first, so that each early return below leaves the channel constituents off. The event
  // and mass functions look at this flag before they touch the rows.
  v.constituents.chan_contam_ready = 0;
  if (!v.constituents.chan_con_trans || !v.channel.chan_explicit || v.channel.num_links < 1) return;
  // Indexes without a type (sediment classes counted as constituents)
  // get no row.
  const int n = std::min(v.constituents.num_constituents, v.constituents.constituent_type.size);
  if (n < 1) return;
  if (!allocate(v, n)) {
    // The allocation helpers print their own message, so the code only marks that the set-up
    // failed.
    error_record.set(own_message_code);
    return;
  }
  initial_values(v, n);
  // Set only after the rows are sized and filled, because the flag is what opens them to the other
  // functions.
  v.constituents.chan_contam_ready = 1;
  v.constituents.chan_outlet_volume = 0.0;
  size_wq_rows(v.constituents.wq, v.channel);
}

// Opens an event's balance. The slots are cleared first, then the masses now in the channels and
// lakes become its initial amounts, in kilograms and for the dissolved part only.
void start_chan_constituent_event(const constituents_view& v) {
  if (!v.constituents.chan_contam_ready) return;
  const int n = static_cast<int>(v.constituents.event_chan_totals.size()) - 1;
  for (int c = 1; c <= n; ++c) {
    std::vector<double>& e = v.constituents.event_chan_totals[static_cast<std::size_t>(c)];
    std::fill(e.begin(), e.end(), 0.0);
    e[ct_init] = channel_dissolved_mass(v.constituents, v.channel, c) / 1000.0;
    e[lt_init] = lakes_dissolved_mass(v.constituents, c) / 1000.0;
  }
}

// Closes an event's balance: takes stock of the final masses, adds them to the watershed's and
// copies the event's totals into con_events. The watershed's final mass is added to, not set, so a
// second call without a reset between counts the same stores twice.
void end_chan_constituent_event(const constituents_view& v) {
  if (!v.constituents.chan_contam_ready) return;
  const int n = static_cast<int>(v.constituents.event_chan_totals.size()) - 1;
  constituent_events& ev = v.constituents.con_events;
  // The event lists only grow here. The types are filled in at that moment, and the new names are
  // left empty.
  if (ev.count() < n) {
    ev.amounts.resize(static_cast<std::size_t>(n) + 1, {});
    ev.type.resize(static_cast<std::size_t>(n) + 1, 0);
    ev.name.resize(static_cast<std::size_t>(n) + 1);
    for (int c = 1; c <= n; ++c) ev.type[static_cast<std::size_t>(c)] = chan_constituent_type(v, c);
  }
  const bool sed = v.project.sediment_contam != 0;
  for (int c = 1; c <= n; ++c) {
    std::vector<double>& t = v.constituents.chan_totals[static_cast<std::size_t>(c)];
    std::vector<double>& e = v.constituents.event_chan_totals[static_cast<std::size_t>(c)];
    // The run's final mass is overwritten at each event's end, so after the last event it holds
    // the closing state and not a sum over events.
    e[ct_final] = t[ct_final] = channel_dissolved_mass(v.constituents, v.channel, c) / 1000.0;
    e[lt_final] = t[lt_final] = lakes_dissolved_mass(v.constituents, c) / 1000.0;
    // The watershed's final mass holds the channels' and the lakes', the
    // mass on their suspended sediment as well.
    const double attached = sed ? channel_sediment_bound_mass(v.constituents, v.channel, c) / 1000.0 : 0.0;
    const double lake_attached = sed ? lakes_sediment_bound_mass(v.constituents, c) / 1000.0 : 0.0;
    if (c <= v.constituents.GLOBAL_MASS_FINAL.size)
      v.constituents.GLOBAL_MASS_FINAL[c] += e[ct_final] + e[lt_final] + attached + lake_attached;
    if (v.constituents.chan_lake_count > 0 && v.constituents.lake_mass) {
      // Only the first pass of the loop changes the sizes; later ones find them already right.
      ev.lake_final_mass.resize(static_cast<std::size_t>(n) + 1);
      ev.lake_final_conc.resize(static_cast<std::size_t>(n) + 1);
      std::vector<double>& lm = ev.lake_final_mass[static_cast<std::size_t>(c)];
      std::vector<double>& lc = ev.lake_final_conc[static_cast<std::size_t>(c)];
      lm.assign(static_cast<std::size_t>(v.constituents.chan_lake_count) + 1, 0.0);
      lc.assign(static_cast<std::size_t>(v.constituents.chan_lake_count) + 1, 0.0);
      for (int L = 1; L <= v.constituents.chan_lake_count; ++L) {
        // Copied as stored, in grams and g/m3, whereas the event amounts below are kilograms.
        lm[static_cast<std::size_t>(L)] = v.constituents.lake_mass[c][L];
        lc[static_cast<std::size_t>(L)] = v.constituents.lake_conc[c][L];
      }
    }
    auto& a = ev.amounts[static_cast<std::size_t>(c)];
    a[ch_initial] = e[ct_init];
    a[ch_final] = e[ct_final];
    a[ch_from_overland] = e[ct_ov];
    a[ch_point_source] = e[ct_point];
    a[ch_vok_gain] = e[ct_vok_gain];
    a[ch_vok_loss] = e[ct_vok_loss];
    a[ch_groundwater] = e[ct_gw];
    a[ch_outlet] = e[ct_out];
    a[ch_decay] = e[ct_decay];
    // The channels' side of the lake exchange: what leaves the lakes enters the channels, and the
    // reverse. The same totals appear again below as the lakes' outflow and inflow, so both
    // balances rest on one booking.
    a[ch_from_lake] = e[lt_out];
    a[ch_to_lake] = e[lt_chan_in];
    a[ch_lake_exchange] = e[lt_exchange];
    // The channel exchange is booked from the dissolved side, and the attached amount below is its
    // negative: a total of 3 kg gives +3 here and -3 there.
    a[ch_sediment_exchange] = sed ? e[ct_sed_exchange] : 0.0;
    a[ch_attached_lateral] = e[ct_sed_lateral];
    a[ch_attached_exit] = e[ct_sed_out];
    a[ch_attached_exchange] = -e[ct_sed_exchange];
    a[ch_attached_lakes] = e[lt_sed_chan];
    a[ch_attached_suspended] = attached;
    // Dissolved plus suspended: 4 kg and 1.5 kg give 5.5 kg.
    a[ch_attached_total] = e[ct_final] + attached;
    // What the channels and lakes took from the overland's sediment.
    a[ov_attached_channels] = e[ct_sed_lateral];
    // The same total is reported once as the overland's delivery and once, further down, as the
    // lakes' gain.
    a[ov_attached_lakes] = e[lt_sed_ov];
    a[lk_initial] = e[lt_init];
    a[lk_final] = e[lt_final];
    a[lk_precipitation] = e[lt_precip];
    a[lk_inflow] = e[lt_chan_in];
    a[lk_chan_exchange] = e[lt_exchange];
    a[lk_overland] = e[lt_ov];
    a[lk_point_source] = e[lt_point];
    a[lk_groundwater] = e[lt_gw];
    a[lk_outflow] = e[lt_out];
    a[lk_decay] = e[lt_decay];
    // The lake exchange is booked from the attached side, the opposite of the channels, so here
    // the dissolved amount is the one negated.
    a[lk_attached_exchange] = e[lt_sed_source];
    a[lk_attached_overland] = e[lt_sed_ov];
    a[lk_attached_channel] = e[lt_sed_chan];
    a[lk_dissolved_exchange] = -e[lt_sed_source];
  }
}
