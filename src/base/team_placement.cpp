/*
 * Pins a team's threads one to a processor with the Linux affinity calls. The constructor saves
 * the process's mask and binds the workers; master_on_team then moves its calling thread between
 * the first processor and that saved mask, and the destructor widens it again.
 */
#include "base/team_placement.h"

#include <cstdlib>
#include <omp.h>

namespace {

bool user_places_threads() {
  for (const char* name : {"OMP_PROC_BIND", "OMP_PLACES", "GOMP_CPU_AFFINITY"})
    if (std::getenv(name) != nullptr) return true;
  return false;
}

bool bind_to(const cpu_set_t& all, int k) {
  const int cpu = nth_processor(all, k);
  if (cpu < 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace

int nth_processor(const cpu_set_t& set, int k) {
  if (k < 0) return -1;
  // k counts down only on processors in the set: with 2, 5 and 7 set, k = 1 gives 5.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set) && k-- == 0) return c;
  return -1;
}

team_placement::team_placement(int team) {
  CPU_ZERO(&all_);
  if (team < 2 || user_places_threads()) return;
  if (sched_getaffinity(0, sizeof all_, &all_) != 0 || CPU_COUNT(&all_) != team) return;
  int placed = 0;
#pragma omp parallel num_threads(team) reduction(+ : placed)
  {
    const int me = omp_get_thread_num();
    if (me == 0 || bind_to(all_, me)) placed += 1;
  }
  // The master counts without being bound, so a short sum means a smaller pool or a refused
  // binding.
  bound_ = placed == team;
  if (bound_) return;
  // A smaller pool than asked for, or a refusal: every thread back on all
  // the processors.
#pragma omp parallel num_threads(team)
  sched_setaffinity(0, sizeof all_, &all_);
}

team_placement::~team_placement() { master_on_team(false); }

void team_placement::master_on_team(bool team) {
  if (!bound_ || team == master_bound_) return;
  if (team ? bind_to(all_, 0) : sched_setaffinity(0, sizeof all_, &all_) == 0) master_bound_ = team;
}
