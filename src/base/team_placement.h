// Where the threads of the run's team run.
//
// A thread of the team sleeps between the short parallel passes of a step
// and is woken for the next. Where the machine does not tell the scheduler
// which processors share a cache (virtual machines often do not), a woken
// thread is put on the processor of the thread that woke it or where it last
// ran, and stays there while a core beside it idles: two threads of the
// team then take turns on one core, every wait of the team lasts a time
// slice, and steps on the team run slower than on one thread (the 4 m
// V-catchment at the default settings: 84 s against 25 s with every thread
// on its own core). So, when the team fills every processor the process may
// run on, thread k of the team (k >= 1) is bound to the k-th of them, and
// the master to the first while a step runs on the team; on one thread it
// may run anywhere, so that it can leave a processor another program keeps
// busy. A team smaller than the processors is left to the scheduler (two
// runs of four threads on eight processors must not share four), and so are
// the threads of a user who places them through the runtime's own variables
// (OMP_PROC_BIND, OMP_PLACES, GOMP_CPU_AFFINITY).
#pragma once

#include <sched.h>

class team_placement {
 public:
  // Binds threads 1 .. team-1 of the runtime's pool when the rule above
  // says so (a parallel region of `team` threads).
  explicit team_placement(int team);
  // The master back on every processor of the process.
  ~team_placement();
  team_placement(const team_placement&) = delete;
  team_placement& operator=(const team_placement&) = delete;

  // Whether the threads are bound.
  bool bound() const { return bound_; }
  // The master on the first processor while the step runs on the team
  // (true), on all of them otherwise. Nothing when the threads are not bound.
  void master_on_team(bool team);

 private:
  cpu_set_t all_;
  bool bound_ = false;
  bool master_bound_ = false;
};

// The k-th processor (from 0) of `set`, or -1.
int nth_processor(const cpu_set_t& set, int k);
