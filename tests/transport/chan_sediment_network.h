// A channel network built in a run's record by hand for the channel
// sediment tests: links of given kinds and node counts, their connections,
// node spacing, flow areas, and two sediment classes (one fine, one sand)
// with the channel sediment arrays allocated.
#pragma once

#include <memory>
#include <vector>

#include "run/sediment_view_of.h"
#include "transport/chan_sed_setup.h"
#include "transport/sediment_classes.h"

namespace torva_test {

struct link_spec {
  int ltype = ltype_trapezoid;
  int nodes = 2;
  int down = 0;              // downstream link, 0 for the outlet link
  std::vector<int> up;       // upstream links
  int lake = 0;              // the lake of a lake link
};

// Links 1..n as given, every node dx m long with flow area `area`; classes:
// 1 fine (0.01 mm), 2 sand (sand_size mm); lakes 1..lakes of volume
// lake_volume and area lake_area.
inline std::unique_ptr<model_state> sediment_network(const std::vector<link_spec>& links, double dx, double area,
                                                     int lakes = 0, double lake_volume = 0.0,
                                                     double lake_area = 0.0, double sand_size = 0.1) {
  std::unique_ptr<model_state> ms = init_model_state();
  const int n = static_cast<int>(links.size());
  int max_nodes = 1, max_up = 1;
  for (const link_spec& l : links) {
    max_nodes = std::max(max_nodes, l.nodes);
    max_up = std::max(max_up, static_cast<int>(l.up.size()));
  }
  ms->num_links = n;
  ms->max_link_nodes = max_nodes;
  ms->link_extent = n + 1;
  ms->node_extent = max_nodes + 1;
  ms->link_node_size = ms->link_extent * ms->node_extent;
  for (array1d<int>* a : {&ms->ltype, &ms->ldex, &ms->ndep, &ms->dslink, &ms->nx, &ms->og_nx1, &ms->bplink})
    alloc_1d_int(*a, ms->link_extent, "test");
  alloc_1d_double(ms->chan_dx, ms->link_extent, "test");
  alloc_2d_int(ms->uslinks, ms->link_extent, max_up, "test");
  for (array2d<double>* a : {&ms->bel, &ms->bottom, &ms->sslope, &ms->max_eros, &ms->yp, &ms->qp, &ms->area,
                             &ms->chan_depth, &ms->qp_vol_sed})
    alloc_2d_double(ms->node_extent, ms->link_extent, *a, "test");
  alloc_2d_int(ms->table_num, ms->node_extent, ms->link_extent, "test");
  alloc_1d_int(ms->lakes.lake2link, ms->link_extent, "test");
  for (int j = 1; j <= n; ++j) {
    const link_spec& l = links[static_cast<std::size_t>(j - 1)];
    ms->ltype[j] = l.ltype;
    ms->nx[j] = ms->og_nx1[j] = l.nodes;
    ms->dslink[j] = l.down;
    ms->ndep[j] = static_cast<int>(l.up.size());
    for (std::size_t e = 0; e < l.up.size(); ++e) ms->uslinks[j][e + 1] = l.up[e];
    ms->chan_dx[j] = dx;
    ms->lakes.lake2link[j] = l.lake;
    for (int k = 1; k <= l.nodes; ++k) ms->area[k][j] = area;
  }
  if (lakes > 0) {
    ms->chan_lakes_on = 1;
    ms->lakes.num_lakes = lakes;
    for (array1d<double>* a : {&ms->lake_volume, &ms->lake_area, &ms->lake_elev}) alloc_1d_double(*a, lakes, "test");
    for (int L = 1; L <= lakes; ++L) {
      ms->lake_volume[L] = lake_volume;
      ms->lake_area[L] = lake_area;
    }
  }
  ms->chan_sediment = 1;
  ms->sed_options.erosion_on = 1;
  ms->sed_options.num_sed_classes = 2;
  ms->project.sand_size = sand_size;
  ms->project.water_temp = 20.0;
  ms->sed_options.viscosity_term = water_kinematic_viscosity(20.0);
  ms->ov_sediment = std::make_unique<ov_sed>();
  ov_sed& s = *ms->ov_sediment;
  alloc_1d_double(s.spec_grav, 2, "test");
  alloc_1d_double(s.part_diam, 2, "test");
  alloc_1d_int(s.sed_class, 2, "test");
  alloc_1d_int(ms->sand, 2, "test");
  alloc_1d_double(ms->settling_velocity, 2, "test");
  alloc_1d_double(ms->particle_density, 2, "test");
  const double diam[] = {0.0, 0.01, std::max(0.5, sand_size)};
  for (int c = 1; c <= 2; ++c) {
    s.spec_grav[c] = 2.65;
    s.part_diam[c] = diam[c];
    s.sed_class[c] = c;
    ms->sand[c] = c == 2;
    ms->settling_velocity[c] = settling_velocity(2.65, diam[c] / 1000.0, ms->sed_options.viscosity_term);
    ms->particle_density[c] = particle_density(2.65);
  }
  ms->num_fine_classes = ms->num_sand_classes = 1;
  init_channel_sediment(view_of_sediment(*ms));
  return ms;
}

}  // namespace torva_test
