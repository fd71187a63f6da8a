// The alternating-direction schemes beside the channel lakes, the lake view
// of the run and the booking of the lake exchange volumes.
#include "surface/chan_lake_routing.h"
#include "surface/wetland_laws.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/mapping_tables.h"
#include "run/error_record.h"
#include "run/model_state.h"

namespace {

inline int lake_at(const chan_lake_view& v, int cell) {
  const int l = v.lake_of_cell[cell];
  return l >= 1 && l <= v.count ? l : 0;
}

void copy_cells(const double* from, double* to, int n) {
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) to[i] = from[i];
}

// Books m3 moved across a lake border for lake l: positive into the lake.
inline void book(const chan_lake_view& v, int l, double m) {
  v.volume[l] += m;
  if (m > 0.0)
    v.in_dv[l] += m;
  else
    v.out_dv[l] -= m;
}

// One direction of the update: cells outside the lakes take the divergence
// of q over dt (into `target`, from `base`; dh receives the change when not
// null); lake cells keep their depth.
void update_direction(const ade_grid& g, const chan_lake_view& v, const double* q, const int* up, double dt,
                      const double* base, double* target, double* dh) {
  const int n = g.faces.cells;
  const double h_factor = dt / (g.faces.dx * g.faces.dx);
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 1; i <= n; ++i) {
    if (lake_at(v, i) != 0) {
      target[i] = base[i];
      if (dh != nullptr) dh[i] = 0.0;
      continue;
    }
    const double change = (q[up[i]] - q[i]) * h_factor;
    if (dh != nullptr) dh[i] = change;
    target[i] = base[i] + change;
  }
}

// The border faces of one direction move their volume to or from the lakes,
// on one thread in cell order.
void exchange_direction(const ade_grid& g, const chan_lake_view& v, const double* q, const int* up, const int* next,
                        double dt) {
  const int n = g.faces.cells;
  for (int i = 1; i <= n; ++i) {
    const int l = lake_at(v, i);
    if (l == 0) continue;
    const int u = up[i];
    if (u != 0 && lake_at(v, u) == 0) book(v, l, q[u] * dt);
    const int e = next[i];
    if (e != 0 && lake_at(v, e) == 0) book(v, l, -q[i] * dt);
  }
}

}  // namespace

void ade_route_chan_lakes(const ade_grid& grid, const chan_lake_view& v, double dt, int toggle,
                          bool predictor_corrector) {
  const int n = grid.faces.cells;
  for (int l = 1; l <= v.count; ++l) v.in_dv[l] = v.out_dv[l] = 0.0;
  if (n < 1 || !(dt > 0.0)) return;
  ade_grid g = grid;
  g.faces.lake_of_cell = v.lake_of_cell;
  g.faces.lake_wse = v.elev;
  g.faces.lake_count = v.count;
  g.faces.lake_depth_rule = true;
  // Faces inside the lakes are not computed: they keep these zeros.
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
  for (int i = 0; i <= n; ++i) g.qx[i] = g.qy[i] = 0.0;

  const bool x_first = toggle == 2;
  for (int pass = 0; pass < 2; ++pass) {
    const bool x = (pass == 0) == x_first;
    double* q = x ? g.qx : g.qy;
    const int* up = x ? g.leftcon : g.abovecon;
    const int* next = x ? g.rightcon : g.belowcon;
    auto flux = [&](const double* h) {
      if (x)
        ade_flux_x(g.faces, h, g.rightcon, g.qx);
      else
        ade_flux_y(g.faces, h, g.belowcon, g.qy);
    };
    flux(g.depth);
    if (predictor_corrector) {
      update_direction(g, v, q, up, dt, g.depth, g.pred_depth, nullptr);
      copy_cells(q, g.pred_flux, n);
      flux(g.pred_depth);
#pragma omp parallel for schedule(static) if (n >= parallel_min_cells)
      for (int i = 1; i <= n; ++i) q[i] = 0.5 * (q[i] + g.pred_flux[i]);
      update_direction(g, v, q, up, dt, g.depth, g.depth, nullptr);
    } else {
      update_direction(g, v, q, up, dt, g.depth, g.depth, g.dh);
    }
    exchange_direction(g, v, q, up, next, dt);
  }
}

bool chan_lake_view_of(model_state& ms, chan_lake_view& v) {
  const int count = ms.chan_lake_count;
  const std::size_t lakes = static_cast<std::size_t>(std::max(count, 0)) + 1;
  auto per_lake = [lakes](const array1d<double>& a) { return a && a.size() >= lakes; };
  const bool ok = count >= 1 && ms.lake_mask && ms.lake_mask.size() >= static_cast<std::size_t>(ms.num_cells) + 1 &&
                  per_lake(ms.lake_elev) && per_lake(ms.lake_volume) && per_lake(ms.lake_in_dv) &&
                  per_lake(ms.lake_out_dv);
  if (!ok) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "Error: the channel network has lakes (count %d) but the lake arrays (lake_mask, lake_elev,\n"
                  "lake_volume, lake_in_dv, lake_out_dv) are missing or too short.  Program terminated.\n",
                  count);
    print_message(summary_log, text);
    error_record.set(own_message_code);
    report_error(error_record);
    return false;
  }
  v.count = count;
  v.lake_of_cell = ms.lake_mask.data();
  v.elev = ms.lake_elev.data();
  v.volume = ms.lake_volume.data();
  v.in_dv = ms.lake_in_dv.data();
  v.out_dv = ms.lake_out_dv.data();
  return true;
}

bool uses_chan_lake_routing(const model_state& ms) { return ms.chan_lakes != 0; }

double route_ade_channel_lakes(model_state& ms, double dt) {
  if (ms.project.overtype != 2 && ms.project.overtype != 3) return 0.0;
  chan_lake_view v;
  if (!chan_lake_view_of(ms, v)) return -1.0;
  const std::vector<overland::wetland_law> laws = run_wetland_laws(ms);
  ade_grid g = run_ade_grid(ms, laws);
  g.drain_outlet = false;
  ade_route_chan_lakes(g, v, dt, ms.ade_sweep == 2 ? 2 : 1, ms.project.overtype == 3);
  return 0.0;  // the outlet water leaves through the channel network
}

void book_chan_lake_exchange(model_state& ms) {
  if (!ms.chan_lakes || !ms.lake_in_dv || !ms.lake_out_dv) return;
  const int count = std::min<int>(ms.chan_lake_count,
                                  static_cast<int>(std::min(ms.lake_in_dv.size(), ms.lake_out_dv.size())) - 1);
  for (int l = 1; l <= count; ++l) {
    ms.ov_to_lakes_total += ms.lake_in_dv[l];
    ms.vol_ov_to_lakes += ms.lake_in_dv[l];
    ms.lakes_to_ov_total += ms.lake_out_dv[l];
    ms.vol_lakes_to_ov += ms.lake_out_dv[l];
    ms.lake_in_dv[l] = 0.0;
    ms.lake_out_dv[l] = 0.0;
  }
}
