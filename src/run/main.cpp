#include "run/command_line.h"
#include "run/thread_policy.h"

int main(int argc, char** argv) {
  restart_with_passive_wait(argv);
  return torva_main(argc, argv);
}
