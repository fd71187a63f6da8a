/*
 * Prepares the channel sediment record before the first step. The class data are copied first,
 * because their counts size the arrays allocated next; only when every array exists is the record
 * flagged as allocated, which the step and event routines test before touching it. Stream cells
 * are then marked, and each node of an erodible link gets its starting bed level and bed volume.
 * Results go into the sediment record that the view refers to, including some lake arrays that lie
 * outside the channel record.
 */
#include "transport/chan_sed_setup.h"

#include <cmath>
#include <cstdio>

#include "base/error_record.h"
#include "transport/sediment_view.h"

namespace {

// The classes as the overland set-up split them: fine classes first.
void copy_classes(const sediment_view& v, chan_sed_classes& c) {
  const ov_sed& s = *v.sediment.ov_sediment;
  const int n = v.sediment.sed_options.num_sed_classes;
  c.n = n;
  c.nfine = v.sediment.num_fine_classes;
  c.nsand = v.sediment.num_sand_classes;
  c.sand_size = v.project.sand_size;
  c.porosity = v.project.sed_porosity;
  c.viscosity = v.sediment.sed_options.viscosity_term;
  // Classes count from 1, so each array has one element more than n and element 0 stays unused.
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  c.sed_class.assign(size, 0);
  c.settling_velocity.assign(size, 0.0);
  c.particle_density.assign(size, 0.0);
  c.spec_grav.assign(size, 0.0);
  for (std::size_t k = 1; k < size; ++k) {
    // A source array may be shorter than the class count; the missing classes then get 0 instead
    // of a read past the end.
    c.sed_class[k] = k < s.sed_class.size() ? s.sed_class[k] : 0;
    c.settling_velocity[k] = k < v.sediment.settling_velocity.size() ? v.sediment.settling_velocity[k] : 0.0;
    c.particle_density[k] = k < v.sediment.particle_density.size() ? v.sediment.particle_density[k] : 0.0;
    c.spec_grav[k] = k < s.spec_grav.size() ? s.spec_grav[k] : 0.0;
  }
}

// Cells holding a stream node: the overland erosion leaves their bare soil
// to the channel.
void mark_channel_cells(const sediment_view& v) {
  if (!v.sediment.channel_cells) return;
  const grid_stream_tables& g = v.channel.gst;
  for (int row = 1; row <= g.num_stream_cells; ++row)
    for (int e = 1; e <= g.gst_ncellsingrid[row]; ++e) {
      const int c = g.gst_gnum[row][e];
      // The test against the array size drops cell numbers the mask cannot hold. A cell listed for
      // several nodes is simply marked again.
      if (c >= 1 && static_cast<std::size_t>(c) < v.sediment.channel_cells.size()) v.sediment.channel_cells[c] = 1;
    }
}

bool allocate(const sediment_view& v, channel_sediment_state& cs) {
  const int nodes = v.channel.node_extent, links = v.channel.link_extent, n = cs.classes.n;
  // The flat arrays hold one entry per link and node pair in a single dimension, unlike the
  // [node][link] arrays above them.
  const int flat = links * nodes + 2;
  alloc_2d_double(nodes, links, cs.new_bel, "new_bel");
  alloc_2d_double(nodes, links, cs.org_bel, "org_bel");
  alloc_2d_double(nodes, links, cs.min_bel, "min_bel");
  alloc_2d_double(nodes, links, cs.qsmax_total, "qsmax_total");
  // Sand needs one slot more than the classes: the bed material sits at nsand + 1, which is n + 1
  // when every class is sand.
  alloc_3d_double(nodes, links, n + 1, cs.ch_sand_vol, "ch_sand_vol");
  alloc_3d_double(nodes, links, n, cs.ch_wash_vol, "ch_wash_vol");
  alloc_3d_double(nodes, links, n, cs.qlat_sed, "qlat_sed");
  alloc_3d_double(nodes, links, n, cs.qlat_tot_sed, "qlat_tot_sed");
  alloc_2d_double(flat, n, cs.SS_node_conc_vol, "SS_node_conc_vol");
  alloc_2d_double(flat, n, cs.chan_sed_conc, "chan_sed_conc");
  alloc_2d_double(flat, n + 1, cs.qsmax, "qsmax");
  bool ok = cs.new_bel && cs.org_bel && cs.min_bel && cs.qsmax_total && cs.ch_sand_vol && cs.ch_wash_vol &&
            cs.qlat_sed && cs.qlat_tot_sed && cs.SS_node_conc_vol && cs.chan_sed_conc && cs.qsmax;
  // Only erodible break-point links keep a copy of their starting bed. This array is indexed
  // [bplink][node], link first, the reverse of the other node arrays.
  if (v.channel.num_erode_bp_links > 0) {
    alloc_2d_double(v.channel.num_erode_bp_links, nodes, cs.ch_sand_vol0, "ch_sand_vol0");
    ok = ok && cs.ch_sand_vol0;
  }
  // Two more than n, so that index 0 (a total where one is kept) and the bed slot nsand + 1 both
  // fit for any split of the classes.
  const std::size_t classes = static_cast<std::size_t>(n) + 2;
  cs.sand_out_rate.assign(classes, 0.0);
  cs.wash_out_rate.assign(classes, 0.0);
  cs.sed_to_chan_total.assign(classes, 0.0);
  cs.sed_to_chan_event.assign(classes, 0.0);
  cs.sand_lat_in.assign(classes, 0.0);
  if (v.channel.chan_lakes_on && v.channel.lakes.num_lakes > 0) {
    chan_sed_lakes& l = cs.lakes;
    const int lakes = v.channel.lakes.num_lakes;
    l.count = lakes;
    // One loop covers the lake arrays of both the channel record and the sediment record, so a
    // failure in any of them makes the whole set-up refuse.
    for (array2d<double>* a : {&l.SS_vol_lake, &l.SS_conc_lake, &l.SS_vol_lake_settled, &l.SS_vol_chan_to_lake,
                               &l.SS_vol_lake_to_chan, &l.lake_depo_vol, &v.sediment.sed_vol_overland_to_lake,
                               &v.sediment.SS_conc_vol_lake, &v.sediment.SS_vol_lake_to_overland}) {
      alloc_2d_double(lakes, n + 1, *a, "lake sediment");
      ok = ok && *a;
    }
    l.num_lake_cells.assign(static_cast<std::size_t>(lakes) + 1, 0);
    l.settled_total.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
    l.from_land_total.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
    v.sediment.sed_to_lakes_total.assign(static_cast<std::size_t>(n) + 1, 0.0);
    v.sediment.lake_bank_sand_total.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
  }
  return ok;
}

}  // namespace

// Works from the bits of the link type: a trapezoid takes its erodible layer directly, a
// break-point section is found by subtraction. Missing tables or points give 0, which the set-up
// treats as no bed to store.
double initial_bed_volume(const channel_network& net, int i, int k, double phi) {
  const int t = net.ltype[i];
  if (!(t & ltype_erodible)) return 0.0;
  if (t & ltype_trapezoid) {
    // The bottom width comes from the link that ldex names when that is a valid link, otherwise
    // from the link itself; depth and length are the link's own.
    const int g = net.holds_link(net.ldex[i]) ? net.ldex[i] : i;
    return (1.0 - phi) * net.max_eros[k][i] * net.bottom[k][g] * net.chan_dx[i];
  }
  if (!(t & ltype_breakpoint)) return 0.0;
  const section_tables& tab = net.tables;
  const int tn = net.table_num[k][i], b = net.bplink[i];
  if (tn < 1 || tn > tab.num_tables || b < 1 || !net.xbp_lnn) return 0.0;
  const int pairs = tab.numpairs[tn], m = tab.numhts[tn];
  const double* x = net.xbp_lnn[static_cast<std::size_t>(b)][k];
  const double width = std::fabs(x[pairs] - x[1]);
  const double dx = net.chan_dx[i];
  // Solid ground is the rectangle from the first to the last point, reaching from the table top
  // down to the erodible depth, less the open section. Width 20, table height 3, erodible depth 1,
  // open area 40, dx 100 and phi 0.4 give 0.6 x (8000 - 4000) = 2400 m3.
  return (1.0 - phi) * (width * (m * tab.ht_spc[tn] + net.max_eros[k][i]) * dx - tab.xarea[m][tn] * dx);
}

void init_channel_sediment(const sediment_view& v) {
  if (!v.sediment.chan_sediment || !v.sediment.ov_sediment || v.channel.num_links < 1) return;
  channel_sediment_state& cs = v.sediment.chan_sed;
  copy_classes(v, cs.classes);
  if (!allocate(v, cs)) {
    std::printf("\nError: not enough memory for the channel sediment arrays.  TORVA terminating.\n");
    error_record.set(own_message_code);
    report_error(error_record);
    return;
  }
  cs.allocated = 1;
  mark_channel_cells(v);
  // In ch_sand_vol, slots 1 to nsand are the sand classes, nsand + 1 is the bed material and 0 is
  // the sum of them all.
  const int bed_slot = cs.classes.nsand + 1;
  const double phi = cs.classes.porosity;
  cs.init_sand_vol = 0.0;
  for (int i = 1; i <= v.channel.num_links; ++i) {
    if (!(v.channel.ltype[i] & ltype_erodible)) continue;
    for (int k = 1; k <= v.channel.nx[i]; ++k) {
      // Both levels start at the network's bed, even for a node without bed volume, so org_bel
      // stays as the reference from which later change is measured.
      cs.new_bel[k][i] = cs.org_bel[k][i] = v.channel.bel[k][i];
      const double bed = initial_bed_volume(v.channel, i, k, phi);
      if (bed == 0.0) continue;
      cs.ch_sand_vol[k][i][bed_slot] = bed;
      cs.ch_sand_vol[k][i][0] = bed;
      cs.init_sand_vol += bed;
      if ((v.channel.ltype[i] & ltype_breakpoint) && cs.ch_sand_vol0) cs.ch_sand_vol0[v.channel.bplink[i]][k] = bed;
    }
  }
}
