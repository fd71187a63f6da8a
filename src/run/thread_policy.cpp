#include "run/thread_policy.h"

#include <cstdlib>
#include <unistd.h>

void restart_with_passive_wait(char** argv) {
  if (argv == nullptr || argv[0] == nullptr || std::getenv("OMP_WAIT_POLICY") != nullptr ||
      std::getenv("GOMP_SPINCOUNT") != nullptr)
    return;
  // Sleeping at once costs a futex wake-up per parallel loop: on the example
  // catchment 13 s against 1.2 s with this short spin on an idle machine.
  if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0 || setenv("GOMP_SPINCOUNT", "100000", 1) != 0) return;
  execv("/proc/self/exe", argv);
  // The program could not be started again: run on with the runtime's
  // default policy.
}
