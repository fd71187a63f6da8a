// The barrier of a parallel region whose passes follow one another in
// quick succession (the sub-steps of the overland routing).
//
// The OpenMP runtime's own barriers spin only a few hundred cycles in this
// program before they sleep (run/main.cpp says why): on an idle machine a
// region that passes thousands of barriers a second then pays a wake-up of
// every thread at each of them. This barrier spins a bounded while first:
// long enough to catch the last thread of a pass whose threads share the
// work evenly, far shorter than a scheduler's time slice. Then it sleeps
// until the last thread arrives. The spin adapts to how long the waits
// take: a wait that ends while spinning lengthens it a little, one that ended
// in sleep within spin_us (the spin was just too short) doubles it, up to
// spin_us; a longer wait halves it (down to half a microsecond). On a
// machine loaded by other processes, where a thread of the team is often
// descheduled and the others would spin for it in vain, the spin so shrinks
// to almost nothing and the waiting threads give their cores back at once.
//
// Every thread of the region calls wait() the same number of times.
#pragma once

#include <atomic>

class team_barrier {
 public:
  // `threads`: the threads of the region (1: wait() returns at once).
  explicit team_barrier(int threads) : threads_(threads > 1 ? threads : 1) {}
  team_barrier(const team_barrier&) = delete;
  team_barrier& operator=(const team_barrier&) = delete;

  int threads() const { return threads_; }
  // Changes the number of threads that meet here; only while no thread
  // waits (between two waits of a wider barrier, say).
  void set_threads(int threads) { threads_ = threads > 1 ? threads : 1; }

  // Returns once every thread of the region has called it; what a thread
  // wrote before its call is then visible to every thread.
  void wait();
  // The same for a thread that knows it will wait long (it has no share of
  // the passes the others run until then): it sleeps at once and leaves the
  // spin as it is.
  void wait_sleeping();

  // The longest and shortest spin of a waiting thread before it sleeps.
  static constexpr int spin_us = 50;
  static constexpr int shortest_spin_ns = 500;

 private:
  // Counts the caller in; true for the last thread, which has released the
  // others.
  bool arrive(unsigned generation);
  void sleep(unsigned generation);

  int threads_;
  alignas(64) std::atomic<int> arrived_{0};
  alignas(64) std::atomic<unsigned> generation_{0};
  alignas(64) std::atomic<int> sleepers_{0};
  alignas(64) std::atomic<int> spin_ns_{spin_us * 1000};
};

// The share of count items (0..count-1) that thread `me` of `threads` takes
// in a pass: [first, end), contiguous, in thread order, sizes differing by
// at most one.
inline void team_share(int count, int me, int threads, int& first, int& end) {
  const int base = count / threads, extra = count % threads;
  first = me * base + (me < extra ? me : extra);
  end = first + base + (me < extra ? 1 : 0);
}
