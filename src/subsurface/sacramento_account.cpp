#include "subsurface/sacramento_account.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper zone evaporation: the tension water in proportion to its fill, then
// what the demand asks beyond it from the free water. Returns what was taken.
double upper_zone_evaporation(sac_data& s, double demand) {
  double e1 = demand * s.uztwc / s.uztwm;
  double e2 = 0.0;
  if (e1 <= s.uztwc) {
    s.uztwc -= e1;
  } else {
    e1 = s.uztwc;
    s.uztwc = 0.0;
    e2 = std::min(demand - e1, s.uzfwc);
    s.uzfwc -= e2;
  }
  return e1 + e2;
}

// The upper free water never stands fuller than the tension water: both
// take their common fill.
void balance_upper_zone(sac_data& s) {
  if (s.uzfwc / s.uzfwm <= s.uztwc / s.uztwm) return;
  const double fill = (s.uztwc + s.uzfwc) / (s.uztwm + s.uzfwm);
  s.uztwc = fill * s.uztwm;
  s.uzfwc = fill * s.uzfwm;
}

// The lower tension water is refilled from the free stores (supplementary
// first) up to the fill of the available lower zone water.
void refill_lower_tension(sac_data& s) {
  const double fill = (s.lzfpc + s.lzfsc + s.lztwc - s.saved) / (s.lzfpm + s.lzfsm + s.lztwm - s.saved);
  const double tension_fill = s.lztwc / s.lztwm;
  if (!(fill > tension_fill)) return;
  const double moved = (fill - tension_fill) * s.lztwm;
  s.lztwc += moved;
  s.lzfsc -= moved;
  if (s.lzfsc < 0.0) {
    s.lzfpc += s.lzfsc;
    s.lzfsc = 0.0;
  }
}

// Percolation of one increment split between the lower free stores.
void fill_lower_free(sac_data& s, double percf) {
  const double hpl = s.lzfpm / (s.lzfpm + s.lzfsm);
  const double room_p = 1.0 - s.lzfpc / s.lzfpm;
  const double room_s = 1.0 - s.lzfsc / s.lzfsm;
  // Both stores full (the primary may stand above its capacity): the
  // primary, which has no upper limit, takes it all.
  const double room = room_p + room_s;
  const double fracp = room > 0.0 ? hpl * 2.0 * room_p / room : 1.0;
  double percs = percf - fracp * percf;
  s.lzfsc += percs;
  if (s.lzfsc > s.lzfsm) {
    percs -= s.lzfsc - s.lzfsm;
    s.lzfsc = s.lzfsm;
  } else if (s.lzfsc < 0.0) {  // a primary share above 1 never empties the supplementary store below 0
    percs -= s.lzfsc;
    s.lzfsc = 0.0;
  }
  s.lzfpc += percf - percs;
}

}  // namespace

double sac_total_content(const sac_data& s) { return s.uztwc + s.uzfwc + s.lztwc + s.lzfsc + s.lzfpc; }

void sacramento_account(sac_data& s, double& et, double input) {
  const double at_entry = sac_total_content(s);
  const double demand = std::isfinite(et) && et > 0.0 ? et : 0.0;
  const double taken = upper_zone_evaporation(s, demand);
  balance_upper_zone(s);
  refill_lower_tension(s);

  // What the tension water cannot hold goes on to the free water.
  double excess = input - (s.uztwm - s.uztwc);
  if (excess < 0.0) {
    s.uztwc += input;
    excess = 0.0;
  } else {
    s.uztwc = s.uztwm;
  }

  // Increments of at most 5 mm; the depletion coefficients per increment
  // keep the hourly depletion.
  const double parts = (excess + s.uzfwc) / 5.0 + 1.00001;
  const int n = parts < 1e6 ? static_cast<int>(parts) : 1000000;  // not a number counts as one
  const double dinc = 1.0 / n;
  const double pinc = excess / n;
  double duz = s.uzk, dlzp = s.lzpk, dlzs = s.lzsk;
  if (n > 1) {
    duz = 1.0 - std::pow(1.0 - s.uzk, dinc);
    dlzp = 1.0 - std::pow(1.0 - s.lzpk, dinc);
    dlzs = 1.0 - std::pow(1.0 - s.lzsk, dinc);
  }
  const double lower_capacity = s.lzfpm + s.lzfsm + s.lztwm;
  double baseflow = 0.0, interflow = 0.0, surface = 0.0;
  for (int i = 0; i < n; ++i) {
    baseflow += dlzp * s.lzfpc + dlzs * s.lzfsc;
    s.lzfpc *= 1.0 - dlzp;
    s.lzfsc *= 1.0 - dlzs;
    if (pinc + s.uzfwc <= 0.01) {
      s.uzfwc += pinc;
      continue;
    }
    // A lower zone at or above its capacity has no deficiency (and a
    // negative base would not take a fractional power).
    const double deficiency = std::max(0.0, 1.0 - (s.lzfpc + s.lzfsc + s.lztwc) / lower_capacity);
    double perc = dinc * s.lz_coef * s.uzfwc / s.uzfwm * (1.0 + s.zperc * std::pow(deficiency, s.rexp));
    if (perc > s.uzfwc) {
      perc = s.uzfwc;
      s.uzfwc = 0.0;
    } else {
      s.uzfwc -= perc;
      const double over = s.lzfpc + s.lzfsc + s.lztwc + perc - lower_capacity;
      if (over > 0.0) {
        perc -= over;
        s.uzfwc += over;
      }
      const double del = duz * s.uzfwc;
      interflow += del;
      s.uzfwc -= del;
    }
    const double perct = perc * (1.0 - s.pfree);
    double percf = 0.0;
    if (perct <= s.lztwm - s.lztwc) {
      s.lztwc += perct;
    } else {
      percf = perct - (s.lztwm - s.lztwc);
      s.lztwc = s.lztwm;
    }
    percf += perc * s.pfree;
    if (percf > 0.0) fill_lower_free(s, percf);
    if (pinc > 0.0) {
      if (s.uzfwc + pinc <= s.uzfwm) {
        s.uzfwc += pinc;
      } else {
        surface += s.uzfwc + pinc - s.uzfwm;
        s.uzfwc = s.uzfwm;
      }
    }
  }
  s.outflow = surface + baseflow + interflow;
  et = taken;
  s.balance_error += at_entry - sac_total_content(s) + input - taken - s.outflow;
}
