/*
 * Converts between pressure head and water content node by node, and derives relative conductivity
 * and moisture capacity from them. The work is done on a column of bare pointers, so results land
 * directly in the arrays behind it; the overloads taking a cell build such a column from the soil
 * record and pass it on. For Brooks-Corey nodes brooks_segment must have run before the other
 * curve functions, which read its two limits. Head and content must also agree before the
 * properties are computed, because the wet segment takes its conductivity from the content.
 */
#include "subsurface/richards_curves.h"

#include <algorithm>
#include <cmath>

#include "subsurface/soil_record.h"

namespace {

// An array that was never allocated gives a null row, which is how the parameters of the unused
// curve stay null.
double* row(array2d<double>& a, int cell) { return a ? a[static_cast<std::size_t>(cell)] : nullptr; }

// Effective saturation, held in 0..1.
double saturation(const richards_column& col, int j) {
  const double span = col.THETAS[j] - col.THETAR[j];
  // A node without a span between residual and saturated content counts as saturated, which avoids
  // dividing by 0.
  if (!(span > 0.0)) return 1.0;
  return std::clamp((col.THETA[j] - col.THETAR[j]) / span, 0.0, 1.0);
}

// c of the near-saturation segment: its content as an effective saturation.
double segment_saturation(const richards_column& col, int j) {
  const double span = col.THETAS[j] - col.THETAR[j];
  return span > 0.0 ? (col.thehac[j] - col.THETAR[j]) / span : 1.0;
}

}  // namespace

richards_column column_of(soil_record& soil, int cell) {
  // Filled by position: the order must match the member order of richards_column, as must the
  // array numbers in the store's view().
  return {row(soil.PHEAD, cell),   row(soil.KHEAD, cell),  row(soil.THETA, cell),   row(soil.WATCAP, cell),
          row(soil.WATFLUX, cell), row(soil.SOURCE, cell), row(soil.DZ, cell),      row(soil.KS, cell),
          row(soil.THETAS, cell),  row(soil.THETAR, cell), row(soil.THETAWP, cell), row(soil.THETAFC, cell),
          row(soil.LAM, cell),     row(soil.BP, cell),     row(soil.thehac, cell),  row(soil.BChc, cell),
          row(soil.ALPHA, cell),   row(soil.BETA, cell),   row(soil.AHAV, cell),    row(soil.BHAV, cell)};
}

richards_column richards_column_store::view() {
  auto p = [this](int k) { return arrays[static_cast<std::size_t>(k)].data(); };
  return {p(0), p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9),
          p(10), p(11), p(12), p(13), p(14), p(15), p(16), p(17), p(18), p(19)};
}

void brooks_segment(richards_column& col, int j) {
  const double lam = col.LAM[j];
  // For lambda 0.5, 2/lambda is 4 and s is 0.8: thehac is 0.8 THETAS and BChc is 0.8^-2 = 1.5625
  // times BP, so -31.25 cm for a BP of -20.
  const double s = (2.0 / lam) / (2.0 / lam + 1.0);
  col.thehac[j] = col.THETAS[j] * s;
  col.BChc[j] = std::pow(s, -1.0 / lam) * col.BP[j];
}

void theta_from_head(richards_column& col, int j, int curve) {
  const double h = col.PHEAD[j];
  const double ts = col.THETAS[j], tr = col.THETAR[j];
  if (h >= 0.0) {
    col.THETA[j] = ts;
    return;
  }
  if (curve == curve_havercamp) {
    col.THETA[j] = tr + (ts - tr) / (1.0 + std::pow(std::fabs(h) / col.ALPHA[j], col.BETA[j]));
    return;
  }
  const double lam = col.LAM[j], hb = col.BP[j];
  // Both heads are negative, so this is the dry side and the ratio is positive. With lambda 0.5,
  // BP -20 and h -80, the ratio 0.25 gives half the span.
  if (h <= col.BChc[j]) {
    col.THETA[j] = tr + (ts - tr) * std::pow(hb / h, lam);
  } else {
    const double c = segment_saturation(col, j);
    // The parabola reaches full saturation at head 0 and falls to c at the head hb c^(-1/lambda).
    col.THETA[j] = tr + (ts - tr) * (1.0 - (1.0 - c) * (h / hb) * (h / hb) * std::pow(c, 2.0 / lam));
  }
}

void head_from_theta(richards_column& col, int j, int curve) {
  const double span = col.THETAS[j] - col.THETAR[j];
  if (!(span > 0.0)) return;
  const double se = (col.THETA[j] - col.THETAR[j]) / span;
  if (se >= 1.0) {
    col.PHEAD[j] = 0.0;
    return;
  }
  // Near the residual content the inverse curves run towards an infinite head, so there is no
  // value to store.
  if (se <= 0.0) return;
  if (curve == curve_havercamp) {
    // Half saturation makes the bracket 1 and the head -ALPHA, matching theta_from_head at that
    // head.
    col.PHEAD[j] = -col.ALPHA[j] * std::pow(1.0 / se - 1.0, 1.0 / col.BETA[j]);
    return;
  }
  const double lam = col.LAM[j], hb = col.BP[j];
  if (col.THETA[j] > col.thehac[j]) {
    const double c = segment_saturation(col, j);
    // The parabola of theta_from_head solved for the head; the test on c keeps the divisor from
    // being 0.
    col.PHEAD[j] = c < 1.0 ? hb * std::pow(c, -1.0 / lam) * std::sqrt(1.0 - se) / std::sqrt(1.0 - c) : 0.0;
  } else {
    col.PHEAD[j] = hb / std::pow(se, 1.0 / lam);
  }
}

void brooks_props(richards_column& col, int numcells) {
  for (int j = 1; j <= numcells; ++j) {
    const double h = col.PHEAD[j];
    const double lam = col.LAM[j], hb = col.BP[j];
    const double span = col.THETAS[j] - col.THETAR[j];
    if (h > 0.0) {
      col.KHEAD[j] = 1.0;
      col.WATCAP[j] = 0.0;
    } else if (h <= col.BChc[j]) {
      const double r = h / hb;
      // The saturation r^-lambda raised to 3 + 2/lambda, written in the head: r = 4 and lambda 0.5
      // give 4^-3.5 = 1/128. KS is not multiplied in.
      col.KHEAD[j] = std::pow(r, -(3.0 * lam + 2.0));
      // hb is negative, so the leading minus makes the capacity positive.
      col.WATCAP[j] = -std::pow(r, -(lam + 1.0)) * span * lam / hb;
    } else {
      const double c = segment_saturation(col, j);
      // Taken from THETA, not from the head, so a stale content would give a wrong conductivity
      // here.
      col.KHEAD[j] = std::pow(saturation(col, j), 3.0 + 2.0 / lam);
      col.WATCAP[j] = -2.0 * h * span * (1.0 - c) * std::pow(c, 2.0 / lam) / (hb * hb);
    }
  }
  // Node 1 is read even when numcells is 0, so the arrays need at least two nodes.
  col.KHEAD[0] = col.KHEAD[1];
  col.WATCAP[0] = col.WATCAP[1];
}

void havercamp_props(richards_column& col, int numcells) {
  for (int j = 1; j <= numcells; ++j) {
    const double h = col.PHEAD[j];
    if (h >= 0.0) {
      col.KHEAD[j] = 1.0;
      col.WATCAP[j] = 0.0;
      continue;
    }
    const double ah = std::fabs(h), alpha = col.ALPHA[j], beta = col.BETA[j];
    const double x = std::pow(ah / alpha, beta);
    col.KHEAD[j] = col.AHAV[j] / (col.AHAV[j] + std::pow(ah, col.BHAV[j]));
    // The slope of the content curve by head; it is positive, as the content rises while the head
    // climbs towards 0.
    col.WATCAP[j] = std::pow(ah / alpha, beta - 1.0) * (col.THETAS[j] - col.THETAR[j]) * beta / alpha /
                    ((x + 1.0) * (x + 1.0));
  }
  col.KHEAD[0] = col.KHEAD[1];
  col.WATCAP[0] = col.WATCAP[1];
}

void node_props(richards_column& col, int numcells, int curve) {
  // Any other curve number is handled as Brooks-Corey.
  if (curve == curve_havercamp)
    havercamp_props(col, numcells);
  else
    brooks_props(col, numcells);
}

void fill_brooks_column(richards_column& col, int numcells, const brooks_soil& soil, double theta) {
  for (int j = 0; j <= numcells; ++j) {
    col.DZ[j] = soil.dz;
    col.KS[j] = soil.ks;
    col.THETAS[j] = soil.theta_s;
    col.THETAR[j] = soil.theta_r;
    col.LAM[j] = soil.lambda;
    col.BP[j] = soil.bubbling;
    col.THETA[j] = theta;
    // The order matters: the segment needs LAM, THETAS and BP, the head needs the segment and
    // THETA, and the properties after the loop need the heads.
    brooks_segment(col, j);
    head_from_theta(col, j, curve_brooks_corey);
  }
  brooks_props(col, numcells);
}

void brooks_props(soil_record& soil, int cell) {
  richards_column col = column_of(soil, cell);
  brooks_props(col, soil.numcells[static_cast<std::size_t>(cell)]);
}

void havercamp_props(soil_record& soil, int cell) {
  richards_column col = column_of(soil, cell);
  havercamp_props(col, soil.numcells[static_cast<std::size_t>(cell)]);
}

// Updates a single node's THETA; KHEAD and WATCAP keep their old values until a properties call.
void theta_from_head(soil_record& soil, int cell, int node, int curve) {
  richards_column col = column_of(soil, cell);
  theta_from_head(col, node, curve);
}

void head_from_theta(soil_record& soil, int cell, int node, int curve) {
  richards_column col = column_of(soil, cell);
  head_from_theta(col, node, curve);
}
