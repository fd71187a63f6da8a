#include "base/interrupt.h"

#include <csignal>
#include <cstdio>

namespace {

// Set by the handler, read by the run and the drivers: the only thing a
// handler may safely touch.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void note_signal(int sig) { g_signal = sig; }

}  // namespace

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int interrupt_signal() { return static_cast<int>(g_signal); }

int interrupt_exit_status() { return g_signal != 0 ? 128 + static_cast<int>(g_signal) : 0; }

bool console_lost() { return std::ferror(stdout) != 0; }

bool stop_requested() { return interrupt_signal() != 0 || console_lost(); }
