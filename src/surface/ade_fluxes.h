// Face discharges of the alternating-direction schemes: Manning flow driven
// by the water-surface slope between two cells, with the upwind cell's depth
// above its retention depth as the flowing depth; wetland cells follow their
// two-regime law; dikes close faces; lake cells offer their lake's surface.
//
// Each cell owns the face toward its next-column neighbour (x, discharge in
// qx) and the face toward its next-row neighbour (y, qy); a discharge is in
// m3/s, positive from the cell toward its neighbour.
#pragma once

#include <cmath>

#include "surface/overland_kernels.h"
#include "surface/substep_control.h"

namespace ade {

// The Courant number the alternating-direction schemes size their sub-step
// for. A pass moves water along one direction, so the cell's Courant number
// in the pass is its faces' of that direction alone; the explicit scheme,
// whose faces of both directions move at once, keeps to 0.7. The sub-step is
// sized by the celerity of the last passes and goes again above 1, so some
// margin stays. The gain over the explicit scheme's Courant share also
// lengthens the diffusion limit of the steep faces (to 2.57 times their
// crossing time of the share 0.25, under the bound A dH / Q of a pass, 4).
inline constexpr double courant_number = 0.9;
inline constexpr double substep_gain = courant_number / overland::courant_fraction;

// One side of a face as the flux law sees it.
struct face_cell {
  double surface = 0.0;    // water-surface elevation, m
  double depth = 0.0;      // water depth offered as flowing depth, m
  double retention = 0.0;  // retention depth, m
  double roughness = 0.0;  // Manning n
  const overland::wetland_law* wetland = nullptr;  // the cell's wetland law, null for a plain cell
  bool lake_depth = false;  // `depth` is a lake's depth over the ground: no retention test
};

// Discharge magnitude (m3/s) of Manning flow of the flowing depth b > 0
// with roughness n > 0 under a water-surface drop |dH| (m) over a face of
// width dx: dx sqrt(|dH| / dx) b^(5/3) / n, taken as sqrt(|dH| dx) b^2
// (b n^3)^(-1/3) so that it needs no division (the library cube root where
// b n^3 leaves the iteration's range).
inline double manning_drop_discharge(double dH, double b, double n, double dx) {
  const double a = b * (n * n * n);
  const double root = std::sqrt(std::fabs(dH) * dx);
  if (overland::cube_root_in_range(a)) return root * (b * b) * overland::inverse_cube_root_iterated(a);
  return root / n * overland::pow_five_thirds(b);
}

// Discharge (m3/s) out of a plain upwind cell of depth d under the signed
// water-surface drop dH (m) toward its neighbour over a face of width dx:
// Manning flow of the depth above the retention depth, signed like dH.
// Nothing flows at or below the retention depth (unless `no_retention`),
// nor with a roughness that is not positive.
inline double plain_discharge(double dH, double d, double retention, double n, double dx, bool no_retention = false) {
  const double b = no_retention ? d : d - retention;
  if (!(b > 0.0) || !(n > 0.0)) return 0.0;
  const double q = manning_drop_discharge(dH, b, n, dx);
  return dH < 0.0 ? -q : q;
}

// True when a face whose water surfaces differ by dH (m) over the cell side
// dx is steep: a slope of overland::flat_slope or more. A steep face's
// diffusion sizes the sub-step; a flatter one is capped by its crossing
// volume instead.
inline bool steep_drop(double dH, double dx) { return std::fabs(dH) >= overland::flat_slope * dx; }

// The celerity (m/s) a face of discharge Q (m3/s, not 0) over the flowing
// depth b asks the sub-step to follow, on cells of side dx: its kinematic
// celerity and, with `diffusion` on a steep face (surfaces differing by dH),
// the diffusion rate of its crossing time.
inline double face_celerity(double Q, double b, double dH, bool diffusion, double dx) {
  const double kinematic = overland::kinematic_celerity(Q / dx, b);
  if (!diffusion || !steep_drop(dH, dx)) return kinematic;
  const double t = overland::crossing_time(Q, dH, dx * dx, overland::crossing_fraction_one_direction);
  if (!(t > 0.0) || t == overland::no_limit) return kinematic;
  return kinematic + overland::courant_fraction * dx / (overland::stable_share_one_direction * t);
}

// Discharge (m3/s) out of an upwind wetland cell of depth d on a signed
// slope sf: linear in the depth up to the threshold Dw; above it the linear
// flow through Dw plus a blend, over the depth b = d - Dw, of a linear (Ks)
// and a Manning term (nw), pure Manning from b = Ds on. A negative depth
// carries nothing.
inline double wetland_discharge(double sf, double d, const overland::wetland_law& w, double dx) {
  const double depth = d > 0.0 ? d : 0.0;
  if (depth <= w.Dw) return sf * depth * w.Kw * dx;
  const double b = depth - w.Dw;
  const double q0 = sf * w.Dw * w.Kw * dx;
  const double m = w.nw > 0.0 ? overland::manning_unit_q(sf, b, w.nw) * dx : 0.0;
  if (b >= w.Ds) return q0 + m;
  const double f = b / w.Ds;  // 0 < b < Ds here, so Ds > 0
  const double t = b * sf * w.Ks * dx;
  return (1.0 - f) * t + f * m + q0;
}

// Discharge (m3/s) across the face from cell i to its neighbour e over a
// cell side dx: the law of the upwind cell on the water-surface slope.
// Equal surfaces carry nothing.
inline double face_discharge(const face_cell& i, const face_cell& e, double dx) {
  const double dH = i.surface - e.surface;
  if (dH == 0.0 || !std::isfinite(dH)) return 0.0;
  const face_cell& up = dH > 0.0 ? i : e;
  if (up.wetland != nullptr && !up.lake_depth) return wetland_discharge(dH / dx, up.depth, *up.wetland, dx);
  return plain_discharge(dH, up.depth, up.retention, up.roughness, dx, up.lake_depth);
}

// Outlet discharge (m3/s) of a cell of depth h draining at normal depth on
// slope s0 over the width dx with roughness n: h^(5/3) sqrt(s0) dx / n.
// 0 for a dry or negative depth, a slope or roughness that is not positive.
inline double outlet_discharge(double h, double s0, double n, double dx) {
  if (!(h > 0.0) || !(s0 > 0.0) || !(n > 0.0)) return 0.0;
  return overland::manning_unit_q(s0, h, n) * dx;
}

// Volume (m3) a cell of depth h and area dx^2 gives up to a discharge q
// (m3/s) over t seconds: q t, never more than the cell holds; 0 for a dry
// cell or no discharge.
inline double drain_volume(double h, double q, double t, double dx) {
  if (!(h > 0.0) || !(q > 0.0) || !(t > 0.0)) return 0.0;
  const double held = h * dx * dx;
  const double want = q * t;
  return want < held ? want : held;
}

// The discharge (m3/s) a face of discharge Q gives the predictor of a
// sub-step whose inverse length is inv_s (1/s): Q, but no more than evens
// out the face's share of the difference of its surfaces, `volume` (the
// crossing volume of a flat face, no_limit for a steep one), over the
// sub-step. The predictor is an Euler step: on a flat face over deep water
// it would carry the upper cell far below its neighbour's level, and the
// corrector's mean of the two discharges would then drive the water uphill.
inline double predictor_discharge(double Q, double volume, double inv_s) {
  const double cap = volume * inv_s;
  return std::fabs(Q) > cap ? std::copysign(cap, Q) : Q;
}

}  // namespace ade

// The grid and parameters the face-discharge passes read. Per-cell arrays
// hold N + 1 entries used from 1.
struct ade_face_grid {
  int cells = 0;    // N
  double dx = 0.0;  // cell side, m
  const double* elevation = nullptr;
  const double* retention = nullptr;  // retention depth, m
  const double* roughness = nullptr;  // Manning n
  const int* dike_mask = nullptr;     // null when dikes are off; bit 2 closes the x face, 4 the y face
  const int* wetland_mask = nullptr;  // null when wetlands are off
  const overland::wetland_law* wetlands = nullptr;  // laws 1..wetland_count
  int wetland_count = 0;
  // Lakes: the lake number of every cell (null without lakes) and the
  // water-surface elevation of every lake 1..lake_count. With
  // `lake_depth_rule` an upwind lake cell flows with its lake's depth over
  // the ground and no retention test (channel-network lakes).
  const int* lake_of_cell = nullptr;
  const double* lake_wse = nullptr;
  int lake_count = 0;
  bool lake_depth_rule = false;
};

// True when the face of cell i toward its neighbour e carries nothing
// whatever the depths: no neighbour, or a dike bit `dike_bit` on cell i.
inline bool ade_face_closed(const ade_face_grid& g, int i, int e, int dike_bit) {
  return e == 0 || (g.dike_mask != nullptr && (g.dike_mask[i] & dike_bit) != 0);
}

// True when cells i and e both lie in lakes: the lake routing owns the face.
bool ade_face_in_lake(const ade_face_grid& g, int i, int e);

// The open face of cell i toward e (not 0) with the depths hi and he: its
// discharge (m3/s). The face's celerity raises c_max (its kinematic
// celerity alone unless `diffusion`); `cross` receives its crossing time when
// the face is flatter than overland::flat_slope, and no_limit otherwise.
double ade_face(const ade_face_grid& g, int i, int e, double hi, double he, double& c_max, double& cross,
                bool diffusion = true);

// True when the face of cell i toward e is steep enough on the depths h
// (its surfaces differ by a slope of overland::flat_slope or more) for its
// diffusion to size the sub-step. The faces of predicted depths size it by
// their diffusion only where the faces of the depths themselves are steep:
// a flat face whose predicted levels cross is the predictor overshooting,
// which the crossing cap of the face settles.
bool ade_face_steep(const ade_face_grid& g, int i, int e, const double* h);

// The drop (m) from cell i's water surface to its neighbour e's on the
// depths h, lake cells offering their lake's surface.
double ade_face_drop(const ade_face_grid& g, int i, int e, const double* h);

// Discharges of every x face (toward `rightcon`) from the depths h into qx
// (cells 1..N). A face without neighbour or closed by a dike bit 2 on its
// own cell carries 0; a face joining two lake cells keeps its value. With
// `cross`, every face's crossing time (s) goes there. Returns the fastest
// celerity of the faces (m/s); with `actual` (the depths h were predicted
// from), a face counts its diffusion only where ade_face_steep on `actual`.
double ade_flux_x(const ade_face_grid& g, const double* h, const int* rightcon, double* qx, double* cross = nullptr,
                  const double* actual = nullptr);

// The same for the y faces (toward `belowcon`, dike bit 4) into qy.
double ade_flux_y(const ade_face_grid& g, const double* h, const int* belowcon, double* qy, double* cross = nullptr,
                  const double* actual = nullptr);
