#include "run/team_shares.h"

#include <cmath>

void team_shares::share(int me, int workers, int count, int& first, int& end) const {
  if (workers < 1) workers = 1;
  if (count < 0) count = 0;
  auto at = [&](int t) {
    if (t <= 0) return 0;
    if (t >= workers) return count;
    const double f = static_cast<int>(cut_.size()) == workers + 1 ? cut_[static_cast<std::size_t>(t)]
                                                                    : static_cast<double>(t) / workers;
    return static_cast<int>(std::lround(f * count));
  };
  first = at(me);
  end = at(me + 1);
  if (end < first) end = first;
}

std::vector<double> equal_cost_cuts(const std::vector<double>& cut, const double* busy, double least) {
  const int workers = static_cast<int>(cut.size()) - 1;
  double total = 0.0;
  for (int t = 0; t < workers; ++t) total += busy[t] > 0.0 ? busy[t] : 0.0;
  if (workers < 2 || !(total > 0.0) || !std::isfinite(total)) return cut;
  std::vector<double> next(cut.size());
  next[0] = 0.0;
  next[static_cast<std::size_t>(workers)] = 1.0;
  // Walk the shares' cost in order; cut j where it reaches j / workers.
  int t = 0;
  double before = 0.0;  // cost of the shares ahead of t
  for (int j = 1; j < workers; ++j) {
    const double target = total * j / workers;
    auto cost = [&](int s) { return busy[s] > 0.0 ? busy[s] : 0.0; };
    while (t < workers - 1 && before + cost(t) < target) before += cost(t++);
    const double width = cut[static_cast<std::size_t>(t) + 1] - cut[static_cast<std::size_t>(t)];
    const double inside = cost(t) > 0.0 ? (target - before) / cost(t) : 0.0;
    next[static_cast<std::size_t>(j)] = cut[static_cast<std::size_t>(t)] + width * std::fmin(1.0, std::fmax(0.0, inside));
  }
  // Each share at least least / workers wide: from the left, then from the
  // right, so both ends keep theirs.
  const double narrow = least / workers;
  for (int j = 1; j < workers; ++j)
    next[static_cast<std::size_t>(j)] = std::fmax(next[static_cast<std::size_t>(j)], next[static_cast<std::size_t>(j) - 1] + narrow);
  for (int j = workers - 1; j >= 1; --j)
    next[static_cast<std::size_t>(j)] = std::fmin(next[static_cast<std::size_t>(j)], next[static_cast<std::size_t>(j) + 1] - narrow);
  return next;
}

void team_shares::rebalance(int workers, const double* busy) {
  if (workers < 2) return;
  if (static_cast<int>(cut_.size()) != workers + 1) {
    cut_.resize(static_cast<std::size_t>(workers) + 1);
    // The shares just timed were even ones (share() gives those while the
    // cuts are not of this team's size).
    for (int t = 0; t <= workers; ++t) cut_[static_cast<std::size_t>(t)] = static_cast<double>(t) / workers;
  }
  const std::vector<double> even = equal_cost_cuts(cut_, busy, least);
  for (std::size_t j = 1; j + 1 < cut_.size(); ++j) cut_[j] += 0.5 * (even[j] - cut_[j]);
}
