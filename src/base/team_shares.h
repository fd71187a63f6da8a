// Shares of a pass's items among the threads of a team, sized by how long
// each share took: for passes run again and again over the same items
// (the fine region's sub-cycle), whose items differ in cost, or whose
// threads run on processors that are not equally fast (a virtual machine's
// processors, one shared with another program). Each thread keeps the same
// items from pass to pass, so what it wrote stays in its own cache.
//
// The cuts between shares are fractions of the items, the same for every
// thread; after a run of passes the threads' busy times move them toward
// equal cost. Which thread runs an item never changes what the item gives.
#pragma once

#include <vector>

class team_shares {
 public:
  // Thread `me`'s items [first, end) of count, for a team of `workers`
  // (contiguous, in thread order, covering 0..count-1; even shares, as
  // team_share gives them, until the cuts are of this team's size).
  // Read-only: every thread of the team may call it while no thread
  // rebalances.
  void share(int me, int workers, int count, int& first, int& end) const;

  // Moves the cuts toward equal cost from each thread's busy time over the
  // passes since the last call (busy_of(t), t < workers, seconds): the cost
  // of the items of a share is taken as even across it, and the cuts go half
  // way toward those that split the whole cost evenly. A team of another
  // size starts again from even shares; one thread leaves the cuts as they
  // are. Called by one thread, while the others are held at a wait.
  template <class BusyOf>
  void rebalance(int workers, BusyOf busy_of) {
    if (workers < 2) return;
    busy_.resize(static_cast<std::size_t>(workers));
    for (int t = 0; t < workers; ++t) busy_[static_cast<std::size_t>(t)] = busy_of(t);
    rebalance_from_busy(workers);
  }

  // The cuts, 0 = cut[0] < ... < cut[workers] = 1 (empty: even shares).
  const std::vector<double>& cuts() const { return cut_; }

  // The smallest share, as a part of an even share.
  static constexpr double least = 0.2;

 private:
  void rebalance_from_busy(int workers);

  std::vector<double> cut_;
  std::vector<double> busy_, next_;  // scratch of rebalance, kept to spare the allocations
};

// Into `next`: the cuts that split a cost laid out evenly over each of the
// shares between the cuts `cut` (workers + 1 entries, busy[t] over
// [cut[t], cut[t+1]]) into equal parts, kept at least `least` / workers
// wide; `cut` itself when the busy times say nothing (none above zero).
void equal_cost_cuts(const std::vector<double>& cut, const double* busy, double least, std::vector<double>& next);
