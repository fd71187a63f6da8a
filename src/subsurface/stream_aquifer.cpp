/*
 * Computes the water exchanged between channels, channel lakes and the aquifer, positive into the
 * channel or lake. The record form of calc_qriv gathers array pointers and switches and passes
 * them to the working form, which does the lake cells first, then scans the stream pieces, clears
 * the old rates and sums each piece's rate into its channel node. init_stream_aquifer allocates
 * the per-piece and lake arrays these steps fill and refuses unusable bed values, so it belongs
 * before the first exchange.
 */
#include "subsurface/stream_aquifer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "channel/channel_network.h"
#include "input/value_limits.h"
#include "input/mapping_table_file.h"
#include "base/cards.h"
#include "base/error_record.h"
#include "input/card_catalogue.h"
#include "channel/channel_record.h"
#include "subsurface/groundwater_record.h"
#include "subsurface/soil_record.h"
#include "surface/overland_record.h"

namespace {

constexpr double wet = 1e-16;          // m: a water depth above this counts
constexpr double wet_bed = 1e-6;       // m: depth that loses through a bed above the table
constexpr double thin_aquifer = 0.01;  // m: least saturated thickness that feeds a stream
constexpr double below_first_step = 5.0 / 3.0;

bool stop_with(const std::string& text) { return refuse_with_message(text); }

// A piece takes part when its link carries a river bed of its own: not a
// structure, not a lake, not a section overtaken by a channel lake, and with
// channel lakes its node is not one the lake has captured.
bool piece_qualifies(const channel_network& net, int link, int node, bool lakes) {
  // The link and node are checked before ltype and nx are indexed with them; row 0 of the node
  // arrays is not used.
  if (!net.holds_link(link) || node < 1 || node >= static_cast<int>(net.bel.rows())) return false;
  const int type = net.ltype[link];
  if (type & (ltype_structure | ltype_lake)) return false;
  if ((type & ltype_overtaken) && lake_can_take_over(type)) return false;
  return !(lakes && node > net.nx[link]);
}

bool in_cells(const seepage_cells& c, int cell) { return cell >= 1 && cell <= c.num_cells; }

double bottom_of(const seepage_cells& c, int cell) {
  // Without a bottom map the aquifer counts as endlessly deep: h - b is then infinite and passes
  // every test against thin_aquifer.
  return c.bottom_elev ? c.bottom_elev[cell] : -std::numeric_limits<double>::infinity();
}

// Seepage of one lake cell, rate x cell width (m2/s); 0 for every case that
// fits no branch.
double lake_cell_seepage(const channel_network& net, const channel_state& st, const seepage_cells& c,
                         const seepage_switches& sw, int cell) {
  const int lake = st.lake_mask[cell];
  if (lake <= 0 || lake > net.lakes.num_lakes) return 0.0;
  const double wse = st.lake_elev[lake];
  const double bed = net.lakes.Mlake[lake];  // m
  const double k = c.ksat ? c.ksat[cell] : 0.0;
  const double z = c.ground[cell];
  // Written as a negation so that a NaN thickness is turned away together with zero and negative
  // ones, before the division.
  if (!(bed > 0.0)) return 0.0;
  // With k 1e-6 m/s, a bed of 0.5 m and 100 m cells this is 2e-4 m/s; a lake standing 2 m above
  // its ground then loses 4e-4 m2/s.
  const double rate = k / bed * sw.grid_size;
  if (!sw.water_table) return wse - z > wet ? -(wse - z) * rate : 0.0;
  // With the groundwater simulation on, only cells whose boundary code is 7 exchange with a lake;
  // without it the code is not looked at.
  if (sw.gw_simulation && (!c.gwbound || c.gwbound[cell] != 7)) return 0.0;
  if (!c.elevgw) return 0.0;
  const double h = c.elevgw[cell], b = bottom_of(c, cell);
  // A table above the ground drives the flow by its difference to the lake level, so the result is
  // negative when the lake stands higher.
  if (h > z && h - b > thin_aquifer) return (h - wse) * rate;
  // Otherwise the lake loses by its own depth over the ground, however far down the table is.
  if (wse > b && wse - z > wet) return -(wse - z) * rate;
  return 0.0;
}

void lake_seepage(const channel_network& net, channel_state& st, const seepage_cells& c, const seepage_switches& sw) {
  if (!st.gw_lake_seep) return;
  // Index 0 is unused, so an array of size n + 1 serves cells 1 to n.
  const int n = std::min<int>(c.num_cells, static_cast<int>(st.gw_lake_seep.size()) - 1);
  for (int cell = 1; cell <= n; ++cell) {
    const bool usable = st.lake_mask && static_cast<std::size_t>(cell) < st.lake_mask.size() && c.ground &&
                        net.lakes.Mlake && st.lake_elev;
    // Unusable cells are written as 0 too, so that no rate of an earlier call remains.
    st.gw_lake_seep[cell] = usable ? lake_cell_seepage(net, st, c, sw, cell) : 0.0;
  }
}

// What one piece's node and cell give: bed, depth, head and aquifer bottom.
struct piece_view {
  double e = 0.0, y = 0.0, h = 0.0, b = 0.0, z = 0.0;
};

// Which way the scan found water may move; none stops the exchange.
bool any_exchange(const channel_network& net, const channel_state& st, const seepage_cells& c,
                  const seepage_switches& sw) {
  // A cheap look before the real work: it stops at the first piece that might exchange. True does
  // not promise a rate, since piece_rate applies further tests, such as the bed thickness and the
  // thin aquifer.
  const grid_stream_tables& g = net.gst;
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      if (!piece_qualifies(net, link, node, sw.chan_lakes)) continue;
      const double y = st.chan_depth[node][link];
      if (!sw.water_table) {
        if (y > wet) return true;
        continue;
      }
      if (!in_cells(c, cell) || !c.elevgw) continue;
      const double e = net.bel[node][link], h = c.elevgw[cell];
      if (h > e) return true;  // gains above the surface, loses below it
      // With the table at or below the bed only the channel's own water can move, and it must be
      // deeper than wet_bed.
      if (y > wet_bed) return true;
    }
  return false;
}

// Rate of one piece, m2/s per metre of channel (positive into the stream).
// table_ok turns false on a break-point table outside the tables.
double piece_rate(const channel_network& net, const channel_state& st, const seepage_cells& c,
                  const seepage_switches& sw, int link, int node, int cell, bool& table_ok) {
  const double e = net.bel[node][link], y = st.chan_depth[node][link], ws = e + y;
  // Krb is in m/h, hence the division by 3600 to get m/s.
  const double k = net.Krb[node][link] / 3600.0, m = net.Mrb[node][link];
  if (!(m > 0.0)) return 0.0;
  if (!sw.water_table) {
    if (!(y > wet)) return 0.0;
    return -y * k / m * seepage_width(net, link, node, y, table_ok);
  }
  // Without a ground map z equals h, so the test h >= z below holds and a stream standing above a
  // table that is over its bed loses nothing.
  const double h = c.elevgw[cell], b = bottom_of(c, cell), z = c.ground ? c.ground[cell] : h;
  // Once the table is at or below the bed, the head is the water depth alone and no longer depends
  // on how deep the table lies.
  if (h <= e) {
    if (!(y > wet_bed)) return 0.0;
    return -y * k / m * seepage_width(net, link, node, y, table_ok);
  }
  // An aquifer thinner than thin_aquifer has too little water to feed the stream.
  if (h > ws && h - b < thin_aquifer) return 0.0;
  // A table at or above the ground takes no more water from the stream.
  if (h < ws && h >= z) return 0.0;
  // The width is taken at the higher of table and water surface. With e 10 and y 1, a table at 12
  // gives d 2 and a head of +1; a table at 10.5 gives d 1 and a head of -0.5.
  const double d = h > ws ? h - e : y;
  return k / m * (h - ws) * seepage_width(net, link, node, d, table_ok);
}

}  // namespace

double seepage_width(const channel_network& net, int link, int node, double d, bool& table_ok) {
  const int type = net.ltype[link];
  // The water's width at depth d: bottom 4, side slope 2 and d 1 give 8.
  if (type & ltype_trapezoid) return 2.0 * d * net.sslope[node][link] + net.bottom[node][link];
  if (type & ltype_compound) {
    double p = 2.0 * d * net.sslope[node][link] + net.bottom[node][link];
    const double full = net.bankfull_dep[node][link];
    if (d > full) p += 2.0 * (d - full) * net.sslope2[node][link];
    return p;
  }
  if (!(type & ltype_breakpoint)) return 0.0;  // no section: no bed to seep through
  const section_tables& s = net.tables;
  const int t = net.table_num ? net.table_num[node][link] : 0;
  // Tables are numbered from 1, and a missing table_num gives 0, so both end here. The caller must
  // test table_ok, because the 0 returned looks like a valid width.
  if (t < 1 || t > s.num_tables) {
    table_ok = false;
    return 0.0;
  }
  const double step = s.ht_spc[t];
  // The count is also held to the rows xtw really has, row 0 not being counted.
  const int n = std::min(s.numhts[t], static_cast<int>(s.xtw.rows()) - 1);
  if (!(step > 0.0) || n < 1) return 0.0;
  const auto tw = [&](int j) { return s.xtw[j][t]; };
  // Below the first tabulated height the width follows a power curve that reaches 0 at the bed:
  // half a step deep gives about 0.31 of tw(1).
  if (step > d) return tw(1) * std::pow(d / step, below_first_step);
  // Above the table the width goes on with the slope of the last step: widths 9 and 10 at its ends
  // give 10.5 half a step higher.
  if (d > n * step) return tw(n) + (d - n * step) / step * (tw(n) - tw(n - 1));
  const int j = static_cast<int>(d / step);
  // At d equal to the top height j can be n, which has no next row to interpolate with.
  if (j + 1 > n) return tw(j);
  // For d 0.5 and step 0.2, j is 2 and the result lies halfway between tw(2) and tw(3).
  return tw(j) + (tw(j + 1) - tw(j)) * (d - j * step) / step;
}

int calc_qriv(channel_network& net, channel_state& st, const seepage_cells& c, const seepage_switches& sw) {
  // Lake seepage comes before the stream tests, because these can return early and a run may have
  // lake loss without stream loss.
  if (sw.lake_loss && sw.chan_lakes) lake_seepage(net, st, c, sw);
  if (!sw.stream_loss || !st.qriv || !st.chan_depth || !net.Krb || !net.Mrb) return seepage_none;
  grid_stream_tables& g = net.gst;
  // The answer is kept rather than acted on at once: the old rates must be cleared below even when
  // nothing exchanges, or they would stand as this step's rates.
  const bool scan = any_exchange(net, st, c, sw);
  for (int link = 1; link <= net.num_links; ++link) {
    const int last = std::min(net.og_nx1 ? net.og_nx1[link] : net.nx1[link], static_cast<int>(st.qriv.rows()) - 1);
    for (int node = 1; node <= last; ++node) st.qriv[node][link] = 0.0;
  }
  if (g.gst_qriv)
    for (int i = 1; i <= g.num_stream_cells; ++i)
      for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) g.gst_qriv[i][k] = 0.0;
  if (!scan) return seepage_none;

  int result = seepage_none;
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      if (!piece_qualifies(net, link, node, sw.chan_lakes)) continue;
      // This test also protects piece_rate, which reads elevgw[cell] without checking when there
      // is a water table.
      if (sw.water_table) {
        // Every stream cell over the aquifer exchanges, whatever its boundary type.
        if (!in_cells(c, cell) || !c.elevgw) continue;
      }
      bool table_ok = true;
      const double q = piece_rate(net, st, c, sw, link, node, cell, table_ok);
      if (!table_ok) {
        std::fputs("Error in section: Request for table beyond max. table number.\n", stderr);
        error_record.set(own_message_code, {}, net.file_name);
        report_error(error_record);
        return seepage_none;
      }
      // The piece keeps its unweighted rate; only the node's sum below is weighted.
      if (g.gst_qriv) g.gst_qriv[i][k] = q;
      double& s = st.qriv[node][link];
      // Several pieces can share a node, so rates are added with their weights: 0.25 of 4e-4 and
      // 0.75 of -2e-4 leave -5e-5.
      s += g.gst_pct[i][k] * q;
      // A NaN would survive every later addition to this node, so it is replaced at once and later
      // pieces add to 0.
      if (std::isnan(s)) {
        std::printf("qriv in node %ld link %ld is not a number\n", static_cast<long>(node), static_cast<long>(link));
        std::printf("qriv set to zero in this node \n");
        std::printf("check your input \n");
        s = 0.0;
      }
      // Gaining outranks losing: once a node's running sum has been positive, the result stays
      // seepage_gaining whatever later pieces give.
      if (s > 0.0)
        result = seepage_gaining;
      else if (result != seepage_gaining && s != 0.0 && st.chan_depth[node][link] > 0.0)
        result = seepage_losing;
    }
  return result;
}

int calc_qriv(channel_record& channel, const seepage_sources& run) {
  // The pointers are borrowed from the run's arrays for this one call. An array the run does not
  // have becomes null, which the seepage functions test for.
  seepage_cells c;
  c.num_cells = run.num_cells;
  c.ground = run.overland.elevation ? run.overland.elevation.data() : nullptr;
  c.elevgw = run.groundwater.elevgw ? run.groundwater.elevgw.data() : nullptr;
  c.bottom_elev = run.groundwater.bottom_elev ? run.groundwater.bottom_elev.data() : nullptr;
  c.gwbound = run.groundwater.gwbound ? run.groundwater.gwbound.data() : nullptr;
  c.ksat = run.soil.ksat ? run.soil.ksat.data() : nullptr;
  seepage_switches sw;
  sw.stream_loss = channel.stream_loss != 0;
  sw.lake_loss = channel.lake_loss_on != 0;
  // The switch alone is not enough: without at least one lake the pieces are treated as in a run
  // without lakes.
  sw.chan_lakes = channel.chan_lakes_on != 0 && channel.lakes.num_lakes > 0;
  sw.water_table = run.groundwater.water_table != 0;
  sw.gw_simulation = run.groundwater.gw_simulation != 0;
  sw.grid_size = run.grid_size;
  // The channel record serves as both the network and the state.
  return calc_qriv(channel, channel, c, sw);
}

namespace {

// A link without river-bed values of its own takes K_RIVER and M_RIVER from
// the project file: a value out of range there is the project file's.
bool refuse_project_river_bed(const project_cards* project, const char* card, double value, const char* rule,
                              int link, int node) {
  std::string keyword = card;
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return stop_with(format_text("\nError in the project file %s: card %s gives %g, the river-bed value of the "
                               "channel links without their own (link %d node %d is the first to take it); it "
                               "must be %s for the stream seepage.\n",
                               project->project_file_shown.c_str(), card, value, link, node, rule) +
                   card_given_at(*project, keyword));
}

bool check_river_beds(const channel_record& channel, const project_cards* project) {
  const channel_network& net = channel;
  // Without both bed arrays calc_qriv computes no stream seepage, so there is nothing to check.
  if (!net.Krb || !net.Mrb) return true;
  for (int link = 1; link <= net.num_links; ++link) {
    const int type = net.ltype[link];
    if (type & (ltype_structure | ltype_lake)) continue;
    const int last = std::min(net.nx1[link], static_cast<int>(net.Mrb.rows()) - 1);
    for (int node = 1; node <= last; ++node) {
      const double k = net.Krb[node][link], m = net.Mrb[node][link];
      // The bed's conductivity in m/h, held to the soils' limit.
      constexpr double most_bed_conductivity_m_h = most_conductivity_cm_h / 100.0;
      // Stated as what is accepted, so a NaN in either value fails and is refused.
      if (m > 0.0 && k >= 0.0 && k <= most_bed_conductivity_m_h) continue;
      // When both values are out of range the thickness is the one reported.
      const char* what = m > 0.0 ? "a river-bed conductivity (K_RIVER)" : "a river-bed thickness (M_RIVER)";
      const double value = m > 0.0 ? k : m;
      const char* rule = m > 0.0 ? "0 to 10 m/h (1000 cm/h, coarse gravel)" : "above 0";
      // Where the value came from is judged by equality with the project's value, so a link's own
      // identical value is also reported as the project file's.
      if (project != nullptr && value == (m > 0.0 ? channel.k_river : channel.m_river))
        return refuse_project_river_bed(project, m > 0.0 ? "K_RIVER" : "M_RIVER", value, rule, link, node);
      return stop_with(format_text("\nError in the channel input file %s: link %d node %d has %s of %g; it must "
                                      "be %s for the stream seepage.\n",
                                      net.file_name.c_str(), link, node, what, value, rule));
    }
  }
  return true;
}

bool check_lake_beds(const channel_network& net, const soil_record& soil) {
  const chan_lake_params& lakes = net.lakes;
  for (int lake = 1; lake <= lakes.num_lakes; ++lake) {
    // Lakes that do not lose water may have any bed thickness.
    if (!lakes.calc_loss || !lakes.calc_loss[lake]) continue;
    const double m = lakes.Mlake[lake];
    if (!(m > 0.0))
      return stop_with(format_text("\nError in the channel input file %s: lake %d has MLAKE %g; the lake-bed "
                                      "thickness must be above 0 m.\n",
                                      net.file_name.c_str(), lake, m));
    if (!soil.ksat)
      return stop_with(format_text(
          "\nError in the channel input file %s: lake %d has MLAKE %g but the run has no soil conductivity map or "
          "table; the lake-bed seepage takes the saturated conductivity of the lake's cells.\n",
          net.file_name.c_str(), lake, m));
  }
  return true;
}

bool out_of_memory() {
  return stop_with("\nError: not enough memory for the stream-aquifer exchange arrays.  TORVA terminating.\n");
}

}  // namespace

bool init_stream_aquifer(channel_record& channel, groundwater_record& groundwater, const seepage_sources& run,
                         bool channel_constituents) {
  channel_network& net = channel;
  grid_stream_tables& g = net.gst;
  // These arrays hold one value per stream piece; calc_qriv skips gst_qriv when it was not
  // allocated.
  if ((groundwater.gw_simulation || channel.stream_loss || channel_constituents) && g.num_stream_cells > 0) {
    alloc_2d_double(g.num_stream_cells, g.max_cell_nodes, g.gst_qriv, "gst_qriv");
    alloc_2d_double(g.num_stream_cells, g.max_cell_nodes, g.gst_qriv_vol, "gst_qriv_vol");
    if (!g.gst_qriv || !g.gst_qriv_vol) return out_of_memory();
  }
  const bool lake_loss = channel.chan_lakes_on && channel.lakes.num_lakes > 0 && channel.lake_loss_on;
  if (lake_loss) {
    alloc_1d_double(channel.gw_lake_seep, run.num_cells, "gw_lake_seep");
    // The groundwater set-up may have sized it already for its solver.
    if (!groundwater.lake_source || groundwater.lake_source.size() < static_cast<std::size_t>(run.num_cells) + 1)
      alloc_1d_double(groundwater.lake_source, run.num_cells, "lake_source");
    // With no cells an absent array is not taken as a failed allocation.
    if (run.num_cells > 0 && (!channel.gw_lake_seep || !groundwater.lake_source)) return out_of_memory();
    if (!check_lake_beds(net, run.soil)) return false;
  }
  // Bed values are checked only when streams exchange, so other runs may leave them out of range.
  if (channel.stream_loss && !check_river_beds(channel, run.project)) return false;
  return true;
}
