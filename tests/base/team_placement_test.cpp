// Binding the team's threads to the process's processors: only a team that
// fills them is bound, one thread to a processor, and the master is free
// again when a step runs on one thread and when the time steps end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <omp.h>
#include <sched.h>
#include <vector>

#include "base/team_placement.h"

namespace {

cpu_set_t mine() {
  cpu_set_t s;
  CPU_ZERO(&s);
  sched_getaffinity(0, sizeof s, &s);
  return s;
}

// Each thread of a region of `team` threads: the processor it is bound to,
// or -1 when it may run on more than one.
std::vector<int> bindings(int team) {
  std::vector<int> at(static_cast<std::size_t>(team), -2);
#pragma omp parallel num_threads(team)
  {
    const cpu_set_t s = mine();
    at[static_cast<std::size_t>(omp_get_thread_num())] = CPU_COUNT(&s) == 1 ? nth_processor(s, 0) : -1;
  }
  return at;
}

void free_every_thread(const cpu_set_t& all, int team) {
#pragma omp parallel num_threads(team)
  sched_setaffinity(0, sizeof all, &all);
}

TEST(TeamPlacement, NthProcessorCountsTheSetOnly) {
  cpu_set_t s;
  CPU_ZERO(&s);
  for (int c : {2, 5, 7}) CPU_SET(c, &s);
  EXPECT_EQ(nth_processor(s, 0), 2);
  EXPECT_EQ(nth_processor(s, 2), 7);
  EXPECT_EQ(nth_processor(s, 3), -1);
  EXPECT_EQ(nth_processor(s, -1), -1);
}

TEST(TeamPlacement, BindsATeamThatFillsTheProcessorsAndFreesTheMaster) {
  const cpu_set_t all = mine();
  const int n = CPU_COUNT(&all);
  if (n < 2 || std::getenv("OMP_PROC_BIND") || std::getenv("OMP_PLACES") || std::getenv("GOMP_CPU_AFFINITY"))
    GTEST_SKIP() << "needs two processors and no placement from the environment";
  omp_set_dynamic(0);
  {
    team_placement p(n);
    ASSERT_TRUE(p.bound());
    std::vector<int> at = bindings(n);
    EXPECT_EQ(at[0], -1);  // the master is bound only while a step runs on the team
    for (int k = 1; k < n; ++k) EXPECT_EQ(at[static_cast<std::size_t>(k)], nth_processor(all, k)) << k;
    p.master_on_team(true);
    EXPECT_EQ(bindings(n)[0], nth_processor(all, 0));
    p.master_on_team(false);
    const cpu_set_t free_again = mine();
    EXPECT_EQ(CPU_COUNT(&free_again), n);
    p.master_on_team(true);
  }
  // The time steps are over: the master runs anywhere again.
  const cpu_set_t after = mine();
  EXPECT_TRUE(CPU_EQUAL(&after, &all));
  free_every_thread(all, n);
}

TEST(TeamPlacement, LeavesASmallerTeamToTheScheduler) {
  const cpu_set_t all = mine();
  const int n = CPU_COUNT(&all);
  if (n < 3) GTEST_SKIP() << "needs three processors";
  omp_set_dynamic(0);
  team_placement p(n - 1);
  EXPECT_FALSE(p.bound());
  p.master_on_team(true);
  for (int b : bindings(n - 1)) EXPECT_EQ(b, -1);
}

}  // namespace
