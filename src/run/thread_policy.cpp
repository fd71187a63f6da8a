#include "run/thread_policy.h"

#include <cstdlib>
#include <unistd.h>

void restart_with_passive_wait(char** argv) {
  if (argv == nullptr || argv[0] == nullptr || std::getenv("OMP_WAIT_POLICY") != nullptr) return;
  if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
  execv("/proc/self/exe", argv);
  // The program could not be started again: run on with the runtime's
  // default policy.
}
