// The one sub-step loop of the face schemes that compute all their faces
// from the depths at the start of a sub-step (the explicit scheme and its
// lake variants): size the sub-step by the fastest face and the outlet, take
// it, drain the outlet, clip round-off below zero, count.
#pragma once

#include <algorithm>
#include <cmath>

#include "base/interrupt.h"
#include "surface/overland_kernels.h"
#include "surface/routing_state.h"
#include "surface/substep_control.h"

namespace overland {

// Clips depths below zero (round-off of the limited faces) on cells 1..n
// and returns the water so made (m3, cells of area `area`), summed in cell
// order.
double clip_negative_depths(int n, double* depth, double area);
// The same on the calling thread alone, for a caller that knows some depth
// is below zero.
double clip_depths_in_order(int n, double* depth, double area);

// The outlet cell that drains at normal depth inside the sub-steps.
struct substep_outlet {
  int cell = 0;  // 0: no drain
  double slope = 0.0;
  double roughness = 0.0;
  // The cell takes water in lumps between steps (an outfall's hand-back):
  // over each sub-step its discharge falls with its depth as it drains
  // (outlet_rate_over), so that what it gives over a step does not hang on
  // how many sub-steps the step takes.
  bool falling = false;
};

// The mean discharge (m3/s) of the outlet over a sub-step of s seconds from
// the depth h0 whose normal-depth discharge is q_out: q_out; for a falling
// outlet, the mean of the flow of a cell of area `area` draining alone,
// dh/dt = -Q(h) / area with Q ~ h^m (m the outlet exponent), whose depth
// falls to h0 (1 + (m - 1) r)^(-1 / (m - 1)), r = q_out s / (area h0):
// q_out for a small r, never more than area h0 / s.
inline double outlet_rate_over(const substep_outlet& outlet, double h0, double q_out, double s, double area) {
  if (!outlet.falling || !(q_out > 0.0) || !(h0 > 0.0) || !(s > 0.0) || !(area > 0.0)) return q_out;
  const double r = q_out * s / (area * h0);
  const double m1 = outlet_exponent - 1.0;
  // 1 - (1 + m1 r)^(-1 / m1), without losing a small r to round-off.
  const double given = -std::expm1(-std::log1p(m1 * r) / m1);
  return area * h0 * given / s;
}

// The outlet's normal-depth discharge (m3/s) at its depth h and the
// kinematic celerity (m/s) of that flow; both 0 without a drain.
struct outlet_flow {
  double q = 0.0;
  double celerity = 0.0;
};
inline outlet_flow outlet_flow_at(const substep_outlet& outlet, double h, double dx) {
  outlet_flow f;
  if (outlet.cell < 1) return f;
  f.q = normal_depth_discharge(h, outlet.slope, dx, outlet.roughness);
  f.celerity = f.q > 0.0 ? kinematic_celerity(f.q / dx, h) : 0.0;
  return f;
}

// Drains the outlet's depth h (cells of area `area`) by its discharge q_out
// over the sub-step s, scaled by `ratio`, never below what it holds; returns
// the volume (m3) that left.
inline double drain_outlet(double& h, double q_out, double s, double ratio, double area) {
  const double v = std::min(q_out * s * ratio, std::max(0.0, h) * area);
  h -= v / area;
  return v;
}

// What a sub-step's `step` reports: the ratio the outlet's outflow was
// limited by, and the number of depths it left below zero (-1: not
// counted, the loop counts them).
struct substep_result {
  double outlet_ratio = 1.0;
  int negatives = -1;
};

// Routes dt seconds. `faces(fastest)` computes every face from the current
// depths and returns the fastest celerity (m/s), with the cell of that face
// in `fastest` when the flow asks for a sub-step below min_substep;
// `step(s, outlet_q)` limits and applies the faces over s seconds, the
// outlet giving outlet_q (m3/s), and returns its substep_result. Stops with too_small set when the flow asks for a
// sub-step below min_substep.
template <class Faces, class Step>
routing_report substep_loop(double dt, int n, double dx, double* depth, const substep_outlet& outlet,
                            overland_routing_state& st, Faces&& faces, Step&& step) {
  routing_report report;
  if (n < 1 || !(dt > 0.0)) return report;
  st.calls += 1;
  const double area = dx * dx;
  double elapsed = 0.0;
  report.substep = dt;
  while (dt - elapsed > 1e-9 * dt) {
    int fastest = 0;
    double c = faces(fastest);
    const outlet_flow o = outlet_flow_at(outlet, outlet.cell >= 1 ? depth[outlet.cell] : 0.0, dx);
    const double q_out = o.q;
    if (o.celerity > c) {
      c = o.celerity;
      fastest = outlet.cell;
    }
    const double stable = stable_substep(c, dx);
    if (stable < min_substep) {
      report.too_small = true;
      report.cell = fastest;
      report.depth = fastest >= 1 ? depth[fastest] : 0.0;
      report.needed = stable;
      report.routed = elapsed;
      return report;
    }
    int count = 0;
    const double s = equal_substep(dt - elapsed, stable, false, count);
    const double h0 = outlet.cell >= 1 ? depth[outlet.cell] : 0.0;
    const substep_result r = step(s, q_out);
    if (q_out > 0.0)
      report.outlet_volume +=
          drain_outlet(depth[outlet.cell], outlet_rate_over(outlet, h0, q_out, s, area), s, r.outlet_ratio, area);
    // Only the outlet changed after a step that counted its depths below zero.
    if (r.negatives != 0 || (outlet.cell >= 1 && depth[outlet.cell] < 0.0))
      report.created += clip_negative_depths(n, depth, area);
    elapsed += s;
    report.substeps += 1;
    report.substep = std::min(report.substep, s);
    st.last_substep = s;
    // A signal ends the call after the sub-step it came in.
    if (interrupt_signal() != 0) break;
  }
  report.routed = elapsed;
  st.substeps += report.substeps;
  st.cell_updates += static_cast<long long>(report.substeps) * n;
  return report;
}

}  // namespace overland
