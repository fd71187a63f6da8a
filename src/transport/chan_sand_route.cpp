// Sand and erodible bed material through the network: a transport rate per
// node by Yang's unit stream power, then node-to-node moves limited by the
// rate and the stock, into lakes and out at the outlet, and the bed of the
// erodible trapezoids from what they hold.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "transport/chan_sed_kernels.h"
#include "transport/chan_sed_steps.h"
#include "transport/sediment_view.h"

namespace {

// Routes sand for one time step over links and nodes counted from 1. A first pass adds lateral
// sand to the node slots and fills a signed rate per node; a second turns each rate into a volume
// and shifts sand between neighbouring nodes, the sign choosing the direction. Slot 0 totals are
// then rebuilt and the trapezoid bed is set from them, so the passes must keep this order. Slots 1
// to nsand hold the sand classes and slot nsand + 1 the bed. The link tests at the end decide
// which links carry sediment and which act as lakes.
constexpr double wet_depth = 1e-16;

bool channel_kind(int t) { return (t & (ltype_trapezoid | ltype_breakpoint | 16)) != 0; }

class sand_router {
 public:
  sand_router(const sediment_view& v, double dt)
      : v_(v), cs_(v.sediment.chan_sed), c_(v.sediment.chan_sed.classes), dt_(dt) {
    grain_ = sand_grain_terms(c_.sand_size, c_.viscosity);
    last_ = v.channel.num_links;
    const int t = v.channel.ltype[last_];
    outlet_node_ = (t & (ltype_lake | ltype_structure)) ? 1 : v.channel.nx[last_];
  }

  void run() {
    std::vector<double>& rate = cs_.work.sand_rate;
    const std::size_t size = static_cast<std::size_t>(v_.channel.link_extent) * v_.channel.node_extent + 2;
    // Nodes that capacity() skips keep this zero, and move() then leaves them alone.
    rate.assign(size, 0.0);
    std::fill(cs_.sand_out_rate.begin(), cs_.sand_out_rate.end(), 0.0);
    // Lateral sand has to be in place in every link before the first move, since a node may draw
    // from a link with a higher number.
    for (int j = 1; j <= v_.channel.num_links; ++j)
      if (sediment_link(v_.channel.ltype[j])) capacity(j);
    for (int j = 1; j <= v_.channel.num_links; ++j)
      if (moves_sand(j)) move(j);
    // Runs over all links, because structures and links that move no sand themselves can still
    // have received some.
    for (int j = 1; j <= v_.channel.num_links; ++j)
      for (int k = 1; k <= v_.channel.nx[j]; ++k) sum_slots(k, j);
    for (int j = 1; j <= v_.channel.num_links; ++j)
      if (moves_sand(j) && (v_.channel.ltype[j] & ltype_trapezoid)) update_bed(j);
  }

 private:
  const sediment_view& v_;
  channel_sediment_state& cs_;
  const chan_sed_classes& c_;
  double dt_;
  sand_grain grain_;
  int last_ = 0, outlet_node_ = 0;

  std::size_t flat(int j, int k) const { return static_cast<std::size_t>(j) * v_.channel.node_extent + k; }
  int bed_slot() const { return c_.nsand + 1; }
  bool wet(int k, int j) const { return v_.channel.chan_depth[k][j] >= wet_depth; }
  bool is_outlet(int j, int k) const { return j == last_ && k == outlet_node_; }
  bool moves_sand(int j) const {
    const int t = v_.channel.ltype[j];
    return sediment_link(t) && (t & ltype_erodible) && (t & (ltype_trapezoid | ltype_breakpoint));
  }
  int geometry_link(int j) const { return v_.channel.holds_link(v_.channel.ldex[j]) ? v_.channel.ldex[j] : j; }

  // Returns a magnitude only; the direction of transport comes from the sign of the rate. Where
  // the link below gives no usable water surface, the slope of the last wet node above in the same
  // link is reused, or 0 if there was none.
  double energy_slope(int j, int k, double h, double previous) const {
    const double dx = v_.channel.chan_dx[j];
    const double surface = v_.channel.bel[k][j] + h;
    if (k < v_.channel.nx[j])
      return dx > 0.0 ? std::fabs(surface - (v_.channel.bel[k + 1][j] + v_.channel.chan_depth[k + 1][j])) / dx : 0.0;
    if (j == last_) {
      // The outlet: the bed slope of its last interval; a one-node link has none.
      if (k < 2 || dx <= 0.0) return 0.0;
      return std::fabs(v_.channel.bel[k - 1][j] - v_.channel.bel[k][j]) / dx;
    }
    const int d = v_.channel.dslink[j];
    if (!v_.channel.holds_link(d)) return previous;
    const int t = v_.channel.ltype[d];
    if (t & ltype_structure) return previous;
    if (lake_like_link(t)) {
      const int lake = v_.channel.lakes.lake2link ? v_.channel.lakes.lake2link[d] : 0;
      if (lake < 1 || lake > v_.channel.lakes.num_lakes || dx <= 0.0) return previous;
      return std::fabs(surface - v_.channel.lake_elev[lake]) / (dx * 2.0);
    }
    // Between links the distance is the mean of both spacings: 10 and 20 give 15.
    const double span = (dx + v_.channel.chan_dx[d]) * 0.5;
    return span > 0.0 ? std::fabs(surface - (v_.channel.bel[1][d] + v_.channel.chan_depth[1][d])) / span : previous;
  }

  void capacity(int j) {
    double slope = 0.0;
    const bool erodible = moves_sand(j);
    for (int k = 1; k <= v_.channel.nx[j]; ++k) {
      // Lateral sand joins the node wet or dry: a dry node keeps it until
      // water moves it on.
      double* slots = cs_.ch_sand_vol[k][j];
      for (int s = 1; s <= c_.nsand; ++s) {
        const double v = cs_.qlat_sed[k][j][c_.sand_class(s)];
        slots[s] += v;
        // A running sum that is not reset here, unlike sand_out_rate, which run() clears on each
        // call.
        cs_.sand_lat_in[static_cast<std::size_t>(s)] += v;
      }
      if (!erodible || !wet(k, j)) continue;
      const double h = v_.channel.chan_depth[k][j];
      section_props sec;
      if (v_.channel.ltype[j] & ltype_trapezoid) {
        // Bottom width and side slope are read from the link that ldex names, if valid, while the
        // depth stays that of link j.
        const int g = geometry_link(j);
        sec = trapezoid_props(v_.channel.bottom[k][g], v_.channel.sslope[k][g], h);
      } else {
        sec = interp_xsec_props(v_.channel.tables, v_.channel.table_num[k][j], h);
      }
      const double R = sec.perimeter > 1e-16 ? sec.area / sec.perimeter : 0.0;
      slope = energy_slope(j, k, h, slope);
      const double q = v_.channel.qp[k][j];
      const double V = sec.area > 1e-16 ? std::fabs(q / sec.area) : 0.0;
      const double r = yang_sand_rate(q, yang_concentration(grain_, R, slope, V));
      // A NaN must not be stored: move() would send it upstream, and std::min(donor, NaN) returns
      // the donor's whole stock, so no limit would apply.
      if (std::isnan(r)) {
        std::printf("bed load NaN\n");
        continue;
      }
      cs_.work.sand_rate[flat(j, k)] = r;
    }
  }

  // Moves up to the capacity from the donor's slots in order, the bed slot
  // last, into the receiver's (none: out of the network). The qsmax entries
  // of the node take the moved volumes per second, negative upstream.
  void transfer(double capacity, double* donor, double* receiver, double* qsmax_row, double sign,
                bool to_outlet) {
    // The capacity is shared, not per class: slots of 2, 3 and a bed of 10 with capacity 4 give up
    // 2, 2 and 0, so the bed is touched only once the sand slots are empty.
    for (int s = 1; s <= bed_slot(); ++s) {
      const double moved = std::min(donor[s], capacity);
      donor[s] -= moved;
      capacity -= moved;
      if (receiver != nullptr) receiver[s] += moved;
      qsmax_row[c_.nfine + s] = sign * moved / dt_;
      if (to_outlet) cs_.sand_out_rate[static_cast<std::size_t>(s)] = moved / dt_;
    }
  }

  double* lake_slots(int link) {
    chan_sed_lakes& l = cs_.lakes;
    const int lake = v_.channel.lakes.lake2link ? v_.channel.lakes.lake2link[link] : 0;
    if (lake < 1 || lake > l.count || !l.lake_depo_vol) return nullptr;
    return l.lake_depo_vol[lake];
  }

  // What reaches node 1 of structure link d passes on below it at once.
  void pass_structure(int d) {
    const int below = v_.channel.dslink[d];
    double* from = cs_.ch_sand_vol[1][d];
    double* to = nullptr;
    if (v_.channel.holds_link(below))
      to = lake_like_link(v_.channel.ltype[below]) ? lake_slots(below) : cs_.ch_sand_vol[1][below];
    // With no valid receiver the sand stays in the structure's node.
    if (to == nullptr) return;
    const bool lake = lake_like_link(v_.channel.ltype[below]);
    for (int s = 1; s <= bed_slot(); ++s) {
      to[s] += from[s];
      if (lake) {
        // sum_slots() covers channel nodes only, so a lake's total has to be kept up here.
        to[0] += from[s];
        cs_.tot_sand_to_lakes += from[s];
      }
      from[s] = 0.0;
    }
  }

  void downstream(int j, int k, double capacity, double* row) {
    double* donor = cs_.ch_sand_vol[k][j];
    if (k < v_.channel.nx[j]) return transfer(capacity, donor, cs_.ch_sand_vol[k + 1][j], row, 1.0, false);
    if (is_outlet(j, k)) return transfer(capacity, donor, nullptr, row, 1.0, true);
    const int d = v_.channel.dslink[j];
    if (!v_.channel.holds_link(d)) return;
    const int t = v_.channel.ltype[d];
    if (lake_like_link(t)) {
      double* lake = lake_slots(d);
      // Must return before transfer(), which takes a null receiver as the way out of the network
      // and would drop the sand.
      if (lake == nullptr) return;
      double moved = 0.0;
      // The change is taken as stock after less stock before, so it is negative: 5 before and 2
      // after give -3, and subtracting it adds 3 to the lake.
      for (int s = 1; s <= bed_slot(); ++s) moved -= donor[s];
      transfer(capacity, donor, lake, row, 1.0, false);
      for (int s = 1; s <= bed_slot(); ++s) moved += donor[s];
      lake[0] -= moved;
      cs_.tot_sand_to_lakes -= moved;
      return;
    }
    transfer(capacity, donor, cs_.ch_sand_vol[1][d], row, 1.0, false);
    if (t & ltype_structure) pass_structure(d);
  }

  // The capacity is this node's, but the stock and the wet test belong to the node below. Lakes
  // give no sand back.
  void upstream(int j, int k, double capacity, double* row) {
    double* receiver = cs_.ch_sand_vol[k][j];
    if (k < v_.channel.nx[j]) {
      if (wet(k + 1, j)) transfer(capacity, cs_.ch_sand_vol[k + 1][j], receiver, row, -1.0, false);
      return;
    }
    if (is_outlet(j, k)) return;
    int d = v_.channel.dslink[j];
    if (!v_.channel.holds_link(d) || lake_like_link(v_.channel.ltype[d])) return;
    if (v_.channel.ltype[d] & ltype_structure) {
      // Steps over one structure and draws from node 1 of the link beneath it; a second structure
      // in a row stops the move.
      d = v_.channel.dslink[d];
      if (!v_.channel.holds_link(d) || lake_like_link(v_.channel.ltype[d]) || v_.channel.ltype[d] & ltype_structure)
        return;
      if (is_outlet(d, 1)) return;
    }
    if (wet(1, d)) transfer(capacity, cs_.ch_sand_vol[1][d], receiver, row, -1.0, false);
  }

  void move(int j) {
    // Nodes are updated in place in rising order, so sand moved down can travel on from the next
    // node in the same step, within that node's own capacity.
    for (int k = 1; k <= v_.channel.nx[j]; ++k) {
      const double r = cs_.work.sand_rate[flat(j, k)];
      double* row = cs_.qsmax[flat(j, k)];
      for (int s = 1; s <= bed_slot(); ++s) row[c_.nfine + s] = 0.0;
      if (std::fabs(r) <= 1e-16) continue;
      // Rate times step gives a volume comparable with the slots: 0.02 over 30 s allows 0.6.
      const double capacity = std::fabs(r) * dt_;
      if (r > 0.0) {
        if (wet(k, j)) downstream(j, k, capacity, row);
      } else {
        upstream(j, k, capacity, row);
      }
    }
  }

  void sum_slots(int k, int j) {
    double* slots = cs_.ch_sand_vol[k][j];
    double total = 0.0;
    for (int s = 1; s <= bed_slot(); ++s) total += slots[s];
    slots[0] = total;
  }

  // Needs slot 0 from sum_slots(). The result goes to new_bel, leaving the bel used for the slopes
  // unchanged.
  void update_bed(int j) {
    const int g = geometry_link(j);
    for (int k = 1; k <= v_.channel.nx[j]; ++k)
      cs_.new_bel[k][j] =
          trapezoid_bed_elevation(cs_.ch_sand_vol[k][j][0], v_.channel.chan_dx[j], c_.porosity, v_.channel.bottom[k][g],
                                  v_.channel.sslope[k][g], v_.channel.max_eros[k][j], cs_.org_bel[k][j]);
  }
};

}  // namespace

bool sediment_link(int t) { return (t & (ltype_lake | ltype_structure)) == 0 && !((t & ltype_overtaken) && channel_kind(t)); }

// Never true together with sediment_link(); a plain structure fails both tests, so callers check
// for it separately.
bool lake_like_link(int t) { return (t & ltype_lake) != 0 || ((t & ltype_overtaken) && channel_kind(t)); }

void chan_sed_route(const sediment_view& v, double dt) {
  // The constructor reads the last link's type and transfer() divides by dt, so both must be valid
  // first.
  if (!v.sediment.chan_sed.allocated || v.channel.num_links < 1 || dt <= 0.0) return;
  sand_router(v, dt).run();
}
