#include "base/team_shares.h"

#include <cmath>

#include "base/team_barrier.h"

void team_shares::share(int me, int workers, int count, int& first, int& end) const {
  if (workers < 1) workers = 1;
  if (count < 0) count = 0;
  if (static_cast<int>(cut_.size()) != workers + 1) {
    team_share(count, me, workers, first, end);
    return;
  }
  auto at = [&](int t) {
    if (t <= 0) return 0;
    if (t >= workers) return count;
    return static_cast<int>(std::lround(cut_[static_cast<std::size_t>(t)] * count));
  };
  first = at(me);
  end = at(me + 1);
  if (end < first) end = first;
}

void equal_cost_cuts(const std::vector<double>& cut, const double* busy, double least, std::vector<double>& next) {
  const int workers = static_cast<int>(cut.size()) - 1;
  auto cost = [&](int t) { return busy[t] > 0.0 ? busy[t] : 0.0; };  // not a number counts as none
  double total = 0.0;
  for (int t = 0; t < workers; ++t) total += cost(t);
  next = cut;
  if (workers < 2 || !(total > 0.0) || !std::isfinite(total)) return;
  // Walk the shares' cost in order; cut j where it reaches j / workers.
  int t = 0;
  double before = 0.0;  // cost of the shares ahead of t
  for (int j = 1; j < workers; ++j) {
    const double target = total * j / workers;
    while (t < workers - 1 && before + cost(t) < target) before += cost(t++);
    const double inside = cost(t) > 0.0 ? (target - before) / cost(t) : 0.0;
    next[j] = cut[t] + (cut[t + 1] - cut[t]) * std::fmin(1.0, std::fmax(0.0, inside));
  }
  // Each share at least least / workers wide: from the left, then from the
  // right, so both ends keep theirs.
  const double narrow = least / workers;
  for (int j = 1; j < workers; ++j) next[j] = std::fmax(next[j], next[j - 1] + narrow);
  for (int j = workers - 1; j >= 1; --j) next[j] = std::fmin(next[j], next[j + 1] - narrow);
}

void team_shares::rebalance_from_busy(int workers) {
  if (static_cast<int>(cut_.size()) != workers + 1) {
    // The shares just timed were even ones (share() gives those while the
    // cuts are not of this team's size).
    cut_.resize(static_cast<std::size_t>(workers) + 1);
    for (int t = 0; t <= workers; ++t) cut_[static_cast<std::size_t>(t)] = static_cast<double>(t) / workers;
  }
  equal_cost_cuts(cut_, busy_.data(), least, next_);
  for (std::size_t j = 1; j + 1 < cut_.size(); ++j) cut_[j] += 0.5 * (next_[j] - cut_[j]);
}
