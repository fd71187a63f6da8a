#include "base/team_barrier.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TORVA_PAUSE() _mm_pause()
#else
#define TORVA_PAUSE() ((void)0)
#endif

bool team_barrier::arrive(unsigned generation) {
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 != threads_) return false;
  arrived_.store(0, std::memory_order_relaxed);
  generation_.store(generation + 1, std::memory_order_seq_cst);
  // A thread that went to sleep counted itself before it looked at the
  // generation a last time, so either it sees the new one or it is counted
  // here.
  if (sleepers_.load(std::memory_order_seq_cst) > 0) generation_.notify_all();
  return true;
}

void team_barrier::sleep(unsigned generation) {
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (generation_.load(std::memory_order_seq_cst) == generation) generation_.wait(generation, std::memory_order_seq_cst);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void team_barrier::wait() {
  if (threads_ == 1) return;
  const unsigned generation = generation_.load(std::memory_order_acquire);
  if (arrive(generation)) return;
  using clock = std::chrono::steady_clock;
  const int budget = spin_ns_.load(std::memory_order_relaxed);
  const auto arrived = clock::now();
  const auto until = arrived + std::chrono::nanoseconds(budget);
  for (int spin = 1;; ++spin) {
    if (generation_.load(std::memory_order_acquire) != generation) {
      // Caught while spinning: the spin may grow back.
      const int longest = spin_us * 1000;
      const int longer = budget >= longest ? budget : std::min(longest, budget + budget / 4 + 500);
      if (longer != budget) spin_ns_.store(longer, std::memory_order_relaxed);
      return;
    }
    TORVA_PAUSE();
    if (spin % 64 == 0 && clock::now() >= until) break;
  }
  sleep(generation);
  // A wait that ended soon after the spin gave up (the last thread was only
  // a little late, and the wake-up cost more than the spin would have) asks
  // for a longer spin; a long wait (a thread of the team was descheduled)
  // for a shorter one.
  const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - arrived).count();
  const int longest = spin_us * 1000;
  const int next = waited < longest ? std::min<long long>(longest, std::max<long long>(2LL * budget, waited + waited / 4))
                                    : std::max(shortest_spin_ns, budget / 2);
  spin_ns_.store(next, std::memory_order_relaxed);
}

void team_barrier::wait_sleeping() {
  if (threads_ == 1) return;
  const unsigned generation = generation_.load(std::memory_order_acquire);
  if (arrive(generation)) return;
  sleep(generation);
}
