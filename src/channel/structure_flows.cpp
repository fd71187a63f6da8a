/*
 * Computes the discharge through one weir or culvert from the water levels H1 and H2 on its two
 * sides, positive when H1 is the higher. A culvert flow first picks a regime from headwater,
 * tailwater, slope and length. Round barrels under inlet control then need a root search, where
 * zbrent varies the flow, culv_residual tests it and crit_calc supplies the critical depth for
 * each trial. culvert_working_coef runs the culvert law twice to derive an inlet coefficient. The
 * functions keep no state between calls; solver failures travel back in the code and fault members
 * of the results.
 */
#include "channel/structure_flows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "input/mapping_table_file.h"
#include "base/error_codes.h"

namespace {

constexpr double two_g = 19.62;
constexpr double inv_two_g = 0.0509683995922528;  // 1 / 19.62

// Gives a zero without a sign, so a flow that is nothing prints as 0.
double signed_flow(double q, bool forward) {
  if (q == 0.0) return 0.0;
  return forward ? q : -q;
}

}  // namespace

// Levels are compared with the crest invert_up, and the flow direction selects the coefficient.
// Equal levels count as reverse, which is harmless because the submerged forms then give zero.
double weir_flow(const struct_elem_t& e, double H1, double H2) {
  const double z = e.invert_up;
  if (H1 < z && H2 < z) return 0.0;
  const bool forward = H1 > H2;
  const double C = forward ? e.coef_forward : e.coef_reverse;
  const double Hu = std::max(H1, H2), Hd = std::min(H1, H2);
  double q = 0.0;
  // Free flow holds while the lower head is under two thirds of the upper. At exactly two thirds
  // the submerged form gives the same flow, so there is no jump. Below a level difference of 0.01
  // the square root is replaced by a straight line, which avoids its unbounded slope at zero; at
  // 0.01 both agree, since sqrt(1962) x 0.01 = sqrt(19.62 x 0.01) = 0.443.
  if (Hd - z < 2.0 / 3.0 * (Hu - z))
    q = 2.0 / 3.0 * C * e.length * std::sqrt(two_g * std::pow(Hu - z, 3.0) / 3.0);
  else if (Hu - Hd < 0.01)
    q = std::sqrt(1962.0) * C * e.length * (Hd - z) * (Hu - Hd);
  else
    q = C * e.length * (Hd - z) * std::sqrt(two_g * (Hu - Hd));
  return signed_flow(q, forward);
}

// The crest is a parabola whose slope runs from size_a at one end to size_b at the other, with its
// lowest point at invert_up. The lower water level affects only the direction and the coefficient.
double sag_weir_flow(const struct_elem_t& e, double H1, double H2) {
  const double z0 = e.invert_up, L = e.length, s1 = e.size_a, s2 = e.size_b;
  if (H1 <= z0 && H2 <= z0) return 0.0;
  const double k = (s2 - s1) / (2.0 * L);
  if (!(k > 0.0)) return 0.0;  // no crest opening upward (refused by structure_element_problem)
  // Distance from the first end to the lowest point, where the slope is zero; zv below is the
  // crest level at that first end. With slopes -0.1 and 0.1 over 10 m, k = 0.01, x0 = 5 and zv =
  // z0 + 0.25.
  const double x0 = -s1 / (2.0 * k);
  const double zv = z0 - k * x0 * x0 - s1 * x0;
  const bool forward = H1 > H2;
  const double C = forward ? e.coef_forward : e.coef_reverse;
  const double Hu = std::max(H1, H2);
  const double m = std::sqrt(std::max(0.0, s1 * s1 + 4.0 * k * (Hu - zv)));
  // With h = Hu - z0 the product reduces to C sqrt(2g) h^2 / sqrt(k), because m = 2 sqrt(k h) and
  // the bracket equals 8 k h. For k = 0.01 and h = 0.5 that is about 11.1 C.
  const double q = std::sqrt(two_g) * C / k * m * std::sqrt(Hu - z0) * 2.0 *
                   (s1 * s1 - 4.0 * k * (zv + z0 - 2.0 * Hu)) / k * 0.03125;
  return signed_flow(q, forward);
}

// D is the rise of the barrel and W its span; W is not used for a round one. A full round or box
// barrel has no free surface, so its top width is left unset.
culvert_section culv_section(double D, double y, double W, int shape) {
  culvert_section s;
  if (shape == culvert_round) {
    if (y < 0.0) return s;
    if (y >= D) {
      s.area = 3.1415926 * D * D / 4.0;
      s.perimeter = 3.1415926 * D;
      return s;
    }
    // Half the angle the water surface spans at the centre. At y = r it is pi / 2, which gives
    // half the circle's area and a top width of D.
    const double r = 0.5 * D;
    const double a = std::acos((r - y) / r);
    s.area = r * r * a - (r - y) * r * std::sin(a);
    s.perimeter = a * D;
    s.top_width = D * std::sin(a);
  } else if (shape == culvert_arch) {
    if (y <= 0.0) return s;
    // The fits are polynomials in relative depth, so the ratio is held at 1 to keep a deeper level
    // from running them beyond a full barrel.
    const double q = std::min(y / D, 1.0), q2 = q * q, q3 = q2 * q, q4 = q3 * q;
    s.area = (0.450552317 * q2 + 0.850625935 * q - 0.0265118802 - 0.48046422 * q3) * D * W;
    s.perimeter = s.area / ((1.1666329 * q - 0.0382820242 - 1.32389992 * q2 + 1.04200851 * q3 - 0.526837711 * q4) * D);
    s.top_width = (3.13077957 * q + 0.656758295 - 9.66782176 * q2 + 11.9256017 * q3 - 5.88560436 * q4) * W;
  } else if (shape == culvert_box) {
    if (y < 0.0) {
      s.perimeter = W;
      s.top_width = W;
    } else if (y >= D) {
      s.area = D * W;
      s.perimeter = 2.0 * D + 2.0 * W;
    } else {
      s.area = y * W;
      s.perimeter = 2.0 * y + W;
      s.top_width = W;
    }
  }
  return s;
}

// Unlike culv_section, a box depth is not capped at D here, and an arch gives 0.
double culv_area(int shape, double D, double W, double y) {
  if (shape == culvert_round) return culv_section(D, y, W, shape).area;
  if (shape == culvert_box) return y < 0.0 ? 0.0 : y * W;
  return 0.0;
}

// Depth at which the flow Q is critical. A box has a closed form: Q = 2 in a width of 1 gives (4 /
// 9.81)^(1/3) = 0.74. A round barrel is iterated, and an arch returns an error code.
critical_depth crit_calc(int shape, double D, double W, double Q) {
  critical_depth out;
  if (shape == culvert_arch) {
    out.code = err_arch_culvert;
    return out;
  }
  if (shape == culvert_box) {
    if (W > 0.0) out.depth = std::pow((Q / W) * (Q / W) / 9.81, 0.3333333333333);
    return out;
  }
  if (shape != culvert_round || !(D > 0.0)) return out;
  // Newton on g = r - y for A^1.5 / T^0.5 = Q / sqrt(g), kept off the crown
  // and the invert by a margin (1 mm, less in barrels under 8 mm).
  const double r = 0.5 * D;
  const double margin = std::min(0.001, 0.25 * r);
  const double target = Q / std::sqrt(9.81);
  // The search starts just below half full, where the surface width is close to its largest and
  // the derivative is well behaved.
  double g = margin;
  double y = r - g;
  for (int step = 0; step < 1000; ++step) {
    const double A = culv_area(culvert_round, D, W, y);
    const double T = D * std::sin(std::acos(std::fabs(y - r) / r));
    const double h = std::sqrt(r * r - g * g);
    const double f = std::pow(A, 1.5) / std::sqrt(T) - target;
    // Derivative of A^1.5 / T^0.5 with respect to g, using dA/dg = -2h and dT/dg = -2g / h, where
    // h is half the surface width. It must be kept in step with f.
    const double df = 1.5 * std::sqrt(A) / std::sqrt(T) * (-r * r - (r * r - 2.0 * g * g)) / h -
                      0.5 * std::pow(A, 1.5) * std::pow(T, -1.5) * (-2.0 * g) / h;
    double next = g - f / df;
    // A step beyond the crown restarts just under it, and one beyond the invert restarts just
    // above it, since T is zero at both and f divides by its root.
    if (next < -r) next = margin - r;
    if (next > r) next = r - margin;
    y = r - next;
    if (std::fabs(g - next) <= 1e-8) {
      out.depth = y;
      return out;
    }
    g = next;
  }
  out.depth = y;
  // The last depth is still returned with the code, so callers can go on with it and report the
  // problem.
  out.code = err_culvert_no_convergence;
  return out;
}

// Zero when the trial flow Q equals the flow driven through its own critical section by the head
// HW - yc. A headwater below the critical depth counts as no head, leaving the residual at Q.
culvert_residual_value culv_residual(int shape, double D, double W, double C, double HW, double Q) {
  const critical_depth yc = crit_calc(shape, D, W, Q);
  culvert_residual_value out;
  out.code = yc.code;
  out.value = Q - C * culv_area(shape, D, W, yc.depth) * std::sqrt(two_g * std::max(0.0, HW - yc.depth));
  return out;
}

// Brent's method: b is the best estimate, c the other side of the bracket and a the previous b. An
// error code from any evaluation is kept even when a root is found.
culvert_root zbrent(int shape, double D, double W, double C, double HW, double x1, double x2, double tol) {
  culvert_root out;
  auto f = [&](double q) {
    const culvert_residual_value r = culv_residual(shape, D, W, C, HW, q);
    if (r.code != 0) out.code = r.code;
    return r.value;
  };
  double a = x1, b = x2, c = x2, d = 0.0, e = 0.0;
  double fa = f(a), fb = f(b);
  // Only ends of strictly equal sign are refused; an end that is exactly zero is accepted as a
  // root.
  if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0)) {
    out.fault = culvert_not_bracketed;
    return out;
  }
  double fc = fb;
  for (int iter = 0; iter < 100; ++iter) {
    if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
      c = a;
      fc = fa;
      e = d = b - a;
    }
    // Keeps the smaller residual in b. Afterwards a equals c, which selects the secant form below.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 6e-8 * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol1 || fb == 0.0) {
      out.q = b;
      return out;
    }
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      // Inverse quadratic interpolation, or the secant when only two points differ.
      const double s = fb / fa;
      double p = 0.0, q = 0.0;
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc, rb = fb / fc;
        p = s * (2.0 * xm * qa * (qa - rb) - (b - a) * (rb - 1.0));
        q = (qa - 1.0) * (rb - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
      const double min2 = std::fabs(e * q);
      // The interpolated step is taken only if it stays well inside the bracket and is less than
      // half the step before last; otherwise the bracket is halved.
      if (2.0 * p < std::min(min1, min2)) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    // Moves at least tol1 towards c, so the search cannot stall on tiny steps.
    b += std::fabs(d) > tol1 ? d : (xm >= 0.0 ? tol1 : -tol1);
    fb = f(b);
  }
  out.fault = culvert_no_root_found;
  return out;
}

namespace {

// Outlet invert and barrel slope: DOWNINVERT when given (any value off
// zero, so barrels below datum keep theirs), else UPINVERT - LENGTH x SLOPE.
std::pair<double, double> culvert_outlet(const struct_elem_t& e) {
  if (std::fabs(e.invert_down) < 1e-4) return {e.invert_up - e.length * e.slope, e.slope};
  return {e.invert_down, (e.invert_up - e.invert_down) / e.length};
}

// Full-barrel flow A sqrt(head / (n^2 L / R^(4/3) + 1 / 2g)); none without area or head.
double barrel_flow(double A, double R, double head, double n, double L) {
  if (!(A > 0.0) || !(R > 0.0) || !(head > 0.0)) return 0.0;
  return A * std::sqrt(head / (n * n * L / std::pow(R, 4.0 / 3.0) + inv_two_g));
}

}  // namespace

// For reverse flow the ends, levels and slope are exchanged, so from there on H1 is the higher
// level, zi the invert on its side and zo the other. The sign is restored at the end.
culvert_flow culv_flow(const struct_elem_t& e, double H1, double H2) {
  culvert_flow out;
  const double L = e.length;
  if (L < 1e-4) {
    out.fault = culvert_zero_length;
    return out;
  }
  const int shape = e.type;
  const double D = e.size_a, W = e.size_b, n = e.rough_coeff;
  const bool forward = H1 > H2;
  const double C = forward ? e.coef_forward : e.coef_reverse;
  auto [zo, S] = culvert_outlet(e);
  double zi = e.invert_up;
  if (!forward) {
    zi = zo;
    zo = e.invert_up;
    std::swap(H1, H2);
    S = -S;
  }
  // Defaults for regimes that do not compute a critical depth; culvert_working_coef reads both
  // values.
  out.critical = D;
  out.area = 1.57 * D * D;
  if (zi > H1 || zo > H1 || !(D > 0.0)) return out;

  double HW = H1 - zi;
  const double TW = H2 - zo, dH = H1 - H2;
  // Headwater ratio, measured from the inlet invert on steep barrels and from the outlet invert on
  // mild or adverse ones. The value 1.5 separates low from high headwater.
  const double F = S > 0.01 ? HW / D : (H1 - zo) / D;
  double q = 0.0;
  int regime = 0;
  if (L > 40.0 * D && S < 0.01) {
    // Long mild barrel: friction over the barrel and the exit loss.
    if (F < 1.5 && TW < D && H2 > zo) {
      // The section is taken at the mean of 0.7 HW and the tailwater depth: HW = 0.6 and TW = 0.4
      // give 0.41.
      const culvert_section s = culv_section(D, (0.7 * HW + TW) / 2.0, W, shape);
      q = s.perimeter > 0.0 ? barrel_flow(s.area, s.area / s.perimeter, dH, n, L) : 0.0;
      regime = 3;
    }
    if (F < 1.5 && H2 <= zo + 1e-6) {
      const culvert_section s = culv_section(D, HW / 2.0, W, shape);
      q = s.perimeter > 0.0 ? barrel_flow(s.area, s.area / s.perimeter, dH, n, L) : 0.0;
      regime = 2;
    }
    // A drowned outlet fills the barrel whatever the headwater.
    if (F >= 1.5 || TW >= D) {
      // Y is the middle of the outlet. A tailwater above it sets the head; otherwise the head is
      // counted down to Y.
      const double A = 3.14159 * D * D / 4.0, R = D / 4.0, Y = zo + D / 2.0;
      if (H2 > Y) {
        q = barrel_flow(A, R, dH, n, L);
        regime = 4;
      } else {
        q = barrel_flow(A, R, H1 - Y, n, L);
        regime = 6;
      }
    }
  } else if (F < 1.5 && H2 < zo + 0.7 * HW) {
    // Free outlet: the inlet controls.
    regime = 1;
    // HW must use the same datum as F. With F below 1.5 this also keeps the box's critical depth,
    // 2/3 HW, below D.
    if (S <= 0.01) {
      regime = 2;
      HW = H1 - zo;
    }
    if (HW < 0.01) {
      regime = 0;
    } else if (shape == culvert_round) {
      // Blends linearly from C at F = 0 to culvert_coef at F = 1.5. With C = 0.6, culvert_coef =
      // 0.9 and F = 0.75 the result is 0.75.
      const double Cp = e.culvert_coef < 0.01 ? C : (1.0 - F / 1.5) * C + F * e.culvert_coef / 1.5;
      // Upper end of the root bracket: the area at headwater depth, larger than a critical
      // section, times the velocity for a third of HW, or 0.4 HW once the barrel is covered.
      const double qmax = culv_area(shape, D, W, std::min(D, HW)) * Cp * std::sqrt(two_g) *
                          std::sqrt(D > HW ? HW / 3.0 : 0.4 * HW);
      const culvert_root root = zbrent(shape, D, W, Cp, HW, 1e-4, qmax, 1e-4);
      out.code = root.code;
      if (root.fault != culvert_fine) {
        out.fault = root.fault;
        out.regime = 0;
        return out;
      }
      q = root.q;
      const critical_depth yc = crit_calc(shape, D, W, q);
      const critical_depth ycmax = crit_calc(shape, D, W, qmax);
      if (yc.code != 0) out.code = yc.code;
      if (ycmax.code != 0) out.code = ycmax.code;
      out.critical = yc.depth;
      // The area belongs to the critical depth of qmax, while the critical depth above belongs to
      // the solved flow.
      out.area = culv_area(shape, D, W, ycmax.depth);
    } else if (shape == culvert_box) {
      const double yc = 2.0 / 3.0 * HW, Ac = yc * W;
      q = e.culvert_coef * Ac * std::sqrt(two_g) * std::sqrt(HW - yc);
      out.critical = yc;
      out.area = Ac;
    } else {
      regime = 0;  // arch barrels have no inlet-control form
    }
  } else if (F < 1.5 && H2 < zo + D) {
    // Outlet submerged below the crown: orifice over the wetted outlet.
    regime = 3;
    q = C * culv_section(D, TW, W, shape).area * std::sqrt(two_g * dH);
  } else {
    double A = 0.0, R = 0.0;
    if (shape == culvert_round) {
      A = 3.1415926 * D * D / 4.0;
      R = D / 4.0;
    } else if (shape == culvert_arch) {
      A = 0.788 * W * D;
      R = 0.299 * D;
    } else {
      A = W * D;
      R = W * D / (2.0 * W + 2.0 * D);
    }
    if (TW >= D) {
      // Drowned outlet, full barrel (also under a headwater below the crown).
      regime = 4;
      // Friction is added to the orifice law only in barrels longer than 15 m.
      const double M = L > 15.0 ? 1.0 + two_g * C * C * n * n * L / std::pow(R, 4.0 / 3.0) : 1.0;
      q = C * A * std::sqrt(2.0 * 9.81 * dH / M);
    } else {
      // Here F >= 1.5 and the outlet is free: the smaller of inlet and outlet control.
      const double qin = C * A * std::sqrt(two_g) * std::sqrt(HW);
      const double qout = C * A * std::sqrt(two_g * std::max(0.0, H1 - zo - D));
      q = std::min(qin, qout);
      regime = qin < qout ? 5 : 6;
    }
  }
  out.q = signed_flow(q, forward);
  // A negative regime marks reverse flow.
  out.regime = forward ? regime : -regime;
  return out;
}

// Finds the culvert_coef that makes inlet control meet the high-headwater flow near F = 1.5, where
// the blend in culv_flow rests wholly on it. The element itself is unchanged, as the trials use a
// copy.
culvert_coefficient culvert_working_coef(const struct_elem_t& e) {
  culvert_coefficient out;
  struct_elem_t probe = e;
  probe.culvert_coef = 1.07;
  const double D = e.size_a;
  // Free outfall: elevation 0, or the lower invert when the barrel lies below it.
  const double outfall = std::min({0.0, e.invert_up, culvert_outlet(e).first});
  const culvert_flow full = culv_flow(probe, e.invert_up + 1.5 * D, outfall);
  out.code = full.code;
  if (full.fault != culvert_fine) {
    out.fault = full.fault;
    out.evaluation = 1;
    return out;
  }
  // Just under the 1.5 D limit, so a steep barrel falls into inlet control and supplies its
  // critical depth and area. The evaluation number tells which of the two runs failed.
  const culvert_flow part = culv_flow(probe, e.invert_up + 1.49 * D, outfall);
  if (part.code != 0) out.code = part.code;
  if (part.fault != culvert_fine) {
    out.fault = part.fault;
    out.evaluation = 2;
    return out;
  }
  const double denom = part.area * std::sqrt((1.49 * D - part.critical) * two_g);
  // A zero or undefined denominator gives 0.99, and so does a ratio above 1.
  out.coef = denom > 0.0 ? full.q / denom : 0.99;
  if (out.coef > 1.0) out.coef = 0.99;
  return out;
}

// Returns an empty text for culvert_fine; the caller supplies the element number to print.
std::string culvert_fault_lines(culvert_fault fault, int elem) {
  switch (fault) {
    case culvert_zero_length:
      return "Problem in culv_flow (ex_flow_route).  The culvert barrel length\n" +
             format_text("in culvert number %d is 0.0.  This is not possible. Program terminated.\n", elem);
    case culvert_not_bracketed:
    case culvert_no_root_found:
      return std::string(fault == culvert_not_bracketed ? "Problem in ZBRENT root finder\nRoot must be bracketed\n"
                                                        : "Maximum number of iterations exceeded in ZBRENT\n") +
             "Problem in zbrent (ex_flow_route). Hydraulic short culvert routine \n" +
             format_text("The flow cannot be determine in culvert number %d\n", elem);
    case culvert_fine:
      break;
  }
  return {};
}

// An empty text means no problem was found. The conditions are written as negated comparisons so
// that a value that is not a number is refused too. Barrel length is not tested here; culv_flow
// reports it as a fault.
std::string structure_element_problem(const struct_elem_t& e) {
  switch (e.type) {
    case struct_sag_weir:
      if (!(e.length > 0.0)) return format_text("the sag weir's CREST_LENGTH %g is not positive", e.length);
      if (!(e.size_b > e.size_a))
        return format_text("the sag weir's SHALLOW_SLOPE %g does not exceed its STEEP_SLOPE %g, so its crest "
                              "does not rise on both sides of its lowest point",
                              e.size_b, e.size_a);
      break;
    case struct_round_culvert:
      if (!(e.size_a > 0.0)) return format_text("the culvert's DIAMETER %g is not positive", e.size_a);
      break;
    case struct_oval_culvert:
    case struct_rect_culvert:
      if (!(e.size_a > 0.0)) return format_text("the culvert's WIDTH (its rise) %g is not positive", e.size_a);
      if (!(e.size_b > 0.0)) return format_text("the culvert's HEIGHT (its span) %g is not positive", e.size_b);
      break;
    default:
      break;
  }
  return {};
}
