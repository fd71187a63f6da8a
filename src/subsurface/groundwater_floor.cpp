#include "subsurface/groundwater_floor.h"

#include <algorithm>

#include "subsurface/aquifer_storage.h"
#include "subsurface/groundwater_view.h"

namespace {

using std::size_t;

bool fixed_head(int type) { return type == 2 || type == 5; }

double floor_of(const groundwater_record& g, size_t k) { return g.bottom_elev[k] + gw_min_thickness; }

// The water (m3) cell k holds above its floor, and the head that holds
// `water` less.
double water_above_floor(const groundwater_view& v, size_t k, bool profile) {
  const groundwater_record& g = v.groundwater;
  const double area = g.gw_dx[k] * g.gw_dy[k];
  if (!profile) return std::max(g.gw_storage[k] * (g.elevgw[k] - floor_of(g, k)), 0.0) * area;
  const storage_profile p = aquifer_profile_of(v.soil, g, v.overland.elevation[k], k);
  return std::max(water_held(p, g.elevgw[k]) - water_held(p, floor_of(g, k)), 0.0) * area;
}

void lower_by(const groundwater_view& v, size_t k, double water, bool profile) {
  groundwater_record& g = v.groundwater;
  const double area = g.gw_dx[k] * g.gw_dy[k];
  if (!profile) {
    g.elevgw[k] -= water / area / g.gw_storage[k];
    return;
  }
  const storage_profile p = aquifer_profile_of(v.soil, g, v.overland.elevation[k], k);
  g.elevgw[k] = head_holding(p, water_held(p, g.elevgw[k]) - water / area);
}

// Takes up to `wanted` m3 back from the free neighbours that dry cell k
// flowed into over the sub-step, in proportion to each face's flow, none
// below its own floor; returns what it took.
double take_back_from_neighbours(const groundwater_view& v, size_t k, double tau, double wanted, bool profile) {
  const groundwater_record& g = v.groundwater;
  const int nbs[4] = {v.grid.abovecon[k], v.grid.belowcon[k], v.grid.leftcon[k], v.grid.rightcon[k]};
  const double coefs[4] = {g.gw_coef_above[k], g.gw_coef_below[k], g.gw_coef_left[k], g.gw_coef_right[k]};
  const double volume = g.gw_dx[k] * g.gw_dy[k] * tau;
  double flow[4] = {0.0, 0.0, 0.0, 0.0};
  double sent = 0.0;
  for (int f = 0; f < 4; ++f) {
    const auto nb = static_cast<size_t>(nbs[f]);
    if (nb == 0 || fixed_head(g.gwbound[nb])) continue;
    flow[f] = std::max(coefs[f] * (g.iterate_new[k] - g.iterate_new[nb]) * volume, 0.0);
    sent += flow[f];
  }
  if (!(sent > 0.0) || !(wanted > 0.0)) return 0.0;
  const double share = std::min(wanted, sent) / sent;
  double taken = 0.0;
  for (int f = 0; f < 4; ++f) {
    if (!(flow[f] > 0.0)) continue;
    const auto nb = static_cast<size_t>(nbs[f]);
    const double x = std::min(flow[f] * share, water_above_floor(v, nb, profile));
    if (!(x > 0.0)) continue;
    lower_by(v, nb, x, profile);
    taken += x;
  }
  return taken;
}

// Cell k, held at the floor that added `lifted` m3: see hold_dry_cells.
double book_floor(const groundwater_view& v, size_t k, double tau, double dt, double rest, double lifted,
                  bool profile, double& out) {
  groundwater_record& g = v.groundwater;
  const double area = g.gw_dx[k] * g.gw_dy[k];
  double untaken_lift = std::max(lifted, 0.0);
  const double off_boundary = std::min(untaken_lift, out);
  out -= off_boundary;
  untaken_lift -= off_boundary;
  double untaken = untaken_lift;
  if (g.gw_net_sink[k] > 0.0) {
    untaken += g.gw_net_sink[k] * rest * area;
    g.gw_net_sink[k] = 0.0;
  }
  if (!(untaken > 0.0)) return 0.0;
  // Water a well or the leakage could not take because the cell ran dry was
  // not pumped, nor did it leak.
  const double rate = untaken / dt / area;  // m/s over the step
  const double off_wells = std::clamp(rate, 0.0, std::max(g.gw_well_rate[k], 0.0));
  g.gw_well_rate[k] -= off_wells;
  const double off_leakage = std::clamp(rate - off_wells, 0.0, std::max(g.gw_leakage[k], 0.0));
  g.gw_leakage[k] -= off_leakage;
  const double off_sinks = (off_wells + off_leakage) * dt * area;
  double left = std::max(untaken - off_sinks, 0.0);
  // Of the lifted water, what the neighbours received beyond what the cell held.
  left -= take_back_from_neighbours(v, k, tau, std::min(left, untaken_lift), profile);
  // The rest (what the soil, the streams, the lakes or the drains claimed
  // beyond the cell's water) stays owed.
  g.gw_trickery[k] -= left / area * 100.0;
  return off_sinks + left;
}

}  // namespace

double floor_lift(const groundwater_view& v, size_t k, bool profile) {
  const groundwater_record& g = v.groundwater;
  const double area = g.gw_dx[k] * g.gw_dy[k];
  if (!profile) return g.gw_storage[k] * (floor_of(g, k) - g.elevgw[k]) * area;
  const storage_profile p = aquifer_profile_of(v.soil, g, v.overland.elevation[k], k);
  return (water_held(p, floor_of(g, k)) - water_held(p, g.elevgw[k])) * area;
}

double hold_dry_cells(const groundwater_view& v, double tau, double dt, double rest, bool profile,
                      array1d<double>& bound_out) {
  groundwater_record& g = v.groundwater;
  const int n = v.grid.num_cells;
  // All dry cells first at their floor, so that none gives back water it lacks.
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    g.substep_floor_lift[k] = -1.0;
    if (fixed_head(g.gwbound[k]) || g.elevgw[k] - g.bottom_elev[k] >= gw_min_thickness) continue;
    g.substep_floor_lift[k] = floor_lift(v, k, profile);
    g.elevgw[k] = floor_of(g, k);
  }
  double total = 0.0;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    if (g.substep_floor_lift[k] < 0.0) continue;
    total += book_floor(v, k, tau, dt, rest, g.substep_floor_lift[k], profile, bound_out[k]);
  }
  return total;
}
