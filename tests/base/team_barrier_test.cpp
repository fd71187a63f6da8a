#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/team_barrier.h"

namespace {

// Each thread writes its own entry of a phase, waits, and checks every
// other thread's entry of that phase, many times over: what a thread wrote
// before a wait is seen by all after it, and no thread runs a phase ahead.
// One thread sleeps now and then beyond the spin, so that the others go to
// sleep too and are woken.
TEST(TeamBarrier, EveryThreadSeesTheOthersWritesAfterAWait) {
  for (int threads : {1, 2, 3, 8}) {
    constexpr int phases = 2000;
    team_barrier barrier(threads);
    std::vector<int> seen(static_cast<std::size_t>(threads) * 2, -1);
    std::atomic<int> wrong{0};
#pragma omp parallel num_threads(threads)
    {
      const int me = omp_get_thread_num();
      if (omp_get_num_threads() == threads) {
        for (int p = 0; p < phases; ++p) {
          int* entry = &seen[static_cast<std::size_t>((p % 2) * threads)];
          entry[me] = p;
          if (me == p % threads && p % 200 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(4 * team_barrier::spin_us));
          barrier.wait();
          for (int t = 0; t < threads; ++t)
            if (entry[t] != p) wrong.fetch_add(1);
          // The entries of this phase are written again two phases on: the
          // next wait keeps every reader of them ahead of that.
          barrier.wait();
        }
      }
    }
    EXPECT_EQ(wrong.load(), 0) << threads << " threads";
  }
}

// The shares of a pass cover every item once, in thread order.
TEST(TeamBarrier, SharesCoverTheItemsOnceInOrder) {
  for (int count : {0, 1, 7, 256, 1001})
    for (int threads : {1, 3, 8}) {
      int next = 0;
      for (int me = 0; me < threads; ++me) {
        int first = 0, end = 0;
        team_share(count, me, threads, first, end);
        EXPECT_EQ(first, next) << count << " " << threads << " " << me;
        EXPECT_LE(end - first, count / threads + 1);
        EXPECT_GE(end - first, count / threads);
        next = end;
      }
      EXPECT_EQ(next, count) << count << " " << threads;
    }
}

}  // namespace
