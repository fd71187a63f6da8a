#include <sched.h>

#include <cstring>

#include "run/command_line.h"

// How the run's idle threads wait. The OpenMP runtime lets an idle thread
// spin at a barrier, holding its core, for about a millisecond before it
// sleeps, unless its team is larger than the processors it found when it
// started; then it spins only a few hundred cycles. A team of spinning
// threads on a machine loaded by other processes stalls every barrier for
// the one descheduled thread (the example catchment at a load of 38 on 8
// cores: 18 minutes with 8 spinning threads against 22 s on one thread).
// So the runtime is made to start while the process may run on one
// processor only, and the processors are given back before main: every
// team of two or more threads then waits the short way. The runtime reads
// this in its own start-up, which runs after the program's
// pre-initialisation entries and before main; the environment cannot be
// used for it, since the C library sets it up again between the two.
// A user who sets the runtime's own wait or placement variables keeps
// them as they are.
namespace {

struct startup_mask {
  cpu_set_t processors;
  bool narrowed;
};
constinit startup_mask startup{};  // zero before any code runs; written once before the libraries start, read once in main

bool names_a_variable(char** env, const char* name) {
  const std::size_t n = std::strlen(name);
  for (char** e = env; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return true;
  return false;
}

void before_libraries(int, char**, char** env) {
  for (const char* name : {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT", "OMP_PROC_BIND", "OMP_PLACES", "GOMP_CPU_AFFINITY"})
    if (names_a_variable(env, name)) return;
  if (sched_getaffinity(0, sizeof startup.processors, &startup.processors) != 0) return;
  if (CPU_COUNT(&startup.processors) < 2) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &startup.processors)) {
      CPU_SET(c, &one);
      break;
    }
  startup.narrowed = sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace

__attribute__((section(".preinit_array"), used)) void (*const torva_preinit)(int, char**, char**) = before_libraries;

int main(int argc, char** argv) {
  if (startup.narrowed) sched_setaffinity(0, sizeof startup.processors, &startup.processors);
  return torva_main(argc, argv);
}
