// Pipe section geometry, critical depth and Manning normal depth.
#include "sewer/pipe_hydraulics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sewer/circle_section.h"

namespace {

constexpr double g = 9.81;

// Manning discharge of a box section at depth y and its derivative in y
// (k = sqrt(S) / n).
void box_manning(double y, double w, double k, double& q, double& dq) {
  const double a = y * w, pw = 2.0 * y + w;
  const double r13 = std::cbrt(a / pw), r23 = r13 * r13;
  q = k * a * r23;
  dq = k * r23 * (5.0 / 3.0 * w - 4.0 / 3.0 * a / pw);
}

// The same for a circular section of diameter dia, 0 < y < dia. With
// Q = k A R^(2/3), dQ/dy = k R^(2/3) (5/3 B - 2/3 R dP/dy), where the
// wetted perimeter grows by dP/dy = dia / half chord.
void circle_manning(double y, double dia, double k, double& q, double& dq) {
  const double r = 0.5 * dia, theta = circle_angle(dia, y), half = half_chord(r, y);
  const double a = circle_area(r, y, theta, half), pw = theta * dia, hyd_r = a / pw;
  const double r13 = std::cbrt(hyd_r), r23 = r13 * r13;
  q = k * a * r23;
  dq = k * r23 * (5.0 / 3.0 * 2.0 * half - 2.0 / 3.0 * dia * hyd_r / half);
}

// Newton's method with the exact derivative for the depth at which the
// discharge reaches Q, kept inside a bracket [lo, hi] over which the
// discharge grows (q(lo) < Q <= q(hi)); a step that leaves the bracket is
// replaced by bisection, so every pass narrows it. False after max_pass
// passes without convergence.
template <class Manning>
bool bracketed_newton(Manning manning, double lo, double hi, double y, double Q, int max_pass, double& yn) {
  for (int pass = 0; pass < max_pass; ++pass) {
    double q = 0.0, dq = 0.0;
    manning(y, q, dq);
    if (q < Q)
      lo = y;
    else
      hi = y;
    double next = dq > 0.0 ? y + (Q - q) / dq : lo;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - y) <= 1e-8) {
      yn = next;
      return true;
    }
    y = next;
  }
  yn = y;
  return false;
}

void print_no_convergence_box() {
  std::fputs("WARNING NO CONVERGENCE IN NORMCALC!!!\n", stdout);
  std::fputs("AFTER 250 ITERATIONS.  PROGRAM WILL\n", stdout);
  std::fputs("FAIL.  CHECK OUTLET SLOPE.  MUST BE\n", stdout);
  std::fputs("POSITIVE AND SUBCRITICAL.\n", stdout);
}

// Relative depth of the largest part-full discharge of a circular pipe.
constexpr double circle_peak_depth = 0.9382;

}  // namespace

void pipe_section(double dia, double y, double w, int type, pipe_geometry& out) {
  switch (type) {
    case pipe_circular:
      if (y < 0.0) {
        out = {};
      } else if (y >= dia) {
        out.top_width = 0.0;
        out.wet_per = 3.1415926 * dia;
        out.area = out.wet_per * dia * 0.25;
      } else {
        out = circle_part_full(dia, y);
      }
      return;
    case pipe_arch: {
      if (y <= 0.0) {
        out = {};
        return;
      }
      const double e = dia > y ? y / dia : 1.0, e2 = e * e, e3 = e2 * e, e4 = e3 * e;
      out.area = (0.450552317 * e2 + 0.850625935 * e - 0.0265118802 - 0.48046422 * e3) * dia * w;
      const double hyd_r =
          (1.1666329 * e - 0.0382820242 - 1.32389992 * e2 + 1.04200851 * e3 - 0.526837711 * e4) * dia;
      out.wet_per = out.area / hyd_r;
      out.top_width = (3.13077957 * e + 0.656758295 - 9.66782176 * e2 + 11.9256017 * e3 - 5.88560436 * e4) * w;
      return;
    }
    case pipe_box:
      if (y < 0.0) {
        out = {0.0, w, w};
      } else if (y >= dia) {
        out = {dia * w, 2.0 * dia + 2.0 * w, 0.0};
      } else {
        out = {y * w, 2.0 * y + w, w};
      }
      return;
    default:
      return;
  }
}

double pipe_flow_area(int type, double dia, double w, double y) {
  if (type == pipe_box) return w * y;
  if (type != pipe_circular) return 0.0;
  const double r = 0.5 * dia;
  return circle_area(r, y, circle_angle(dia, y), half_chord(r, y));
}

namespace {

// Critical depth in a circular pipe: Newton's method on t, the height of the
// pipe's centre above the water surface (y = r - t), kept 1 mm inside the
// pipe, from depth y. False when it has not settled after max_pass steps.
bool circle_critical(double dia, double q, double y, int max_pass, double& yc) {
  const double r = 0.5 * dia;
  double t = r - y;
  for (int i = 0; i < max_pass; ++i) {
    // F(t) = A sqrt(A / B) with dA/dt = -B = -2h and dB/dt = -2t / h, h
    // the half chord; with s = sqrt(2 A h) = B sqrt(A / B),
    // F - q = (A s - 2 h q) / 2h, F' = s (t A - 6 h^3) / 4h^2, and so
    // (F - q) / F' = 2 h^2 (A s - 2 h q) / (s (t A - 6 h^3)).
    const double h = half_chord(r, y), a = circle_area(r, y, circle_angle(dia, y), h);
    const double s = std::sqrt(2.0 * a * h);
    double next = t - 2.0 * h * h * (a * s - 2.0 * h * q) / (s * (t * a - 6.0 * h * h * h));
    if (next < -r) next = 0.001 - r;
    if (next > r) next = r - 0.001;
    y = r - next;
    if (std::fabs(t - next) <= 1e-8) {
      yc = y;
      return true;
    }
    t = next;
  }
  return false;
}

}  // namespace

int critical_depth_side(int type, double dia, double Q, double y) {
  if (type != pipe_circular || !std::isfinite(Q) || !(y > 0.001 && y < dia - 0.001)) return 0;
  const double r = 0.5 * dia, h = half_chord(r, y), a = circle_area(r, y, circle_angle(dia, y), h);
  return a * std::sqrt(a / (2.0 * h)) < Q / std::sqrt(g) ? 1 : -1;
}

bool superlink_crit_calc(int type, double dia, double w, double Q, double& yc, double start) {
  switch (type) {
    case pipe_circular: {
      // From the depth given, or else from the usual fit
      // yc = 1.01 dia^-0.26 (Q / sqrt(g))^0.5.
      const double q = Q / std::sqrt(g);
      const double inside = dia - 0.001;
      // A start near the depth settles in a few steps, or not at all.
      if (start > 0.001 && start < inside && circle_critical(dia, q, start, 50, yc)) return true;
      const double fit = std::max(0.001, std::min(1.01 * std::pow(dia, -0.26) * std::sqrt(q), inside));
      if (circle_critical(dia, q, fit, 10000, yc)) return true;
      std::fputs("no convergence in culvert critical depth routine\n", stdout);
      std::fputs("program terminated.\n", stdout);
      return false;
    }
    case pipe_arch:
      std::fputs("arch culverts not yet supported in subroutine superlink_crit_calc() \n", stdout);
      std::fputs("program terminated\n", stdout);
      return false;
    case pipe_box:
      yc = std::pow((Q / w) * (Q / w) / g, 0.3333333333333);
      return true;
    default:
      return true;
  }
}

bool superlink_norm_calc(int type, double dia, double w, double n, double Q, double S, double& yn, double start) {
  if (type == pipe_arch) {
    std::fputs("arch culverts not yet supported in subroutine superlink_norm_calc() \n", stdout);
    std::fputs("program terminated\n", stdout);
    return false;
  }
  if (type != pipe_circular && type != pipe_box) return true;
  if (Q <= 1e-10) {
    yn = 0.0;
    return true;
  }
  if (S <= 1e-12) {
    yn = dia;
    return true;
  }
  const double k = std::sqrt(S) / n;
  if (!std::isfinite(Q) || !std::isfinite(k) || !(dia > 0.0)) {
    if (type == pipe_box) {
      print_no_convergence_box();
    } else {
      std::fputs("no convergence in culvert normal depth routine\n", stdout);
      std::fputs("program terminated.\n", stdout);
    }
    return false;
  }
  if (type == pipe_box) {
    // The open-section discharge grows with the depth without bound: widen
    // the bracket from the height until it holds Q.
    double hi = dia > 0.0 ? dia : 1.0, q = 0.0, dq = 0.0;
    box_manning(hi, w, k, q, dq);
    for (int i = 0; i < 200 && q < Q; ++i) box_manning(hi *= 2.0, w, k, q, dq);
    const auto manning = [&](double y, double& qy, double& dqy) { box_manning(y, w, k, qy, dqy); };
    const double from = start > 0.0 && start < hi ? start : std::min(0.5 * dia, hi);
    if (q >= Q && bracketed_newton(manning, 0.0, hi, from, Q, 251, yn)) return true;
    print_no_convergence_box();
    return false;
  }
  // Circular: a discharge above the largest the pipe carries part full
  // fills it; any other has one depth below that largest discharge's.
  const double peak = circle_peak_depth * dia;
  double q = 0.0, dq = 0.0;
  circle_manning(peak, dia, k, q, dq);
  if (!(q > Q)) {
    yn = dia;
    return true;
  }
  const auto manning = [&](double y, double& qy, double& dqy) { circle_manning(y, dia, k, qy, dqy); };
  const double from = start > 0.0 && start < peak ? start : 0.25 * dia;
  if (bracketed_newton(manning, 0.0, peak, from, Q, 1000, yn)) return true;
  std::fputs("no convergence in culvert normal depth routine\n", stdout);
  std::fputs("program terminated.\n", stdout);
  return false;
}
