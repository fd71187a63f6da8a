// How busy other programs keep the processors the run may use (its affinity
// mask), for the thread governor (base/team_governor.h).
//
// A team of threads is only worth trying when the processors it would run on
// are free: a team thread that shares its processor with another program
// waits a scheduler slice at every barrier. The machine-wide count of
// runnable threads cannot tell load on the run's own processors from load on
// processors it may not use (a run given four of eight processors by
// `taskset` or a batch scheduler), so the judgement is made from the
// processors of the mask alone: /proc/stat gives each processor's busy and
// idle time, the process its own processor time, and what the mask's
// processors did beyond the run's own work between two readings is what
// other programs ran there.
#pragma once

#include <sched.h>

#include <vector>

// Busy and total time of one processor since boot, in the kernel's ticks.
struct cpu_ticks {
  long long busy = 0;   // user, nice, system, irq, softirq, steal
  long long total = 0;  // busy plus idle and iowait
};

// One reading of the mask's processors and of the process's own use.
struct mask_reading {
  std::vector<cpu_ticks> cpus;  // one per processor of the mask, in mask order
  double own_cpu_s = 0.0;       // processor time of the whole process so far, s
  double wall_s = 0.0;          // steady wall clock, s
};

// Processors' worth of work that other programs ran on the mask between two
// readings: the busy share of each processor summed over the mask, less the
// process's own use (never below 0). -1 when the readings cannot tell: other
// processors, or a processor that counted no tick between them.
double others_on_mask(const mask_reading& before, const mask_reading& after);

// Whether a team of `team` threads on a mask of `mask_cpus` processors would
// share processors with other programs: their work exceeds the processors
// the team leaves free by more than half a processor.
bool mask_crowded(double others, int mask_cpus, int team);

// Reads the processors of `mask` from /proc/stat and the process's own
// processor time; false where the system does not give them.
bool read_mask(const cpu_set_t& mask, mask_reading& reading);

// The governor's view of the mask during the time steps: readings taken at
// least `spacing_s` apart as the steps go by, each judgement made on the
// work since the older of the last two (a recent window of a quarter to
// half a second). Until the readings span enough time the last judgement
// stands: crowded at first, so that a team is not tried on processors not
// yet looked at. Where the system gives no readings, never crowded: the
// governor's timing alone decides.
class mask_load_meter {
 public:
  // `team`: the threads of the whole team.
  explicit mask_load_meter(int team);
  // Called once per time step; reads the mask when the newer reading is old.
  void step();
  // Whether a team would share the mask's processors with other programs now.
  bool crowded();

 private:
  static constexpr double spacing_s = 0.25;
  cpu_set_t mask_;
  int mask_cpus_ = 0;
  int team_;
  bool readable_ = false;
  mask_reading older_, newer_;
  bool last_ = true;
};
