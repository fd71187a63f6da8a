// What a thread of an overland scheme's parallel region works with: its
// number, the region's barrier and every thread's slot for what its share of
// a pass found. After a pass each thread writes its slot, waits, and reads
// all slots in thread order: every thread then takes the same decision from
// the same numbers (maxima and counts, which do not depend on the order).
#pragma once

#include <omp.h>

#include <chrono>
#include <vector>

#include "base/team_barrier.h"
#include "base/team_shares.h"
#include "surface/local_work.h"

namespace explicit_team {

struct alignas(64) thread_slot {
  double c = 0.0;       // fastest celerity of its faces
  double c_flat = 0.0;  // fastest crossing rate of its flat fine faces
  int limited = 0;      // cells its update marked for the limiter
  int negatives = 0;    // depths its share left below zero
  int negatives_limited = 0;  // the same after the limiter's pass
  int count = 0;        // fine cells of its share
  int fine_at[local_steps::max_level + 1] = {};  // its cells' levels, as a histogram
  // The alternating-direction schemes: a second direction's celerity, the
  // flowing faces of both directions, the depths emptied past the tolerance.
  double c_second = 0.0;
  int flowing = 0, flowing_second = 0;
  int emptied = 0;
  // Their fine region's sub-cycle: the fastest fine face of a pair of fine
  // sub-steps, and the fine depths left below zero.
  double c_fine = 0.0;
  int fine_negatives = 0;
  // Its time in the passes of the fine region just run (waits left out), s.
  double busy = 0.0;
  // Its time in the passes over its blocks of the grid in this call, s.
  double block_busy = 0.0;
};

struct team_pass {
  int me = 0;
  int threads = 1;
  team_barrier* barrier = nullptr;
  // The barrier of the threads that share the fine region's passes (the
  // first ones of the team; its count set before each fine region).
  team_barrier* fine_barrier = nullptr;
  thread_slot* slots = nullptr;
  // Each thread's blocks of the grid's passes, sized by their time in the
  // calls before (none: even shares).
  const team_shares* block_shares = nullptr;

  bool master() const { return me == 0; }
  void wait() const { barrier->wait(); }
  thread_slot& mine() const { return slots[me]; }
  // The largest of a slot's value over the first `of` threads (the team),
  // and the sum of a count over the team.
  template <class F>
  double max_of(F f, int of = 0) const {
    if (of < 1 || of > threads) of = threads;
    double v = 0.0;
    for (int t = 0; t < of; ++t) v = f(slots[t]) > v ? f(slots[t]) : v;
    return v;
  }
  template <class F>
  int sum_of(F f) const {
    int v = 0;
    for (int t = 0; t < threads; ++t) v += f(slots[t]);
    return v;
  }
  // This thread's share [first, end) of count items, the first `workers`
  // threads of the team sharing them (the others get none).
  void share(int count, int workers, int& first, int& end) const {
    if (workers > threads) workers = threads;
    if (workers < 1) workers = 1;
    if (me >= workers) {
      first = end = 0;
      return;
    }
    team_share(count, me, workers, first, end);
  }
  // This thread's share [first, end) of the grid's `count` blocks: the same
  // in every pass of a call.
  void blocks(int count, int& first, int& end) const {
    if (block_shares != nullptr && threads > 1)
      block_shares->share(me, threads, count, first, end);
    else
      team_share(count, me, threads, first, end);
  }
};

// Times a thread's passes for the shares sized by time: stop() adds the
// time since its making to `seconds`. Off (one thread, which has no shares
// to size), it reads no clock.
class pass_timer {
 public:
  explicit pass_timer(double& seconds, bool on = true)
      : seconds_(on ? &seconds : nullptr),
        start_(on ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{}) {}
  void stop() const {
    if (seconds_ != nullptr) *seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  double* seconds_;
  std::chrono::steady_clock::time_point start_;
};

// The timer of a pass over the thread's blocks of the grid (into its
// block_busy, on a team).
inline pass_timer block_pass_timer(const team_pass& tp) { return pass_timer(tp.mine().block_busy, tp.threads > 1); }

// Runs body(tp) on every thread of one parallel region of `threads`
// threads, each with its team_pass: the region's barrier, a fine-region
// barrier (counted at each look), a slot per thread and the shares of the
// grid's blocks `block_shares` (when given), which the master then moves
// toward equal time from the threads' block_busy. When the runtime gives
// fewer threads than asked for, the master runs the body alone (a team of
// one) and the others none.
template <class Body>
void on_team(int threads, Body&& body, team_shares* block_shares = nullptr) {
  std::vector<thread_slot> slots(static_cast<std::size_t>(threads));
  team_barrier barrier(threads);
  team_barrier fine_barrier(1);
  int ran = 1;  // threads that ran the body
#pragma omp parallel num_threads(threads)
  {
    team_pass tp;
    tp.me = omp_get_thread_num();
    tp.threads = omp_get_num_threads();
    tp.barrier = &barrier;
    tp.fine_barrier = &fine_barrier;
    tp.slots = slots.data();
    tp.block_shares = block_shares;
    team_barrier alone(1);
    if (tp.threads != threads) {
      tp.threads = 1;
      tp.barrier = tp.fine_barrier = &alone;
    }
    if (tp.master()) ran = tp.threads;
    if (tp.master() || tp.threads == threads) body(static_cast<const team_pass&>(tp));
  }
  if (block_shares != nullptr && ran == threads && threads > 1)
    block_shares->rebalance(threads, [&](int t) { return slots[static_cast<std::size_t>(t)].block_busy; });
}

}  // namespace explicit_team
