#include "transport/chan_sed_setup.h"

#include <cmath>
#include <cstdio>

#include "run/error_record.h"
#include "run/model_state.h"

namespace {

// The classes as the overland set-up split them: fine classes first.
void copy_classes(const model_state& ms, chan_sed_classes& c) {
  const ov_sed& s = *ms.ov_sediment;
  const int n = ms.sed_options.num_sed_classes;
  c.n = n;
  c.nfine = ms.num_fine_classes;
  c.nsand = ms.num_sand_classes;
  c.sand_size = ms.project.sand_size;
  c.porosity = ms.project.sed_porosity;
  c.viscosity = ms.sed_options.viscosity_term;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  c.sed_class.assign(size, 0);
  c.settling_velocity.assign(size, 0.0);
  c.particle_density.assign(size, 0.0);
  c.spec_grav.assign(size, 0.0);
  for (std::size_t k = 1; k < size; ++k) {
    c.sed_class[k] = k < s.sed_class.size() ? s.sed_class[k] : 0;
    c.settling_velocity[k] = k < ms.settling_velocity.size() ? ms.settling_velocity[k] : 0.0;
    c.particle_density[k] = k < ms.particle_density.size() ? ms.particle_density[k] : 0.0;
    c.spec_grav[k] = k < s.spec_grav.size() ? s.spec_grav[k] : 0.0;
  }
}

// Cells holding a stream node: the overland erosion leaves their bare soil
// to the channel.
void mark_channel_cells(model_state& ms) {
  if (!ms.channel_cells) return;
  const grid_stream_tables& g = ms.gst;
  for (int row = 1; row <= g.num_stream_cells; ++row)
    for (int e = 1; e <= g.gst_ncellsingrid[row]; ++e) {
      const int c = g.gst_gnum[row][e];
      if (c >= 1 && static_cast<std::size_t>(c) < ms.channel_cells.size()) ms.channel_cells[c] = 1;
    }
}

bool allocate(model_state& ms, channel_sediment_state& cs) {
  const int nodes = ms.node_extent, links = ms.link_extent, n = cs.classes.n;
  const int flat = links * nodes + 2;
  alloc_2d_double(nodes, links, cs.new_bel, "new_bel");
  alloc_2d_double(nodes, links, cs.org_bel, "org_bel");
  alloc_2d_double(nodes, links, cs.min_bel, "min_bel");
  alloc_2d_double(nodes, links, cs.qsmax_total, "qsmax_total");
  alloc_3d_double(nodes, links, n + 1, cs.ch_sand_vol, "ch_sand_vol");
  alloc_3d_double(nodes, links, n, cs.ch_wash_vol, "ch_wash_vol");
  alloc_3d_double(nodes, links, n, cs.qlat_sed, "qlat_sed");
  alloc_3d_double(nodes, links, n, cs.qlat_tot_sed, "qlat_tot_sed");
  alloc_2d_double(flat, n, cs.SS_node_conc_vol, "SS_node_conc_vol");
  alloc_2d_double(flat, n, cs.chan_sed_conc, "chan_sed_conc");
  alloc_2d_double(flat, n + 1, cs.qsmax, "qsmax");
  bool ok = cs.new_bel && cs.org_bel && cs.min_bel && cs.qsmax_total && cs.ch_sand_vol && cs.ch_wash_vol &&
            cs.qlat_sed && cs.qlat_tot_sed && cs.SS_node_conc_vol && cs.chan_sed_conc && cs.qsmax;
  if (ms.num_erode_bp_links > 0) {
    alloc_2d_double(ms.num_erode_bp_links, nodes, cs.ch_sand_vol0, "ch_sand_vol0");
    ok = ok && cs.ch_sand_vol0;
  }
  const std::size_t classes = static_cast<std::size_t>(n) + 2;
  cs.sand_out_rate.assign(classes, 0.0);
  cs.wash_out_rate.assign(classes, 0.0);
  cs.sed_to_chan_total.assign(classes, 0.0);
  cs.sed_to_chan_event.assign(classes, 0.0);
  cs.sand_lat_in.assign(classes, 0.0);
  if (ms.chan_lakes_on && ms.lakes.num_lakes > 0) {
    chan_sed_lakes& l = cs.lakes;
    const int lakes = ms.lakes.num_lakes;
    l.count = lakes;
    for (array2d<double>* a : {&l.SS_vol_lake, &l.SS_conc_lake, &l.SS_vol_lake_settled, &l.SS_vol_chan_to_lake,
                               &l.SS_vol_lake_to_chan, &l.lake_depo_vol, &ms.sed_vol_overland_to_lake,
                               &ms.SS_conc_vol_lake, &ms.SS_vol_lake_to_overland}) {
      alloc_2d_double(lakes, n + 1, *a, "lake sediment");
      ok = ok && *a;
    }
    l.num_lake_cells.assign(static_cast<std::size_t>(lakes) + 1, 0);
    l.settled_total.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
    l.from_land_total.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
    ms.sed_to_lakes_total.assign(static_cast<std::size_t>(n) + 1, 0.0);
    ms.lake_bank_sand_total.assign(static_cast<std::size_t>(lakes) + 1, 0.0);
  }
  return ok;
}

}  // namespace

double initial_bed_volume(const channel_network& net, int i, int k, double phi) {
  const int t = net.ltype[i];
  if (!(t & ltype_erodible)) return 0.0;
  if (t & ltype_trapezoid) {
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
  return (1.0 - phi) * (width * (m * tab.ht_spc[tn] + net.max_eros[k][i]) * dx - tab.xarea[m][tn] * dx);
}

void init_channel_sediment(model_state& ms) {
  if (!ms.chan_sediment || !ms.ov_sediment || ms.num_links < 1) return;
  channel_sediment_state& cs = ms.chan_sed;
  copy_classes(ms, cs.classes);
  if (!allocate(ms, cs)) {
    std::printf("\nError: not enough memory for the channel sediment arrays.  TORVA terminating.\n");
    error_record.set(own_message_code);
    report_error(error_record);
    return;
  }
  cs.allocated = 1;
  mark_channel_cells(ms);
  const int bed_slot = cs.classes.nsand + 1;
  const double phi = cs.classes.porosity;
  cs.init_sand_vol = 0.0;
  for (int i = 1; i <= ms.num_links; ++i) {
    if (!(ms.ltype[i] & ltype_erodible)) continue;
    for (int k = 1; k <= ms.nx[i]; ++k) {
      cs.new_bel[k][i] = cs.org_bel[k][i] = ms.bel[k][i];
      const double v = initial_bed_volume(ms, i, k, phi);
      if (v == 0.0) continue;
      cs.ch_sand_vol[k][i][bed_slot] = v;
      cs.ch_sand_vol[k][i][0] = v;
      cs.init_sand_vol += v;
      if ((ms.ltype[i] & ltype_breakpoint) && cs.ch_sand_vol0) cs.ch_sand_vol0[ms.bplink[i]][k] = v;
    }
  }
}
